#pragma once
// Putting a source glyph's bitmap into a cell of a glyph_set.
#include <cstddef>
#include <cstdint>
#include <span>

#include "glyph_place.h"

// A source glyph's dots as its format stores them: `rows` rows of `width`
// dots, row y starting at first + y * pitch inside `bytes` (pitch may be
// negative: rows stored bottom up). One bit a dot, the leftmost in the high
// bit, or one byte a dot where `gray` is set (inked from `gray_level` up).
struct glyph_image {
    std::span<const std::uint8_t> bytes;
    int width = 0;
    int rows = 0;
    std::int64_t first = 0;
    std::int64_t pitch = 0;
    bool gray = false;
    int gray_level = 128;
};

// The bytes that hold a row of `width` dots: one a dot where grey, else
// one for every eight.
inline std::size_t dot_row_bytes(int width, bool gray)
{
    return static_cast<std::size_t>(gray ? width : bytes_of_row(width));
}

// True when every row the image names lies inside its bytes; a glyph that
// fails this is never read.
bool glyph_image_fits(const glyph_image& image);

// ORs the image into the cell with its top-left dot at (left, top) of the
// cell; `cell` holds cell_height rows of bytes_of_row(cell_width) bytes. Returns
// true when an inked dot fell outside the cell and was dropped.
bool or_glyph_into_cell(const glyph_image& image, int left, int top, std::span<std::uint8_t> cell, int cell_width,
                 int cell_height);
