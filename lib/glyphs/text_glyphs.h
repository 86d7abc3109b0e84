#pragma once
// Which glyph draws each character of a text, over the fonts one run
// writes (a full-width and a half-width one, or either alone): what the C
// drawing code and the preview of a text both look up.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

#include "glyph_set.h"

struct text_glyph {
    std::size_t font = 0;   // of the fonts given
    std::size_t index = 0;  // of the glyph in that font's set
};

// Every character the fonts hold, by Unicode code point: half-width
// katakana, and the yen sign and overline where a half-width font holds
// them in place of backslash and tilde. A character both fonts hold is
// drawn half-width; controls draw nothing, whatever glyph a font has.
std::map<std::int32_t, text_glyph> glyphs_by_character(std::span<const glyph_set* const> fonts);
