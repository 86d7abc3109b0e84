#pragma once
// A character's code, in one place: the sets a glyph's code belongs to, the
// 94 x 94 JIS plane, and conversion between a set's code, Shift_JIS, JIS and
// Unicode. Every other file asks here.
//
// A character set of the plane is one table and one entry: the table gives
// each cell's Unicode scalar and lists the cells in the order of their
// scalars (scripts/make_jis_unicode_table.py writes JIS X 0208's, and
// scripts/make_plane_tables.py the others); the entry
// is its name in plane_set and its line in plane_tables (char_codes.cpp).
#include <cstddef>
#include <cstdint>
#include <span>

// The codes of a set of glyphs: cells of the JIS plane (row << 8 | cell),
// single-byte codes as Shift_JIS fonts use them (JIS X 0201 and ASCII), or
// Unicode scalars.
enum class glyph_coding { jis0208, single_byte, unicode };

// Codes start to end, inclusive: a FONTX2 CodeTable entry as stored, an
// option's range, any run of codes.
struct code_range {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// Whether any of the ranges holds the code.
bool in_ranges(std::span<const code_range> ranges, std::int32_t code);

// The plane: rows and cells 0x21-0x7E.
inline constexpr std::int32_t plane_low = 0x21;
inline constexpr std::int32_t plane_high = 0x7E;
inline constexpr std::int32_t plane_side = plane_high - plane_low + 1;
inline constexpr std::size_t plane_cells = static_cast<std::size_t>(plane_side) * plane_side;
inline constexpr std::int32_t plane_first = plane_low << 8 | plane_low;
inline constexpr std::int32_t plane_last = plane_high << 8 | plane_high;

constexpr bool in_plane(std::int32_t code)
{
    const std::int32_t row = code >> 8;
    const std::int32_t cell = code & 0xFF;
    return row >= plane_low && row <= plane_high && cell >= plane_low && cell <= plane_high;
}

// A cell's place in a table of the plane, row by row; only for a code in it.
constexpr std::size_t plane_index(std::int32_t code)
{
    return static_cast<std::size_t>(((code >> 8) - plane_low) * plane_side + ((code & 0xFF) - plane_low));
}

// The codes of a coding in ascending order, from `code` -1 on: the plane,
// 0-255, or every Unicode scalar. False past the last.
constexpr bool next_code(glyph_coding coding, std::int32_t& code)
{
    switch (coding) {
    case glyph_coding::single_byte:
        code = code < 0 ? 0 : code + 1;
        return code <= 0xFF;
    case glyph_coding::unicode:
        code = code < 0 ? 0 : code == 0xD7FF ? 0xE000 : code + 1;
        return code <= 0x10FFFF;
    case glyph_coding::jis0208:
        break;
    }
    if (code < plane_first)
        code = plane_first;
    else if ((code & 0xFF) < plane_high)
        ++code;
    else
        code = code + 0x100 - plane_high + plane_low;
    return code <= plane_last;
}

// Calls `visit` with each code of the plane, row by row: the walk of the
// dumps, as two loops that the compiler sees through.
template <typename Visit>
constexpr void for_each_plane_code(Visit&& visit)
{
    for (std::int32_t row = plane_low; row <= plane_high; ++row)
        for (std::int32_t cell = plane_low; cell <= plane_high; ++cell)
            visit(row << 8 | cell);
}

// Arithmetic mapping between Shift_JIS and the plane. Both look at the low
// 16 bits of their argument only and give a 16-bit code, 0 for a code
// outside their range. Shift_JIS lead bytes 0xF0-0xFC give rows past 0x7E.
std::int32_t sjis_to_jis(std::int32_t code);
std::int32_t jis_to_sjis(std::int32_t code);

// The character sets of the plane, each a table of char_codes.cpp. The two
// beyond JIS X 0208 keep its characters in its cells and fill some of those
// it leaves empty: windows as code page 932 does (NEC's row 13, ① ... ㈱ №,
// and the NEC-selected IBM extensions of rows 89-92), jisx0213 as JIS X
// 0213:2004's plane 1 (its cells of a letter and a combining mark have no
// one scalar, and none here).
enum class plane_set { jis0208, windows, jisx0213 };

// A cell's Unicode scalar in a set of the plane, and the lowest cell of a
// scalar; -1 where there is none.
std::int32_t plane_to_unicode(plane_set set, std::int32_t jis);
std::int32_t unicode_to_plane(plane_set set, std::int32_t ucs);

// JIS X 0208's: the 6879 characters map one to one.
inline std::int32_t jis0208_to_unicode(std::int32_t jis)
{
    return plane_to_unicode(plane_set::jis0208, jis);
}
inline std::int32_t unicode_to_jis0208(std::int32_t ucs)
{
    return unicode_to_plane(plane_set::jis0208, ucs);
}

// A single-byte code as Shift_JIS fonts use it: 0x20-0x7E as ASCII (so 0x5C is
// the backslash, 0x7E the tilde), 0xA1-0xDF the half-width katakana
// U+FF61-U+FF9F; -1 for every other code, and back.
std::int32_t jis0201_to_unicode(std::int32_t code);
std::int32_t unicode_to_jis0201(std::int32_t ucs);

// The half-width rule: JIS X 0201's own characters where ASCII has others,
// YEN SIGN U+00A5 at 0x5C and OVERLINE U+203E at 0x7E; -1 for every other
// code, and back.
std::int32_t jis0201_roman_unicode(std::int32_t code);
std::int32_t unicode_to_jis0201_roman(std::int32_t ucs);

// The other code point under which fonts commonly hold a character of
// JIS X 0208 (U+301C WAVE DASH and U+FF5E FULLWIDTH TILDE, ...), in either
// direction; -1 for a character without one.
std::int32_t unicode_alternate(std::int32_t ucs);

// JIS C 6226-1978 put 22 pairs of kanji at each other's codes before JIS X
// 0208 (then JIS C 6226-1983) exchanged them: the code under which a 1978
// font holds the character of a JIS X 0208 code, the same code for every
// other one.
std::int32_t jis1978_code(std::int32_t jis0208);
inline constexpr int jis1978_swapped_pairs = 22;

// A set's code to its Unicode scalar and back, -1 where there is none; a
// single-byte code reads as ASCII here, and a Unicode code is itself.
std::int32_t unicode_of(glyph_coding coding, std::int32_t code, plane_set plane = plane_set::jis0208);
std::int32_t code_of_unicode(glyph_coding coding, std::int32_t ucs, plane_set plane = plane_set::jis0208);

// The set code of a character under its own code point or its alternate; -1
// when the set has no place for it.
std::int32_t code_of_character(glyph_coding coding, std::int32_t ucs, plane_set plane = plane_set::jis0208);

// A set code under each name it has: its JIS code (a single-byte code is its
// own), its Shift_JIS code and its Unicode scalar, -1 where it has none.
struct code_names {
    std::int32_t jis = -1;
    std::int32_t sjis = -1;
    std::int32_t unicode = -1;
};
code_names names_of_code(glyph_coding coding, std::int32_t code, plane_set plane = plane_set::jis0208);

// The cell of the plane that holds the full-width form of a single-byte
// code, by which the half-width system font numbers its cells; 0 for a code
// that has no full-width form and for any code outside 0-255.
std::int32_t hankaku_to_jis(std::int32_t code);
