/*
 * Draws a glyph set as a labelled grid in an 8-bit grey image. lay_out_glyph_sheet checks the set,
 * picks the lines and columns to show and computes all sizes without touching a pixel;
 * draw_glyph_sheet calls it and then paints grid and shading, glyphs and labels in that order.
 * sheet_code_at goes the other way, from a pixel to a code, using the same layout. All of them
 * split a code into line and column by the line_scheme of its coding. They rely on codes in
 * strictly ascending order, which valid_set enforces before anything is searched or drawn.
 */
#include "glyph_sheet.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hex_digits.h"

namespace {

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
    // 0x3020 gives -1 and 0x307F gives 94, both outside the 94 cells, which is how valid_code
    // recognises a bad cell byte.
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

// The sides are checked first, so the glyph size is computed only from a cell within bounds. The
// size of `bits` must match exactly, because glyphs are later read by index without another check.
bool valid_set(const glyph_set& set)
{
    if (set.cell_width < 1 || set.cell_width > max_cell_side || set.cell_height < 1 ||
        set.cell_height > max_cell_side || set.bits.size() != set.codes.size() * glyph_bytes(set))
        return false;
    for (std::size_t i = 0; i < set.codes.size(); ++i)
        if (!valid_code(set.coding, set.codes[i]) || (i > 0 && set.codes[i] <= set.codes[i - 1]))
            return false;
    return true;
}

// Zero still takes one digit.
int hex_digits_of(std::uint32_t value)
{
    int digits = 1;
    while (value >>= 4)
        ++digits;
    return digits;
}

// Needs the columns, lines and digit counts of `g` filled in already. The cell sizes come first,
// since the label zoom and the pitches depend on them.
void set_geometry(sheet_layout& g, const glyph_set& set, int scale)
{
    g.cell_width = set.cell_width * scale;
    g.cell_height = set.cell_height * scale;
    // Labels grow with the scale as long as a column's label fits its cell.
    g.label_zoom = scale;
    // Stops at 1 even if the label still does not fit, so a very small cell may have labels wider
    // than itself.
    while (g.label_zoom > 1 && (hex_text_width(g.column_digits, g.label_zoom) > g.cell_width ||
                                hex_digit_height * g.label_zoom > g.cell_height))
        --g.label_zoom;
    // Both margins leave two zoomed pixels on either side of the label, and the labels are drawn
    // at that offset.
    g.left = hex_text_width(g.row_digits, g.label_zoom) + 4 * g.label_zoom;
    g.top = (hex_digit_height + 4) * g.label_zoom;
    // The extra pixel is the closing grid line. The sums are 64-bit because they are made before
    // the size limit is tested: cells 4096 dots high at scale 64 pass the 32-bit range after some
    // 8,000 lines.
    g.width = g.left + std::int64_t{g.columns} * g.pitch_x() + 1;
    g.height = g.top + static_cast<std::int64_t>(g.lines.size()) * g.pitch_y() + 1;
}

std::uint8_t* pixel_row(grey_image& image, int y)
{
    return image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
}

// Paints paper as well as ink, so the shading laid under the cell is fully replaced and a blank
// glyph comes out white. The number of rows follows from the length of `bits`.
void draw_glyph(grey_image& sheet, const sheet_layout& g, int scale, int x, int y,
                std::span<const std::uint8_t> bits, int width, std::size_t row_bytes)
{
    const auto height = bits.size() / row_bytes;
    for (std::size_t row = 0; row < height; ++row) {
        std::uint8_t* out = pixel_row(sheet, y + static_cast<int>(row) * scale) + x;
        const auto dots = bits.subspan(row * row_bytes, row_bytes);
        for (int dot = 0; dot < width; ++dot) {
            // The leftmost dot is the highest bit of its byte: dot 10 is bit 5 of the second byte.
            const bool inked = (dots[static_cast<std::size_t>(dot / 8)] >> (7 - dot % 8)) & 1;
            std::memset(out + dot * scale, inked ? sheet_ink : sheet_paper, static_cast<std::size_t>(scale));
        }
        // Only the first pixel row of a dot row is built dot by dot; the other scale - 1 rows are
        // copies of it.
        for (int copy = 1; copy < scale; ++copy)
            std::memcpy(out + static_cast<std::ptrdiff_t>(copy) * sheet.width, out,
                        static_cast<std::size_t>(g.cell_width));
    }
}

}  // namespace

int default_sheet_scale(const glyph_set& set)
{
    return set.cell_height <= 16 ? 2 : 1;
}

const char* sheet_result_text(sheet_result result)
{
    switch (result) {
    case sheet_result::drawn:
        break;
    case sheet_result::no_glyph_in_range:
        return "no glyph in the range";
    case sheet_result::too_large:
        return "the sheet would be too large";
    case sheet_result::invalid_set:
        return "inconsistent glyph set";
    }
    return "drawn";
}

// `g` is reset first, and after a failure it may be partly filled, so use it only when the result
// is `drawn`.
sheet_result lay_out_glyph_sheet(const glyph_set& set, const sheet_options& options, sheet_layout& g)
{
    g = {};
    if (!valid_set(set) || options.scale < 1 || options.scale > max_sheet_scale)
        return sheet_result::invalid_set;
    g.coding = set.coding;
    g.first = std::max(options.first, std::int32_t{0});
    g.last = std::min(options.last, highest_code(set.coding));
    // Both bounds are included: upper_bound steps past a glyph whose code equals `last`.
    const auto begin = std::lower_bound(set.codes.begin(), set.codes.end(), g.first);
    const auto end = g.first > g.last ? begin : std::upper_bound(begin, set.codes.end(), g.last);
    if (begin == end)
        return sheet_result::no_glyph_in_range;

    const line_scheme scheme = scheme_of(set.coding);
    if (set.coding == glyph_coding::single_byte) {
        for (int line = line_of(scheme, g.first); line <= line_of(scheme, g.last); ++line)
            g.lines.push_back(line);
    } else {
        for (auto code = begin; code != end; ++code)
            if (g.lines.empty() || g.lines.back() != line_of(scheme, *code))
                g.lines.push_back(line_of(scheme, *code));
    }
    int last_column = scheme.columns - 1;
    // 0x3021 to 0x3025 shows five columns. The clamp is for bounds that are no cell themselves:
    // 0x3000 would be column -33 and becomes 0.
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
    // The sides are tested before the product, which is formed only when both are within the
    // limit.
    if (g.width > max_sheet_side || g.height > max_sheet_side || g.width * g.height > max_sheet_pixels)
        return sheet_result::too_large;
    return sheet_result::drawn;
}

// Gives the code of the cell even if the set has no glyph for it. Margins, grid lines and points
// past the last cell give nothing.
std::optional<std::int32_t> sheet_code_at(const sheet_layout& layout, std::int64_t x, std::int64_t y)
{
    x -= layout.left;
    y -= layout.top;
    if (x < 0 || y < 0 || x % layout.pitch_x() == 0 || y % layout.pitch_y() == 0)
        return std::nullopt;
    const std::int64_t column = x / layout.pitch_x();
    const std::int64_t line = y / layout.pitch_y();
    if (column >= layout.columns || line >= static_cast<std::int64_t>(layout.lines.size()))
        return std::nullopt;
    const line_scheme scheme = scheme_of(layout.coding);
    return (layout.lines[static_cast<std::size_t>(line)] << scheme.line_shift) + scheme.first_cell_code +
           layout.first_column + static_cast<int>(column);
}

sheet_result draw_glyph_sheet(const glyph_set& set, const sheet_options& options, grey_image& sheet)
{
    sheet = {};
    sheet_layout g;
    const sheet_result laid_out = lay_out_glyph_sheet(set, options, g);
    if (laid_out != sheet_result::drawn)
        return laid_out;
    const line_scheme scheme = scheme_of(set.coding);
    const std::vector<int>& lines = g.lines;
    const int first_column = g.first_column;
    const int columns = g.columns;
    const auto begin = std::lower_bound(set.codes.begin(), set.codes.end(), g.first);
    const auto end = std::upper_bound(begin, set.codes.end(), g.last);

    sheet.width = static_cast<int>(g.width);
    sheet.height = static_cast<int>(g.height);
    sheet.pixels.assign(static_cast<std::size_t>(g.width * g.height), sheet_paper);

    // One pixel row through a line of cells: the grid, every cell shaded.
    std::vector<std::uint8_t> shaded(static_cast<std::size_t>(g.width) - static_cast<std::size_t>(g.left));
    for (std::size_t x = 0; x < shaded.size(); ++x)
        shaded[x] = x % static_cast<std::size_t>(g.pitch_x()) == 0 ? sheet_grid : sheet_no_glyph;
    // Runs once more than there are lines, to draw the closing grid line at the bottom; that last
    // pass has no cells to shade.
    for (std::size_t line = 0; line <= lines.size(); ++line) {
        const int y = g.top + static_cast<int>(line) * g.pitch_y();
        std::memset(pixel_row(sheet, y) + g.left, sheet_grid, shaded.size());
        for (int row = 1; line < lines.size() && row <= g.cell_height; ++row)
            std::memcpy(pixel_row(sheet, y + row) + g.left, shaded.data(), shaded.size());
    }

    const std::size_t row_bytes = glyph_row_bytes(set);
    std::size_t line = 0;
    for (auto code = begin; code != end; ++code) {
        // `line` only moves forward, as codes and lines both ascend. It stops in time because the
        // layout lists the line of each code in the range.
        while (lines[line] != line_of(scheme, *code))
            ++line;
        const int column = column_of(scheme, *code) - first_column;
        if (column < 0 || column >= columns)
            continue;
        // Counted from the set's first code, not from the start of the range, because the bitmaps
        // are stored for the whole set.
        const auto index = static_cast<std::size_t>(code - set.codes.begin());
        draw_glyph(sheet, g, options.scale, g.cell_x(column), g.cell_y(static_cast<int>(line)),
                   glyph_bits(set, index), set.cell_width, row_bytes);
    }

    const int zoom = g.label_zoom;
    for (int column = 0; column < columns; ++column) {
        const int x = g.cell_x(column) + (g.cell_width - hex_text_width(g.column_digits, zoom)) / 2;
        draw_hex_text(sheet, x, 2 * zoom, static_cast<std::uint32_t>(scheme.first_cell_code + first_column + column),
                      g.column_digits, zoom, sheet_ink);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int y = g.cell_y(static_cast<int>(i)) + (g.cell_height - hex_digit_height * zoom) / 2;
        const auto label = set.coding == glyph_coding::jis0208 ? static_cast<std::uint32_t>(lines[i])
                                                               : static_cast<std::uint32_t>(lines[i]) << 4;
        draw_hex_text(sheet, 2 * zoom, y, label, g.row_digits, zoom, sheet_ink);
    }
    return sheet_result::drawn;
}

bool is_sheet_set(const glyph_set& set)
{
    return valid_set(set);
}
