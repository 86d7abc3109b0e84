// BTRON font files as a glyph source: the cells of the JIS plane, or for a
// half-width font the cells of the full-width forms of single-byte codes.
#include <algorithm>

#include "btron_view.h"
#include "reader_common.h"
#include "char_codes.h"

// The two end codes are tested for lying in the plane before btron_cell is asked for them, and
// both must have a cell. Codes between them are not tested here, so the reader looks up each cell
// and skips those that are missing.
bool is_btron_font(const btron_view& font)
{
    const std::int32_t top = font.header.char_code_top;
    const std::int32_t bottom = font.header.char_code_bottom;
    return font.image.size() >= btron_header_size && font.has_grid && font.header.format_of_char_image == 0 &&
           font.image_header.height_of_image > 0 && in_plane(top) && in_plane(bottom) && top <= bottom &&
           btron_cell(font, top) && btron_cell(font, bottom);
}

source_glyphs read_btron_glyphs(const btron_view& font, const source_options& options)
{
    const int width = font.image_header.width_of_image;
    const int height = font.image_header.height_of_image;
    constexpr header_field<btron_font_header> name_field = field_named(btron_font_header_fields, "font (family) name");
    const auto name_bytes = font.image.subspan(static_cast<std::size_t>(name_field.offset),
                                               static_cast<std::size_t>(name_field.size));
    // The name ends at its first zero byte; a field with none is taken whole.
    const std::string name(name_bytes.begin(), std::find(name_bytes.begin(), name_bytes.end(), 0));

    set_builder out;
    out.result.coding = source_coding::jis0208;
    out.result.holding_width = width;
    out.result.holding_height = height;
    // Set after the coding and the holding size, so that a refused size still returns them with
    // the error.
    out.result.error = size_of_one_size_font(options.size, height);
    if (out.result.error)
        return out.result;
    const cell_size cell = cell_to_read(options, {width, height});
    const int cell_width = cell.width;
    const int cell_height = cell.height;
    // The base position, where the font gives a usable one.
    const int base = font.header.base_position;
    // With a height of 16, base positions 1 to 16 are used as they are; 0, a negative one or 17
    // falls back to the default for the cell being read.
    const int ascent = base > 0 && base <= height ? base : default_ascent(cell_height);
    const glyph_width kind = options.width != glyph_width::automatic ? options.width : width_of_cell(width, height);
    const glyph_coding coding = kind == glyph_width::full ? glyph_coding::jis0208 : glyph_coding::single_byte;
    if (!out.start(coding, cell_width, cell_height, ascent, name))
        return out.result;
    // Only whole bytes of a cell line are addressed.
    const int dots = static_cast<int>(font.cell_bytes * 8);
    for (std::int32_t code = -1; next_code(coding, code);) {
        // A half-width set finds its glyph through the full-width form of the code; 0 means there
        // is none, and the code is left out.
        const std::int32_t jis = coding == glyph_coding::jis0208 ? code : hankaku_to_jis(code);
        if (const std::optional<glyph_place> cell = jis != 0 ? btron_cell(font, jis) : std::nullopt)
            out.add(code, image_at(font.image, *cell, dots), 0, 0);
    }
    return std::move(out.result);
}
