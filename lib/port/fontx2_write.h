#pragma once
// FONTX2 files written from a glyph_set: Hankaku from a single-byte set,
// Zenkaku from a JIS X 0208 set (a Shift_JIS CodeTable) or a Unicode set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontx2_view.h"
#include "glyph_set.h"

inline constexpr int max_code_table_entries = fontx2_max_entries;

struct fontx2_output {
    std::vector<std::uint8_t> bytes;
    std::size_t filled = 0;   // blank glyphs added to keep the CodeTable within 255 entries
    std::size_t dropped = 0;  // glyphs whose code a CodeTable cannot hold
};

// `name` is the FontName as it is to be stored: 8 bytes, padded with blanks.
fontx2_output fontx2_file(const glyph_set& set, const std::string& name);

// The FontName made of a font's name: its printable ASCII characters, at
// most 8, padded with blanks.
std::string fontx2_name_of(const std::string& name);
