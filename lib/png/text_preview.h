#pragma once
// A picture of a text as a device draws it with the fonts of one run.
#include <cstdint>
#include <span>

#include "glyph_set.h"
#include "glyph_sheet.h"
#include "grey_image.h"

// Draws the text (UTF-8 throughout: a sequence that is not ends it) into `picture`, black on white, each dot
// `scale` x `scale` pixels: line by line, as its line ends part it, each
// line from the left, its characters' glyphs side by side with the tops of
// their cells on one row (glyphs_by_character chooses them: a character the
// fonts lack draws nothing and takes no room), the lines as high as the
// tallest cell, and a margin of one dot about it all. `picture` is left
// empty unless the result is none (no failure).
font_failure draw_text_preview(std::span<const glyph_set* const> fonts, std::span<const std::uint8_t> text,
                               int scale, grey_image& picture);
