/*
 * Turns a glyph set into a labelled grid in two steps that share a sheet_layout. The layout step
 * checks the set, chooses the lines and columns of the range and works out the pixel sizes; the
 * drawing step takes the positions from that layout and the dots from the set without checking
 * them again, so it has to follow a layout that returned none, with the same set. Drawing is done
 * for a band of rows at a time and clipped to it, and a whole picture is one band as high as the
 * sheet. The way back from a pixel to a code uses the layout alone.
 */
#include "glyph_sheet.h"

#include <algorithm>
#include <array>
#include <vector>

#include "label_text.h"

namespace {

// With the largest scale, 64, a cell side is at most 262144 pixels and a block of 16 lines about
// 4.2 million, so the layout's int arithmetic within a block does not overflow.
constexpr int max_cell_side = 4096;

// How a coding spreads its codes over the lines of a sheet.
struct line_scheme {
    int columns;                   // cells a line
    std::int32_t first_cell_code;  // low part of the code of cell 0
    int column_digits;             // of the labels along the top
    int line_shift;                // a line's number is the code shifted right by this
};

line_scheme scheme_of(glyph_coding coding)
{
    if (coding == glyph_coding::jis0208)
        return {94, 0x21, 2, 8};
    return {16, 0, 1, 4};
}

std::int32_t highest_code(glyph_coding coding)
{
    // For JIS this is just the two-byte limit; valid_code narrows it further by the row and cell
    // bytes.
    switch (coding) {
    case glyph_coding::jis0208:
        return 0xFFFF;
    case glyph_coding::single_byte:
        return 0xFF;
    case glyph_coding::unicode:
        break;
    }
    return 0x10FFFF;
}

int line_of(const line_scheme& scheme, std::int32_t code)
{
    return code >> scheme.line_shift;
}

// Cell of a code on its line; outside 0 to columns - 1 for a JIS cell byte
// outside 0x21-0x7E.
int column_of(const line_scheme& scheme, std::int32_t code)
{
    // The mask keeps the bits below the line number. JIS 0x3020 gives 0x20 - 0x21 = -1, so a
    // caller with an unchecked code, such as the end of a range, has to test or clamp the result.
    return (code & ((1 << scheme.line_shift) - 1)) - scheme.first_cell_code;
}

bool valid_code(glyph_coding coding, std::int32_t code)
{
    const line_scheme scheme = scheme_of(coding);
    const int column = column_of(scheme, code);
    if (code < 0 || code > highest_code(coding) || column < 0 || column >= scheme.columns)
        return false;
    // A JIS row byte below 0x21 is no row of the plane; rows above 0x7E come
    // from the Shift_JIS user area and are shown like the others.
    return coding != glyph_coding::jis0208 || line_of(scheme, code) >= 0x21;
}

bool valid_codes(const glyph_set& set)
{
    if (set.cell_width < 1 || set.cell_width > max_cell_side || set.cell_height < 1 ||
        set.cell_height > max_cell_side)
        return false;
    // Strictly ascending, so a duplicate is refused too: the binary searches, the line list and
    // the count in sheet_greys rest on one sorted entry a code. A set without codes passes.
    for (std::size_t i = 0; i < set.codes.size(); ++i)
        if (!valid_code(set.coding, set.codes[i]) || (i > 0 && set.codes[i] <= set.codes[i - 1]))
            return false;
    return true;
}

bool valid_set(const glyph_set& set)
{
    // The codes and the cell are checked first, so the glyph size is worked out here from a cell
    // within its limits.
    return valid_codes(set) && set.bits.size() == set.codes.size() * glyph_bytes(set);
}


// Reads g.lines, g.columns and both digit counts, so these have to be set before. A JIS set of 16
// x 16 dots at scale 2 has cells of 32 pixels and label zoom 2; left is 14 + 8 = 22, top is 9 * 2
// = 18, and 94 columns give a width of 22 + 94 * 33 + 1 = 3125.
void set_geometry(sheet_layout& g, const glyph_set& set, int scale)
{
    g.scale = scale;
    g.cell_width = set.cell_width * scale;
    g.cell_height = set.cell_height * scale;
    // Labels grow with the scale as long as a column's label fits its cell.
    g.label_zoom = scale;
    // Stops at 1 even where the label is still larger than the cell. JIS cells of 4 dots at scale
    // 4 are 16 pixels wide: two digits take 28 at zoom 4, 21 at zoom 3 and 14 at zoom 2, which is
    // kept.
    while (g.label_zoom > 1 && (hex_text_width(g.column_digits, g.label_zoom) > g.cell_width ||
                                hex_digit_height * g.label_zoom > g.cell_height))
        --g.label_zoom;
    g.left = hex_text_width(g.row_digits, g.label_zoom) + 4 * g.label_zoom;
    g.top = (hex_digit_height + 4) * g.label_zoom;
    // The last pixel is the grid line that closes the final column.
    g.width = g.left + std::int64_t{g.columns} * g.pitch_x() + 1;
    const auto lines = static_cast<int>(g.lines.size());
    // Taking one off first keeps 16 lines in block 0; the 17th opens block 1.
    const int last_block = lines > 0 ? (lines - 1) / sheet_block_lines : 0;
    // The blocks before the last are full height, while the last ends with its own lines. A
    // Unicode sheet can have 0x11000 lines, which at the largest cell passes the range of int,
    // hence the 64 bits until the limits are checked.
    g.height = std::int64_t{last_block} * g.block_height() + g.top +
               std::int64_t{lines - last_block * sheet_block_lines} * g.pitch_y() + 1;
}

// Draws the glyph whose cell's top left pixel is (x, y) of the sheet into the
// band that holds the sheet's rows from `top` on; rows outside it are left out.
void draw_glyph(pixel_rows& band, const dot_painter& dots, int top, const sheet_layout& g, int x, int y,
                std::span<const std::uint8_t> bits, int width, std::size_t row_bytes)
{
    const int scale = g.scale;
    // The dot rows that touch the band, the start rounded down and the end up. With scale 4, y 10,
    // top 17 and a band of 8 rows, first is 7 / 4 = 1 and last is 18 / 4 = 4; row 1 covers pixel
    // rows 14 to 17, of which the band takes 17.
    const int first = std::max(0, (top - y) / scale);
    const int last = std::min(g.cell_height / scale, (top + band.height - y + scale - 1) / scale);
    for (int row = first; row < last; ++row) {
        const int y0 = std::max(y + row * scale, top);
        const int y1 = std::min(y + (row + 1) * scale, top + band.height);
        if (y0 >= y1)
            continue;
        // The dots are expanded once, and the further pixel rows of the same dots are copies of
        // that row across the cell.
        dots.paint(band, y0 - top, x, bits.subspan(static_cast<std::size_t>(row) * row_bytes, row_bytes), width);
        for (int copy = y0 + 1; copy < y1; ++copy)
            copy_run(band, y0 - top, copy - top, x, g.cell_width);
    }
}

// Shades the cells of a line from one column to another (not included), in
// the rows the band holds of them.
void shade_cells(pixel_rows& band, int top, const sheet_layout& g, int line, int from, int to)
{
    // An empty column range draws nothing, which is what two neighbouring glyphs leave between
    // them.
    const int y0 = std::max(g.cell_y(line), top);
    const int y1 = std::min(g.cell_y(line) + g.cell_height, top + band.height);
    for (int column = from; column < to; ++column)
        for (int y = y0; y < y1; ++y)
            fill_run(band, y - top, g.cell_x(column), g.cell_width, sheet_no_glyph);
}

}  // namespace

int default_sheet_scale(const glyph_set& set)
{
    return set.cell_height <= 16 ? 2 : 1;
}

font_failure lay_out_glyph_sheet(const glyph_set& set, const sheet_options& options, sheet_layout& g)
{
    // lay_out_sheet_of_codes checks the cell and the codes.
    if (set.bits.size() != set.codes.size() * glyph_bytes(set)) {
        // This return bypasses the function that would otherwise clear the layout, so it is
        // cleared here.
        g = {};
        return font_failure::sheet_invalid_set;
    }
    return lay_out_sheet_of_codes(set, options, g);
}

// Callers have to go by the result, not by what g holds: an invalid set leaves it empty, an empty
// range leaves it partly filled, and a sheet too large leaves it complete, with its size.
font_failure lay_out_sheet_of_codes(const glyph_set& set, const sheet_options& options, sheet_layout& g)
{
    g = {};
    if (!valid_codes(set) || options.scale < 1 || options.scale > max_sheet_scale)
        return font_failure::sheet_invalid_set;
    g.coding = set.coding;
    g.jis_roman = set.jis_roman;
    g.plane = set.plane;
    g.first = std::max(options.first, std::int32_t{0});
    // The default last code, the largest 32-bit value, becomes the coding's highest code here.
    g.last = std::min(options.last, highest_code(set.coding));
    const auto begin = std::lower_bound(set.codes.begin(), set.codes.end(), g.first);
    // A range that is reversed, or that starts past the highest code, yields an empty run and is
    // refused below.
    const auto end = g.first > g.last ? begin : std::upper_bound(begin, set.codes.end(), g.last);
    if (begin == end)
        return font_failure::sheet_no_glyph_in_range;

    const line_scheme scheme = scheme_of(set.coding);
    if (set.coding == glyph_coding::single_byte) {
        // Lines without a glyph are listed too, so the full range gives 16 lines whatever the set
        // holds.
        for (int line = line_of(scheme, g.first); line <= line_of(scheme, g.last); ++line)
            g.lines.push_back(line);
    } else {
        for (auto code = begin; code != end; ++code)
            if (g.lines.empty() || g.lines.back() != line_of(scheme, *code))
                g.lines.push_back(line_of(scheme, *code));
    }
    int last_column = scheme.columns - 1;
    // The ends of the range need not be valid JIS cells, hence the clamps. From 0x3000 to 0x3025
    // the columns come out as -33 and 4, and cells 0 to 4 are shown.
    if (line_of(scheme, g.first) == line_of(scheme, g.last)) {
        g.first_column = std::clamp(column_of(scheme, g.first), 0, scheme.columns - 1);
        last_column = std::clamp(column_of(scheme, g.last), 0, scheme.columns - 1);
    }
    g.columns = last_column - g.first_column + 1;
    g.row_digits = set.coding == glyph_coding::unicode
                       ? std::max(4, hex_digits_of(static_cast<std::uint32_t>(g.lines.back()) << 4))
                       : 2;
    g.column_digits = scheme.column_digits;
    set_geometry(g, set, options.scale);
    // Once both sides are within their limits the product stays within 64 bits, and a layout that
    // passes has sides that fit the int of a picture.
    if (g.width > max_sheet_side || g.height > max_sheet_side || g.width * g.height > max_sheet_pixels)
        return font_failure::sheet_too_large;
    return font_failure::none;
}

std::optional<std::int32_t> sheet_code_at(const sheet_layout& layout, std::int64_t x, std::int64_t y)
{
    x -= layout.left;
    if (y < 0)
        return std::nullopt;
    const std::int64_t block = y / layout.block_height();
    y = y % layout.block_height() - layout.top;
    // Remainder 0 is a grid line, the closing one included; a negative y here lies in the labels'
    // margin over a block.
    if (x < 0 || y < 0 || x % layout.pitch_x() == 0 || y % layout.pitch_y() == 0)
        return std::nullopt;
    const std::int64_t column = x / layout.pitch_x();
    const std::int64_t line = block * sheet_block_lines + y / layout.pitch_y();
    if (column >= layout.columns || line >= static_cast<std::int64_t>(layout.lines.size()))
        return std::nullopt;
    const line_scheme scheme = scheme_of(layout.coding);
    return (layout.lines[static_cast<std::size_t>(line)] << scheme.line_shift) + scheme.first_cell_code +
           layout.first_column + static_cast<int>(column);
}

std::array<bool, 256> sheet_greys(const glyph_set& set, const sheet_layout& g)
{
    std::array<bool, 256> used{};
    used[sheet_paper] = used[sheet_ink] = used[sheet_grid] = true;
    // A cell without a glyph is shaded: fewer glyphs drawn than cells shown.
    const line_scheme scheme = scheme_of(g.coding);
    const auto begin = std::lower_bound(set.codes.begin(), set.codes.end(), g.first);
    const auto end = std::upper_bound(begin, set.codes.end(), g.last);
    // The codes are distinct, so each one counted fills a cell of its own, and a count equal to
    // the number of cells means that none is shaded.
    const auto drawn = std::count_if(begin, end, [&](std::int32_t code) {
        const int column = column_of(scheme, code) - g.first_column;
        return column >= 0 && column < g.columns;
    });
    used[sheet_no_glyph] = drawn < static_cast<std::int64_t>(g.lines.size()) * g.columns;
    return used;
}

void draw_sheet_band(const glyph_set& set, const sheet_layout& g, int top, pixel_rows& band)
{
    const line_scheme scheme = scheme_of(set.coding);
    const std::vector<int>& lines = g.lines;
    const auto line_count = static_cast<int>(lines.size());
    // Paper goes down first, since the later steps leave the margins and the insides of cells
    // untouched.
    fill_rows(band, sheet_paper);

    // Pixel rows through the grid: a grid line, or a line of cells, whose
    // grid pixels are all alike; none in the labels' margin of a block.
    const std::int64_t grid_width = g.width - g.left;
    int cells = -1;  // the band's first row through a line of cells, once drawn
    for (int y = top; y < top + band.height; ++y) {
        const int block = y / g.block_height();
        const int in_block = y % g.block_height() - g.top;
        if (in_block < 0)
            continue;
        const int line = block * sheet_block_lines + in_block / g.pitch_y();
        const int row = in_block % g.pitch_y();
        // Row 0 past the last line is the grid line that closes the sheet. Rows below it belong to
        // no cell, so the loop can end.
        if (line > line_count || (line == line_count && row != 0))
            break;
        if (row == 0) {
            fill_run(band, y - top, g.left, grid_width, sheet_grid);
        } else if (cells >= 0) {
            // The copied row has to hold nothing but paper and grid pixels, so this pass must end
            // before glyphs and shades are drawn.
            copy_run(band, cells, y - top, g.left, grid_width);
        } else {
            cells = y - top;
            for (std::int64_t x = g.left; x < g.width; x += g.pitch_x())
                fill_run(band, cells, x, 1, sheet_grid);
        }
    }

    // The lines of cells the band crosses, and their glyphs.
    int first_line = std::min(line_count, top / g.block_height() * sheet_block_lines);
    // The search starts with the block that holds `top`, so no more than 16 lines are stepped over
    // however tall the sheet is.
    while (first_line < line_count && g.cell_y(first_line) + g.cell_height <= top)
        ++first_line;
    int end_line = first_line;
    while (end_line < line_count && g.cell_y(end_line) - 1 < top + band.height)
        ++end_line;
    const std::size_t row_bytes = glyph_row_bytes(set);
    const int zoom = g.label_zoom;
    // Made once for the band, as its look-up table depends on the band's depth and grey values and
    // not on the glyph.
    const dot_painter dots(band, g.scale, sheet_ink, sheet_paper);
    for (int line = first_line; line < end_line; ++line) {
        const std::int32_t line_first = std::max(g.first, lines[static_cast<std::size_t>(line)] << scheme.line_shift);
        const std::int32_t line_last =
            std::min(g.last, ((lines[static_cast<std::size_t>(line)] + 1) << scheme.line_shift) - 1);
        const auto begin = std::lower_bound(set.codes.begin(), set.codes.end(), line_first);
        const auto end = std::upper_bound(begin, set.codes.end(), line_last);
        // Each cell holds its glyph or the shade, the codes in column order.
        int shade_from = 0;
        for (auto code = begin; code != end; ++code) {
            const int column = column_of(scheme, *code) - g.first_column;
            if (column < 0 || column >= g.columns)
                continue;
            // Shades the gap since the previous glyph. Glyphs in columns 2 and 5 of 16 shade 0-1
            // and 3-4 here, and 6-15 after the loop.
            shade_cells(band, top, g, line, shade_from, column);
            shade_from = column + 1;
            // Counted from the start of the whole set, not of the line, because the glyph's bits
            // are found by that place.
            const auto index = static_cast<std::size_t>(code - set.codes.begin());
            draw_glyph(band, dots, top, g, g.cell_x(column), g.cell_y(line), glyph_bits(set, index), set.cell_width,
                       row_bytes);
        }
        shade_cells(band, top, g, line, shade_from, g.columns);
        const int y = g.cell_y(line) + (g.cell_height - hex_digit_height * zoom) / 2;
        const auto label = set.coding == glyph_coding::jis0208
                               ? static_cast<std::uint32_t>(lines[static_cast<std::size_t>(line)])
                               : static_cast<std::uint32_t>(lines[static_cast<std::size_t>(line)]) << 4;
        draw_hex_text(band, 2 * zoom, y - top, label, g.row_digits, zoom, sheet_ink);
    }
    // The column labels over each block the band crosses.
    for (int block = top / g.block_height(); block * sheet_block_lines < std::max(line_count, 1) &&
                                             g.block_top(block) < top + band.height;
         ++block) {
        // The margin of this block ends above the band; a later block may still have labels in it.
        if (g.block_top(block) + g.top <= top)
            continue;
        for (int column = 0; column < g.columns; ++column) {
            const int x = g.cell_x(column) + (g.cell_width - hex_text_width(g.column_digits, zoom)) / 2;
            draw_hex_text(band, x, g.block_top(block) + 2 * zoom - top,
                          static_cast<std::uint32_t>(scheme.first_cell_code + g.first_column + column),
                          g.column_digits, zoom, sheet_ink);
        }
    }
}

grey_bands sheet_bands(const glyph_set& set, const sheet_layout& layout)
{
    grey_bands bands;
    bands.width = static_cast<int>(layout.width);
    bands.height = static_cast<int>(layout.height);
    // A width of 3125 gives bands of 335 rows. The division needs a laid out sheet, whose width is
    // not 0.
    bands.band_height = static_cast<int>(std::clamp<std::int64_t>((std::int64_t{1} << 20) / layout.width, 1, layout.height));
    bands.greys = sheet_greys(set, layout);
    // Both are held by reference, so the set and the layout have to outlive the bands and stay
    // unchanged until the last one is drawn.
    bands.draw = [&set, &layout](int top, pixel_rows& band) { draw_sheet_band(set, layout, top, band); };
    return bands;
}

font_failure draw_glyph_sheet(const glyph_set& set, const sheet_options& options, grey_image& sheet)
{
    sheet_layout g;
    const font_failure laid_out = lay_out_glyph_sheet(set, options, g);
    // The bands refer to the local layout, which works because the whole picture is drawn before
    // this function returns.
    sheet = laid_out == font_failure::none ? whole_picture(sheet_bands(set, g)) : grey_image{};
    return laid_out;
}

bool is_sheet_set(const glyph_set& set)
{
    // A set without glyphs passes here, though laying it out gives sheet_no_glyph_in_range.
    return valid_set(set);
}
