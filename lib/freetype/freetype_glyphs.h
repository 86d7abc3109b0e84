#pragma once
// The reader of every format FreeType reads: BDF, PCF, TrueType/OpenType,
// Windows FNT/FON; one of the readers input_formats joins.
#include <cstdint>
#include <span>

#include "reader_interface.h"

// Fails with font_failure::not_freetype when FreeType does not know the file.
source_glyphs read_freetype_glyphs(std::span<const std::uint8_t> file, const source_options& options);
