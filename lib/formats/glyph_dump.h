#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "glyph_place.h"

// The text of one dumped glyph: ">%04x\n" with the code, then each line of the
// glyph as 8 characters a byte and a newline.

inline constexpr int glyph_dump_limit = 256;  // largest pattern that is dumped

// The 9-byte pattern string ("*" per set bit, " " per clear bit, NUL) of every byte.
extern const std::array<std::array<char, 9>, 256> pattern_strings;

// Prints the glyph at `place`; 0 when printed, -1 (nothing printed) when its
// pattern is longer than glyph_dump_limit or it does not lie inside the image.
int print_glyph(std::span<const std::uint8_t> image, const glyph_place& place, std::int32_t code);
