#pragma once
// What a font FreeType reads says of itself: the XLFD fields and notices of
// a BDF or PCF font, or the name table and style of a TrueType/OpenType one.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "glyph_set.h"

font_description describe_face(FT_Face face);

// The face's family name ("" where it has none), a quote that a BDF file
// doubles inside a string taken once.
std::string face_family(FT_Face face);
