#pragma once
// A glyph_set under other codes, or a part of one.
#include <cstddef>
#include <cstdint>

#include <functional>

#include "glyph_set.h"

// A code of the set in another coding; -1 where it has none, or where a
// lower cell of the set has its character. A code of the set's jis_roman
// goes to the yen sign or overline in Unicode.
std::int32_t recode_glyph_code(const glyph_set& set, glyph_coding to, std::int32_t code);

// The set coded `to`: JIS X 0208 and single-byte sets to Unicode and back.
// Glyphs whose code has no counterpart are left out and counted in `dropped`;
// a cell whose character a lower cell holds too is left out uncounted.
// The glyphs are rearranged in the set's own bytes: pass it moved.
glyph_set recode_glyph_set(glyph_set set, glyph_coding to, std::size_t& dropped);

// The glyphs whose codes `keep` holds true for, kept in the set's own bytes:
// pass it moved.
glyph_set glyph_set_kept(glyph_set set, const std::function<bool(std::int32_t)>& keep);
