// Every format FreeType reads (BDF, PCF, TrueType/OpenType, Windows FNT/FON)
// as a glyph source. FreeType parses; every size and code it hands back is
// checked here before it is used.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_BITMAP_H
#include FT_WINFONTS_H

#include "glyph_readers.h"
#include "jis_code.h"

namespace {

struct library_closer {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct face_closer {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using library_handle = std::unique_ptr<FT_LibraryRec_, library_closer>;
using face_handle = std::unique_ptr<FT_FaceRec_, face_closer>;

// A bitmap FreeType converted for us, released with its library.
struct converted_bitmap {
    FT_Library library;
    FT_Bitmap bitmap;
    explicit converted_bitmap(FT_Library owner) : library(owner) { FT_Bitmap_Init(&bitmap); }
    ~converted_bitmap() { FT_Bitmap_Done(library, &bitmap); }
    converted_bitmap(const converted_bitmap&) = delete;
    converted_bitmap& operator=(const converted_bitmap&) = delete;
};

// Far beyond any glyph of a 255-dot cell, near enough to keep the
// arithmetic on them small.
constexpr long max_glyph_extent = 1 << 14;

bool starts_with(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*text)) != *prefix)
            return false;
    return true;
}

// Pixel size of a strike: its nominal size, or failing that its height.
int strike_pixels(const FT_Bitmap_Size& strike)
{
    const long ppem = (strike.y_ppem + 32) >> 6;
    return static_cast<int>(ppem > 0 && ppem <= max_glyph_extent ? ppem : strike.height);
}

std::string strike_list(FT_Face face)
{
    std::string list;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        list += (i > 0 ? ", " : "") + std::to_string(strike_pixels(face->available_sizes[i]));
    return list;
}

// Sets the face to the pixel size asked for (or to its only strike); an
// error message, empty on success.
std::string choose_size(FT_Face face, int size, int& pixels)
{
    const int strikes = face->num_fixed_sizes > 0 && face->available_sizes != nullptr ? face->num_fixed_sizes : 0;
    for (int i = 0; i < strikes; ++i) {
        if ((size == 0 && strikes == 1) || strike_pixels(face->available_sizes[i]) == size) {
            pixels = strike_pixels(face->available_sizes[i]);
            return FT_Select_Size(face, i) == 0 ? "" : "its strike cannot be used";
        }
    }
    if (FT_IS_SCALABLE(face)) {
        if (size == 0)
            return "a scalable font needs --size";
        pixels = size;
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0 ? "" : "cannot be drawn at that size";
    }
    if (strikes == 0)
        return "the font has neither bitmaps nor outlines";
    if (size == 0)
        return "the font has several strikes (" + strike_list(face) + "); choose one with --size";
    return "no strike of " + std::to_string(size) + " pixels (" + strike_list(face) + ")";
}

// Selects the character map glyphport reads the face by and tells its coding.
std::string choose_charmap(FT_Face face, source_coding& coding)
{
    const char* encoding = nullptr;
    const char* registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr && encoding != nullptr) {
        // BDF and PCF: FreeType maps only Unicode and Latin-1 fonts to
        // Unicode; others come by their own codes through a map of no encoding.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            coding = source_coding::unicode;
            return "";
        }
        if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0)
            return "no character map";
        if (starts_with(registry, "JISX0208")) {
            coding = source_coding::jis0208;
            return "";
        }
        if (starts_with(registry, "JISX0201")) {
            coding = source_coding::single_byte;
            return "";
        }
        FT_UInt index = 0;
        FT_ULong code = FT_Get_First_Char(face, &index);
        FT_ULong last = code;
        for (; index != 0; code = FT_Get_Next_Char(face, code, &index))
            last = code;
        if (last <= 0xFF) {
            coding = source_coding::single_byte;
            return "";
        }
        return std::string("the character set ") + registry + "-" + encoding + " is not supported";
    }
    FT_WinFNT_HeaderRec header;
    if (FT_Get_WinFNT_Header(face, &header) == 0) {
        if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0)
            return "no character map";
        coding = source_coding::single_byte;
        return "";
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        coding = source_coding::unicode;
        return "";
    }
    if (FT_Select_Charmap(face, FT_ENCODING_SJIS) == 0) {
        coding = source_coding::shift_jis;
        return "";
    }
    return "no Unicode or Shift_JIS character map";
}

// The glyph index of a set code in the face, -1 where the face has none.
std::int64_t glyph_index(FT_Face face, source_coding coding, glyph_coding set, std::int32_t code)
{
    auto index_of = [face](std::int64_t charcode) -> std::int64_t {
        // Kept signed: -1 must not turn into a large unsigned index.
        const std::int64_t index = FT_Get_Char_Index(face, static_cast<FT_ULong>(charcode));
        return index != 0 ? index : -1;
    };
    switch (coding) {
    case source_coding::jis0208:
        return set == glyph_coding::jis0208 ? index_of(code) : -1;
    case source_coding::single_byte:
        return set == glyph_coding::single_byte ? index_of(code) : -1;
    case source_coding::shift_jis:
        if (set == glyph_coding::jis0208)
            return index_of(jis_to_sjis(static_cast<std::uint32_t>(code)));
        return unicode_of(set, code) >= 0 ? index_of(code) : -1;
    case source_coding::unicode:
        return find_by_unicode(set, code, index_of);
    }
    return -1;
}

// The slot's bitmap as a glyph_image, converted to bytes where it is no
// plain bitmap; false for one whose sizes cannot be right.
bool slot_image(FT_Library library, FT_GlyphSlot slot, converted_bitmap& converted, glyph_image& image)
{
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_MONO && bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) {
        // Two- and four-bit grey, LCD and colour strikes: FreeType makes bytes of them.
        if (FT_Bitmap_Convert(library, bitmap, &converted.bitmap, 1) != 0)
            return false;
        bitmap = &converted.bitmap;
    }
    if (bitmap->rows > max_glyph_extent || bitmap->width > max_glyph_extent ||
        bitmap->pitch > max_glyph_extent * 4 || bitmap->pitch < -max_glyph_extent * 4)
        return false;
    image.width = static_cast<int>(bitmap->width);
    image.rows = static_cast<int>(bitmap->rows);
    if (image.width == 0 || image.rows == 0) {
        image.bytes = {};
        return true;
    }
    if (bitmap->buffer == nullptr)
        return false;
    const std::int64_t step = bitmap->pitch < 0 ? -std::int64_t{bitmap->pitch} : bitmap->pitch;
    image.bytes = std::span<const std::uint8_t>(bitmap->buffer, static_cast<std::size_t>(step * image.rows));
    image.pitch = bitmap->pitch;
    // An upward pitch means the buffer starts with the bottom row.
    image.first = bitmap->pitch < 0 ? step * (image.rows - 1) : 0;
    image.gray = bitmap->pixel_mode == FT_PIXEL_MODE_GRAY;
    // Ink from half the darkest grey up.
    image.gray_level = bitmap->num_grays > 1 ? (bitmap->num_grays + 1) / 2 : 1;
    return glyph_image_fits(image);
}

// The row of the cell's baseline: the font's ascent, scaled to the cell
// height when ascent and descent do not add up to it. A scalable font's are
// taken unrounded: rounded apart, they may add up to a pixel more than the
// size they were drawn at.
int baseline_row(FT_Face face, int cell_height)
{
    long ascender = face->size->metrics.ascender;
    long descender = -face->size->metrics.descender;
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0 && face->ascender > 0 && face->descender <= 0) {
        const long em = face->units_per_EM;
        const long ppem = face->size->metrics.y_ppem;
        ascender = face->ascender * ppem * 64 / em;
        descender = -face->descender * ppem * 64 / em;
    }
    if (ascender <= 0 || descender < 0 || ascender > (max_glyph_extent << 6) || descender > (max_glyph_extent << 6))
        return cell_height - cell_height / 8;
    if (((ascender + descender + 32) >> 6) == cell_height)
        return static_cast<int>((ascender + 32) >> 6);
    return static_cast<int>((ascender * cell_height + (ascender + descender) / 2) / (ascender + descender));
}

}  // namespace

source_glyphs read_freetype_glyphs(std::span<const std::uint8_t> file, const source_options& options,
                                   bool& recognised)
{
    set_builder out;
    recognised = false;
    FT_Library raw_library = nullptr;
    if (FT_Init_FreeType(&raw_library) != 0) {
        out.result.error = "FreeType cannot start";
        recognised = true;
        return out.result;
    }
    const library_handle library(raw_library);
    FT_Face raw_face = nullptr;
    if (FT_New_Memory_Face(library.get(), file.data(), static_cast<FT_Long>(file.size()), 0, &raw_face) != 0)
        return out.result;
    face_handle face(raw_face);
    recognised = true;

    // A Windows FON file holds one face for each size.
    const FT_Long faces = face->num_faces;
    for (FT_Long i = 1; i < faces && i < 64 && options.size > 0 && !FT_IS_SCALABLE(face.get()); ++i) {
        bool has_size = false;
        for (int s = 0; s < face->num_fixed_sizes; ++s)
            has_size = has_size || strike_pixels(face->available_sizes[s]) == options.size;
        if (has_size)
            break;
        FT_Face next = nullptr;
        if (FT_New_Memory_Face(library.get(), file.data(), static_cast<FT_Long>(file.size()), i, &next) == 0)
            face.reset(next);
    }

    int pixels = 0;
    out.result.error = choose_size(face.get(), options.size, pixels);
    if (out.result.error.empty())
        out.result.error = choose_charmap(face.get(), out.result.coding);
    if (!out.result.error.empty())
        return out.result;
    const source_coding coding = out.result.coding;

    glyph_width kind = options.width;
    if (kind == glyph_width::automatic) {
        kind = coding == source_coding::single_byte ? glyph_width::half : glyph_width::full;
        if (coding == source_coding::unicode) {
            kind = glyph_width::half;
            for (std::int32_t code = -1; kind == glyph_width::half && next_code(glyph_coding::jis0208, code);)
                if (is_kana_or_kanji(code) && glyph_index(face.get(), coding, glyph_coding::jis0208, code) >= 0)
                    kind = glyph_width::full;
        }
    }
    const glyph_coding set = kind == glyph_width::full ? glyph_coding::jis0208 : glyph_coding::single_byte;
    const int cell_width = options.cell_width > 0 ? options.cell_width
                           : kind == glyph_width::full ? pixels
                                                       : pixels / 2;
    const int cell_height = options.cell_height > 0 ? options.cell_height : pixels;
    const int baseline = baseline_row(face.get(), cell_height);
    if (!out.start(set, cell_width, cell_height, baseline, face->family_name != nullptr ? face->family_name : ""))
        return out.result;

    const FT_Int32 load_flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING;
    for (std::int32_t code = -1; next_code(set, code);) {
        const std::int64_t index = glyph_index(face.get(), coding, set, code);
        if (index < 0 || FT_Load_Glyph(face.get(), static_cast<FT_UInt>(index), load_flags) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        converted_bitmap converted(library.get());
        glyph_image image;
        if (!slot_image(library.get(), slot, converted, image) || slot->bitmap_left < -max_glyph_extent ||
            slot->bitmap_left > max_glyph_extent || slot->bitmap_top < -max_glyph_extent ||
            slot->bitmap_top > max_glyph_extent)
            continue;
        out.add(code, image, slot->bitmap_left, baseline - slot->bitmap_top);
    }
    return out.result;
}
