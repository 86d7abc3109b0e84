#pragma once
// The text of a glyph sheet's labels: codes in hexadecimal, drawn in dots.
#include <cstdint>

#include "pixel_rows.h"

// The digits 0-9 and A-F in 3 x 5 dots, which label a glyph sheet without a
// font file at run time.
inline constexpr int hex_digit_width = 3;
inline constexpr int hex_digit_height = 5;

// The hexadecimal digits `value` takes, at least 1.
int hex_digits_of(std::uint32_t value);

// Width of `digits` digits side by side, one dot apart, at `zoom` pixels a dot.
inline int hex_text_width(int digits, int zoom)
{
    return (digits * (hex_digit_width + 1) - 1) * zoom;
}

// Draws the low `digits` hexadecimal digits of `value` with their top left
// corner at (x, y), each dot as zoom x zoom pixels of grey `ink`. What falls
// outside the rows is left out.
void draw_hex_text(pixel_rows& rows, int x, int y, std::uint32_t value, int digits, int zoom, std::uint8_t ink);
