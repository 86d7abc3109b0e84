/*
 * Checks the BDF text that bdf_text makes from a glyph_set, first against literal text and then
 * through other programs' eyes. The early tests start from tiny_set, change one aspect and look
 * for the lines that must follow from it. The later ones build larger sets of random bits, write
 * them as BDF, and have FreeType read the codes, sizes and bits back, either directly or after
 * bdftopcf has turned the text into PCF. Both paths end in expect_freetype_reads_the_set, which
 * compares the font with the set it was written from.
 */
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <gtest/gtest.h>

#include "bdf_write.h"
#include "expected_text.h"
#include "program_run.h"

namespace {

// The smallest set that shows padding, descent and name cleaning at once. Ten dots take two bytes
// a row, so three rows make 6 bytes a glyph and the two glyphs need 12 bytes of bits. Tests that
// change the cell or the codes must size `bits` again, or bdf_text returns nothing.
glyph_set tiny_set()
{
    glyph_set set;
    set.coding = glyph_coding::jis0208;
    set.cell_width = 10;
    set.cell_height = 3;
    set.ascent = 2;
    // The name holds a hyphen, an asterisk and a control byte, which the FONT line and FAMILY_NAME
    // treat differently.
    set.name = "My-Font*\x01";
    set.codes = {0x2121, 0x2422};
    // The second glyph's right padding bits are set: they must not show.
    set.bits = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x80, 0x40, 0x12, 0xFF};
    return set;
}

// The numbers follow from the cell: the descent is 3 - 2 = 1, SWIDTH is 10 * 1000 / 3 = 3333, and
// the average width is 10 dots in tenths. Ten dots leave two bits of the second byte in use, so
// the row 12 FF is written as 12C0 and FF FF as FFC0. The set contains 0x2121, the JIS space,
// which becomes DEFAULT_CHAR 8481.
TEST(BdfText, WritesTheHeaderPropertiesAndEveryGlyphAsOneCell)
{
    const std::string expected = "STARTFONT 2.1\n"
                                 "FONT -misc-My Font-medium-r-normal--3-30-72-72-c-100-JISX0208.1983-0\n"
                                 "SIZE 3 72 72\n"
                                 "FONTBOUNDINGBOX 10 3 0 -1\n"
                                 "STARTPROPERTIES 12\n"
                                 "FAMILY_NAME \"My-Font*\"\n"
                                 "FONT_ASCENT 2\n"
                                 "FONT_DESCENT 1\n"
                                 "PIXEL_SIZE 3\n"
                                 "POINT_SIZE 30\n"
                                 "RESOLUTION_X 72\n"
                                 "RESOLUTION_Y 72\n"
                                 "SPACING \"C\"\n"
                                 "AVERAGE_WIDTH 100\n"
                                 "CHARSET_REGISTRY \"JISX0208.1983\"\n"
                                 "CHARSET_ENCODING \"0\"\n"
                                 "DEFAULT_CHAR 8481\n"
                                 "ENDPROPERTIES\n"
                                 "CHARS 2\n"
                                 "STARTCHAR 2121\n"
                                 "ENCODING 8481\n"
                                 "SWIDTH 3333 0\n"
                                 "DWIDTH 10 0\n"
                                 "BBX 10 3 0 -1\n"
                                 "BITMAP\n"
                                 "0000\n"
                                 "0000\n"
                                 "0000\n"
                                 "ENDCHAR\n"
                                 "STARTCHAR 2422\n"
                                 "ENCODING 9250\n"
                                 "SWIDTH 3333 0\n"
                                 "DWIDTH 10 0\n"
                                 "BBX 10 3 0 -1\n"
                                 "BITMAP\n"
                                 "FFC0\n"
                                 "8040\n"
                                 "12C0\n"
                                 "ENDCHAR\n"
                                 "ENDFONT\n";
    EXPECT_EQ(bdf_text(tiny_set()), expected);
}

TEST(BdfText, StatesTheSizesAsXlfdDefinesThem)
{
    // POINT_SIZE in decipoints of 1/722.7 inch gives PIXEL_SIZE back at 72 dpi;
    // AVERAGE_WIDTH is the cell's width in tenths of a dot.
    struct sample {
        int width, height;
        std::string name, point_size, average_width;
    };
    // A height of 16 gives 16 * 722.7 / 72 = 160.6, rounded to 161, and 255 gives 2559.6, rounded
    // to 2560. The plain guess of ten times the height would be 160 and 2550. The first two
    // samples share a height, so only the average width may differ between them.
    const sample samples[] = {
        {8, 16, "--16-161-72-72-c-80-", "POINT_SIZE 161\n", "AVERAGE_WIDTH 80\n"},
        {16, 16, "--16-161-72-72-c-160-", "POINT_SIZE 161\n", "AVERAGE_WIDTH 160\n"},
        {12, 24, "--24-241-72-72-c-120-", "POINT_SIZE 241\n", "AVERAGE_WIDTH 120\n"},
        {255, 255, "--255-2560-72-72-c-2550-", "POINT_SIZE 2560\n", "AVERAGE_WIDTH 2550\n"},
    };
    for (const auto& s : samples) {
        glyph_set set = tiny_set();
        set.cell_width = s.width;
        set.cell_height = s.height;
        set.ascent = s.height;
        // The bits must fit the new cell exactly, since a set whose sizes disagree yields an empty
        // text.
        set.bits.assign(set.codes.size() * glyph_bytes(set), 0);
        const std::string text = bdf_text(set);
        for (const std::string& part : {s.name, s.point_size, s.average_width, std::string("RESOLUTION_Y 72\n")})
            EXPECT_NE(text.find(part), std::string::npos) << s.width << "x" << s.height << " " << part;
        // Skips the 11 characters of "POINT_SIZE " and reads the number up to the line end.
        const long point_size = std::stol(s.point_size.substr(11));
        // The way back to pixels, rounded to the nearest: for 161 this is (115920 + 3613) / 7227,
        // which is 16 in whole numbers.
        EXPECT_EQ((72 * point_size * 10 + 7227 / 2) / 7227, s.height) << s.height;
    }
}

TEST(BdfText, NamesTheCharsetAndGlyphsByTheSetsCoding)
{
    struct sample {
        glyph_coding coding;
        std::vector<std::int32_t> codes;
        std::vector<std::string> lines;
    };
    // The default character is the space of the coding where the set has it: 0x20 for single
    // bytes, 0x3000 for Unicode even though 0x41 comes first. An empty set has no glyph to name,
    // so DEFAULT_CHAR is left out and the property count falls from 12 to 11. Unicode glyph names
    // take the form uni0041 within four digits and u1F600 beyond them.
    const sample samples[] = {
        {glyph_coding::single_byte,
         {0x20, 0xB1},
         {"-JISX0201.1976-0\n", "CHARSET_REGISTRY \"JISX0201.1976\"\n", "DEFAULT_CHAR 32\n", "STARTCHAR B1\nENCODING 177\n"}},
        {glyph_coding::unicode,
         {0x41, 0x3000, 0x1F600},
         {"-ISO10646-1\n", "CHARSET_ENCODING \"1\"\n", "DEFAULT_CHAR 12288\n", "STARTCHAR uni0041\nENCODING 65\n",
          "STARTCHAR u1F600\nENCODING 128512\n"}},
        // Codes past row 0x7E (the user area) stay as they are; without a
        // space the first glyph is the default.
        {glyph_coding::jis0208, {0x3021, 0x7F21}, {"DEFAULT_CHAR 12321\n", "STARTCHAR 7F21\nENCODING 32545\n"}},
        {glyph_coding::jis0208, {}, {"STARTPROPERTIES 11\n", "ENDPROPERTIES\nCHARS 0\nENDFONT\n"}},
    };
    for (const auto& s : samples) {
        glyph_set set = tiny_set();
        set.coding = s.coding;
        set.codes = s.codes;
        set.bits.assign(s.codes.size() * glyph_bytes(set), 0);
        const std::string text = bdf_text(set);
        for (const auto& line : s.lines)
            EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(BdfText, MakesTheFamilyNameSafeForTheFontNameAndKeepsItWhole)
{
    struct sample {
        std::string name, family, property;
    };
    // Hyphens separate the fields of the FONT line, so one inside the family would shift every
    // field after it. There the listed marks, tabs and line ends become spaces, the ends are
    // trimmed, and a name with nothing left becomes "unnamed". The property keeps the marks and
    // outer spaces, doubles a quote as BDF strings require, and drops control and non-ASCII bytes.
    // It may therefore end up empty, while a name that was empty from the start gives "unnamed" in
    // both places.
    const sample samples[] = {
        {"Shinonome Gothic", "Shinonome Gothic", "Shinonome Gothic"},
        {"a-b?c*d,e\"f", "a b c d e f", "a-b?c*d,e\"\"f"},
        {" -lead and trail- ", "lead and trail", " -lead and trail- "},
        {"tab\there\nnewline", "tab here newline", "tabherenewline"},
        {"\xE6\x9D\xB1\xE4\xBA\xAC Gothic", "Gothic", " Gothic"},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", "unnamed", ""},
        {"        ", "unnamed", "        "},
        {"", "unnamed", "unnamed"},
    };
    for (const auto& s : samples) {
        glyph_set set = tiny_set();
        set.name = s.name;
        const std::string text = bdf_text(set);
        EXPECT_NE(text.find("FONT -misc-" + s.family + "-medium-r-"), std::string::npos) << s.name;
        EXPECT_NE(text.find("FAMILY_NAME \"" + s.property + "\"\n"), std::string::npos) << s.name;
    }
}

// Each case spoils a fresh copy of a valid set in one way, so an empty result can be put down to
// that one change. The ascent may run from 0 to the cell height of 3, which makes 4 and -1 the
// first values outside. The bits must match the codes exactly: one byte fewer fails, and so do the
// 6 bytes of a third glyph. Codes must rise strictly, so equal neighbours fail as well.
TEST(BdfText, WritesNothingForAnInconsistentSet)
{
    struct sample {
        const char* what;
        void (*spoil)(glyph_set&);
    };
    const sample samples[] = {
        {"no width", [](glyph_set& s) { s.cell_width = 0; }},
        {"negative height", [](glyph_set& s) { s.cell_height = -3; }},
        {"ascent above the cell", [](glyph_set& s) { s.ascent = 4; }},
        {"negative ascent", [](glyph_set& s) { s.ascent = -1; }},
        {"bits short of the last glyph", [](glyph_set& s) { s.bits.pop_back(); }},
        {"bits for a glyph too many", [](glyph_set& s) { s.bits.resize(s.bits.size() + 6); }},
        {"codes not ascending", [](glyph_set& s) { s.codes = {0x2422, 0x2121}; }},
        {"a code twice", [](glyph_set& s) { s.codes = {0x2121, 0x2121}; }},
    };
    for (const auto& s : samples) {
        glyph_set set = tiny_set();
        s.spoil(set);
        EXPECT_EQ(bdf_text(set), "") << s.what;
    }
}

// Sets of every coding with glyphs of random bits, padding bits clear.
glyph_set random_set(glyph_coding coding, int width, int height, int ascent, std::vector<std::int32_t> codes)
{
    glyph_set set;
    set.coding = coding;
    set.cell_width = width;
    set.cell_height = height;
    set.ascent = ascent;
    set.name = "Round Trip";
    set.codes = std::move(codes);
    // Seeded from the cell size alone, so every run tests the same bits and a failure can be
    // repeated.
    std::mt19937 random(static_cast<unsigned>(width * 100 + height));
    set.bits.resize(set.codes.size() * glyph_bytes(set));
    const std::size_t row_bytes = glyph_row_bytes(set);
    // Keeps the dots of a row's last byte. For a width of 12 the shift is 4, giving 0x0FF0 and,
    // cut to a byte, F0. A width that is a multiple of 8 needs the shift of 8 to give FF, as a
    // shift by its remainder 0 would give 00 and blank the byte.
    const auto last_mask = static_cast<std::uint8_t>(0xFF00u >> (width % 8 == 0 ? 8 : width % 8));
    for (std::size_t i = 0; i < set.bits.size(); ++i) {
        set.bits[i] = static_cast<std::uint8_t>(random());
        // Padding has to be clear here because the read-back compares whole bytes, and the writer
        // clears padding in its text.
        if (i % row_bytes == row_bytes - 1)
            set.bits[i] &= last_mask;
    }
    return set;
}

// PCF holds 16-bit codes only, so bdftopcf takes no code beyond the BMP.
std::vector<glyph_set> round_trip_sets(bool beyond_bmp)
{
    // All 94 x 94 = 8836 codes of the JIS plane in ascending order. The two user area codes lie
    // above 0x7E7E, so adding them at the end keeps the order that bdf_text demands.
    std::vector<std::int32_t> plane;
    for (std::int32_t row = 0x21; row <= 0x7E; ++row) {
        for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell)
            plane.push_back(row << 8 | cell);
    }
    plane.push_back(0x7F21);  // user area
    plane.push_back(0x9221);
    std::vector<std::int32_t> unicode;
    for (std::int32_t c = 0x20; c <= 0x7E; ++c)
        unicode.push_back(c);
    for (std::int32_t c = 0x3000; c <= 0x30FF; ++c)
        unicode.push_back(c);
    if (beyond_bmp)
        unicode.push_back(0x1F600);
    std::vector<std::int32_t> single;
    for (std::int32_t c = 0; c <= 0xFF; ++c)
        single.push_back(c);
    // Each row has 94 codes and the first is 0x21, so the 16th row, from index 15 * 94, is row
    // 0x30.
    const std::vector<std::int32_t> row_30(plane.begin() + 15 * 94, plane.begin() + 16 * 94);
    // Rows of one to five bytes, with and without padding bits.
    return {
        random_set(glyph_coding::jis0208, 16, 16, 14, plane),
        random_set(glyph_coding::unicode, 12, 13, 10, unicode),
        random_set(glyph_coding::single_byte, 8, 16, 16, single),
        random_set(glyph_coding::jis0208, 24, 24, 21, row_30),
        random_set(glyph_coding::unicode, 36, 30, 0, {0x3042, 0x4E00}),
    };
}

// Must outlive the faces opened from it, because FT_Done_FreeType also destroys any face still
// open and a later FT_Done_Face would free it twice.
struct ft_library {
    FT_Library handle = nullptr;
    ft_library() { EXPECT_EQ(FT_Init_FreeType(&handle), 0); }
    ~ft_library() { FT_Done_FreeType(handle); }
};
struct ft_face {
    FT_Face handle = nullptr;
    ~ft_face()
    {
        // The handle stays null when opening fails and the assertion leaves the function early.
        if (handle != nullptr)
            FT_Done_Face(handle);
    }
};

// FreeType reads `file` (BDF or PCF) as exactly the set: the same codes in the
// charmap of its coding, every glyph a whole cell on the baseline with the
// same bits.
void expect_freetype_reads_the_set(const std::string& file, const glyph_set& set, const std::string& what)
{
    // Declared before the face, so it is destroyed after it.
    const ft_library library;
    ft_face face;
    // FreeType does not copy a memory font. `file` has to stay alive and unchanged until the face
    // is closed, which holds since the caller owns it.
    ASSERT_EQ(FT_New_Memory_Face(library.handle, reinterpret_cast<const FT_Byte*>(file.data()),
                                 static_cast<FT_Long>(file.size()), 0, &face.handle),
              0)
        << what;
    ASSERT_EQ(face.handle->num_fixed_sizes, 1) << what;
    // The strike's width comes from AVERAGE_WIDTH, its size from POINT_SIZE
    // and the resolution: without them FreeType guesses two thirds of the height.
    const FT_Bitmap_Size& strike = face.handle->available_sizes[0];
    EXPECT_EQ(strike.height, set.cell_height) << what;
    EXPECT_EQ(strike.width, set.cell_width) << what;
    // FreeType gives these in 1/64 pixel, so a 16-dot cell reads 1024.
    EXPECT_EQ(strike.y_ppem, set.cell_height * 64) << what;
    EXPECT_EQ(strike.x_ppem, set.cell_height * 64) << what;
    // The size is in 1/64 point and has been rounded on the way, hence the nearest whole value:
    // 1024 gives (73728 + 2304) / 4608 = 16.
    EXPECT_EQ((strike.size * 72 + 36 * 64) / (72 * 64), set.cell_height) << what;  // points at 72 dpi, rounded
    EXPECT_STREQ(face.handle->family_name, "Round Trip") << what;
    // FreeType has no encoding tag for the two JIS charsets here, so their charmap appears as
    // FT_ENCODING_NONE.
    const FT_Encoding encoding = set.coding == glyph_coding::unicode ? FT_ENCODING_UNICODE : FT_ENCODING_NONE;
    bool selected = false;
    for (FT_Int i = 0; i < face.handle->num_charmaps && !selected; ++i) {
        if (face.handle->charmaps[i]->encoding == encoding)
            selected = FT_Set_Charmap(face.handle, face.handle->charmaps[i]) == 0;
    }
    ASSERT_TRUE(selected) << what;
    // The face holds bitmaps only, so its one strike has to be selected before a glyph can be
    // loaded.
    ASSERT_EQ(FT_Select_Size(face.handle, 0), 0) << what;

    std::vector<std::int32_t> codes;
    FT_UInt index = 0;
    // The walk ends at glyph index 0, not at code 0, because code 0 is a real character in the
    // single-byte set. Comparing the whole list also catches codes that were added, not just lost
    // ones.
    for (FT_ULong code = FT_Get_First_Char(face.handle, &index); index != 0;
         code = FT_Get_Next_Char(face.handle, code, &index))
        codes.push_back(static_cast<std::int32_t>(code));
    ASSERT_EQ(codes, set.codes) << what;

    const std::size_t row_bytes = glyph_row_bytes(set);
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(face.handle, static_cast<FT_ULong>(set.codes[i]));
        ASSERT_EQ(FT_Load_Glyph(face.handle, glyph, FT_LOAD_DEFAULT), 0) << what << " " << set.codes[i];
        const FT_GlyphSlot slot = face.handle->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        ASSERT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_MONO) << what;
        ASSERT_EQ(static_cast<int>(bitmap.width), set.cell_width) << what << " " << set.codes[i];
        ASSERT_EQ(static_cast<int>(bitmap.rows), set.cell_height) << what << " " << set.codes[i];
        ASSERT_EQ(slot->bitmap_left, 0) << what;
        // With an ascent of 0, as in the 36 x 30 set, the whole cell hangs below the baseline and
        // the top is 0.
        ASSERT_EQ(slot->bitmap_top, set.ascent) << what;
        ASSERT_EQ(slot->advance.x, set.cell_width * 64) << what;
        const auto expected = glyph_bits(set, i);
        for (std::size_t row = 0; row < bitmap.rows; ++row) {
            // Rows in FreeType's buffer are `pitch` bytes apart, which may exceed the bytes in
            // use, so only the first row_bytes of each are compared.
            const std::vector<std::uint8_t> got(bitmap.buffer + row * static_cast<std::size_t>(bitmap.pitch),
                                                bitmap.buffer + row * static_cast<std::size_t>(bitmap.pitch)
                                                    + row_bytes);
            const std::vector<std::uint8_t> want(expected.begin() + static_cast<std::ptrdiff_t>(row * row_bytes),
                                                 expected.begin()
                                                     + static_cast<std::ptrdiff_t>((row + 1) * row_bytes));
            ASSERT_EQ(got, want) << what << " code " << set.codes[i] << " row " << row;
        }
    }
}

TEST(BdfText, FreeTypeReadsBackEveryCodeAndBit)
{
    // A failed assertion in the helper leaves only the helper, so the sets after it are still
    // read.
    for (const auto& set : round_trip_sets(true)) {
        const std::string text = bdf_text(set);
        ASSERT_FALSE(text.empty());
        expect_freetype_reads_the_set(text, set, "BDF of " + std::to_string(set.cell_width) + "x"
                                                     + std::to_string(set.cell_height));
    }
}

TEST(BdfText, BdftopcfMakesAPcfOfTheSameGlyphs)
{
    // The shell's `command -v` fails when the tool is not found, and the test is then skipped, not
    // failed.
    if (run_program("/bin/sh", {"-c", "command -v bdftopcf"}).status != 0)
        GTEST_SKIP() << "bdftopcf is not installed (Debian package xfonts-utils)";
    const scratch_dir dir;
    for (const auto& set : round_trip_sets(false)) {
        const std::string text = bdf_text(set);
        write_file(dir / "font.bdf", bytes(text.begin(), text.end()));
        // Anything it says on stderr is a complaint about our text.
        const run_result run = run_in(dir, "/bin/sh", {"-c", "bdftopcf -o font.pcf font.bdf 2>&1"});
        // Standard error was joined to the output, so the empty text demands a silent run as well
        // as status 0.
        expect_run(run, {0, ""}, "bdftopcf");
        const bytes pcf = read_file(dir / "font.pcf");
        expect_freetype_reads_the_set(std::string(pcf.begin(), pcf.end()), set, "bdftopcf's PCF");
    }
}

}  // namespace
