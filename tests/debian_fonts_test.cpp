// glyphport over every bitmap font of the Debian font packages, and their
// outline fonts at 12, 16 and 24 pixels, every face of a collection: each BDF
// output held against FreeType's own bitmaps of the font, placed by its
// metrics on the output's baseline and moved as one as far as glyphport says
// it moved the font. A font glyphport refuses must have nothing it can take
// and be named in the refusal. A package that is not installed skips its
// test. Under the sanitizers every eighth font of a package is taken.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BDF_H

#include "file_image.h"
#include "glyf_boxes.h"
#include "gzip_file.h"
#include "char_codes.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Why a package's case has nothing to check: the package is not installed
// (scripts/deps.sh installs it), or it holds no fonts of the kind the case
// reads, so the case does not apply to it.
std::string nothing_to_check(const std::string& package, const std::string& kind)
{
    if (run_program("/usr/bin/dpkg", {"-s", package}).status != 0)
        return package + " is not installed; scripts/deps.sh installs it";
    return package + " holds no " + kind + ": the case does not apply";
}

// The fonts a package installs, by `dpkg -L`; empty when it is not installed.
std::vector<fs::path> package_fonts(const std::string& package)
{
    const run_result listed = run_program("/usr/bin/dpkg", {"-L", package});
    std::vector<fs::path> fonts;
    if (listed.status != 0)
        return fonts;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        for (const char* ending : {".pcf", ".pcf.gz", ".bdf", ".bdf.gz", ".ttf", ".otf", ".ttc"})
            if (line.ends_with(ending) && fs::is_regular_file(line))
                fonts.emplace_back(line);
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

bool is_outline(const fs::path& font)
{
    return font.extension() == ".ttf" || font.extension() == ".otf" || font.extension() == ".ttc";
}

// A BDF file as glyphport writes it: one box for the font and every glyph.
struct bdf_font {
    std::string registry;
    // Width and height are the cell shared by the glyphs, and ascent is the number of its rows
    // above the baseline. reference_glyph needs all three to place a glyph.
    int width = 0, height = 0, ascent = 0;
    // Keyed by the ENCODING value. The rows are packed top to bottom, each filled up to whole
    // bytes, which is the layout of placed_glyph::cell, so the two compare directly.
    std::map<std::int32_t, bytes> glyphs;
};

// Reads line by line on the first word, carrying the current code and the rows gathered so far
// from one line to the next until ENDCHAR stores them. Keywords it does not know are passed over.
bdf_font read_bdf(const std::string& text)
{
    bdf_font font;
    std::istringstream lines(text);
    std::int32_t code = -1;
    bytes rows;
    bool in_bitmap = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        // Tested ahead of the keywords, because the lines between BITMAP and ENDCHAR are bare hex
        // digits and have no key.
        if (in_bitmap && key != "ENDCHAR") {
            // Two hex digits make one byte: "7FFE" adds 0x7F and then 0xFE. The bound i + 1 keeps
            // a lone last digit from being read as a pair.
            for (std::size_t i = 0; i + 1 < line.size(); i += 2)
                rows.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        } else if (key == "FONTBOUNDINGBOX") {
            words >> font.width >> font.height;
        } else if (key == "FONT_ASCENT") {
            words >> font.ascent;
        } else if (key == "CHARSET_REGISTRY") {
            words >> font.registry;
        } else if (key == "ENCODING") {
            words >> code;
        } else if (key == "BITMAP") {
            in_bitmap = true;
            // Without this the rows of the glyph before would stay in front of the new ones.
            rows.clear();
        } else if (key == "ENDCHAR") {
            in_bitmap = false;
            // A code that came twice would replace its first entry, so the map's size is the
            // number of distinct codes.
            font.glyphs[code] = rows;
        }
    }
    return font;
}

// `none`: neither a character set nor a Unicode map, which glyphport reads by.
enum class source_kind { jis0208, jis0201, other_single_byte, unicode, none };

// A font opened with FreeType at the size glyphport was asked for.
struct reference_face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    inflated_file plain;
    bytes file;
    source_kind kind = source_kind::unicode;
    bool jisx0213_plane2 = false;
    std::string registry;  // of a BDF or PCF font not mapped to Unicode, in capitals
    int box_ascent = 0, box_descent = 0;  // the font's own box, in rows

    reference_face(const fs::path& path, int pixels, FT_Long face_index = 0)
    {
        file = read_file(path);
        std::span<const std::uint8_t> bytes_read(file);
        if (is_compressed(file)) {
            plain = decompress(file, std::size_t{1} << 28);
            bytes_read = plain.view();
        }
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Memory_Face(library, bytes_read.data(), static_cast<FT_Long>(bytes_read.size()), face_index,
                               &face) != 0)
            throw std::runtime_error("FreeType cannot open " + path.string());
        if (FT_IS_SCALABLE(face)) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
            const double scale = static_cast<double>(pixels) / face->units_per_EM;
            box_ascent = static_cast<int>(face->ascender * scale + 0.5);
            box_descent = static_cast<int>(-face->descender * scale + 0.5);
        } else {
            FT_Select_Size(face, 0);
            box_ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
            box_descent = static_cast<int>((-face->size->metrics.descender + 32) >> 6);
        }
        const char* encoding = nullptr;
        const char* registry = nullptr;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            kind = source_kind::unicode;
        } else if (face->num_charmaps < 1 || FT_Get_BDF_Charset_ID(face, &encoding, &registry) != 0 ||
                   registry == nullptr || encoding == nullptr) {
            kind = source_kind::none;
        } else {
            FT_Set_Charmap(face, face->charmaps[0]);
            const std::string name = registry != nullptr ? registry : "";
            std::string upper;
            for (const char c : name)
                upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // JIS X 0213's plane 1 is read as the JIS X 0208 plane is.
            kind = upper.starts_with("JISX0208") || upper.starts_with("JISX0213") ? source_kind::jis0208
                   : upper.starts_with("JISX0201") ? source_kind::jis0201
                                                   : source_kind::other_single_byte;
            this->registry = upper;
            jisx0213_plane2 = upper.starts_with("JISX0213") && encoding != nullptr && std::string(encoding) == "2";
        }
    }
    ~reference_face()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    reference_face(const reference_face&) = delete;
    reference_face& operator=(const reference_face&) = delete;

    // The glyph of a code of the output, the alternate of a Unicode one too.
    FT_UInt index(std::int32_t code) const
    {
        // FreeType gives 0 for a character the font lacks. Only then, and only in a Unicode font,
        // is the alternate code tried, where a negative value means that there is none.
        const FT_UInt found = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (found != 0 || kind != source_kind::unicode || unicode_alternate(code) < 0)
            return found;
        return FT_Get_Char_Index(face, static_cast<FT_ULong>(unicode_alternate(code)));
    }
};

// What the output has to hold: every character of the set the font has.
std::size_t glyphs_in(const reference_face& font, bool full_width, FT_Int32 flags)
{
    std::size_t count = 0;
    switch (font.kind) {
    case source_kind::jis0208:
        for (std::int32_t row = 0x21; row <= 0x7E; ++row)
            for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell)
                count += font.index(row << 8 | cell) != 0;
        return count;
    case source_kind::jis0201:
    case source_kind::other_single_byte: {
        const std::int32_t last = font.kind == source_kind::jis0201 ? 0xFF : 0x7F;
        for (std::int32_t code = 0; code <= last; ++code)
            count += font.index(code) != 0;
        return count;
    }
    case source_kind::none:
        return 0;
    case source_kind::unicode:
        break;
    }
    // A Unicode output of a Unicode font holds its own characters: in a
    // half-width cell, those no wider than its printable ASCII (or than the
    // cell).
    const int pixels = font.face->size->metrics.y_ppem;
    long ascii = 0;
    for (FT_ULong c = 0x21; c <= 0x7E; ++c) {
        FT_Fixed advance = 0;
        const FT_UInt glyph = FT_Get_Char_Index(font.face, c);
        if (glyph != 0 && FT_Get_Advance(font.face, glyph, flags, &advance) == 0)
            ascii = std::max<long>(ascii, (advance + 0x8000) >> 16);
    }
    const long widest = std::max<long>(pixels / 2, ascii > 0 ? ascii : (3 * pixels + 3) / 4);
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(font.face, &index); index != 0;
         code = FT_Get_Next_Char(font.face, code, &index)) {
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            continue;
        FT_Fixed advance = 0;
        if (!full_width && FT_Get_Advance(font.face, index, flags, &advance) == 0 && ((advance + 0x8000) >> 16) > widest)
            continue;
        ++count;
    }
    return count;
}

// What makes a Unicode font full-width.
bool has_kana_or_kanji(const reference_face& font)
{
    // Rows 0x24 and 0x25 are hiragana and katakana, and kanji run from 0x30 to 0x74. The rows
    // between hold Greek, Cyrillic and line-drawing characters, which a half-width font may have
    // as well, so they prove nothing.
    for (std::int32_t row = 0x24; row <= 0x74; ++row) {
        if (row > 0x25 && row < 0x30)
            continue;
        for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const std::int32_t ucs = jis0208_to_unicode(row << 8 | cell);
            if (ucs >= 0 && font.index(ucs) != 0)
                return true;
        }
    }
    return false;
}

struct placed_glyph {
    bytes cell;
    bool clipped = false;  // an inked dot fell outside the cell
    bool in_box = true;    // every inked dot lies in the font's box and the cell's width
};

// FreeType's glyph placed on the output's baseline at its own bearing, moved
// `shift` dots right.
placed_glyph reference_glyph(const reference_face& font, FT_UInt index, FT_Int32 flags, const bdf_font& out,
                             int shift = 0)
{
    placed_glyph placed;
    const int row_bytes = (out.width + 7) / 8;
    placed.cell.assign(static_cast<std::size_t>(row_bytes * out.height), 0);
    if (FT_Load_Glyph(font.face, index, flags | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        throw std::runtime_error("FreeType cannot load a glyph");
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows > 0)
        throw std::runtime_error("not a one-bit bitmap");
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            if ((bitmap.buffer[y * bitmap.pitch + x / 8] & (0x80 >> (x % 8))) == 0)
                continue;
            const int cx = slot->bitmap_left + x + shift;
            const int from_baseline = y - slot->bitmap_top;
            const int cy = out.ascent + from_baseline;
            placed.in_box = placed.in_box && cx >= 0 && cx < out.width && from_baseline >= -font.box_ascent &&
                            from_baseline < font.box_descent;
            if (cx < 0 || cx >= out.width || cy < 0 || cy >= out.height) {
                placed.clipped = true;
                continue;
            }
            placed.cell[static_cast<std::size_t>(cy * row_bytes + cx / 8)] |= static_cast<std::uint8_t>(0x80 >> (cx % 8));
        }
    return placed;
}

// How far glyphport says it moved the font's glyphs right (-v), 0 where it
// did not.
int moved_right(const std::string& err)
{
    const std::string said = "the glyphs move ";
    const std::size_t at = err.find(said);
    return at == std::string::npos ? 0 : std::stoi(err.substr(at + said.size()));
}

// The faces of a font file.
FT_Long faces_of(const fs::path& path)
{
    const reference_face font(path, 16);
    return font.face->num_faces;
}

// A refusal of a font whose characters glyphport cannot read at all: a
// character set it does not know, or no map by which to find them.
bool unreadable_set(const full_run_result& run)
{
    return run.status == 1 && (run.err.find("is not supported") != std::string::npos ||
                               run.err.find("character map") != std::string::npos);
}

struct sweep_case {
    const char* package;
    bool outlines;  // outline fonts, at each size
};

void PrintTo(const sweep_case& c, std::ostream* os)
{
    *os << c.package;
}

class debian_fonts : public testing::TestWithParam<sweep_case> {};

TEST_P(debian_fonts, glyphport_places_every_glyph_as_freetype_draws_it)
{
    const std::vector<fs::path> all = package_fonts(GetParam().package);
    std::vector<fs::path> fonts;
    for (const fs::path& font : all)
        if (is_outline(font) == GetParam().outlines)
            fonts.push_back(font);
    if (fonts.empty())
        GTEST_SKIP() << nothing_to_check(GetParam().package, GetParam().outlines ? "outline fonts" : "bitmap fonts");

    struct run {
        std::vector<std::string> options;
        int pixels;
        FT_Int32 flags;
    };
    std::vector<run> runs;
    if (GetParam().outlines) {
        for (const int px : {12, 16, 24})
            runs.push_back({{"--size", std::to_string(px)}, px, FT_LOAD_NO_HINTING});
        runs.push_back({{"--size", "16", "--hinting", "font"}, 16, FT_LOAD_NO_AUTOHINT});
        runs.push_back({{"--size", "16", "--hinting", "auto"}, 16, FT_LOAD_FORCE_AUTOHINT});
    } else {
        runs.push_back({{}, 0, FT_LOAD_NO_HINTING});
    }

    scratch_dir dir;
    for (std::size_t n = 0; n < fonts.size(); ++n) {
        if (address_sanitizer && n % 8 != 0)
            continue;
        const fs::path& path = fonts[n];
        const FT_Long faces = path.extension() == ".ttc" ? faces_of(path) : 1;
        for (FT_Long face = 0; face < faces; ++face) {
            for (const run& r : runs) {
                std::vector<std::string> args = r.options;
                if (faces > 1)
                    args.insert(args.end(), {"--face", std::to_string(face)});
                std::string what = path.filename().string();
                for (const std::string& option : args)
                    what += " " + option;
                args.insert(args.end(), {"-v", path.string(), "out.bdf"});
                const full_run_result ported = run_program_in(dir.path, glyphport_path, args);
                const reference_face font(path, r.pixels, face);
                if (font.jisx0213_plane2) {
                    // Its codes are other characters' than plane 1's.
                    EXPECT_EQ(ported.status, 1) << what;
                    EXPECT_NE(ported.err.find("is plane 2 of JIS X 0213"), std::string::npos) << what << ": " << ported.err;
                    continue;
                }
                const bool full_width = font.kind == source_kind::jis0208 ||
                                        (font.kind == source_kind::unicode && has_kana_or_kanji(font));
                if (ported.status != 0) {
                    // Refused: only a font with nothing of its set glyphport reads, named in the refusal.
                    EXPECT_EQ(ported.status, 1) << what << ": " << ported.err;
                    EXPECT_EQ(glyphs_in(font, full_width, r.flags), 0u) << what << ": " << ported.err;
                    EXPECT_NE(ported.err.find(" font"), std::string::npos) << what << ": " << ported.err;
                    std::printf("%s: refused: %s", what.c_str(), ported.err.c_str());
                    continue;
                }
                const bdf_font out = read_bdf(run_program("/bin/cat", {(dir / "out.bdf").string()}).out);
                const int shift = moved_right(ported.err);

                int mismatches = 0;
                int clipped = 0;
                int clipped_in_box = 0;
                for (const auto& [code, rows] : out.glyphs) {
                    if (font.kind == source_kind::other_single_byte) {
                        EXPECT_LT(code, 0x80) << what << ": a code of another set's upper half";
                    }
                    const FT_UInt index = font.index(code);
                    ASSERT_NE(index, 0u) << what << ": code " << std::hex << code << " is not in the font";
                    const placed_glyph expected = reference_glyph(font, index, r.flags, out, shift);
                    mismatches += expected.cell != rows;
                    EXPECT_EQ(expected.cell, rows) << what << ": code " << std::hex << code;
                    clipped += expected.clipped;
                    clipped_in_box += expected.clipped && expected.in_box;
                }
                EXPECT_EQ(out.glyphs.size(), glyphs_in(font, full_width, r.flags)) << what << ": glyphs left out";
                // A plane's edition, JIS X 0213's included, stays the source's.
                if (font.kind == source_kind::jis0208) {
                    EXPECT_EQ(out.registry, "\"" + font.registry + "\"") << what;
                }
                EXPECT_EQ(mismatches, 0) << what;
                // A box that fits the cell holds its glyphs whole.
                if (font.box_ascent + font.box_descent <= out.height) {
                    EXPECT_EQ(clipped_in_box, 0) << what;
                }
                std::printf("%s: %zu glyphs in, %zu out, %d clipped, cell %dx%d, moved %d\n", what.c_str(),
                            glyphs_in(font, full_width, r.flags), out.glyphs.size(), clipped, out.width, out.height, shift);
            }
        }
    }
}

// The sizes each package's fonts are taken at: a bitmap font's own, an
// outline font's at three sizes, and at one of them drawn by the
// auto-hinter, whose glyphs are measured by their hinted outlines.
std::vector<std::vector<std::string>> sizes_of(bool outlines)
{
    if (!outlines)
        return {{}};
    return {{"--size", "12"}, {"--size", "16"}, {"--size", "24"}, {"--size", "16", "--hinting", "auto"}};
}

TEST_P(debian_fonts, both_widths_and_any_text_of_a_font_share_its_rows)
{
    std::vector<fs::path> fonts;
    for (const fs::path& font : package_fonts(GetParam().package))
        if (is_outline(font) == GetParam().outlines)
            fonts.push_back(font);
    if (fonts.empty())
        GTEST_SKIP() << nothing_to_check(GetParam().package, GetParam().outlines ? "outline fonts" : "bitmap fonts");
    // Texts of glyphs that reach far above and below the baseline, and of
    // glyphs that stay near it: each would choose other rows for itself.
    const std::vector<std::vector<std::string>> keeps = {
        {}, {"--text", "髙龍僕｜「」（）gjpqyQ|()[]{}ÅÉÇ_ｶﾞ"}, {"--text", "一二三ーロ口acemnorsuvwxz~-=ｰ"},
        {"--text", "..,,"}};
    scratch_dir dir;
    for (std::size_t n = 0; n < fonts.size(); ++n) {
        if (address_sanitizer && n % 8 != 0)
            continue;
        // JIS X 0213's plane 2 is refused (see above).
        if (!GetParam().outlines && reference_face(fonts[n], 0).jisx0213_plane2)
            continue;
        // Each face of a collection, a face of strikes at some sizes among them.
        const FT_Long faces = fonts[n].extension() == ".ttc" ? faces_of(fonts[n]) : 1;
        for (FT_Long face = 0; face < faces; ++face) {
            for (std::vector<std::string> size : sizes_of(GetParam().outlines)) {
                if (faces > 1)
                    size.insert(size.end(), {"--face", std::to_string(face)});
                std::string what = fonts[n].filename().string();
                for (const std::string& option : size)
                    what += " " + option;
                std::string first;
                std::string first_run;
                int written = 0;
                bool unreadable = false;
                int empty_sets = 0;  // of the widths, wholly
                for (const char* width : {"--full", "--half"}) {
                    for (const std::vector<std::string>& keep : keeps) {
                        std::vector<std::string> args = size;
                        args.push_back(width);
                        args.insert(args.end(), keep.begin(), keep.end());
                        args.insert(args.end(), {fonts[n].string(), "out.bdf"});
                        const full_run_result ported = run_program_in(dir.path, glyphport_path, args);
                        const std::string run = what + " " + width + (keep.empty() ? "" : " --text " + keep[1]);
                        // A set the font has no glyph of, or none of the text, or
                        // a font whose characters glyphport cannot read.
                        if (ported.status == 1 && ported.err.find("no glyph") != std::string::npos) {
                            empty_sets += keep.empty();
                            continue;
                        }
                        if (unreadable_set(ported)) {
                            unreadable = true;
                            continue;
                        }
                        ASSERT_EQ(ported.status, 0) << run << ": " << ported.err;
                        const bdf_font out = read_bdf(run_program("/bin/cat", {(dir / "out.bdf").string()}).out);
                        const std::string rows = std::to_string(out.height) + " rows, baseline " + std::to_string(out.ascent);
                        ++written;
                        if (first.empty()) {
                            first = rows;
                            first_run = run;
                        }
                        EXPECT_EQ(rows, first) << run << " against " << first_run;
                    }
                }
                EXPECT_TRUE(written > 0 || unreadable || empty_sets == 2) << what;
            }
        }
    }
}

// The outline fonts of a package of them; none of one of bitmap fonts.
std::vector<fs::path> outline_fonts(const sweep_case& sweep)
{
    std::vector<fs::path> fonts;
    for (const fs::path& font : package_fonts(sweep.package))
        if (is_outline(font) && sweep.outlines)
            fonts.push_back(font);
    return fonts;
}

// The rows a simple glyph's points give are those of the bitmap FreeType
// draws it in, for every glyph of each face at sizes from 8 to 32 pixels;
// none are read at the size of a strike, which FreeType draws from bitmaps.
TEST_P(debian_fonts, the_rows_of_a_glyphs_points_are_those_freetype_draws_it_in)
{
    const std::vector<fs::path> fonts = outline_fonts(GetParam());
    if (fonts.empty())
        GTEST_SKIP() << nothing_to_check(GetParam().package, "outline fonts");
    for (const fs::path& path : fonts) {
        const FT_Long faces = path.extension() == ".ttc" ? faces_of(path) : 1;
        for (FT_Long face_index = 0; face_index < faces; ++face_index) {
            for (const int pixels : {8, 11, 16, 23, 32}) {
                const reference_face font(path, pixels, face_index);
                const glyf_boxes boxes(font.face);
                long read = 0;
                for (FT_UInt index = 0; index < static_cast<FT_UInt>(font.face->num_glyphs); ++index) {
                    // Each glyph of an ASan run would take too long.
                    if (address_sanitizer && index % 16 != 0)
                        continue;
                    const auto rows = boxes.bitmap_rows_of(index);
                    if (!rows || FT_Load_Glyph(font.face, index, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) != 0)
                        continue;
                    const FT_GlyphSlot slot = font.face->glyph;
                    const std::string what = path.filename().string() + " face " + std::to_string(face_index) + " " +
                                             std::to_string(pixels) + " px glyph " + std::to_string(index);
                    ASSERT_EQ(slot->format, FT_GLYPH_FORMAT_OUTLINE) << what;
                    if (rows->top > rows->bottom) {
                        EXPECT_EQ(slot->outline.n_points, 0) << what;
                        continue;
                    }
                    EXPECT_EQ(rows->top, -slot->bitmap_top) << what;
                    EXPECT_EQ(rows->bottom, static_cast<int>(slot->bitmap.rows) - slot->bitmap_top - 1) << what;
                    ++read;
                }
                // A face's glyphs are read but at a size it has a strike of.
                bool strike = false;
                for (int i = 0; i < font.face->num_fixed_sizes; ++i)
                    strike = strike || (font.face->available_sizes[i].y_ppem + 32) >> 6 == pixels;
                if (!strike) {
                    EXPECT_GT(read, 0) << path << " face " << face_index << " " << pixels << " px";
                }
            }
        }
    }
}

// The same where a font's glyph data is damaged: the points are read inside
// the glyph's bytes alone, and where FreeType still loads a glyph that is
// read, its rows are those FreeType draws it in.
TEST(glyf_boxes, reads_damaged_glyphs_within_their_bytes_as_freetype_loads_them)
{
    const fs::path path = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
    if (!fs::is_regular_file(path))
        GTEST_SKIP() << "fonts-vlgothic is not installed; scripts/deps.sh installs it";
    const bytes file = read_file(path);
    // The 'glyf' table's place, from the table directory.
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 | std::uint32_t{file[at + 2]} << 8 |
               file[at + 3];
    };
    std::size_t glyf = 0;
    std::size_t glyf_length = 0;
    for (std::size_t table = 0; table < (std::size_t{file[4]} << 8 | file[5]); ++table) {
        const std::size_t record = 12 + 16 * table;
        if (file.at(record) == 'g' && file[record + 1] == 'l' && file[record + 2] == 'y' && file[record + 3] == 'f') {
            glyf = be32(record + 8);
            glyf_length = be32(record + 12);
        }
    }
    ASSERT_GT(glyf_length, 0u);
    std::mt19937 random(7);
    long read = 0;
    for (int round = 0; round < (address_sanitizer ? 4 : 24); ++round) {
        bytes damaged = file;
        for (int hit = 0; hit < 20000; ++hit)
            damaged[glyf + random() % glyf_length] = static_cast<std::uint8_t>(random());
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Memory_Face(library, damaged.data(), static_cast<FT_Long>(damaged.size()), 0, &face), 0);
        FT_Set_Pixel_Sizes(face, 0, 16);
        {
            const glyf_boxes boxes(face);
            for (FT_UInt index = 0; index < static_cast<FT_UInt>(face->num_glyphs); index += 7) {
                const auto rows = boxes.bitmap_rows_of(index);
                if (!rows || rows->top > rows->bottom ||
                    FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) != 0)
                    continue;
                const FT_GlyphSlot slot = face->glyph;
                EXPECT_EQ(rows->top, -slot->bitmap_top) << round << " glyph " << index;
                EXPECT_EQ(rows->bottom, static_cast<int>(slot->bitmap.rows) - slot->bitmap_top - 1)
                    << round << " glyph " << index;
                ++read;
            }
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    EXPECT_GT(read, 0);
}

// The cell a text's clip warning names holds that text: its baseline there,
// from rows the run of few glyphs looked at only for taller cells, is the
// one a run given that cell takes.
TEST_P(debian_fonts, the_cell_a_texts_clip_warning_names_holds_the_text)
{
    const std::vector<fs::path> fonts = outline_fonts(GetParam());
    if (fonts.empty())
        GTEST_SKIP() << nothing_to_check(GetParam().package, "outline fonts");
    const char* const texts[] = {"髙龍僕｜「」（）gjpqyQ|()[]{}ÅÉÇ_ｶﾞ", "一二三ーロ口acemnorsuvwxz~-=ｰ"};
    scratch_dir dir;
    int hints = 0;
    for (std::size_t n = 0; n < fonts.size(); ++n) {
        if (address_sanitizer && n % 8 != 0)
            continue;
        for (const std::vector<std::string>& size : sizes_of(true))
            for (const char* width : {"--full", "--half"})
                for (const char* text : texts) {
                    std::vector<std::string> args = size;
                    args.insert(args.end(), {width, "--text", text, fonts[n].string(), "out.bdf"});
                    const std::string run = fonts[n].filename().string() + " " + size[1] + " " + width + " " + text;
                    const full_run_result ported = run_program_in(dir.path, glyphport_path, args);
                    const std::size_t named = ported.err.find("; --cell ");
                    if (ported.status != 0 || named == std::string::npos)
                        continue;
                    const std::string cell = ported.err.substr(named + 9, ported.err.find(' ', named + 9) - named - 9);
                    args.insert(args.begin(), {"--cell", cell});
                    const full_run_result held = run_program_in(dir.path, glyphport_path, args);
                    EXPECT_EQ(held.status, 0) << run << " --cell " << cell << ": " << held.err;
                    EXPECT_EQ(held.err.find("clipped"), std::string::npos) << run << " --cell " << cell << ": " << held.err;
                    ++hints;
                }
    }
    std::printf("%s: %d clip warnings named a cell\n", GetParam().package, hints);
}

// The dots by which two glyphs of one cell differ.
int differing_dots(const bytes& a, const bytes& b)
{
    int dots = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        dots += __builtin_popcount(static_cast<unsigned>(a[i] ^ b[i]));
    return dots;
}

// A JIS X 0213 plane 1 font in Unicode: each cell under its code point by
// JIS X 0213's mapping, beyond the Basic Multilingual Plane too; the cells of
// a kana or letter with a combining mark, which have no one code point, are
// left out and counted.
TEST(jisx0213_font, gives_its_cells_unicode_code_points_by_its_own_mapping)
{
    const fs::path k14 = "/usr/share/fonts/X11/misc/K14-2004-1.pcf.gz";
    if (!fs::is_regular_file(k14))
        GTEST_SKIP() << "xfonts-jisx0213 is not installed; scripts/deps.sh installs it";
    scratch_dir dir;
    const full_run_result ported = run_program_in(dir.path, glyphport_path, {"--encoding", "unicode", k14.string(), "out.bdf"});
    ASSERT_EQ(ported.status, 0) << ported.err;
    EXPECT_NE(ported.err.find("warning: 25 glyphs have no Unicode code point and were left out"), std::string::npos)
        << ported.err;
    const bdf_font out = read_bdf(run_program("/bin/cat", {(dir / "out.bdf").string()}).out);
    const reference_face font(k14, 0);
    EXPECT_EQ(out.glyphs.size(), 8797u - 25);
    struct sample {
        std::int32_t jis, ucs;
    };
    // A kanji of JIS X 0208, ① of row 13, a kanji of row 89 that is not code
    // page 932's there, and one beyond the BMP.
    for (const sample s : {sample{0x3021, 0x4E9C}, sample{0x2D21, 0x2460}, sample{0x7921, 0x7843}, sample{0x4F54, 0x20B9F}}) {
        ASSERT_EQ(plane_to_unicode(plane_set::jisx0213, s.jis), s.ucs) << std::hex << s.jis;
        ASSERT_EQ(out.glyphs.count(s.ucs), 1u) << std::hex << s.ucs;
        EXPECT_EQ(out.glyphs.at(s.ucs), reference_glyph(font, font.index(s.jis), FT_LOAD_NO_HINTING, out).cell)
            << std::hex << s.jis;
    }
}

TEST(jis1978_font, is_refused_saying_why_and_read_with_its_pairs_put_back)
{
    const fs::path j78 = "/usr/share/fonts/X11/misc/j78-16.pcf.gz";
    const fs::path j90 = "/usr/share/fonts/X11/misc/j90-16.pcf.gz";
    if (!fs::is_regular_file(j78) || !fs::is_regular_file(j90))
        GTEST_SKIP() << "xfonts-intl-japanese is not installed; scripts/deps.sh installs it";
    scratch_dir dir;
    const full_run_result refused = run_program_in(dir.path, glyphport_path, {j78.string(), "out.bdf"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is JIS C 6226-1978: 22 pairs of its kanji stand at each other's codes"),
              std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--jis78"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "out.bdf"));

    const full_run_result ported = run_program_in(dir.path, glyphport_path, {"--jis78", j78.string(), "out.bdf"});
    ASSERT_EQ(ported.status, 0) << ported.err;
    const bdf_font out = read_bdf(run_program("/bin/cat", {(dir / "out.bdf").string()}).out);
    const reference_face old_font(j78, 0);
    const reference_face new_font(j90, 0);
    EXPECT_EQ(out.registry, "\"JISX0208.1983\"");
    EXPECT_EQ(out.glyphs.size(), 6802u);  // JIS C 6226-1978's characters
    int swapped = 0;
    for (const auto& [code, rows] : out.glyphs) {
        const std::int32_t old_code = jis1978_code(code);
        const FT_UInt index = old_font.index(old_code);
        ASSERT_NE(index, 0u) << std::hex << code;
        EXPECT_EQ(reference_glyph(old_font, index, FT_LOAD_NO_HINTING, out).cell, rows) << std::hex << code;
        if (old_code == code)
            continue;
        ++swapped;
        // The 1978 font's glyph is the 1990 font's at the other code of its
        // pair, far more than at its own: the pair is one that was exchanged.
        const auto glyph = [&](const reference_face& f, std::int32_t c) {
            return reference_glyph(f, f.index(c), FT_LOAD_NO_HINTING, out).cell;
        };
        const int moved = differing_dots(glyph(old_font, old_code), glyph(new_font, code)) +
                          differing_dots(glyph(old_font, code), glyph(new_font, old_code));
        const int kept = differing_dots(glyph(old_font, code), glyph(new_font, code)) +
                         differing_dots(glyph(old_font, old_code), glyph(new_font, old_code));
        EXPECT_LT(moved, kept) << std::hex << code << " and " << old_code;
    }
    EXPECT_EQ(swapped, 2 * jis1978_swapped_pairs);
}

INSTANTIATE_TEST_SUITE_P(packages, debian_fonts,
                         testing::Values(sweep_case{"xfonts-mplus", false}, sweep_case{"xfonts-wqy", false},
                                         sweep_case{"xfonts-jmk", false}, sweep_case{"xfonts-kaname", false},
                                         sweep_case{"xfonts-shinonome", false}, sweep_case{"xfonts-unifont", false},
                                         sweep_case{"xfonts-jisx0213", false},
                                         sweep_case{"fonts-vlgothic", true}, sweep_case{"fonts-misaki", true},
                                         sweep_case{"fonts-ipafont-gothic", true},
                                         sweep_case{"fonts-ipaexfont-gothic", true},
                                         sweep_case{"fonts-wqy-zenhei", true}, sweep_case{"xfonts-base", false},
                                         sweep_case{"xfonts-ayu", false}, sweep_case{"fonts-ipafont-mincho", true}),
                         [](const testing::TestParamInfo<sweep_case>& info) {
                             std::string name = info.param.package;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });


// The glyphs a program drew as rows of '#' and '.', by code, in the layout of
// bdf_font's: rows of whole bytes. "missing" for a code it found no glyph of.
std::map<std::int32_t, bytes> drawn_glyphs(const std::string& text, int width)
{
    std::map<std::int32_t, bytes> glyphs;
    std::istringstream lines(text);
    std::string line;
    std::int32_t code = -1;
    while (std::getline(lines, line)) {
        if (line.starts_with("code ")) {
            code = static_cast<std::int32_t>(std::stol(line.substr(5), nullptr, 16));
            glyphs[code].clear();  // a character drawn again
        } else if (line == "missing") {
            glyphs.erase(code);
        } else {
            bytes row(static_cast<std::size_t>((width + 7) / 8));
            for (std::size_t x = 0; x < line.size(); ++x)
                if (line[x] == '#')
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            glyphs[code].insert(glyphs[code].end(), row.begin(), row.end());
        }
    }
    return glyphs;
}

// A UI's text drawn by a program of its own that reads a Unicode FONTX2 as C
// source, as a board's display driver does: every character is there, as
// FreeType draws it on the font's baseline.
TEST(real_readers, a_c_program_draws_a_unicode_fontx2_of_a_ui_text_as_freetype_does)
{
    const std::string text = "設定 Temp 25℃ OK Grüße ①";
    struct font_case {
        const char* package;
        const char* file;
        std::vector<std::string> options;
    };
    const font_case cases[] = {
        {"fonts-ipafont-gothic", "ipag.ttf", {"--size", "16"}},
        {"xfonts-unifont", "unifont.pcf.gz", {}},
    };
    int tried = 0;
    for (const font_case& c : cases) {
        fs::path path;
        for (const fs::path& font : package_fonts(c.package))
            if (font.filename() == c.file)
                path = font;
        if (path.empty())
            continue;
        ++tried;
        scratch_dir dir;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--codes", "unicode", "--text", text, path.string(), "ui.h", "--symbol", "ui_font"});
        const full_run_result header = run_program_in(dir.path, glyphport_path, args);
        ASSERT_EQ(header.status, 0) << c.file << ": " << header.err;
        // The same set as BDF gives the cell and baseline the glyphs sit on.
        args.resize(args.size() - 2);
        args.back() = "ui.bdf";
        args.insert(args.begin(), {"--encoding", "unicode"});
        const full_run_result bdf = run_program_in(dir.path, glyphport_path, args);
        ASSERT_EQ(bdf.status, 0) << c.file << ": " << bdf.err;
        const bdf_font out = read_bdf(run_program("/bin/cat", {(dir / "ui.bdf").string()}).out);

        const run_result built =
            run_program(TEST_C_COMPILER, {"-x", "c", "-std=c99", "-Wall", "-Wextra", "-Werror", "-DFONT_HEADER=\"ui.h\"",
                                          "-DFONT=ui_font", "-I", dir.path.string(), FONTX2_DRAW_SOURCE, "-o",
                                          (dir / "draw").string()});
        ASSERT_EQ(built.status, 0) << built.out;
        const run_result drawn = run_program((dir / "draw").string(), {text});
        ASSERT_EQ(drawn.status, 0) << c.file;
        const std::map<std::int32_t, bytes> glyphs = drawn_glyphs(drawn.out, out.width);

        const reference_face font(path, c.options.empty() ? 0 : 16);
        std::size_t characters = 0;
        for (const auto& [code, cell] : glyphs) {
            ++characters;
            const FT_UInt index = font.index(code);
            ASSERT_NE(index, 0u) << c.file << ": " << std::hex << code;
            EXPECT_EQ(cell, reference_glyph(font, index, FT_LOAD_NO_HINTING, out).cell)
                << c.file << ": U+" << std::hex << code;
        }
        // Every character of the text, the space among them.
        EXPECT_EQ(characters, 17u) << c.file << "\n" << drawn.out;
    }
    if (tried == 0)
        GTEST_SKIP() << "neither font is installed; scripts/deps.sh installs them";
}

}  // namespace
