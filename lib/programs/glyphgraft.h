#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "font_error.h"

// Copy every glyph of a FONTX2 image into the system font of its kind and
// write that font back; 0 when it was rewritten, or left alone because no
// glyph has a cell in it, status_failed otherwise. A FONTX2 font whose glyphs
// would not fill the system font's cells line for line is refused before the
// system font is read.
int patch_btron_hankaku_font(std::span<std::uint8_t> fontx2);
int patch_btron_zenkaku_font(std::span<std::uint8_t> fontx2);
// The one of the two that the FONTX2 font's kind calls for; status_failed for
// an image that is no FONTX2 font of either kind, without opening a system font.
// `stored`, when not null, receives the number of glyphs stored into cells;
// `why`, when not null, the reason of a failure (`about` the file it is
// about, where that is not the FONTX2 font).
int patch_btron_font(std::span<std::uint8_t> fontx2, std::int64_t* stored = nullptr, font_error* why = nullptr);
