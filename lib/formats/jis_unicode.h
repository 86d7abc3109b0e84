#pragma once

#include <cstdint>

// JIS X 0208 code (row << 8 | cell, 0x2121-0x7E7E) to its Unicode scalar, and
// back; -1 where there is none. The 6879 characters of JIS X 0208 map one to
// one. Shift_JIS goes through jis_code.h first.
std::int32_t jis0208_to_unicode(std::int32_t jis);
std::int32_t unicode_to_jis0208(std::int32_t ucs);

// A single-byte code as Shift_JIS fonts use it: 0x20-0x7E as ASCII (so 0x5C is
// the backslash, 0x7E the tilde), 0xA1-0xDF the half-width katakana
// U+FF61-U+FF9F; -1 for every other code, and back.
std::int32_t jis0201_to_unicode(std::int32_t code);
std::int32_t unicode_to_jis0201(std::int32_t ucs);

// JIS X 0201's own characters where ASCII has others: YEN SIGN U+00A5 at
// 0x5C and OVERLINE U+203E at 0x7E; -1 for every other code.
std::int32_t jis0201_roman_unicode(std::int32_t code);

// The other code point under which fonts commonly hold a character of
// JIS X 0208 (U+301C WAVE DASH and U+FF5E FULLWIDTH TILDE, ...), in either
// direction; -1 for a character without one.
std::int32_t unicode_alternate(std::int32_t ucs);
