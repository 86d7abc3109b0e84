#include "face_description.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

namespace {

// A string of a BDF file as FreeType gives it, its doubled quotes still
// doubled, or of a PCF file, where they are single.
std::string undoubled(FT_Face face, const char* text)
{
    std::string out = text;
    const char* format = FT_Get_Font_Format(face);
    if (format == nullptr || std::strcmp(format, "BDF") != 0)
        return out;
    for (std::size_t at = out.find("\"\""); at != std::string::npos; at = out.find("\"\"", at + 1))
        out.erase(at, 1);
    return out;
}

// A string property of a BDF or PCF font; empty where it has none.
std::string bdf_property(FT_Face face, const char* name)
{
    BDF_PropertyRec property{};
    if (FT_Get_BDF_Property(face, name, &property) != 0 || property.type != BDF_PROPERTY_TYPE_ATOM ||
        property.u.atom == nullptr)
        return "";
    return undoubled(face, property.u.atom);
}

// The ASCII of a name table string: UTF-16BE (Windows and Unicode platforms)
// or one byte a character (Macintosh Roman); the copyright sign as "(C)", other
// characters left out.
std::string name_text(const FT_SfntName& name)
{
    std::string out;
    const bool wide = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
    const FT_UInt step = wide ? 2 : 1;
    for (FT_UInt i = 0; i + step <= name.string_len; i += step) {
        const std::uint32_t c = wide ? (std::uint32_t{name.string[i]} << 8 | name.string[i + 1]) : name.string[i];
        if (c >= 0x20 && c <= 0x7E)
            out += static_cast<char>(c);
        else if (c == 0xA9)
            out += "(C)";
    }
    return out;
}

// The English string of a name table entry, the Windows one first.
std::string sfnt_name(FT_Face face, FT_UShort id)
{
    std::string found;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id || name.string == nullptr)
            continue;
        const bool windows_english = name.platform_id == TT_PLATFORM_MICROSOFT && name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES;
        const bool mac_english = name.platform_id == TT_PLATFORM_MACINTOSH && name.language_id == TT_MAC_LANGID_ENGLISH;
        if (windows_english)
            return name_text(name);
        if (mac_english && found.empty())
            found = name_text(name);
    }
    return found;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string face_family(FT_Face face)
{
    return face->family_name != nullptr ? undoubled(face, face->family_name) : "";
}

font_description describe_face(FT_Face face)
{
    font_description about;
    const char* encoding = nullptr;
    const char* registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0) {
        about.foundry = bdf_property(face, "FOUNDRY");
        about.weight = bdf_property(face, "WEIGHT_NAME");
        about.slant = bdf_property(face, "SLANT");
        about.setwidth = bdf_property(face, "SETWIDTH_NAME");
        about.add_style = bdf_property(face, "ADD_STYLE_NAME");
        about.copyright = bdf_property(face, "COPYRIGHT");
        about.notice = bdf_property(face, "NOTICE");
        // JIS X 0213 fonts read are of plane 1, encoding 1.
        if (registry != nullptr && (upper(registry).starts_with("JISX0208.") || upper(registry).starts_with("JISX0213.")))
            about.jis_registry = upper(registry);
        return about;
    }
    if (FT_IS_SFNT(face)) {
        about.foundry = sfnt_name(face, TT_NAME_ID_MANUFACTURER);
        about.copyright = sfnt_name(face, TT_NAME_ID_COPYRIGHT);
        about.notice = sfnt_name(face, TT_NAME_ID_TRADEMARK);
        // Each a string of its own: GCC 12 warns falsely of a copy chosen between two.
        const std::string bold = "bold";
        const std::string medium = "medium";
        about.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? bold : medium;
        about.slant.push_back((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 'i' : 'r');
    }
    return about;
}
