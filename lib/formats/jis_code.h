#pragma once

#include <cstdint>

// Arithmetic mapping between Shift_JIS and JIS X 0208. Both look at the low
// 16 bits of their argument only and give a 16-bit code, 0 for a code
// outside their range.
std::int32_t sjis_to_jis(std::int32_t code);
std::int32_t jis_to_sjis(std::int32_t code);
