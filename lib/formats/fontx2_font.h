#pragma once

#include <cstdint>
#include <span>

#include "char_transfer.h"

// A FONTX2 file image: a 17-byte header ("FONTX2", FontName, XSize, YSize,
// CodeType), then 256 glyphs (Hankaku, CodeType 0) or a CodeTable of Shift_JIS
// ranges and their glyphs (Zenkaku, CodeType 1). Every operation receives the
// whole image and touches no byte outside it or outside the caller's buffer.

int is_fontx2(std::span<const std::uint8_t> image);
int is_fontx2_hankaku(std::span<const std::uint8_t> image);
int is_fontx2_zenkaku(std::span<const std::uint8_t> image);

// Writes the 8 FontName bytes and a NUL into `name` and returns it.
char* get_fontx2_name(std::span<const std::uint8_t> image, std::span<char, 9> name);
void get_fontx2_size(std::span<const std::uint8_t> image, std::uint8_t* width, std::uint8_t* height);
std::uint8_t get_fontx2_block_count(std::span<const std::uint8_t> image);
void get_fontx2_block(std::span<const std::uint8_t> image, std::uint8_t index, std::uint16_t* start,
                      std::uint16_t* end);

// Row bytes R = (XSize + 7) / 8 and glyph size G = YSize * R.
std::int32_t get_fontx2_row_bytes(std::span<const std::uint8_t> image);
std::int32_t get_fontx2_glyph_size(std::span<const std::uint8_t> image);
// The length the header declares: 17 + 256 G, or 18 + 4N + T G where T counts
// the codes of every CodeTable entry; -1 for a CodeType that is neither kind.
std::int64_t get_fontx2_declared_size(std::span<const std::uint8_t> image);

// Moves `size` bytes between a glyph and the caller's buffer; -1 when the
// direction is invalid or either side is shorter than `size`.
std::int32_t copy_char_pattern(std::span<std::uint8_t> glyph, std::span<std::uint8_t> buffer,
                               std::int32_t size, int direction);
// Glyph transfers: G, or -1 with nothing moved.
std::int32_t copy_fontx2_hankaku_char(std::span<std::uint8_t> image, std::int32_t code,
                                      std::span<std::uint8_t> buffer, int direction);
std::int32_t copy_fontx2_zenkaku_char(std::span<std::uint8_t> image, std::int32_t code,
                                      std::span<std::uint8_t> buffer, int direction);
// A single-byte code for a Hankaku font, a JIS code for a Zenkaku font.
std::int32_t copy_fontx2_font_char(std::span<std::uint8_t> image, std::int32_t code,
                                   std::span<std::uint8_t> buffer, int direction);

// Eight characters, '*' for each set bit from the top one down, and a NUL.
const char* bits_to_pattern(int byte);

// Prints one glyph as rows of asterisks; 0 when printed, -1 otherwise.
int disp_fontx2_font_char(std::span<const std::uint8_t> image, std::int32_t code);
// Prints every glyph the font holds: for a Zenkaku font those of the 94 x 94
// JIS plane in JIS order, for any other font those of codes 0 to 255.
void dump_fontx2_font(std::span<const std::uint8_t> image);

// Prints the header and, for a Zenkaku font, the CodeTable.
void disp_fontx2_font_info(std::span<const std::uint8_t> image);
