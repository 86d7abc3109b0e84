// The floor of glyphport's FreeType input: open a font with FreeType, as a
// user's program would by its name, and load every glyph bitmap it has.
// Links FreeType only, not the font library.
//
//   freetype_floor FONT [PIXELS]
#include <cstdio>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: freetype_floor FONT [PIXELS]\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "freetype_floor: %s: cannot open\n", argv[1]);
        return 1;
    }
    if (argc > 2)
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::atoi(argv[2])));
    else if (face->num_fixed_sizes > 0)
        FT_Select_Size(face, 0);
    unsigned long inked = 0;
    for (FT_Long index = 0; index < face->num_glyphs; ++index)
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0)
            inked += face->glyph->bitmap.rows;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Printed, so that no load can be left out as unused.
    std::printf("%lu\n", inked);
    return 0;
}
