#pragma once
// The faces of a font file FreeType reads and the strikes of each: which face
// and which size are taken, and what the font is, for -v and for a refusal.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "font_error.h"

struct face_closer {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using face_handle = std::unique_ptr<FT_FaceRec_, face_closer>;

// The pixel size a strike is taken at: its nominal size (or failing that its
// height); but a BDF or PCF strike whose PIXEL_SIZE is a quarter or more
// beyond its box (ascent and descent) is taken at the box's height.
int strike_pixels(FT_Face face, const FT_Bitmap_Size& strike);

// The face's strikes by their pixel sizes, as a list: "12, 13, 14".
std::string strike_list(FT_Face face);

// Sets the face to the pixel size asked for (or to its only strike); why it
// cannot, none on success. `notes` gets what -v says of a strike whose
// nominal size was not believed.
font_error choose_size(FT_Face face, int size, int& pixels, std::vector<std::string>& notes);

// What is said of the faces of a file.
struct face_choice {
    std::vector<std::string> notes;  // for -v: every face, and which was taken
    std::string notice;              // said without -v: which face of a collection was taken
};

// Takes face `asked` of the file (-1: face 0, or the face of a Windows FON
// file that has the strike of `size`) in place of `face`, opened as face 0;
// fails for a face the file lacks, saying how many it has.
font_error choose_face(FT_Library library, std::span<const std::uint8_t> file, int asked, int size,
                       face_handle& face, face_choice& said);

// What the font is, for a refusal: its format and character set, its faces
// and its strikes, "a PCF font of JISX0201.1976-0, one face with a strike of
// 24 pixels".
std::string font_identity(FT_Face face);
