/*
 * Draws a chart of a glyph set, a hexadecimal label over each glyph, with grid lines one pixel
 * thick between the cells. lay_out_compact_sheet settles the geometry once, and drawing and
 * hit-testing both work from that layout, so they agree on where a cell lies. Painting goes by
 * horizontal bands, which keeps a large sheet from having to be in memory whole;
 * draw_compact_sheet joins the bands into one picture for callers that want it. The set given for
 * drawing must be the one that was laid out.
 */
#include "compact_sheet.h"

#include <algorithm>

#include "label_text.h"
#include "char_codes.h"
#include "code_selection.h"

namespace {

// The label of a code of the set; -1 for a code with none in that coding.
// A Unicode label names the character that is there: the yen sign or
// overline where the set holds them.
std::int64_t label_of(const glyph_set& set, sheet_labels labels, std::int32_t code)
{
    const code_names names = names_of_code(set.coding, code, set.plane);
    switch (labels) {
    case sheet_labels::own:
        return code;
    case sheet_labels::unicode:
        return character_of_code(set.coding, code, set.jis_roman, set.plane);
    case sheet_labels::jis:
        return names.jis;
    case sheet_labels::sjis:
        return names.sjis;
    }
    return code;
}



// Fills the rectangle's rows that lie in the band whose first row is the
// sheet's row `top`.
void fill(pixel_rows& band, int top, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
          std::uint8_t grey)
{
    // A rectangle at row 90, 20 high, in a band of 50 rows from 100 fills rows 100 to 109, which
    // are the band's 0 to 9.
    const std::int64_t from = std::max<std::int64_t>(y, top);
    const std::int64_t to = std::min<std::int64_t>(y + height, std::int64_t{top} + band.height);
    for (std::int64_t row = from; row < to; ++row)
        fill_run(band, static_cast<int>(row - top), x, width, grey);
}

// The cell's inner width: its label or its glyph, the wider.
std::int64_t inner_width_of(const compact_layout& g)
{
    return g.pitch_x - 1;
}

}  // namespace

font_failure lay_out_compact_sheet(const glyph_set& set, const compact_sheet_options& options, compact_layout& g)
{
    // Cleared first, so a refused set leaves no stale layout behind.
    g = {};
    if (!is_sheet_set(set) || options.scale < 1 || options.scale > max_sheet_scale || options.columns < 1 ||
        options.columns > max_sheet_columns)
        return font_failure::sheet_invalid_set;
    // Past this point there is at least one glyph, so the column count below is at least 1 and can
    // be divided by.
    if (set.codes.empty())
        return font_failure::sheet_no_glyph_in_range;
    const int scale = options.scale;
    // One digit count serves the whole sheet, so labels line up and cells are equally wide. It
    // starts at the usual length of a code and grows to the longest label; a code without a label
    // counts as 0.
    int digits = set.coding == glyph_coding::single_byte && options.labels != sheet_labels::unicode ? 2 : 4;
    for (const std::int32_t code : set.codes)
        digits = std::max(digits, hex_digits_of(static_cast<std::uint32_t>(std::max<std::int64_t>(0, label_of(set, options.labels, code)))));

    // Each cell: its label over its glyph, as wide as the wider of the two.
    const std::int64_t glyph_width = std::int64_t{set.cell_width} * scale;
    const std::int64_t glyph_height = std::int64_t{set.cell_height} * scale;
    // Labels are doubled from scale 2 upward and grow no further.
    const int zoom = std::max(1, std::min(scale, 2));
    // The two extra rows are a margin above and below the digits, as the extra 2 * zoom in the
    // width is at their sides.
    const std::int64_t label_height = (hex_digit_height + 2) * zoom;
    const std::int64_t inner_width = std::max<std::int64_t>(glyph_width, hex_text_width(digits, zoom) + 2 * zoom);
    const auto count = static_cast<std::int64_t>(set.codes.size());
    // A set smaller than one line narrows the sheet instead of leaving empty columns.
    const std::int64_t columns = std::min<std::int64_t>(options.columns, count);
    const std::int64_t pitch_x = inner_width + 1;
    const std::int64_t pitch_y = label_height + glyph_height + 1;
    // Rounded up: 100 glyphs in 16 columns take 115 / 16 = 7 lines.
    const std::int64_t lines = (count + columns - 1) / columns;
    // A pitch includes the grid line that closes its cell; the 1 is the line at the sheet's left
    // edge, and likewise at the top.
    const std::int64_t width = columns * pitch_x + 1;
    const std::int64_t height = lines * pitch_y + 1;
    // The sides are tested before the product, so the area is worked out for bounded sides alone.
    if (width > max_sheet_side || height > max_sheet_side || width * height > max_sheet_pixels)
        return font_failure::sheet_too_large;
    g = compact_layout{set.codes, set.coding, set.plane, columns, pitch_x, pitch_y, set.jis_roman, options.labels, scale, digits,
                       zoom, label_height, width, height};
    return font_failure::none;
}

// A band depends on nothing drawn before it, so bands may be drawn in any order and at any height.
// A cell that crosses a band's edge is finished by the neighbouring band.
void draw_compact_band(const glyph_set& set, const compact_layout& g, int top, pixel_rows& band)
{
    // The grid is never drawn as lines: it is what the cells painted over this leave showing.
    fill_rows(band, sheet_grid);
    const int scale = g.scale;
    const int zoom = g.zoom;
    const std::int64_t inner_width = inner_width_of(g);
    const std::int64_t glyph_width = std::int64_t{set.cell_width} * scale;
    const std::int64_t glyph_height = std::int64_t{set.cell_height} * scale;
    const auto count = static_cast<std::int64_t>(set.codes.size());
    const std::int64_t bottom = std::int64_t{top} + band.height;
    const std::size_t row_bytes = glyph_row_bytes(set);
    const dot_painter dots(band, scale, sheet_ink, sheet_paper);
    // The lines of cells that the band crosses.
    const std::int64_t first_line = std::max<std::int64_t>(0, (top - 1) / g.pitch_y);
    const std::int64_t lines = (count + g.columns - 1) / g.columns;
    for (std::int64_t line = first_line; line < lines && line * g.pitch_y + 1 < bottom; ++line) {
        const std::int64_t y = line * g.pitch_y + 1;
        for (std::int64_t column = 0; column < g.columns; ++column) {
            const std::int64_t cell = line * g.columns + column;
            const std::int64_t x = column * g.pitch_x + 1;
            if (cell >= count) {
                fill(band, top, x, y, inner_width, g.pitch_y - 1, sheet_no_glyph);
                continue;
            }
            const auto index = static_cast<std::size_t>(cell);
            // The strip is painted even where the code has no label, or the grid's grey would show
            // through.
            fill(band, top, x, y, inner_width, g.label_height, sheet_paper);
            const std::int64_t label = label_of(set, g.labels, set.codes[index]);
            // The row handed on is relative to the band, and so is negative when the label began
            // in the band above.
            if (label >= 0 && y < bottom && y + g.label_height > top)
                draw_hex_text(band, static_cast<int>(x + (inner_width - hex_text_width(g.digits, zoom)) / 2),
                              static_cast<int>(y + zoom - top), static_cast<std::uint32_t>(label), g.digits, zoom,
                              sheet_ink);
            // An odd pixel left over by the centring falls to the right of the glyph.
            const std::int64_t glyph_x = x + (inner_width - glyph_width) / 2;
            const std::int64_t glyph_y = y + g.label_height;
            // The shade beside a glyph narrower than its label.
            if (inner_width > glyph_width)
                fill(band, top, x, glyph_y, inner_width, glyph_height, sheet_no_glyph);
            const auto bits = glyph_bits(set, index);
            // The glyph's rows of dots that the band holds a line of.
            const std::int64_t first_row = std::max<std::int64_t>(0, (top - glyph_y) / scale);
            for (std::int64_t row = first_row; row < set.cell_height && glyph_y + row * scale < bottom; ++row) {
                // At scale 3, with the glyph at row 90 and the band at 100, the first dot row is
                // 10 / 3 = 3. It covers rows 99 to 101, of which this band paints 100 and 101.
                const std::int64_t from = std::max<std::int64_t>(glyph_y + row * scale, top);
                const std::int64_t to = std::min(glyph_y + (row + 1) * scale, bottom);
                const auto drawn = static_cast<int>(from - top);
                dots.paint(band, drawn, glyph_x, bits.subspan(static_cast<std::size_t>(row) * row_bytes, row_bytes),
                           set.cell_width);
                // A dot row looks the same on each of its pixel lines, so one is painted from the
                // bits and the rest are copied from it.
                for (std::int64_t copy = from + 1; copy < to; ++copy)
                    copy_run(band, drawn, static_cast<int>(copy - top), glyph_x, glyph_width);
            }
        }
    }
}

grey_bands compact_sheet_bands(const glyph_set& set, const compact_layout& g)
{
    grey_bands bands;
    bands.width = static_cast<int>(g.width);
    bands.height = static_cast<int>(g.height);
    // About a million pixels a band: a sheet 1000 wide gets 1048 rows, a very wide one at least 1.
    // The layout must have succeeded, as its width divides here and its height is the upper limit.
    bands.band_height = static_cast<int>(std::clamp<std::int64_t>((std::int64_t{1} << 20) / g.width, 1, g.height));
    // Grid and paper always; ink in a label or a glyph; the shade beside a
    // glyph narrower than its label, and in the cells after the last.
    const auto count = static_cast<std::int64_t>(set.codes.size());
    // These flags mirror what draw_compact_band paints; a grey added there has to be marked here
    // too.
    bands.greys[sheet_grid] = true;
    bands.greys[sheet_paper] = true;
    bands.greys[sheet_no_glyph] = count % g.columns != 0 || inner_width_of(g) > std::int64_t{set.cell_width} * g.scale;
    bool ink = std::any_of(set.codes.begin(), set.codes.end(),
                           [&](std::int32_t code) { return label_of(set, g.labels, code) >= 0; });
    // The bitmaps are searched only when no code has a label.
    ink = ink || std::any_of(set.bits.begin(), set.bits.end(), [](std::uint8_t byte) { return byte != 0; });
    bands.greys[sheet_ink] = ink;
    // The set and the layout are held by reference, so both must outlive the returned bands.
    bands.draw = [&set, &g](int top, pixel_rows& band) { draw_compact_band(set, g, top, band); };
    return bands;
}

font_failure draw_compact_sheet(const glyph_set& set, const compact_sheet_options& options, grey_image& sheet,
                                compact_layout* layout)
{
    compact_layout g;
    const font_failure laid_out = lay_out_compact_sheet(set, options, g);
    // The picture is finished before the layout is moved out below, because the bands still refer
    // to it. On failure the sheet is emptied and the caller's layout is left as it was.
    sheet = laid_out == font_failure::none ? whole_picture(compact_sheet_bands(set, g)) : grey_image{};
    if (layout != nullptr && laid_out == font_failure::none)
        *layout = std::move(g);
    return laid_out;
}

std::optional<std::int32_t> compact_sheet_code_at(const compact_layout& layout, std::int64_t x, std::int64_t y)
{
    // The first grid line stands at 0; each cell ends on the line after it.
    if (x < 1 || y < 1 || layout.pitch_x < 2 || layout.pitch_y < 2 || layout.columns < 1)
        return std::nullopt;
    // Undoes x = column * pitch_x + 1. With a pitch of 41, x = 42 is the first pixel of column 1,
    // while x = 41 leaves a remainder of 40, the grid line, and gives no code.
    const std::int64_t column = (x - 1) / layout.pitch_x;
    const std::int64_t line = (y - 1) / layout.pitch_y;
    if (column >= layout.columns || (x - 1) % layout.pitch_x == layout.pitch_x - 1 ||
        (y - 1) % layout.pitch_y == layout.pitch_y - 1)
        return std::nullopt;
    const std::int64_t cell = line * layout.columns + column;
    // This catches the shaded cells after the last glyph and also points below the sheet, whose
    // line number is too high.
    if (cell >= static_cast<std::int64_t>(layout.codes.size()))
        return std::nullopt;
    return layout.codes[static_cast<std::size_t>(cell)];
}
