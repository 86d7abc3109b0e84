#pragma once

#include <cstdint>

// JIS X 0208 code of the full-width form of a single-byte (JIS X 0201) code,
// by which the half-width system font numbers its cells; 0 for a code that has
// no full-width form and for any code outside 0-255.
std::int32_t hankaku_to_jis(std::int32_t code);
