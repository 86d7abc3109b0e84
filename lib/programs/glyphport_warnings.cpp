/*
 * Words the warnings a run gives about glyphs and characters, and returns them as strings without
 * printing anything. text_warnings tries each character of the text against the sets read and
 * sorts it into one of three lists, or into none when a glyph is held or the character was left
 * out as too wide. The too-wide characters are told by reading_warnings instead, so no character
 * is reported by both. character_list writes the tail of these messages, and clip_warning takes
 * its advice on a larger cell from cell_holding_all. Lookups are binary searches, so the code
 * lists of a source must be in ascending order.
 */
#include "glyphport_warnings.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "char_codes.h"
#include "font_error.h"
#include "text_characters.h"

// An empty list gives an empty string, so a caller can append the result to its sentence without a
// test. Ten characters with `shown` at 8 give eight entries and then ", and 2 more".
std::string character_list(const std::vector<std::int32_t>& characters, std::size_t shown)
{
    std::string out;
    for (std::size_t i = 0; i < characters.size() && i < shown; ++i) {
        // "U+", at most eight hexadecimal digits and the terminator take 11 bytes, so no 32-bit
        // value is cut short.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(characters[i]));
        out += (i == 0 ? ": " : ", ") + std::string(code) + " " + utf8_of(characters[i]);
    }
    if (characters.size() > shown)
        out += ", and " + std::to_string(characters.size() - shown) + " more";
    return out;
}

namespace {

// Whether the half-width code of an ASCII backslash or tilde holds JIS X
// 0201's yen sign or overline instead, or would but for its width.
bool roman_place(const source_glyphs& source, std::int32_t code)
{
    const std::vector<std::int32_t>& roman = source.set.jis_roman;
    const std::vector<std::int32_t>& wide = source.wide_roman;
    return std::binary_search(roman.begin(), roman.end(), code) || std::binary_search(wide.begin(), wide.end(), code);
}

// The code of the set that holds a character of the text, -1 where the set
// has no place for it: a half-width set's 0x5C and 0x7E by the character
// that is there. `ascii_outside` is set for a backslash or tilde whose place
// the yen sign or overline holds.
std::int32_t place_of(const source_glyphs& source, std::int32_t c, plane_set asked, bool& ascii_outside)
{
    const glyph_set& set = source.set;
    // This comes before the backslash and tilde test and does not ask whether the set really holds
    // the yen sign or overline there. text_warnings finds that out by turning the code back into a
    // character.
    if (set.coding == glyph_coding::single_byte && unicode_to_jis0201_roman(c) >= 0)
        return unicode_to_jis0201_roman(c);
    // Without this test a backslash would get code 0x5C and be taken as placed, although the cell
    // there is the yen sign's.
    if (set.coding == glyph_coding::single_byte && (c == 0x5C || c == 0x7E) && roman_place(source, c)) {
        ascii_outside = true;
        return -1;
    }
    // In the cells asked for, where a full-width set settled on JIS X 0208's
    // for want of any glyph in the others.
    return code_of_character(set.coding, c, set.plane == plane_set::jis0208 ? asked : set.plane);
}

// Whether a set of the coding has a place for the character: JIS X 0201's
// yen sign and overline included.
bool in_set(glyph_coding coding, std::int32_t c, plane_set plane)
{
    return code_of_character(coding, c, plane) >= 0 ||
           (coding == glyph_coding::single_byte && unicode_to_jis0201_roman(c) >= 0);
}

}  // namespace

// Each side is the larger of the two, so the advice never shrinks the set's cell: glyphs needing 9
// x 14 in an 8 x 16 set give 9 x 16. A holding size of zero on either side gives no advice, and
// neither does one that fits already.
std::optional<cell_size> cell_holding_all(const glyph_set& set, const source_glyphs& source)
{
    if (source.holding_width > 0 && source.holding_height > 0 &&
        (source.holding_width > set.cell_width || source.holding_height > set.cell_height))
        return cell_size{std::max(source.holding_width, set.cell_width), std::max(source.holding_height, set.cell_height)};
    return std::nullopt;
}

std::string clip_warning(const std::vector<std::int32_t>& clipped, const glyph_set& set, const source_glyphs& source)
{
    std::string text =
        counted(clipped.size(), "glyph") + " clipped to the " + size_text(set.cell_width, set.cell_height) + " cell (";
    // Seven clipped glyphs show five codes and then ", ...)"; exactly five close with ")" alone.
    constexpr std::size_t named = 5;
    for (std::size_t i = 0; i < clipped.size() && i < named; ++i) {
        char code[16];
        // The separator, "0x", eight digits and the terminator take at most 13 of the 16 bytes.
        std::snprintf(code, sizeof code, "%s0x%X", i > 0 ? ", " : "", static_cast<unsigned>(clipped[i]));
        text += code;
    }
    text += clipped.size() > named ? ", ...)" : ")";
    if (const std::optional<cell_size> hold = cell_holding_all(set, source))
        text += "; --cell " + size_text(hold->width, hold->height) + " holds every glyph";
    else if (!source.unheld.empty())
        text += "; " + source.unheld;
    return text;
}

// `sources` must hold at least one set, as the first one decides which coding counts as the other.
// The order of the text is kept in the lists, and a character that occurs twice in `keep.text` is
// counted twice.
text_notes text_warnings(bool verbose, const code_selection& keep, std::span<const source_glyphs* const> sources,
                         plane_set asked)
{
    text_notes notes;
    std::vector<std::string>& lines = notes.warnings;
    std::vector<std::int32_t> outside;
    std::vector<std::int32_t> other_set;
    std::vector<std::int32_t> lacking;
    bool ascii_outside = false;
    const glyph_coding other =
        sources[0]->set.coding == glyph_coding::jis0208 ? glyph_coding::single_byte : glyph_coding::jis0208;
    for (const std::int32_t c : keep.text) {
        // These four gather over all the sources: one set that holds the character is enough to
        // keep it out of the lists, whatever the others lack.
        bool placed = false;
        bool held = false;
        bool too_wide = false;
        bool ascii = false;
        for (const source_glyphs* source : sources) {
            const glyph_set& set = source->set;
            // Said apart, by reading_warnings.
            too_wide = too_wide || std::binary_search(source->too_wide.begin(), source->too_wide.end(), c);
            const std::int32_t code = place_of(*source, c, asked, ascii);
            // The code is turned back into a character because one code can stand for two. A yen
            // sign is placed at 0x5C, but where the set has a backslash there the comparison below
            // fails, and the yen sign counts as lacking rather than held.
            const std::int32_t there = code >= 0 ? character_of_code(set.coding, code, set.jis_roman, set.plane) : -1;
            placed = placed || code >= 0;
            held = held || (std::binary_search(set.codes.begin(), set.codes.end(), code) &&
                            (there == c || unicode_alternate(there) == c));
        }
        if (too_wide || held)
            continue;
        // The hint about --ascii is given only if no set at all had a place for the backslash or
        // tilde.
        ascii_outside = ascii_outside || (ascii && !placed);
        if (placed)
            lacking.push_back(c);
        else
            (sources.size() == 1 && !ascii && in_set(other, c, asked) ? other_set : outside).push_back(c);
    }
    const std::size_t shown = verbose ? std::numeric_limits<std::size_t>::max() : 8;
    if (!outside.empty())
        lines.push_back(counted(outside.size(), "character") + " of the text " +
                        (outside.size() == 1 ? "is" : "are") + " in neither JIS X 0208 nor JIS X 0201" +
                        (ascii_outside ? " (--ascii puts \\ and ~ at 0x5C and 0x7E)" : "") +
                        character_list(outside, shown));
    if (!lacking.empty())
        lines.push_back(counted(lacking.size(), "character") + " of the text " +
                        (lacking.size() == 1 ? "has" : "have") + " no glyph in the font" +
                        character_list(lacking, shown));
    // Kept out of `warnings`, so that the caller decides whether to show it.
    if (!other_set.empty())
        notes.other_set = counted(other_set.size(), "character") + " of the text " +
                          (other_set.size() == 1 ? "belongs" : "belong") + " to the " +
                          (other == glyph_coding::jis0208 ? "full-width" : "half-width") + " set" +
                          character_list(other_set, shown);
    return notes;
}

std::vector<std::string> reading_warnings(bool verbose, std::span<const source_glyphs* const> sources)
{
    std::vector<std::string> lines;
    // Compares whole lines, so two sources that give the same warning yield it once, at the place
    // of the first. Lines that differ only in a count both stay.
    const auto add = [&lines](std::string line) {
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
    };
    for (const source_glyphs* source : sources) {
        const std::vector<std::int32_t>& wide = source->too_wide;
        if (!wide.empty())
            add(counted(wide.size(), "character") + " " + (wide.size() == 1 ? "is" : "are") +
                " full-width in the font and left out of the half-width cell" +
                (source->set.coding == glyph_coding::single_byte ? " (--ascii takes \\ and ~)" : "") +
                character_list(wide, verbose ? std::numeric_limits<std::size_t>::max() : 8));
        for (const std::string& warning : source->warnings)
            add(warning);
    }
    return lines;
}
