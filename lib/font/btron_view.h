#pragma once

// A BTRON font image parsed once: its font header, its image header and the
// geometry of its grid bitmap, checked against the image. For the library's
// own modules; the public operations are thin over it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "char_transfer.h"
#include "glyph_place.h"

// The fixed header at the start of the file.
inline constexpr int btron_header_size = 128;

// Font header layout: the offsets of the fields, named after their report lines.
inline constexpr std::int64_t btron_character_set_offset = 0;
inline constexpr std::int64_t btron_font_class_offset = 2;
inline constexpr std::int64_t btron_font_attribute_offset = 4;
inline constexpr std::int64_t btron_font_size_offset = 6;
inline constexpr std::int64_t btron_max_width_of_char_offset = 7;
inline constexpr std::int64_t btron_base_position_offset = 8;
inline constexpr std::int64_t btron_ledding_offset = 9;
inline constexpr std::int64_t btron_font_name_offset = 10;
inline constexpr std::int64_t btron_base_font_class_offset = 34;
inline constexpr std::int64_t btron_base_font_name_offset = 36;
inline constexpr std::int64_t btron_font_name_detail_offset = 60;
inline constexpr std::int64_t btron_char_code_top_offset = 100;
inline constexpr std::int64_t btron_char_code_bottom_offset = 102;
inline constexpr std::int64_t btron_reserved_offset = 104;  // three 16-bit fields
inline constexpr std::int64_t btron_format_of_char_image_offset = 110;
inline constexpr std::int64_t btron_format_of_char_width_offset = 111;
inline constexpr std::int64_t btron_data_size_offset = 112;
inline constexpr std::int64_t btron_offset_of_char_image_data_offset = 116;
inline constexpr std::int64_t btron_offset_of_char_width_data_offset = 120;
inline constexpr std::int64_t btron_offset_of_note_offset = 124;

// Image header layout, from its own first byte.
inline constexpr std::int64_t btron_height_of_image_offset = 0;
inline constexpr std::int64_t btron_width_of_image_offset = 1;
inline constexpr std::int64_t btron_bitmap_row_byte_offset = 2;
inline constexpr std::int64_t btron_bitmap_left_margin_offset = 4;
inline constexpr std::int64_t btron_bitmap_data_byte_offset_offset = 6;
inline constexpr std::int64_t btron_image_header_size = 8;

// The fields as stored; bytes past the end of the image read as zero.
struct btron_font_header {
    std::uint16_t character_set = 0;
    std::uint16_t font_class = 0;
    std::uint16_t font_attribute = 0;
    std::uint8_t font_size = 0;
    std::uint8_t max_width_of_char = 0;
    std::uint8_t base_position = 0;
    std::uint8_t ledding = 0;
    std::uint16_t base_font_class = 0;
    std::uint16_t char_code_top = 0;
    std::uint16_t char_code_bottom = 0;
    std::array<std::int16_t, 3> reserved{};
    std::uint8_t format_of_char_image = 0;
    std::uint8_t format_of_char_width = 0;
    std::int32_t data_size = 0;
    std::int32_t offset_of_char_image_data = 0;
    std::int32_t offset_of_char_width_data = 0;
    std::int32_t offset_of_note = 0;
};

struct btron_image_header {
    std::uint8_t height_of_image = 0;  // H: lines of a cell
    std::uint8_t width_of_image = 0;   // W: dots of a cell
    std::int16_t bitmap_row_byte = 0;  // R: bytes of a bitmap line
    std::int16_t bitmap_left_margin = 0;
    std::int16_t bitmap_data_byte_offset = 0;  // D: from the image header's first byte
};

struct btron_view {
    std::span<const std::uint8_t> image;
    btron_font_header header;
    btron_image_header image_header;  // at offset_of_char_image_data
    // The font header and the image header lie inside the image and address
    // at least one cell a band; only then are cells looked up.
    bool has_grid = false;
    std::int64_t grid = 0;            // offset of the grid bitmap's first byte
    std::int64_t cell_bytes = 0;      // B = W / 8: only whole bytes of a cell line are addressed
    std::int64_t cells_per_band = 0;  // N = R / B
};

btron_view read_btron(std::span<const std::uint8_t> image);

// Cell number of a code, counted from `top`: rows of 94 cells, row and cell
// bytes taken apart from the low 16 bits of each. A cell byte below the top's
// must not borrow from the row, or two codes would share a cell.
inline std::int32_t btron_cell_number(std::int32_t code, std::int32_t top)
{
    const std::int32_t rows = ((code >> 8) & 0xFF) - ((top >> 8) & 0xFF);
    const std::int32_t cells = (code & 0xFF) - (top & 0xFF);
    return rows * 94 + cells;
}

// Where the cell of a JIS code lies: nothing for a code outside
// char_code_top to char_code_bottom, or a cell not wholly inside the image.
// Inline: a dump asks for every code of the plane.
inline std::optional<glyph_place> btron_cell(const btron_view& font, std::int32_t code)
{
    if (!font.has_grid || code < font.header.char_code_top || code > font.header.char_code_bottom)
        return std::nullopt;
    const std::int64_t k = btron_cell_number(code, font.header.char_code_top);
    if (k < 0)
        return std::nullopt;
    const std::int64_t lines = font.image_header.height_of_image;
    const std::int64_t pitch = font.image_header.bitmap_row_byte;
    const glyph_place cell{font.grid + (k % font.cells_per_band) * font.cell_bytes +
                               (k / font.cells_per_band) * lines * pitch,
                           lines, font.cell_bytes, pitch};
    if (!glyph_inside(font.image, cell))
        return std::nullopt;
    return cell;
}

// True when the cell's bytes may reach a field that the cells' addressing
// reads: after a store there the view must be read again.
bool btron_cell_overlaps_layout(const btron_view& font, const glyph_place& cell);
