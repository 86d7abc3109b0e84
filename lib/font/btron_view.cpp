/*
 * Turns the raw bytes of a BTRON font into a btron_view, and tells whether a cell touches the
 * headers that place the cells. read_btron has no failure result: it fills in the fields as read
 * and leaves the verdict in has_grid, which btron_cell tests before it divides by cells_per_band.
 * The view keeps a span, not a copy, so the image must outlive it.
 */
#include "btron_view.h"

#include "image_bytes.h"

btron_view read_btron(std::span<const std::uint8_t> image)
{
    btron_view font;
    font.image = image;
    btron_font_header& h = font.header;
    h.character_set = u16_at(image, btron_character_set_offset);
    h.font_class = u16_at(image, btron_font_class_offset);
    h.font_attribute = u16_at(image, btron_font_attribute_offset);
    h.font_size = byte_at(image, btron_font_size_offset);
    h.max_width_of_char = byte_at(image, btron_max_width_of_char_offset);
    h.base_position = byte_at(image, btron_base_position_offset);
    h.ledding = byte_at(image, btron_ledding_offset);
    h.base_font_class = u16_at(image, btron_base_font_class_offset);
    h.char_code_top = u16_at(image, btron_char_code_top_offset);
    h.char_code_bottom = u16_at(image, btron_char_code_bottom_offset);
    for (std::size_t i = 0; i < h.reserved.size(); ++i)
        h.reserved[i] = s16_at(image, btron_reserved_offset + 2 * static_cast<std::int64_t>(i));
    h.format_of_char_image = byte_at(image, btron_format_of_char_image_offset);
    h.format_of_char_width = byte_at(image, btron_format_of_char_width_offset);
    h.data_size = s32_at(image, btron_data_size_offset);
    h.offset_of_char_image_data = s32_at(image, btron_offset_of_char_image_data_offset);
    h.offset_of_char_width_data = s32_at(image, btron_offset_of_char_width_data_offset);
    h.offset_of_note = s32_at(image, btron_offset_of_note_offset);

    // Held in 64 bits, so that a stored offset near the 32-bit limit plus a field offset does not
    // overflow.
    const std::int64_t at = h.offset_of_char_image_data;
    btron_image_header& i = font.image_header;
    i.height_of_image = byte_at(image, at + btron_height_of_image_offset);
    i.width_of_image = byte_at(image, at + btron_width_of_image_offset);
    i.bitmap_row_byte = s16_at(image, at + btron_bitmap_row_byte_offset);
    i.bitmap_left_margin = s16_at(image, at + btron_bitmap_left_margin_offset);
    i.bitmap_data_byte_offset = s16_at(image, at + btron_bitmap_data_byte_offset_offset);

    // With the image header at 128 and D = 8 the grid starts at 136, right behind it.
    font.grid = at + i.bitmap_data_byte_offset;
    font.cell_bytes = i.width_of_image / 8;
    // Without a whole byte to a cell line, or a cell to a band, no cell is
    // addressable, and N = R / B would divide by zero.
    font.has_grid = static_cast<std::int64_t>(image.size()) >= btron_header_size &&
                    image_range(image, at, btron_image_header_size) && font.cell_bytes >= 1 &&
                    i.bitmap_row_byte >= font.cell_bytes;
    // R = 188 and B = 2 give 94 cells a band; a remainder belongs to no cell.
    if (font.has_grid)
        font.cells_per_band = i.bitmap_row_byte / font.cell_bytes;
    return font;
}

bool btron_cell_overlaps_layout(const btron_view& font, const glyph_place& cell)
{
    const std::int64_t bytes = glyph_bytes(cell);
    if (bytes <= 0)
        return false;
    const std::int64_t begin = cell.first;
    // One past the last line's last byte: 16 lines of 2 bytes, pitch 188, from 136 end at 136 + 15
    // * 188 + 2 = 2958. Bytes between the lines count as covered, so a cell that merely spans the
    // header also gives true.
    const std::int64_t end = cell.first + (cell.lines - 1) * cell.pitch + cell.line_bytes;
    const std::int64_t image_header = font.header.offset_of_char_image_data;
    return begin < btron_header_size ||
           (begin < image_header + btron_image_header_size && image_header < end);
}
