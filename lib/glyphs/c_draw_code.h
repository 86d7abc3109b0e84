#pragma once
// The C code that draws a user interface's text with the FONTX2 arrays of a
// C output: a lookup from a Unicode code point to its glyph over every font
// of the output, and a drawer of a UTF-8 string into a 1-bit image. It
// allocates nothing and needs nothing but <stdint.h> and <stddef.h>.
#include <span>
#include <string>

#include "c_source_write.h"
#include "fontx2_write.h"
#include "glyph_set.h"

// A font of the output: the set its array was written from, the plan it was
// written by and the array's symbol.
struct drawn_font {
    const glyph_set* set = nullptr;
    const fontx2_plan* plan = nullptr;
    std::string array;
};

// The code, to stand after the arrays of `source` (its form and symbol: every
// name starts with the symbol), and for a source file the declarations of
// what it defines; a code point both fonts hold is drawn half-width.
struct c_draw_code {
    std::string code;
    std::string declarations;
};
c_draw_code c_drawing_code(const c_source& source, std::span<const drawn_font> fonts);
