#pragma once

#include <array>
#include <cstdint>
#include <span>

// The text of one dumped glyph: ">%04x\n" with the code, then each row of the
// pattern as 8 characters a byte and a newline.

inline constexpr int glyph_dump_limit = 256;  // largest pattern that is dumped

// The 9-byte pattern string ("*" per set bit, " " per clear bit, NUL) of every byte.
extern const std::array<std::array<char, 9>, 256> pattern_strings;

// Prints the glyph whose `height` rows of `width` bytes lie `pitch` bytes apart
// from `first` on; the caller has checked that they lie inside its image and
// that height x width is at most glyph_dump_limit.
void print_glyph(std::uint32_t code, const std::uint8_t* first, std::int64_t height, std::int64_t width,
                 std::int64_t pitch);
