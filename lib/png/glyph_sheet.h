#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "font_error.h"
#include "glyph_set.h"
#include "grey_image.h"

// A glyph sheet: every glyph of a set drawn in a grid of cells, a line of
// cells for each line of codes that holds a glyph, labelled in hexadecimal.
//
// - JIS X 0208: a line for each row of the plane, 94 cells (0x21-0x7E).
// - Single-byte codes: all 16 lines of 16 cells (0x00-0xFF).
// - Unicode: lines of 16 code points.
//
// The line's first code stands at its left (the JIS row byte; the
// single-byte or Unicode code of its first cell), the cells' codes along the
// top (the JIS cell byte; the low digit of the others). Cells are separated by
// a one-pixel grid. A code of a shown line that has no glyph in the set, or
// lies outside the range, is shaded; a blank glyph stays white.
//
// A range within one line shows only its own cells, so that a range of one
// code draws one glyph.

inline constexpr std::uint8_t sheet_paper = 0xFF;
inline constexpr std::uint8_t sheet_ink = 0x00;
inline constexpr std::uint8_t sheet_grid = 0xC0;
inline constexpr std::uint8_t sheet_no_glyph = 0xE0;

inline constexpr int max_sheet_scale = 64;

// Largest sheet drawn: what PNG readers take by default on either side, and
// 256 Mi pixels in all.
inline constexpr std::int64_t max_sheet_side = 1000000;
inline constexpr std::int64_t max_sheet_pixels = std::int64_t{1} << 28;

struct sheet_options {
    int scale = 1;  // pixels a dot, 1 to max_sheet_scale
    // The codes shown, in the set's coding, both included.
    std::int32_t first = 0;
    std::int32_t last = std::numeric_limits<std::int32_t>::max();
};

// 2 for cells up to 16 lines high, 1 for larger ones.
int default_sheet_scale(const glyph_set& set);

// Lines of a sheet between two rows of column labels, so that a crop of a
// tall sheet is still labelled.
inline constexpr int sheet_block_lines = 16;

// Where a sheet puts its cells, in pixels: what draw_glyph_sheet draws by,
// and what tells which code a pixel of the sheet shows. Cells are pitch
// apart, the grid line at the start of each pitch; the labels take margins of
// two label dots around them.
struct sheet_layout {
    glyph_coding coding = glyph_coding::jis0208;
    std::vector<std::int32_t> jis_roman;  // the set's, so that a cell names the character there
    plane_set plane = plane_set::jis0208;  // whose characters its cells hold
    std::int32_t first = 0;  // the codes shown, within the coding
    std::int32_t last = 0;
    std::vector<int> lines;  // each line of cells drawn: its first code >> 8 (JIS) or >> 4
    int first_column = 0;    // the line's cells shown: a range within one line shows only its own
    int columns = 0;
    int scale = 1;       // pixels a dot
    int cell_width = 0;  // pixels
    int cell_height = 0;
    int label_zoom = 1;
    int row_digits = 0;
    int column_digits = 0;
    int left = 0;  // the first vertical grid line
    int top = 0;   // the first horizontal grid line
    std::int64_t width = 0;
    std::int64_t height = 0;

    int pitch_x() const { return cell_width + 1; }
    int pitch_y() const { return cell_height + 1; }
    int cell_x(int column) const { return left + column * pitch_x() + 1; }
    // Lines come in blocks of sheet_block_lines, each under its own column
    // labels: a block is the labels' margin, its first grid line and its lines.
    int block_height() const { return top + 1 + sheet_block_lines * pitch_y(); }
    int block_top(int block) const { return block * block_height(); }
    int cell_y(int line) const
    {
        return block_top(line / sheet_block_lines) + top + line % sheet_block_lines * pitch_y() + 1;
    }
};

// Lays the sheet out; the result is what drawing it would give.
font_failure lay_out_glyph_sheet(const glyph_set& set, const sheet_options& options, sheet_layout& layout);

// The same for the codes and cell of a set whose glyphs are not drawn yet
// (its bits are not looked at): a sheet too large is refused before any is.
font_failure lay_out_sheet_of_codes(const glyph_set& set, const sheet_options& options, sheet_layout& layout);

// The code whose cell holds the pixel (x, y) of a sheet, whether it has a
// glyph or not; nullopt on a label, the grid or outside the cells.
std::optional<std::int32_t> sheet_code_at(const sheet_layout& layout, std::int64_t x, std::int64_t y);

// The greys a laid out sheet shows, of the four above: paper, ink and grid
// always, the shade where a cell shown has no glyph.
std::array<bool, 256> sheet_greys(const glyph_set& set, const sheet_layout& layout);

// Draws the rows of a laid out sheet from `top` on into `band`, which is as
// wide as the sheet and as high as the rows it takes; any band gives the
// rows that the whole sheet has there.
void draw_sheet_band(const glyph_set& set, const sheet_layout& layout, int top, pixel_rows& band);

// The laid out sheet as a picture drawn band by band, bands of about 1 MiB.
grey_bands sheet_bands(const glyph_set& set, const sheet_layout& layout);

// Draws the sheet into `sheet`, which is left empty unless the result is
// none (no failure).
font_failure draw_glyph_sheet(const glyph_set& set, const sheet_options& options, grey_image& sheet);

// Whether a sheet can be drawn of the set: cells of a size it takes, codes
// of its coding in ascending order, bits that match them.
bool is_sheet_set(const glyph_set& set);

