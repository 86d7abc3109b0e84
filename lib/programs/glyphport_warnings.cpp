#include "glyphport_warnings.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "char_codes.h"
#include "text_characters.h"

namespace {

std::string character_list(const std::vector<std::int32_t>& characters, std::size_t shown)
{
    std::string out;
    for (std::size_t i = 0; i < characters.size() && i < shown; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(characters[i]));
        out += (i == 0 ? ": " : ", ") + std::string(code) + " " + utf8_of(characters[i]);
    }
    if (characters.size() > shown)
        out += ", and " + std::to_string(characters.size() - shown) + " more";
    return out;
}

}  // namespace

std::optional<cell_size> cell_holding_all(const glyph_set& set, const source_glyphs& source)
{
    if (source.holding_width > 0 && source.holding_height > 0 &&
        (source.holding_width > set.cell_width || source.holding_height > set.cell_height))
        return cell_size{std::max(source.holding_width, set.cell_width), std::max(source.holding_height, set.cell_height)};
    return std::nullopt;
}

std::string clip_warning(const std::vector<std::int32_t>& clipped, const glyph_set& set, const source_glyphs& source)
{
    std::string text = std::to_string(clipped.size()) + " glyphs clipped to the " + std::to_string(set.cell_width) +
                       "x" + std::to_string(set.cell_height) + " cell (";
    constexpr std::size_t named = 5;
    for (std::size_t i = 0; i < clipped.size() && i < named; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%s0x%X", i > 0 ? ", " : "", static_cast<unsigned>(clipped[i]));
        text += code;
    }
    text += clipped.size() > named ? ", ...)" : ")";
    if (const std::optional<cell_size> hold = cell_holding_all(set, source))
        text += "; --cell " + std::to_string(hold->width) + "x" + std::to_string(hold->height) + " holds every glyph";
    return text;
}

std::vector<std::string> text_warnings(bool verbose, const code_selection& keep, std::span<const glyph_set* const> sets)
{
    std::vector<std::string> lines;
    std::vector<std::int32_t> outside;
    std::vector<std::int32_t> other_set;
    std::vector<std::int32_t> lacking;
    const glyph_coding other =
        sets[0]->coding == glyph_coding::jis0208 ? glyph_coding::single_byte : glyph_coding::jis0208;
    for (const std::int32_t c : keep.text) {
        bool placed = false;
        bool held = false;
        for (const glyph_set* set : sets) {
            const std::int32_t code = code_of_character(set->coding, c);
            placed = placed || code >= 0;
            held = held || (code >= 0 && std::binary_search(set->codes.begin(), set->codes.end(), code));
        }
        if (placed && !held)
            lacking.push_back(c);
        else if (!placed)
            (sets.size() == 1 && code_of_character(other, c) >= 0 ? other_set : outside).push_back(c);
    }
    const std::size_t shown = verbose ? std::numeric_limits<std::size_t>::max() : 8;
    if (!outside.empty())
        lines.push_back("warning: " + std::to_string(outside.size()) +
                        " characters of the text are in neither JIS X 0208 nor JIS X 0201" +
                        character_list(outside, shown));
    if (!lacking.empty())
        lines.push_back("warning: " + std::to_string(lacking.size()) +
                        " characters of the text have no glyph in the font" + character_list(lacking, shown));
    if (!other_set.empty() && verbose)
        lines.push_back(std::to_string(other_set.size()) + " characters of the text belong to the " +
                        (other == glyph_coding::jis0208 ? "full-width" : "half-width") + " set" +
                        character_list(other_set, shown));
    return lines;
}
