#pragma once

// A BTRON font image parsed once: its font header, its image header and the
// geometry of its grid bitmap, checked against the image. For the library's
// own modules; the public operations are thin over it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "char_transfer.h"
#include "glyph_place.h"
#include "header_fields.h"

// The fixed header at the start of the file.
inline constexpr int btron_header_size = 128;

// The fields as stored, each widened to 32 bits (a signed field
// sign-extended); bytes past the end of the image read as zero.
struct btron_font_header {
    std::int32_t character_set = 0;
    std::int32_t font_class = 0;
    std::int32_t font_attribute = 0;
    std::int32_t font_size = 0;
    std::int32_t max_width_of_char = 0;
    std::int32_t base_position = 0;
    std::int32_t ledding = 0;
    std::int32_t base_font_class = 0;
    std::int32_t char_code_top = 0;
    std::int32_t char_code_bottom = 0;
    std::int32_t format_of_char_image = 0;
    std::int32_t format_of_char_width = 0;
    std::int32_t data_size = 0;
    std::int32_t offset_of_char_image_data = 0;
    std::int32_t offset_of_char_width_data = 0;
    std::int32_t offset_of_note = 0;
};

struct btron_image_header {
    std::int32_t height_of_image = 0;  // H: lines of a cell
    std::int32_t width_of_image = 0;   // W: dots of a cell
    std::int32_t bitmap_row_byte = 0;  // R: bytes of a bitmap line
    std::int32_t bitmap_left_margin = 0;
    std::int32_t bitmap_data_byte_offset = 0;  // D: from the image header's first byte
};

inline constexpr std::int64_t btron_name_size = 24;  // a name field's bytes
static_assert(btron_name_size <= max_field_bytes);

// The 128-byte font header at the start of the file, in report order.
inline constexpr std::array<header_field<btron_font_header>, 22> btron_font_header_fields = {{
    {"character set\t\t\t", 0, field_type::u16, field_print::hex, &btron_font_header::character_set},
    {"font class\t\t\t", 2, field_type::u16, field_print::hex, &btron_font_header::font_class},
    {"font attribute\t\t\t", 4, field_type::u16, field_print::hex, &btron_font_header::font_attribute},
    {"font size\t\t\t", 6, field_type::u8, field_print::decimal, &btron_font_header::font_size},
    {"max. width of char.\t\t", 7, field_type::u8, field_print::decimal,
     &btron_font_header::max_width_of_char},
    {"base position\t\t\t", 8, field_type::u8, field_print::decimal, &btron_font_header::base_position},
    {"ledding\t\t\t\t", 9, field_type::u8, field_print::decimal, &btron_font_header::ledding},
    {"font (family) name\t\t", 10, field_type::bytes, field_print::text_on, nullptr, nullptr, btron_name_size},
    {"base font class\t\t\t", 34, field_type::u16, field_print::hex, &btron_font_header::base_font_class},
    {"base font (family) name\t\t", 36, field_type::bytes, field_print::text_on, nullptr, nullptr, btron_name_size},
    {"font name (detail)\t\t", 60, field_type::bytes, field_print::text_on, nullptr, nullptr, btron_name_size},
    {"char. code (top)\t\t", 100, field_type::u16, field_print::hex, &btron_font_header::char_code_top},
    {"char. code (bottom)\t\t", 102, field_type::u16, field_print::hex,
     &btron_font_header::char_code_bottom},
    // Sign-extended: 0x8000 prints as ffff8000.
    {"reserved\t\t\t", 104, field_type::s16, field_print::hex, nullptr},
    {"", 106, field_type::s16, field_print::hex, nullptr},
    {"", 108, field_type::s16, field_print::hex, nullptr},
    {"format of char. image\t\t", 110, field_type::u8, field_print::decimal,
     &btron_font_header::format_of_char_image},
    {"format of char. width\t\t", 111, field_type::u8, field_print::decimal,
     &btron_font_header::format_of_char_width},
    {"data size\t\t\t", 112, field_type::s32, field_print::decimal, &btron_font_header::data_size},
    {"offset of char. image data\t", 116, field_type::s32, field_print::decimal,
     &btron_font_header::offset_of_char_image_data},
    {"offset of char. width data\t", 120, field_type::s32, field_print::decimal,
     &btron_font_header::offset_of_char_width_data},
    {"offset of note\t\t\t", 124, field_type::s32, field_print::decimal, &btron_font_header::offset_of_note},
}};

// The 8-byte image header at offset_of_char_image_data.
inline constexpr std::int64_t btron_image_header_size = 8;
inline constexpr std::array<header_field<btron_image_header>, 5> btron_image_header_fields = {{
    {"height of image\t\t\t", 0, field_type::u8, field_print::decimal, &btron_image_header::height_of_image},
    {"width of image\t\t\t", 1, field_type::u8, field_print::decimal, &btron_image_header::width_of_image},
    {"bitmap row byte\t\t\t", 2, field_type::s16, field_print::decimal,
     &btron_image_header::bitmap_row_byte},
    {"bitmap left margin (dot)\t", 4, field_type::s16, field_print::decimal,
     &btron_image_header::bitmap_left_margin},
    {"bitmap data byte offset\t\t", 6, field_type::s16, field_print::decimal,
     &btron_image_header::bitmap_data_byte_offset},
}};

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
