#pragma once

#include <cstdint>
#include <span>

#include "char_transfer.h"

// A BTRON font file image: a 128-byte font header, an 8-byte image header at
// offset_of_char_image_data, and a grid bitmap whose H x W cells are numbered
// by JIS code from char_code_top. Every operation receives the whole image and
// touches no byte outside it or outside the caller's buffer.

// width_of_image and height_of_image; either output may be null.
void get_btron_image_size(std::span<const std::uint8_t> image, std::uint8_t* width, std::uint8_t* height);
int get_btron_image_format(std::span<const std::uint8_t> image);

// Cell number of a JIS code: (row - top row) x 94 + (cell - top cell), from
// the low 16 bits of each. Negative for a code before `top` in the plane (such
// a code has no cell); a cell byte outside 0x21-0x7E is not refused, and
// numbers a neighbouring row's cell (0x2220 from 0x2121 is 93, 0x217E's).
std::int32_t btron_char_index(std::int32_t code, std::int32_t top);

// Moves the H x (W / 8) bytes of a cell; their count, or -1 with nothing moved.
std::int32_t copy_btron_font_char(std::span<std::uint8_t> image, std::int32_t code,
                                  std::span<std::uint8_t> buffer, int direction);

// Prints one glyph as rows of asterisks; 0 when printed, -1 otherwise.
int disp_btron_font_char(std::span<const std::uint8_t> image, std::int32_t code);
// Prints every glyph of the 94 x 94 JIS plane that the font holds, in JIS order.
void dump_btron_font(std::span<const std::uint8_t> image);

// Prints the font header and the image header.
void disp_btron_font_info(std::span<const std::uint8_t> image);
