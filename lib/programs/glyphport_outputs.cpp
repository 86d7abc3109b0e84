/*
 * Turns glyph sets into planned output files, one entry of a table per format. A caller finds an
 * entry by format name or file ending, may run its check before glyphs are drawn, then calls its
 * plan function, which lays the output out and returns warnings, errors and write callbacks. No
 * output bytes are made until a callback runs with a sink. The callbacks refer to the glyph sets
 * rather than copy them, so the sets must outlive the plan. Sheet observers are file-wide pointers
 * read while a PNG is planned, so they must be set before that.
 */
#include "glyphport_outputs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "bdf_write.h"
#include "c_draw_code.h"
#include "c_source_write.h"
#include "compact_sheet.h"
#include "fontx2_write.h"
#include "glyph_recode.h"
#include "glyph_sheet.h"
#include "glyphport_warnings.h"
#include "png_write.h"
#include "programs.h"
#include "text_preview.h"

namespace {

// Both observers are plain globals without a lock; null means nobody is told.
glyphport_sheet_observer sheet_observer = nullptr;
glyphport_compact_sheet_observer compact_sheet_observer = nullptr;

// Only the name is lowered, so the suffix must be given in lower case: "A.FNT" ends with ".fnt",
// but nothing ends with ".FNT". An empty suffix matches every name.
bool ends_with(const std::string& name, std::string_view suffix)
{
    // The size test comes first because stepping back from the end of a shorter name would leave
    // the string. The cast keeps bytes from 0x80 up valid for tolower.
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A sheet of the whole plane's lines; a text's characters, seldom neighbours
// on the plane, and --compact make a compact one.
bool plane_sheet(const command_line& cl)
{
    return !cl.compact && !cl.keep.has_text && !cl.preview;
}

// Shared by the check before drawing and by the plan itself, so that both lay the sheet out at the
// same scale and range.
sheet_options plane_sheet_options(const command_line& cl, const glyph_set& set)
{
    sheet_options options{cl.scale > 0 ? cl.scale : default_sheet_scale(set)};
    // A single range of the output's codes draws as a range always has.
    const code_selection& keep = cl.keep;
    // Two ranges, or a range mixed with Shift_JIS, Unicode or text selections, leave first and
    // last at their defaults.
    if (keep.codes.size() == 1 && keep.shift_jis.empty() && keep.unicode.empty() && !keep.has_text) {
        options.first = keep.codes[0].start;
        options.last = keep.codes[0].end;
    }
    return options;
}

// Why the plane's sheet of the codes a reader is about to draw would be
// refused; none when it would not.
font_error sheet_refusal(const command_line& cl, const code_selection& keep, const glyph_set& read)
{
    // A sheet's coding does not depend on how the source numbers its characters.
    const glyph_coding coding = output_coding(cl, read.coding, source_coding::jis0208);
    // Carries just the coding, cell and codes, with no glyph images, since at this point none have
    // been drawn.
    glyph_set shown;
    shown.coding = coding;
    shown.cell_width = read.cell_width;
    shown.cell_height = read.cell_height;
    for (const std::int32_t code : read.codes) {
        // A negative result means the code has no place in the output's coding, and it is skipped.
        // The selection is tested against the recoded value, not the one read.
        const std::int32_t written = recode_glyph_code(read, coding, code);
        if (written >= 0 && selects(keep, read.coding, coding, written, read.jis_roman, read.plane))
            shown.codes.push_back(written);
    }
    // Recoding can put the codes out of ascending order.
    std::sort(shown.codes.begin(), shown.codes.end());
    sheet_layout layout;
    const font_failure laid_out = lay_out_sheet_of_codes(shown, plane_sheet_options(cl, shown), layout);
    // Other layout failures are passed over here; plan_png_output lays the sheet out again and
    // returns whatever failure it meets.
    return laid_out == font_failure::sheet_too_large ? font_error{laid_out} : font_error{};
}

// An argument as a POSIX shell would take it back.
std::string shell_word(const std::string& word)
{
    // An empty word is not plain, so it comes out as '' instead of vanishing from the command.
    // Bytes from 0x80 up count as plain, which leaves UTF-8 file names unquoted.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return std::isalnum(byte) != 0 || byte >= 0x80 || std::string_view("+-./:=@_,").find(c) != std::string_view::npos;
    });
    if (plain)
        return word;
    // Inside single quotes only the quote itself is special: it closes the string, adds an escaped
    // quote and opens the string again, so it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What the C source of the FONTX2 files of the sets says around their bytes,
// each set's array of its plan's size: a header for .h, else a source file
// of its own. The half-width array of both is SYMBOL_half.
c_source c_source_of(const command_line& cl, std::span<const glyph_set* const> sets,
                     std::span<const fontx2_plan> plans)
{
    std::string command = "glyphport";
    for (const std::string& argument : cl.arguments) {
        // Appended piece by piece: GCC 12 warns falsely of " " + a string here.
        command += ' ';
        command += shell_word(argument);
    }
    c_source source;
    source.symbol = cl.symbol.empty() ? c_symbol_of_file(cl.output) : cl.symbol;
    // Any other ending gives a source file, also when the format was chosen by name and OUTPUT
    // ends in something else.
    source.form = ends_with(cl.output, ".h") ? c_source_form::header : c_source_form::source;
    // Sets, plans and arrays share one index; plan_c_output relies on that order when it fills in
    // the arrays' writers.
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const glyph_set& set = *sets[i];
        const std::string array = i == 0 ? source.symbol : source.symbol + "_half";
        const bool full_width = set.coding != glyph_coding::single_byte;
        source.comment.push_back(
            "FONTX2 font " + std::string(full_width ? "Zenkaku" : "Hankaku") + " of " +
            counted(set.codes.size(), "glyph") + ", " + size_text(set.cell_width, set.cell_height) + " dots, from " +
            (set.name.empty() ? std::string("a font without a name") : set.name) + (sets.size() > 1 ? ": " + array : ""));
        // The last member, the array's byte writer, stays empty until the file is written.
        source.arrays.push_back({array, plans[i].file_size(), {}});
    }
    source.comment.push_back("made by: " + command);
    return source;
}

// A FONTX2 file's layout and what it leaves out, as warnings.
fontx2_plan planned_fontx2(const command_line& cl, const glyph_set& set, output_plan& out)
{
    // A name given on the command line wins even when it is empty, because the test is for its
    // presence.
    fontx2_plan fontx2 = plan_fontx2(set, fontx2_name_of(cl.name ? *cl.name : set.name));
    if (fontx2.filled > 0)
        out.warnings.push_back(counted(fontx2.filled, "blank glyph") + (fontx2.filled == 1 ? " fills" : " fill") +
                               " gaps to keep the CodeTable within 255 entries");
    if (fontx2.dropped > 0) {
        // A Unicode set's characters beyond 16 bits, named.
        std::vector<std::int32_t> beyond;
        for (const std::int32_t code : set.codes)
            if (set.coding == glyph_coding::unicode && code > 0xFFFF)
                beyond.push_back(code);
        out.warnings.push_back(counted(fontx2.dropped, "glyph") + (fontx2.dropped == 1 ? " has" : " have") +
                               " no code a CodeTable holds" + character_list(beyond, 8));
    }
    // Pushed for each set, zero included, so that the index here is the index of the set.
    out.left_out.push_back(fontx2.dropped);
    return fontx2;
}

output_plan plan_fontx2_output(const command_line& cl, std::span<const glyph_set* const> sets)
{
    output_plan out;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const glyph_set& set = *sets[i];
        fontx2_plan fontx2 = planned_fontx2(cl, set, out);
        // The reference is to the glyph set itself, not to the span's element, so the span may go
        // once planning is done but the set may not. The plan moves into the callback.
        out.files.push_back({i == 0 ? cl.output : half_width_output(cl.output),
                             [&set, fontx2 = std::move(fontx2)](const byte_sink& sink) {
                                 return write_fontx2(set, fontx2, sink);
                             }});
    }
    return out;
}

// Puts all the sets in one file, unlike plan_fontx2_output, which makes a file of each. Every
// FONTX2 plan is made first because the array sizes in the C source come from them.
output_plan plan_c_output(const command_line& cl, std::span<const glyph_set* const> sets)
{
    output_plan out;
    std::vector<fontx2_plan> plans;
    for (const glyph_set* set : sets)
        plans.push_back(planned_fontx2(cl, *set, out));
    c_source source = c_source_of(cl, sets, plans);
    // The drawing code reads the source and points at the plans, so it has to be made before both
    // are moved into the callback below.
    if (cl.draw) {
        std::vector<drawn_font> fonts;
        for (std::size_t i = 0; i < sets.size(); ++i)
            fonts.push_back({sets[i], &plans[i], source.arrays[i].symbol});
        c_draw_code code = c_drawing_code(source, fonts);
        source.code = std::move(code.code);
        source.declarations = std::move(code.declarations);
    }
    // The set pointers are copied into a vector because the span's storage need not last until
    // writing.
    out.files.push_back({cl.output, [source = std::move(source), plans = std::move(plans),
                                     sets = std::vector<const glyph_set*>(sets.begin(), sets.end())](
                                        const byte_sink& sink) {
                             // The callback's captures are const, so the byte writers go into a
                             // copy. They refer to the callback's own sets and plans, which last
                             // for this call; i is taken by value because the loop changes it.
                             c_source filled = source;
                             for (std::size_t i = 0; i < sets.size(); ++i)
                                 filled.arrays[i].write_bytes = [&, i](const byte_sink& bytes) {
                                     return write_fontx2(*sets[i], plans[i], bytes);
                                 };
                             return write_c_source(filled, sink);
                         }});
    return out;
}

output_plan plan_bdf_output(const command_line& cl, std::span<const glyph_set* const> sets)
{
    output_plan out;
    const glyph_set& set = *sets[0];
    // The file is listed even when the error is set, so the error has to be looked at before the
    // files.
    if (!bdf_writable(set))
        out.error.failure = font_failure::no_output;
    out.files.push_back({cl.output, [&set](const byte_sink& sink) { return write_bdf(set, sink); }});
    return out;
}

// A picture encoded whole.
planned_file png_of(const std::string& name, grey_image picture)
{
    // An empty encoding counts as failure and returns false without calling the sink.
    return {name, [picture = std::move(picture)](const byte_sink& sink) {
                const std::vector<std::uint8_t> png = encode_png(picture);
                return !png.empty() && sink(png);
            }};
}

// A sheet is drawn a band at a time as it is encoded, a compact one as the
// plane's: its memory does not grow with the picture. A preview of a text is
// drawn whole.
output_plan plan_png_output(const command_line& cl, std::span<const glyph_set* const> sets)
{
    output_plan out;
    const glyph_set& set = *sets[0];
    const sheet_options options = plane_sheet_options(cl, set);
    // Set before anything is known to fail: it is the reason to give if a callback later returns
    // false.
    out.write_error.failure = font_failure::cannot_encode_sheet;
    if (cl.preview) {
        grey_image picture;
        // Only the preview uses all the sets, to draw both widths; the sheets below show the first
        // alone.
        const font_failure drawn = draw_text_preview(sets, cl.preview_text, options.scale, picture);
        if (drawn != font_failure::none)
            out.error = font_error{drawn};
        else
            out.files.push_back(png_of(cl.output, std::move(picture)));
        return out;
    }
    if (!plane_sheet(cl)) {
        compact_sheet_options compact_options = cl.compact_options;
        compact_options.scale = options.scale;
        compact_layout cells;
        const font_failure laid_out = lay_out_compact_sheet(set, compact_options, cells);
        if (laid_out != font_failure::none) {
            out.error = font_error{laid_out};
            return out;
        }
        // Must come before the layout is moved into the callback, which leaves this one emptied.
        if (compact_sheet_observer != nullptr)
            compact_sheet_observer(set, cells);
        out.files.push_back({cl.output, [&set, cells = std::move(cells)](const byte_sink& sink) {
                                 return write_png(compact_sheet_bands(set, cells), sink);
                             }});
        return out;
    }
    sheet_layout layout;
    const font_failure laid_out = lay_out_glyph_sheet(set, options, layout);
    if (laid_out != font_failure::none) {
        out.error = font_error{laid_out};
        return out;
    }
    if (sheet_observer != nullptr)
        sheet_observer(set, layout);
    out.files.push_back({cl.output, [&set, layout = std::move(layout)](const byte_sink& sink) {
                             return write_png(sheet_bands(set, layout), sink);
                         }});
    return out;
}

// A plane's sheet too large to draw is refused before its glyphs are.
drawing_check png_before_drawing(const command_line& cl, const code_selection& keep)
{
    // An empty function stands for no check, as for a preview or a compact sheet.
    if (!plane_sheet(cl))
        return {};
    // Holds references to both arguments, so they must stay alive until the reader has finished.
    return [&cl, &keep](const glyph_set& codes) { return sheet_refusal(cl, keep, codes); };
}

// A half-width set keeps its own codes whatever was asked for.
bool fontx2_shows_unicode(const command_line& cl, bool full_width, source_coding)
{
    return full_width && cl.source.codes == fontx2_coding::unicode;
}

// Applies to either width; an automatic encoding follows the numbering of the source.
bool bdf_shows_unicode(const command_line& cl, bool, source_coding source)
{
    return cl.encoding == bdf_encoding::unicode ||
           (cl.encoding == bdf_encoding::automatic && source == source_coding::unicode);
}

bool png_shows_unicode(const command_line& cl, bool full_width, source_coding)
{
    return full_width && (cl.source.codes == fontx2_coding::unicode || cl.encoding == bdf_encoding::unicode);
}

// Entries are filled by position: the four flags are is_sheet, takes_symbol, takes_both and
// takes_preview, in that order. Suffixes must be lower case for ends_with, and the first entry
// that matches a name wins.
constexpr output_kind kinds[] = {
    {"fontx2", {".fnt", ".qlt"}, "FONTX2", ".fnt", false, false, true, false, fontx2_shows_unicode,
     plan_fontx2_output, nullptr},
    // A header, which a device's build includes as it is.
    {"c", {".c", ".h"}, "FONTX2 as a C array, a header or a source file", ".h", false, true, true, false,
     fontx2_shows_unicode, plan_c_output, nullptr},
    {"bdf", {".bdf", ""}, "BDF 2.1", ".bdf", false, false, false, false, bdf_shows_unicode, plan_bdf_output, nullptr},
    {"png", {".png", ""}, "a PNG sheet of the glyphs, or a picture of a text", ".png", true, false, false, true,
     png_shows_unicode, plan_png_output, png_before_drawing},
};

}  // namespace

const std::span<const output_kind> output_kinds = kinds;

// The match is exact, so "PNG" finds nothing, while file endings match in any case.
const output_kind* output_named(std::string_view name)
{
    for (const output_kind& kind : output_kinds)
        if (kind.name == name)
            return &kind;
    return nullptr;
}

const output_kind* output_of_file(const std::string& name)
{
    for (const output_kind& kind : output_kinds)
        for (const std::string_view suffix : kind.suffixes)
            if (!suffix.empty() && ends_with(name, suffix))
                return &kind;
    return nullptr;
}

std::string half_width_output(const std::string& output)
{
    const std::size_t slash = output.find_last_of("/\\");
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A dot counts only after the first character of the base name. "a/b.fnt" gives "a/bh.fnt",
    // but "fonts.d/kanji" and ".fnt" have no suffix and get the h at their end.
    std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || dot <= base)
        dot = output.size();
    // The case of the suffix's letters, else of the name's last letter.
    char h = 'h';
    // Each letter overwrites the choice, so the last one decides: "KANJI.FNT" gives "KANJIH.FNT",
    // "KANJI16" gives "KANJI16H" and "K.Fnt" gives "Kh.Fnt". Without letters it stays h.
    for (std::size_t i = dot < output.size() ? dot + 1 : base; i < output.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(output[i])) != 0)
            h = std::isupper(static_cast<unsigned char>(output[i])) != 0 ? 'H' : 'h';
    return output.substr(0, dot) + h + output.substr(dot);
}

glyph_coding output_coding(const command_line& cl, glyph_coding read, source_coding source)
{
    // The kind must already be chosen, as it is used without a null test. Only a JIS X 0208 set
    // counts as full-width; one read in Unicode stays Unicode either way.
    return cl.kind->shows_unicode(cl, read == glyph_coding::jis0208, source) ? glyph_coding::unicode : read;
}

// Replaces the previous observer; null turns it off. Previews are not reported to either observer.
void observe_glyphport_sheets(glyphport_sheet_observer observer)
{
    sheet_observer = observer;
}

void observe_glyphport_compact_sheets(glyphport_compact_sheet_observer observer)
{
    compact_sheet_observer = observer;
}
