#pragma once
// The reader of every format FreeType reads: BDF, PCF, TrueType/OpenType,
// Windows FNT/FON; one of the readers input_formats joins.
#include <cstdint>
#include <span>
#include <string>

#include "reader_interface.h"

// Fails with font_failure::not_freetype when FreeType does not know the file.
source_glyphs read_freetype_glyphs(std::span<const std::uint8_t> file, const source_options& options);

// What a font FreeType reads is and what glyphport can take from it, for a
// refusal: "a PCF font of ISO10646-1, one face (...): a strike of 20 pixels;
// it has no character of JIS X 0208 or JIS X 0201"; empty where FreeType does
// not know the file.
std::string describe_freetype_font(std::span<const std::uint8_t> file, const source_options& options);
