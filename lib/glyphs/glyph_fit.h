#pragma once
// Where glyphs with boxes of their own go in a cell: the baseline that cuts
// the fewest, and the cell that would cut none.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "glyph_image.h"

// A glyph's inked dots relative to its origin on the baseline: columns from
// the origin, rows from the baseline's row (negative above it).
struct ink_extent {
    bool blank = true;
    int left = 0, right = 0;   // first and last inked column
    int top = 0, bottom = 0;   // first and last inked row
};

// The inked dots of an image whose top-left dot lies at (left, -top) of the
// glyph's origin (FreeType's bitmap_left and bitmap_top).
ink_extent ink_of(const glyph_image& image, int left, int top);

// Whether a glyph loses ink in a cell of `width` x `height` with its
// baseline at row `baseline`.
inline bool ink_clipped(const ink_extent& ink, int width, int height, int baseline)
{
    return !ink.blank &&
           (ink.left < 0 || ink.right >= width || baseline + ink.top < 0 || baseline + ink.bottom >= height);
}

// How many glyphs lose ink in such a cell.
std::size_t clipped_glyphs(std::span<const ink_extent> glyphs, int width, int height, int baseline);

// The baseline row from `lowest` to `highest` (within 0 to height) that
// clips the fewest glyphs; of those, `preferred` or the row nearest to it.
int fitting_baseline(std::span<const ink_extent> glyphs, int height, int preferred, int lowest, int highest);

// The smallest cell that holds every glyph on a baseline of its own; 0 x 0
// when there is none (ink left of a glyph's origin, or no ink at all).
struct cell_size {
    int width = 0, height = 0;
};
cell_size holding_cell(std::span<const ink_extent> glyphs);

// What is known of a glyph's rows before its ink is measured: nothing; a
// box, rows that hold all its ink, if it has any; or its ink's rows.
struct known_rows {
    enum class known : std::uint8_t { nothing, box, ink };
    known what = known::nothing;
    ink_extent rows;
};

// The baseline fitting_baseline chooses from the glyphs' ink, found from
// what is known of them: `tighten(i, rows)` tells more of glyph i (a box
// where nothing was known, or the ink), and is asked only for the glyphs
// whose ink may change the choice while the rest cannot, boxes before ink.
int known_baseline(std::span<known_rows> glyphs, int height, int preferred, int lowest, int highest,
                   const std::function<void(std::size_t, known_rows&)>& tighten);
