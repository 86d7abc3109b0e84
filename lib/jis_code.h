#pragma once

#include <cstdint>

// Arithmetic mapping between Shift_JIS and JIS X 0208. Both look at the low
// 16 bits of their argument only and give 0 for a code outside their range.
std::uint16_t sjis_to_jis(std::uint32_t code);
std::uint16_t jis_to_sjis(std::uint32_t code);
