#include "btron_view.h"

#include "image_bytes.h"

btron_view read_btron(std::span<const std::uint8_t> image)
{
    btron_view font;
    font.image = image;
    btron_font_header& h = font.header;
    h = read_header<btron_font_header_fields>(image, 0);

    const std::int64_t at = h.offset_of_char_image_data;
    btron_image_header& i = font.image_header;
    i = read_header<btron_image_header_fields>(image, at);

    font.grid = at + i.bitmap_data_byte_offset;
    font.cell_bytes = i.width_of_image / 8;
    // Without a whole byte to a cell line, or a cell to a band, no cell is
    // addressable, and N = R / B would divide by zero.
    font.has_grid = static_cast<std::int64_t>(image.size()) >= btron_header_size &&
                    image_range(image, at, btron_image_header_size) && font.cell_bytes >= 1 &&
                    i.bitmap_row_byte >= font.cell_bytes;
    if (font.has_grid)
        font.cells_per_band = i.bitmap_row_byte / font.cell_bytes;
    return font;
}

bool btron_cell_overlaps_layout(const btron_view& font, const glyph_place& cell)
{
    const std::int64_t bytes = pattern_bytes(cell);
    if (bytes <= 0)
        return false;
    const std::int64_t begin = cell.first;
    const std::int64_t end = cell.first + (cell.lines - 1) * cell.pitch + cell.line_bytes;
    const std::int64_t image_header = font.header.offset_of_char_image_data;
    return begin < btron_header_size ||
           (begin < image_header + btron_image_header_size && image_header < end);
}
