#pragma once

#include <array>
#include <cstdint>
#include <span>

// The text of one dumped glyph: ">%04x\n" with the code, then the pattern
// bytes as 8 characters each, a newline after every `row_bytes` of them.

inline constexpr int glyph_dump_limit = 256;  // largest pattern that is dumped

// The 9-byte pattern string ("*" per set bit, " " per clear bit, NUL) of every byte.
extern const std::array<std::array<char, 9>, 256> pattern_strings;

void print_glyph(std::uint32_t code, std::span<const std::uint8_t> pattern, std::int32_t row_bytes);
