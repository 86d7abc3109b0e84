/*
 * Checks that a glyph image's rows lie inside its bytes, and draws such an image into a packed
 * cell, leftmost dot in the highest bit. place_glyph reads the rows without a bounds check of its
 * own, so an image has to pass glyph_image_fits first. Both take a source row as either one gray
 * byte a dot or eight dots a byte.
 */
#include "glyph_image.h"

bool glyph_image_fits(const glyph_image& image)
{
    if (image.width < 0 || image.rows < 0)
        return false;
    if (image.width == 0 || image.rows == 0)
        return true;
    const std::int64_t row_bytes = image.gray ? image.width : (image.width + 7) / 8;
    const std::int64_t step = image.pitch < 0 ? -image.pitch : image.pitch;
    if (step < row_bytes)
        return false;
    // With a negative pitch the last row lies lowest: 3 rows of 2 bytes at pitch -2 from first = 4
    // span bytes 0 up to 6.
    const std::int64_t last = image.first + (image.rows - 1) * image.pitch;
    const std::int64_t low = image.pitch < 0 ? last : image.first;
    const std::int64_t high = (image.pitch < 0 ? image.first : last) + row_bytes;
    return low >= 0 && high <= static_cast<std::int64_t>(image.bytes.size());
}

bool place_glyph(const glyph_image& image, int left, int top, std::span<std::uint8_t> cell, int cell_width,
                 int cell_height)
{
    const std::size_t cell_row_bytes = (static_cast<std::size_t>(cell_width) + 7) / 8;
    bool clipped = false;
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* row = image.bytes.data() + image.first + y * image.pitch;
        const std::int64_t cy = std::int64_t{top} + y;
        const bool row_inside = cy >= 0 && cy < cell_height;
        for (int x = 0; x < image.width; ++x) {
            const bool ink = image.gray ? row[x] >= image.gray_level : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
            if (!ink)
                continue;
            const std::int64_t cx = std::int64_t{left} + x;
            // Only ink counts as clipped; blank dots may hang outside the cell.
            if (!row_inside || cx < 0 || cx >= cell_width) {
                clipped = true;
                continue;
            }
            cell[static_cast<std::size_t>(cy) * cell_row_bytes + static_cast<std::size_t>(cx >> 3)] |=
                static_cast<std::uint8_t>(0x80 >> (cx & 7));
        }
    }
    return clipped;
}
