#pragma once

#include <cstdint>
#include <limits>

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

struct sheet_options {
    int scale = 1;  // pixels a dot, 1 to max_sheet_scale
    // The codes shown, in the set's coding, both included.
    std::int32_t first = 0;
    std::int32_t last = std::numeric_limits<std::int32_t>::max();
};

// 2 for cells up to 16 lines high, 1 for larger ones.
int default_sheet_scale(const glyph_set& set);

enum class sheet_result {
    drawn,
    no_glyph_in_range,
    too_large,    // more pixels than a sheet may have
    invalid_set,  // a code outside its coding, codes out of order, bits that do not match
};

// A short phrase for an error message.
const char* sheet_result_text(sheet_result result);

// Draws the sheet into `sheet`, which is left empty unless the result is `drawn`.
sheet_result draw_glyph_sheet(const glyph_set& set, const sheet_options& options, grey_image& sheet);
