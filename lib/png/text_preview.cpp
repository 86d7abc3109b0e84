/*
 * Lays a text out twice with the same walk: the first pass only measures how wide and high the
 * dots reach, the second paints them. Between the two, the size is checked against the sheet
 * limits and the white picture is allocated, so a text that is too large costs no pixels.
 * Positions are counted in dots throughout the walk and become pixels only when a dot is painted.
 */
#include "text_preview.h"

#include <algorithm>
#include <vector>

#include "text_characters.h"
#include "text_glyphs.h"

font_failure draw_text_preview(std::span<const glyph_set* const> fonts, std::span<const std::uint8_t> text,
                               int scale, grey_image& picture)
{
    picture = {};
    if (fonts.empty() || scale < 1 || scale > max_sheet_scale)
        return font_failure::sheet_too_large;
    const std::map<std::int32_t, text_glyph> glyphs = glyphs_by_character(fonts);
    int line_height = 0;
    for (const glyph_set* font : fonts)
        line_height = std::max(line_height, font->cell_height);
    // Walks the text, handing each glyph drawn and where it starts to `take`:
    // once to measure the picture, once to draw it.
    const auto is_line_end = [](std::int32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; };
    const auto walk = [&](auto&& take) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int32_t c = 0;
        std::int32_t before = 0;
        // `before` is set in the loop's step, so the `continue`s below still update it, while the
        // break on a bad sequence does not.
        for (std::size_t at = 0, length = 0; at < text.size(); at += length, before = c) {
            length = static_cast<std::size_t>(utf8_scalar(text.subspan(at), c));
            if (length == 0)
                break;
            if (is_line_end(c)) {
                // CR LF parts the lines once.
                if (!(c == '\n' && before == '\r')) {
                    // For "a", CR, LF, "b" the CR moves down and the LF right after it is skipped,
                    // so b stands one line below a; LF CR would move down twice.
                    y += line_height;
                    x = 0;
                }
                continue;
            }
            const auto found = glyphs.find(c);
            if (found == glyphs.end())
                continue;
            take(found->second, x, y);
            x += fonts[found->second.font]->cell_width;
        }
        // A text that ends in a line end has no line after it. `before` is
        // the last scalar read: `c` may hold part of a sequence that is not.
        return !is_line_end(before) ? y + line_height : y;
    };
    std::int64_t width = 0;
    // An empty text leaves `before` at 0, which is no line end, so it still measures one line
    // high.
    const std::int64_t height = walk([&](const text_glyph& glyph, std::int64_t x, std::int64_t) {
        width = std::max(width, x + fonts[glyph.font]->cell_width);
    });
    // The 2 is the margin, a dot on each side: 16 dots at scale 2 make (16 + 2) * 2 = 36 pixels.
    const std::int64_t side_x = (std::max<std::int64_t>(width, 1) + 2) * scale;
    const std::int64_t side_y = (std::max<std::int64_t>(height, 1) + 2) * scale;
    if (side_x > max_sheet_side || side_y > max_sheet_side || side_x * side_y > max_sheet_pixels)
        return font_failure::sheet_too_large;
    picture.width = static_cast<int>(side_x);
    picture.height = static_cast<int>(side_y);
    picture.pixels.assign(static_cast<std::size_t>(side_x * side_y), 255);
    walk([&](const text_glyph& glyph, std::int64_t x, std::int64_t y) {
        const glyph_set& set = *fonts[glyph.font];
        const std::span<const std::uint8_t> bits = glyph_bits(set, glyph.index);
        const std::size_t row_bytes = glyph_row_bytes(set);
        for (int row = 0; row < set.cell_height; ++row)
            for (int dot = 0; dot < set.cell_width; ++dot) {
                // Dot 10 of a row is in its second byte under the mask 0x80 >> 2 = 0x20.
                if ((bits[static_cast<std::size_t>(row) * row_bytes + static_cast<std::size_t>(dot) / 8] &
                     (0x80 >> (dot % 8))) == 0)
                    continue;
                // The 1 steps over the margin. Nothing is clipped here: the first walk measured
                // these same positions, and no cell is higher than line_height.
                const std::int64_t left = (x + dot + 1) * scale;
                const std::int64_t top = (y + row + 1) * scale;
                for (std::int64_t py = top; py < top + scale; ++py)
                    std::fill_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(py * side_x + left), scale,
                                std::uint8_t{0});
            }
    });
    return font_failure::none;
}
