#pragma once
// --bold for glyphs read already in their cells (FONTX2 and BTRON sources):
// each one a dot thicker, as FreeType emboldens a bitmap. The FreeType
// reader emboldens outlines and strikes itself, before they are placed.
#include <cstdint>
#include <vector>

#include "glyph_set.h"

// One dot in 26.6 pixels: how much bolder --bold makes a glyph, to the right.
inline constexpr long bold_strength = 64;

// Emboldens every glyph of the set; the codes of those that then lose ink
// past the cell's right edge are merged into the ascending `clipped`. False
// when FreeType cannot do it.
bool embolden_cells(glyph_set& set, std::vector<std::int32_t>& clipped);
