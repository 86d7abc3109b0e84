/*
 * Picks the face of a font file, then the pixel size it is read at, and words both for notes and
 * refusals. choose_face may replace the handle it is given, so choose_size has to come after it: a
 * size set on the earlier face would be lost. strike_pixels is the one measure of a strike, shared
 * by the face search, the size choice and the lists, so a size that is listed is one choose_size
 * matches.
 */
#include "freetype_faces.h"

#include <cstring>

#include FT_BDF_H
#include FT_FONT_FORMATS_H

#include "reader_common.h"

namespace {

// Far beyond any strike of a 255-dot cell.
constexpr long max_strike_pixels = 1 << 14;

// A strike's size as its properties state it.
int nominal_pixels(const FT_Bitmap_Size& strike)
{
    // y_ppem is in 26.6 fixed point, so adding 32 rounds to the nearest pixel: 800 (12.5 pixels)
    // gives 13.
    const long ppem = (strike.y_ppem + 32) >> 6;
    return static_cast<int>(ppem > 0 && ppem <= max_strike_pixels ? ppem : strike.height);
}

bool has_properties(FT_Face face)
{
    const char* format = FT_Get_Font_Format(face);
    return format != nullptr && (std::strcmp(format, "BDF") == 0 || std::strcmp(format, "PCF") == 0);
}

// The number and what it counts, "1 face", "3 faces".
std::string counted(long count, const std::string& what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string face_name(FT_Face face)
{
    std::string name = face->family_name != nullptr ? face->family_name : "a face without a name";
    if (face->style_name != nullptr && face->style_name[0] != '\0')
        name += std::string(", ") + face->style_name;
    return name;
}

// "scalable, strikes of 12, 13 pixels"
std::string face_kinds(FT_Face face)
{
    std::string kinds = FT_IS_SCALABLE(face) ? "scalable" : "";
    // Without a size table the face counts as having no strikes, whatever num_fixed_sizes says.
    const int strikes = face->available_sizes != nullptr ? face->num_fixed_sizes : 0;
    if (strikes > 0)
        kinds += (kinds.empty() ? "" : ", ") + std::string(strikes == 1 ? "a strike of " : "strikes of ") +
                 strike_list(face) + " pixels";
    return kinds.empty() ? "no glyphs FreeType can draw" : kinds;
}

// As many faces as a file's -v lists; past them, a count.
constexpr long listed_faces = 16;

}  // namespace

// The comparison stays in whole numbers: a size of 16 on a 12-row box gives 64 > 60 and is taken
// as 12, while 15 gives 60 > 60, which fails, and stays 15.
int strike_pixels(FT_Face face, const FT_Bitmap_Size& strike)
{
    const int nominal = nominal_pixels(strike);
    // A box a little lower than the size is a font's leading; a quarter
    // lower, its glyphs were drawn for another size than it states.
    return has_properties(face) && strike.height > 0 && 4 * nominal > 5 * strike.height ? strike.height : nominal;
}

std::string strike_list(FT_Face face)
{
    std::string list;
    for (int i = 0; i < face->num_fixed_sizes && face->available_sizes != nullptr; ++i)
        list += (i > 0 ? ", " : "") + std::to_string(strike_pixels(face, face->available_sizes[i]));
    return list;
}

// Strikes are tried before outlines, so a scalable font with a bitmap strike of the size asked for
// is read from that strike. A size of 0 means none was asked for.
font_error choose_size(FT_Face face, int size, int& pixels, std::vector<std::string>& notes)
{
    const int strikes = face->num_fixed_sizes > 0 && face->available_sizes != nullptr ? face->num_fixed_sizes : 0;
    for (int i = 0; i < strikes; ++i) {
        const FT_Bitmap_Size& strike = face->available_sizes[i];
        const int taken = strike_pixels(face, strike);
        // A strike answers to the size it is taken at and to the size it states: one stating 16 in
        // a 12-row box matches both 12 and 16, and `pixels` becomes 12 either way.
        if ((size == 0 && strikes == 1) || taken == size || nominal_pixels(strike) == size) {
            pixels = taken;
            if (taken != nominal_pixels(strike))
                notes.push_back("the strike's PIXEL_SIZE of " + std::to_string(nominal_pixels(strike)) +
                                " is more than its box of " + std::to_string(strike.height) +
                                " rows (ascent and descent): taken as a strike of " + std::to_string(taken) +
                                " pixels");
            if (FT_Select_Size(face, i) != 0)
                return {font_failure::strike_unusable, {}};
            return {};
        }
    }
    if (FT_IS_SCALABLE(face)) {
        if (size == 0)
            return {font_failure::needs_size, {}};
        pixels = size;
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
            return {font_failure::size_undrawable, {}};
        return {};
    }
    if (strikes == 0)
        return {font_failure::no_bitmaps_or_outlines, {}};
    // A lone strike was taken in the loop, so here there are several and nothing to choose between
    // them by.
    if (size == 0)
        return {font_failure::several_strikes, strike_list(face)};
    return no_strike(size, strike_list(face));
}

font_error choose_face(FT_Library library, std::span<const std::uint8_t> file, int asked, int size,
                       face_handle& face, face_choice& said)
{
    const FT_Long faces = face->num_faces;
    // FreeType does not copy the bytes of a memory face, so `file` must outlive every face opened
    // here. A failure gives an empty handle.
    const auto open = [&](FT_Long index) {
        FT_Face next = nullptr;
        if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), index, &next) != 0)
            return face_handle();
        return face_handle(next);
    };
    if (asked >= faces)
        return no_face(asked, faces);
    if (asked > 0) {
        face_handle chosen = open(asked);
        if (!chosen)
            return {font_failure::face_unusable, std::to_string(asked)};
        // Replaced only once the new face has opened, so a failure leaves the caller's face as it
        // was.
        face = std::move(chosen);
    }
    // A Windows FON file holds one face for each size.
    for (FT_Long i = 1; asked < 0 && i < faces && i < 64 && size > 0 && !FT_IS_SCALABLE(face.get()); ++i) {
        bool has_size = false;
        for (int s = 0; s < face->num_fixed_sizes && face->available_sizes != nullptr; ++s)
            has_size = has_size || strike_pixels(face.get(), face->available_sizes[s]) == size;
        // The face in hand is tested before the next is opened, so face 0 is kept when it has the
        // size.
        if (has_size)
            break;
        // A face that does not open is passed over and the one before it stays in hand.
        if (face_handle next = open(i))
            face = std::move(next);
    }
    if (faces < 2)
        return {};
    // The low 16 bits of face_index number the face; the bits above them select a named instance
    // of a variable font.
    const FT_Long taken = face->face_index & 0xFFFF;
    for (FT_Long i = 0; i < faces && i < listed_faces; ++i) {
        // The taken face is described through the handle already held; each other one is opened
        // for its own line and closed again before the next.
        const face_handle other = i == taken ? face_handle() : open(i);
        const FT_Face shown = i == taken ? face.get() : other.get();
        said.notes.push_back("face " + std::to_string(i) + ": " +
                             (shown != nullptr ? face_name(shown) + ", " + face_kinds(shown) : "unreadable") +
                             (i == taken ? " (taken)" : ""));
    }
    if (faces > listed_faces)
        said.notes.push_back("and " + counted(faces - listed_faces, "face") + " more");
    // Said where the run chose the face itself: a --face given needs no word.
    if (FT_IS_SFNT(face.get()) && asked < 0)
        said.notice = "face " + std::to_string(taken) + " of " + std::to_string(faces) + " taken (" +
                      face_name(face.get()) + "); --face chooses another, -v lists them";
    return {};
}

std::string font_identity(FT_Face face)
{
    const char* format = FT_Get_Font_Format(face);
    std::string identity = std::string("a ") + (format != nullptr ? format : "") + " font";
    const char* encoding = nullptr;
    const char* registry = nullptr;
    // Only BDF and PCF faces have this character set; for others the call fails and the text goes
    // without it.
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr && encoding != nullptr)
        identity += std::string(" of ") + registry + "-" + encoding;
    identity += ", " + (face->num_faces > 1 ? "face " + std::to_string(face->face_index & 0xFFFF) + " of " +
                                                   std::to_string(face->num_faces)
                                             : std::string("one face"));
    return identity + " (" + face_name(face) + "): " + face_kinds(face);
}
