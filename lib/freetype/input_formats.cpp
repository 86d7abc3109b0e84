#include "input_formats.h"

#include <algorithm>
#include <optional>

#include "file_image.h"
#include "fontx2_font.h"
#include "freetype_glyphs.h"
#include "reader_common.h"
#include "glyph_bold.h"
#include "gzip_file.h"
#include "char_codes.h"

std::size_t missing_characters(const glyph_set& set, glyph_coding shown, const code_selection& keep)
{
    std::size_t missing = 0;
    // A Unicode set is the font's own characters: only those the text asks
    // for can be missing from it.
    if (set.coding == glyph_coding::unicode) {
        for (const std::int32_t c : keep.text)
            missing += !std::binary_search(set.codes.begin(), set.codes.end(), c);
        return missing;
    }
    for (std::int32_t code = -1; next_code(set.coding, code);) {
        const std::int32_t ucs = unicode_of(set.coding, code, set.plane);
        const std::int32_t seen = shown == glyph_coding::unicode ? ucs : code;
        if (ucs >= 0 && selects(keep, set.coding, shown, seen, set.jis_roman, set.plane) &&
            !std::binary_search(set.codes.begin(), set.codes.end(), code))
            ++missing;
    }
    return missing;
}

namespace {

// The glyphs of a source read in cells, a dot bolder when asked.
source_glyphs bolder(source_glyphs result, const source_options& options)
{
    if (!options.bold || result.error)
        return result;
    if (!embolden_cells(result.set, result.clipped))
        result.error.failure = font_failure::cannot_embolden;
    // Each glyph grows a dot to the right of the cell it was read in.
    if (result.holding_width > 0)
        result.holding_width = result.holding_width < max_cell_size ? result.holding_width + 1 : 0;
    return result;
}

// A half-width set of JIS X 0201 holds its yen sign and overline at 0x5C and
// 0x7E unless --ascii says otherwise; a Unicode source's reader has said
// which of the two characters the font gave.
void mark_jis_roman(source_glyphs& result, const source_options& options)
{
    glyph_set& set = result.set;
    if (set.coding != glyph_coding::single_byte || result.coding == source_coding::unicode || options.ascii ||
        result.ascii_only)
        return;
    set.jis_roman.clear();
    for (const std::int32_t code : {0x5C, 0x7E})
        if (std::binary_search(set.codes.begin(), set.codes.end(), code))
            set.jis_roman.push_back(code);
}

// The formats a file is tried as, in this order: one that knows a file by a
// mark of its own, then FreeType, whose drivers say whether they know it,
// then BTRON, whose headers only hold together or not. The failure of a
// format that knows the file is the answer, but for FreeType's: BTRON headers
// that hold together outweigh a driver that took the file and then refused it.
struct input_kind {
    bool (*knows)(std::span<const std::uint8_t> file, const btron_view& btron);  // null: the reader tells
    source_glyphs (*read)(std::span<const std::uint8_t> file, const btron_view& btron, const source_options& options);
    bool in_cells;        // read as cells, which --bold thickens afterwards
    bool failure_stands;  // a failure on a file it knows ends the search
    bool is_btron;        // the one --from btron names
};

constexpr input_kind input_kinds[] = {
    {[](std::span<const std::uint8_t> file, const btron_view&) { return is_fontx2(file) != 0; },
     [](std::span<const std::uint8_t> file, const btron_view&, const source_options& options) {
         return read_fontx2_glyphs(file, options);
     },
     true, true, false},
    {nullptr,
     [](std::span<const std::uint8_t> file, const btron_view&, const source_options& options) {
         return read_freetype_glyphs(file, options);
     },
     false, false, false},
    {[](std::span<const std::uint8_t>, const btron_view& btron) { return is_btron_font(btron); },
     [](std::span<const std::uint8_t>, const btron_view& btron, const source_options& options) {
         return read_btron_glyphs(btron, options);
     },
     true, true, true},
};

source_glyphs read_plain_source(std::span<const std::uint8_t> file, const source_options& options)
{
    const btron_view btron = read_btron(file);
    std::optional<source_glyphs> refused;  // a failure that a later format may outweigh
    for (const input_kind& kind : input_kinds) {
        if ((options.btron && !kind.is_btron) || (kind.knows != nullptr && !kind.knows(file, btron)))
            continue;
        source_glyphs result = kind.read(file, btron, options);
        if (result.error.failure == font_failure::not_freetype)
            continue;
        // A FONTX2 or BTRON file is one face.
        if (kind.in_cells && !result.error && options.face > 0)
            result.error = no_face(options.face, 1);
        if (kind.in_cells)
            result = bolder(std::move(result), options);
        if (!result.error) {
            mark_jis_roman(result, options);
            settle_plane(result, options.plane);
        }
        if (!result.error || kind.failure_stands)
            return result;
        if (!refused)
            refused = std::move(result);
    }
    if (refused)
        return std::move(*refused);
    source_glyphs result;
    result.error.failure = options.btron ? font_failure::not_btron : font_failure::unknown_format;
    return result;
}

}  // namespace

source_glyphs read_source(std::span<const std::uint8_t> file, const source_options& options)
{
    if (!is_compressed(file))
        return read_plain_source(file, options);
    const inflated_file plain = decompress(file, max_font_file_size);
    if (plain.error) {
        source_glyphs result;
        result.error = plain.error;
        return result;
    }
    return read_plain_source(plain.view(), options);
}

std::string describe_source(std::span<const std::uint8_t> file, const source_options& options)
{
    if (!is_compressed(file))
        return options.btron || is_fontx2(file) != 0 ? "" : describe_freetype_font(file, options);
    const inflated_file plain = decompress(file, max_font_file_size);
    return plain.error || is_fontx2(plain.view()) != 0 ? "" : describe_freetype_font(plain.view(), options);
}
