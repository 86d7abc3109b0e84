// glyphport on the fonts Debian installs, checked against FreeType's own
// bitmaps placed by this test. A font that is not installed skips its test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

// Before font_builders.h, whose fontx2_header() would hide the library's type.
#include "input_formats.h"

#include "expected_text.h"
#include "font_builders.h"
#include "char_codes.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// The X11 fonts here are gzipped PCF files with strikes of a fixed size, which glyphport is given
// as they are; IPAGothic is an outline font, and drawing it needs a --size.
const fs::path misc_fonts = "/usr/share/fonts/X11/misc";
const fs::path shinonome = misc_fonts / "shnmk16.pcf.gz";
const fs::path shinonome_half = misc_fonts / "shnm8x16r.pcf.gz";
const fs::path unifont = misc_fonts / "unifont.pcf.gz";
const fs::path ipa_gothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// `path` must be an fs::path, as its string() is called; that is why the tests wrap the names of
// tools in fs::path(...). It returns from the function it stands in, so it belongs in the test
// body.
#define REQUIRE_FONT(path, package)                                                   \
    if (!fs::exists(path))                                                            \
    GTEST_SKIP() << (path).string() << " is missing; scripts/deps.sh installs " << (package)

full_run_result glyphport(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_program_in(dir.path, glyphport_path, args);
}

// The font decompressed into the folder: FreeType reads a PCF.gz by inflating
// it again from its start for every glyph looked up out of order.
fs::path plain_copy(const scratch_dir& dir, const fs::path& font)
{
    // stem() takes off the last suffix only: shnmk16.pcf.gz becomes shnmk16.pcf in the scratch
    // folder.
    const fs::path plain = dir / font.stem();
    // Both paths stand in single quotes in the shell command, so neither may contain one. A
    // failure throws, which gtest reports as a failure of the test.
    if (run_program("/bin/sh", {"-c", "gzip -dc '" + font.string() + "' > '" + plain.string() + "'"}).status != 0)
        throw std::runtime_error("cannot decompress " + font.string());
    return plain;
}

// A face opened with FreeType, its strike or size set.
struct reference_font {
    // Both handles belong to this object and are given back by its destructor.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascent = 0;  // the baseline's row in a cell of `pixels` lines

    // `pixels` sets the size of an outline font only; a font with strikes gets its first strike
    // whatever is asked. With `by_own_codes`, has() and cell() take codes of the font's own
    // encoding, else Unicode.
    reference_font(const fs::path& path, int pixels, bool by_own_codes)
    {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0)
            throw std::runtime_error("FreeType cannot open " + path.string());
        // FreeType gives a strike's metrics in 64ths of a pixel, so the shift by 6 leaves whole
        // pixels.
        if (face->num_fixed_sizes > 0) {
            FT_Select_Size(face, 0);
            ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        } else {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
            // The descender is negative below the baseline, so the difference is the full height,
            // which is scaled to the cell and rounded. With 880 and -120, 16 pixels give 14.08 +
            // 0.5, cut to 14.
            const double ascender = face->ascender;
            ascent = static_cast<int>(pixels * ascender / (ascender - face->descender) + 0.5);
        }
        // FreeType chooses a Unicode charmap by itself where it can; a font coded in JIS has to be
        // asked through its first charmap to take JIS codes.
        if (by_own_codes)
            FT_Set_Charmap(face, face->charmaps[0]);
    }
    // The face goes first: FT_Done_FreeType also frees the faces still open, and one released
    // after it would be freed twice.
    ~reference_font()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // A copy would hold the same handles, and both destructors would release them.
    reference_font(const reference_font&) = delete;
    reference_font& operator=(const reference_font&) = delete;

    // Index 0 is FreeType's answer for a code without a glyph.
    bool has(std::uint32_t code) const { return FT_Get_Char_Index(face, code) != 0; }

    // The glyph drawn into a width x height cell on the baseline, at its bearing.
    bytes cell(std::uint32_t code, int width, int height) const
    {
        // Rows are padded to whole bytes, as in a FONTX2 font, so the result can be compared with
        // a file's bytes directly.
        const int row_bytes = (width + 7) / 8;
        bytes out(static_cast<std::size_t>(row_bytes * height));
        // The mono target gives one bit a dot, which the loop below reads. Hinting is off, so
        // outlines are drawn unfitted to the grid, and the tests compare them with glyphport runs
        // that name no hinting.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0)
            throw std::runtime_error("FreeType cannot load a glyph");
        // Refers to the face's single glyph slot, which the next load overwrites; the dots are
        // therefore copied out before returning.
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
            for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                // bitmap_left counts right from the cell's left edge and bitmap_top counts up from
                // the baseline to the first row. With an ascent of 14 and a top of 13, row 0 of
                // the bitmap lands on row 1 of the cell.
                const int cx = face->glyph->bitmap_left + x;
                const int cy = ascent - face->glyph->bitmap_top + y;
                // Rows of the source are `pitch` bytes apart, which can be more than the width
                // needs. Dots outside the cell are dropped, as a clipped glyph loses them.
                if ((bitmap.buffer[y * bitmap.pitch + x / 8] & (0x80 >> (x % 8))) != 0 && cx >= 0 && cx < width &&
                    cy >= 0 && cy < height)
                    out[static_cast<std::size_t>(cy * row_bytes + cx / 8)] |= static_cast<std::uint8_t>(0x80 >> (cx % 8));
            }
        return out;
    }
};

// The 94 x 94 cells of the plane, 8836 codes in rising order, whether a character is assigned to
// them or not.
std::vector<std::uint32_t> jis_plane()
{
    std::vector<std::uint32_t> codes;
    for (std::uint32_t row = 0x21; row <= 0x7E; ++row)
        for (std::uint32_t cell = 0x21; cell <= 0x7E; ++cell)
            codes.push_back(row << 8 | cell);
    return codes;
}

// Dump text of a glyph's rows, bottom-most inked row, or -1 for a blank glyph.
int lowest_ink_row(const std::string& dump)
{
    // Rows are counted from 0 after the heading line, so the result compares directly with
    // reference_font::ascent.
    int row = -1;
    int y = 0;
    // Each line of the dump must end in a newline, as the next one is looked for after it.
    for (std::size_t pos = dump.find('\n') + 1; pos < dump.size(); ++y) {
        const std::size_t end = dump.find('\n', pos);
        if (dump.substr(pos, end - pos).find('*') != std::string::npos)
            row = y;
        pos = end + 1;
    }
    return row;
}

// Each of the 8836 cells is checked: those the font has against FreeType, the others against the
// system font as it was before the graft.
TEST(glyphport_fonts, jis_coded_pcf_grafts_every_glyph_as_freetype_draws_it)
{
    REQUIRE_FONT(shinonome, "xfonts-shinonome");
    scratch_dir dir;
    const full_run_result run = glyphport(dir, {shinonome.string(), "shnmk16.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // Into a system font that holds a pattern in every cell of the plane.
    const bytes system_font = btron_font(zenkaku_cells(0x2121, 0x7E7E));
    // The same bytes are written twice, because glyphgraft changes the system font in place and
    // the other copy keeps the old patterns.
    write_file(dir / "before.btron", system_font);
    write_file(dir / zenkaku_system_font, system_font);
    ASSERT_EQ(run_in(dir, glyphgraft_path, {"shnmk16.fnt"}).status, 0);
    const auto grafted = dumped_glyphs(gridscope_path, dir / zenkaku_system_font);
    const auto before = dumped_glyphs(gridscope_path, dir / "before.btron");
    ASSERT_EQ(grafted.size(), 8836u);

    // The strike is coded in JIS, so it is asked by its own codes, the same numbers that key the
    // dumps.
    const reference_font font(plain_copy(dir, shinonome), 16, true);
    int glyphs = 0;
    for (const std::uint32_t code : jis_plane()) {
        if (font.has(code)) {
            ++glyphs;
            EXPECT_EQ(grafted.at(code), glyph_text(code, font.cell(code, 16, 16), 2)) << std::hex << code;
        } else {
            EXPECT_EQ(grafted.at(code), before.at(code)) << "a cell the font lacks changed: " << std::hex << code;
        }
    }
    // Without this count the loop would also pass if FreeType found no glyph at all and the graft
    // changed nothing.
    EXPECT_EQ(glyphs, 6879);
}

// pcf2bdf is an independent reader of the same PCF, so equal fonts show that the BDF and PCF paths
// read one strike alike.
TEST(glyphport_fonts, jis_coded_bdf_from_pcf2bdf_gives_the_same_font)
{
    REQUIRE_FONT(shinonome, "xfonts-shinonome");
    REQUIRE_FONT(fs::path("/usr/bin/pcf2bdf"), "pcf2bdf");
    scratch_dir dir;
    const fs::path pcf = plain_copy(dir, shinonome);
    ASSERT_EQ(run_program("/usr/bin/pcf2bdf", {"-o", (dir / "shnmk16.bdf").string(), pcf.string()}).status, 0);
    ASSERT_EQ(glyphport(dir, {shinonome.string(), "from-pcf.fnt"}).status, 0);
    const full_run_result run = glyphport(dir, {"shnmk16.bdf", "from-bdf.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // -1 means that the files do not differ at any byte.
    EXPECT_EQ(first_difference(read_file(dir / "from-bdf.fnt"), read_file(dir / "from-pcf.fnt")), -1);
}

// A round trip: the BDF glyphport writes is read back both directly and after bdftopcf has made a
// PCF of it, and must give the font taken straight from the original.
TEST(glyphport_fonts, bdf_output_is_taken_by_bdftopcf_and_read_back_with_the_same_glyphs)
{
    REQUIRE_FONT(shinonome, "xfonts-shinonome");
    REQUIRE_FONT(fs::path("/usr/bin/bdftopcf"), "xfonts-utils");
    scratch_dir dir;
    ASSERT_EQ(glyphport(dir, {shinonome.string(), "direct.fnt"}).status, 0);
    const full_run_result bdf = glyphport(dir, {shinonome.string(), "shnmk16.bdf"});
    ASSERT_EQ(bdf.status, 0) << bdf.err;
    const run_result pcf =
        run_program("/usr/bin/bdftopcf", {"-o", (dir / "shnmk16.pcf").string(), (dir / "shnmk16.bdf").string()});
    ASSERT_EQ(pcf.status, 0) << pcf.out;
    // Both rounds write back.fnt. The status is asserted before the comparison, so a failed second
    // round cannot pass on the first one's file.
    for (const std::string back : {"shnmk16.bdf", "shnmk16.pcf"}) {
        const full_run_result run = glyphport(dir, {back, "back.fnt"});
        ASSERT_EQ(run.status, 0) << back << ": " << run.err;
        EXPECT_EQ(first_difference(read_file(dir / "back.fnt"), read_file(dir / "direct.fnt")), -1) << back;
    }
}

TEST(glyphport_fonts, unicode_pcf_gives_its_jis_characters_through_the_table)
{
    REQUIRE_FONT(unifont, "xfonts-unifont");
    scratch_dir dir;
    ASSERT_EQ(glyphport(dir, {unifont.string(), "full.fnt"}).status, 0);
    ASSERT_EQ(glyphport(dir, {"--half", unifont.string(), "half.fnt"}).status, 0);
    // Unifont is coded in Unicode, so FreeType is asked by Unicode code and the JIS codes below
    // are converted first.
    const reference_font font(plain_copy(dir, unifont), 16, false);

    const auto full = dumped_glyphs(cellscope_path, dir / "full.fnt");
    // JIS X 0208's characters and the 457 cells code page 932 adds, row 13's
    // repeats of row 2 (≒ at 0x2D70 as at 0x2262) included.
    EXPECT_EQ(full.size(), 6879u + 457);
    // Samples from both sources: rows 1, 2, 16, 47 and 84 hold JIS X 0208's characters; 0x2D is
    // row 13, and 0x79 and 0x7C are rows 89 and 92, which code page 932 fills.
    for (const std::uint32_t jis : {0x2121u, 0x2422u, 0x3021u, 0x4F53u, 0x7426u, 0x2D21u, 0x2D70u, 0x7921u, 0x7C7Eu}) {
        const auto ucs = static_cast<std::uint32_t>(plane_to_unicode(plane_set::windows, static_cast<std::int32_t>(jis)));
        EXPECT_EQ(full.at(jis), glyph_text(jis, font.cell(ucs, 16, 16), 2)) << std::hex << jis;
    }

    const bytes half = read_file(dir / "half.fnt");
    // 17 bytes of header and 256 glyphs of 16 bytes, so code c starts at 17 + 16 * c; the checks
    // below cut the glyphs out by that rule.
    ASSERT_EQ(half.size(), 17u + 256 * 16);
    EXPECT_EQ(half[14], 8);
    // 0x5C and 0x7E are JIS X 0201's yen sign and overline, or with --ascii
    // ASCII's backslash and tilde.
    for (const auto& [code, ucs] : {std::pair{0x41u, 0x41u}, {0x5Cu, 0xA5u}, {0x7Eu, 0x203Eu}, {0xB1u, 0xFF71u},
                                   {0xDFu, 0xFF9Fu}})
        EXPECT_EQ(part(half, 17 + 16 * code, 16), font.cell(ucs, 8, 16)) << std::hex << code;
    // The cell is there all the same and holds zeros, since a half-width font has no table to
    // leave a code out.
    EXPECT_EQ(part(half, 17 + 16 * 0x80, 16), bytes(16)) << "a code of no JIS X 0201 character";
    ASSERT_EQ(glyphport(dir, {"--half", "--ascii", unifont.string(), "ascii.fnt"}).status, 0);
    const bytes ascii = read_file(dir / "ascii.fnt");
    // With --ascii the code is its own Unicode value, so the same number picks the cell and the
    // glyph.
    for (const std::uint32_t code : {0x5Cu, 0x7Eu})
        EXPECT_EQ(part(ascii, 17 + 16 * code, 16), font.cell(code, 8, 16)) << std::hex << code;
}

// No --half is given: the font's own coding must lead to the half-width layout, with each code
// left where it was.
TEST(glyphport_fonts, half_width_pcf_coded_jis_x_0201_keeps_its_codes)
{
    REQUIRE_FONT(shinonome_half, "xfonts-shinonome");
    scratch_dir dir;
    ASSERT_EQ(glyphport(dir, {shinonome_half.string(), "half.fnt"}).status, 0);
    const reference_font font(plain_copy(dir, shinonome_half), 16, true);
    const bytes half = read_file(dir / "half.fnt");
    ASSERT_EQ(half.size(), 17u + 256 * 16);
    // All 256 codes are compared, so a glyph moved to a wrong code fails at both places: one cell
    // is blank and the other is not.
    for (std::uint32_t code = 0; code < 256; ++code)
        EXPECT_EQ(part(half, 17 + 16 * code, 16), font.has(code) ? font.cell(code, 8, 16) : bytes(16))
            << std::hex << code;
}

TEST(glyphport_fonts, truetype_is_drawn_on_the_baseline_at_each_size)
{
    REQUIRE_FONT(ipa_gothic, "fonts-ipafont-gothic");
    for (const int size : {16, 12}) {
        scratch_dir dir;
        const full_run_result run = glyphport(dir, {"--size", std::to_string(size), ipa_gothic.string(), "out.fnt"});
        ASSERT_EQ(run.status, 0) << run.err;
        // At 12 pixels a warning about clipped glyphs is allowed; only 16 must pass in silence.
        if (size == 16) {
            EXPECT_EQ(run.err, "") << "nothing is clipped at 16";
        }
        const std::string report = run_program(cellscope_path, {(dir / "out.fnt").string()}).out;
        // The name field of a FONTX2 header holds 8 bytes, so IPAGothic loses its last letter.
        EXPECT_TRUE(report.starts_with("FontName: IPAGothi\nXSize\t: " + std::to_string(size))) << report;

        const auto glyphs = dumped_glyphs(cellscope_path, dir / "out.fnt");
        // JIS X 0208 and code page 932's cells but ∑ (0x2D74), which the font lacks.
        EXPECT_EQ(glyphs.size(), 6879u + 456);
        EXPECT_EQ(glyphs.count(0x2D74), 0u);
        const reference_font font(ipa_gothic, size, false);
        // Digits and capitals stand on the baseline (this font lifts its
        // full-width forms by a little under a pixel); a g hangs below it.
        for (const std::uint32_t standing : {0x2331u, 0x2348u}) {
            // `ascent` is the first row below the baseline, so a character that stands on it ends
            // at ascent - 1. One row higher is accepted for the lift.
            EXPECT_LT(lowest_ink_row(glyphs.at(standing)), font.ascent) << std::hex << standing;
            EXPECT_GE(lowest_ink_row(glyphs.at(standing)), font.ascent - 2) << std::hex << standing;
        }
        // A descender has ink on or below row `ascent`; a font placed too high in its cell would
        // fail here.
        EXPECT_GE(lowest_ink_row(glyphs.at(0x2367)), font.ascent) << "FULLWIDTH LATIN SMALL LETTER G";
        // 0x3021 is 亜, U+4E9C, compared dot for dot. Rows take (12 + 7) / 8 = 2 bytes at 12
        // pixels, the same as at 16.
        EXPECT_EQ(glyphs.at(0x3021), glyph_text(0x3021, font.cell(0x4E9C, size, size), (size + 7) / 8));
    }
}

// IPAGothic's whole full-width set at `size` pixels, to all.fnt, and the
// characters of `text` alone, to ui.fnt, which must be written without a
// word; the glyphs of each by their codes.
struct whole_and_text {
    std::map<std::uint32_t, std::string> all, kept;
};

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one; callers assert on the maps they get.
whole_and_text whole_and_text_of(const scratch_dir& dir, const std::string& size, const std::string& text)
{
    whole_and_text out;
    // Only the status is checked here: the whole set may come with warnings, while the chosen text
    // must not.
    EXPECT_EQ(glyphport(dir, {"--size", size, ipa_gothic.string(), "all.fnt"}).status, 0);
    const full_run_result run = glyphport(dir, {"--size", size, "--text", text, ipa_gothic.string(), "ui.fnt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    out.all = dumped_glyphs(cellscope_path, dir / "all.fnt");
    out.kept = dumped_glyphs(cellscope_path, dir / "ui.fnt");
    return out;
}

TEST(glyphport_fonts, text_subset_holds_the_glyphs_of_the_whole_set)
{
    // The reader draws only the characters chosen; they must come out as in
    // the whole set, and a half-width run keeps the ASCII of the same text.
    REQUIRE_FONT(ipa_gothic, "fonts-ipafont-gothic");
    scratch_dir dir;
    const std::string text = "設定 温度 25℃ ～ OK";
    const auto [all, kept] = whole_and_text_of(dir, "24", text);
    ASSERT_EQ(kept.size(), 6u);  // 設 定 温 度 ℃ ～ (WAVE DASH, 0x2141)
    // Goes through the kept glyphs only, so at() also fails if the subset has a code the whole set
    // lacks.
    for (const auto& [code, glyph] : kept)
        EXPECT_EQ(glyph, all.at(code)) << std::hex << code;
    EXPECT_EQ(kept.count(0x2141), 1u);

    ASSERT_EQ(glyphport(dir, {"--size", "24", "--half", ipa_gothic.string(), "all_half.fnt"}).status, 0);
    ASSERT_EQ(glyphport(dir, {"--size", "24", "--half", "--text", text, ipa_gothic.string(), "half.fnt"}).status, 0);
    const auto all_half = dumped_glyphs(cellscope_path, dir / "all_half.fnt");
    const auto half = dumped_glyphs(cellscope_path, dir / "half.fnt");
    // The space, 2, 5, K and O of the text. The half-width font has a cell for every code, so what
    // shows the choice is which cells are filled.
    for (const std::uint32_t code : {0x20u, 0x32u, 0x35u, 0x4Bu, 0x4Fu})
        EXPECT_EQ(half.at(code), all_half.at(code)) << std::hex << code;
    EXPECT_NE(half.at(0x41), all_half.at(0x41));  // not in the text: blank
}

// Code page 932's characters of the plane: ① ㈱ Ⅱ of row 13 and 纊 of row
// 89 go to their cells, ≒ to both of its (row 2's and row 13's) and into the
// BTRON plane by a graft; --strict-jis keeps JIS X 0208's alone; a Unicode
// output holds each character once.
TEST(glyphport_fonts, windows_characters_of_the_plane_take_their_cells)
{
    REQUIRE_FONT(ipa_gothic, "fonts-ipafont-gothic");
    scratch_dir dir;
    const std::string text = "①㈱Ⅱ纊≒";
    const auto [all, kept] = whole_and_text_of(dir, "16", text);
    // Ends the test if the helper's run gave nothing, before kept.at() is reached.
    ASSERT_FALSE(kept.empty());
    const reference_font font(ipa_gothic, 16, false);
    struct cell {
        std::uint32_t jis, ucs;
    };
    // Six cells for five characters: ≒ is there twice, under 0x2262 and 0x2D70, both drawn from
    // U+2252.
    const cell cells[] = {{0x2D21, 0x2460}, {0x2D6A, 0x3231}, {0x2D36, 0x2161}, {0x7921, 0x7E8A}, {0x2262, 0x2252},
                          {0x2D70, 0x2252}};
    EXPECT_EQ(kept.size(), std::size(cells));
    for (const cell& c : cells) {
        ASSERT_EQ(kept.count(c.jis), 1u) << std::hex << c.jis;
        EXPECT_EQ(kept.at(c.jis), all.at(c.jis)) << std::hex << c.jis;
        EXPECT_EQ(kept.at(c.jis), glyph_text(c.jis, font.cell(c.ucs, 16, 16), 2)) << std::hex << c.jis;
    }
    // cellscope prints a block by its Shift_JIS codes and then by JIS: 0x8740 is the cell 0x2D21
    // of ①.
    EXPECT_NE(run_program(cellscope_path, {(dir / "ui.fnt").string()}).out.find("8740-8740 (2d21-2d21)"),
              std::string::npos);

    const full_run_result strict =
        glyphport(dir, {"--size", "16", "--strict-jis", "--text", text, ipa_gothic.string(), "strict.fnt"});
    ASSERT_EQ(strict.status, 0) << strict.err;
    EXPECT_NE(strict.err.find("4 characters of the text are in neither JIS X 0208 nor JIS X 0201"), std::string::npos)
        << strict.err;
    const auto only = dumped_glyphs(cellscope_path, dir / "strict.fnt");
    // Only ≒ is left, and only in row 2: its second cell in row 13 goes along with the four
    // characters reported.
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only.count(0x2262), 1u);

    const full_run_result unicode = glyphport(
        dir, {"--size", "16", "--codes", "unicode", "--text", text, ipa_gothic.string(), "unicode.fnt"});
    ASSERT_EQ(unicode.status, 0) << unicode.err;
    EXPECT_EQ(unicode.err, "");
    const std::string table = run_program(cellscope_path, {(dir / "unicode.fnt").string()}).out;
    EXPECT_NE(table.find("CodeTable: 5 entries"), std::string::npos) << table;  // ≒ once
    // Goes over the six cells, so the entry 2252-2252 is looked for twice. No two of the
    // characters have neighbouring codes, so each is a block of its own.
    for (const cell& c : cells) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%04x-%04x", c.ucs, c.ucs);
        EXPECT_NE(table.find(entry), std::string::npos) << entry << "\n" << table;
    }

    const bytes system_font = btron_font(zenkaku_cells(0x2121, 0x7E7E));
    write_file(dir / zenkaku_system_font, system_font);
    // Grafts ui.fnt, which the helper left in the folder, so the cells are compared with the
    // glyphs already checked above.
    ASSERT_EQ(run_in(dir, glyphgraft_path, {"ui.fnt"}).status, 0);
    const auto grafted = dumped_glyphs(gridscope_path, dir / zenkaku_system_font);
    for (const cell& c : cells)
        EXPECT_EQ(grafted.at(c.jis), kept.at(c.jis)) << std::hex << c.jis;
}

TEST(glyphport_fonts, bold_thickens_strikes_and_outlines)
{
    REQUIRE_FONT(shinonome, "xfonts-shinonome");
    REQUIRE_FONT(ipa_gothic, "fonts-ipafont-gothic");
    scratch_dir dir;
    // A strike: every row ORed with itself a dot to the right, as on cells.
    ASSERT_EQ(glyphport(dir, {"--range", "2421-2576", shinonome.string(), "plain.fnt"}).status, 0);
    ASSERT_EQ(glyphport(dir, {"--bold", "--range", "2421-2576", shinonome.string(), "bold.fnt"}).status, 0);
    const bytes plain = read_file(dir / "plain.fnt");
    const bytes bold = read_file(dir / "bold.fnt");
    ASSERT_EQ(bold.size(), plain.size());
    // The glyphs start after 18 bytes of header and the CodeTable of 4 bytes a block, whose number
    // of blocks is byte 17: two blocks would put them at 26. Each step is one row of 16 dots.
    for (std::size_t at = 18 + 4 * std::size_t{plain[17]}; at + 1 < plain.size(); at += 2) {
        // The high bit is the leftmost dot, so a shift right by 1 moves the row a dot to the
        // right, and what leaves the edge is lost: 0x8001 becomes 0x8001 | 0x4000 = 0xC001.
        const std::uint32_t dots = std::uint32_t{plain[at]} << 8 | plain[at + 1];
        ASSERT_EQ(std::uint32_t{bold[at]} << 8 | bold[at + 1], (dots | dots >> 1) & 0xFFFF) << at;
    }
    // An outline, emboldened before it is drawn: more ink in every glyph.
    const std::string text = "設定温度亜あア";
    ASSERT_EQ(glyphport(dir, {"--size", "24", "--text", text, ipa_gothic.string(), "plain24.fnt"}).status, 0);
    ASSERT_EQ(glyphport(dir, {"--size", "24", "--bold", "--text", text, ipa_gothic.string(), "bold24.fnt"}).status, 0);
    const auto thin = dumped_glyphs(cellscope_path, dir / "plain24.fnt");
    const auto thick = dumped_glyphs(cellscope_path, dir / "bold24.fnt");
    ASSERT_EQ(thin.size(), 7u);
    // More than 20 dots must be added, so a change of a few dots from other rounding does not
    // count as bold.
    for (const auto& [code, glyph] : thin)
        EXPECT_GT(std::count(thick.at(code).begin(), thick.at(code).end(), '*'),
                  std::count(glyph.begin(), glyph.end(), '*') + 20)
            << std::hex << code;
}

TEST(glyphport_fonts, bold_keeps_a_flat_outline_and_the_clip_warning_names_a_cell_that_clips_none)
{
    REQUIRE_FONT(ipa_gothic, "fonts-ipafont-gothic");
    scratch_dir dir;
    // U+FFE3 is a bar one dot high at 16 pixels with the font's hinting: an
    // outline FreeType cannot thicken, kept as drawn and thickened as a bitmap.
    const full_run_result flat = glyphport(dir, {"-v", "--size", "16", "--bold", "--hinting", "font", "--range",
                                                 "U+FFE3-U+FFE3", ipa_gothic.string(), "flat.bdf"});
    ASSERT_EQ(flat.status, 0) << flat.err;
    EXPECT_NE(flat.err.find("1 glyph whose outline cannot be thickened (flat or empty) thickened as drawn"),
              std::string::npos)
        << flat.err;
    EXPECT_NE(flat.err.find("1 glyph written"), std::string::npos) << flat.err;

    // The cell each warning names, asked for, clips nothing.
    const std::vector<std::vector<std::string>> runs = {
        {"--bold", "--cell", "8x16", sample_path("shnmk16min.fnt"), "out.fnt"},
        {"--size", "16", "--bold", "--hinting", "font", "--range", "U+FF3F-U+FFE3", ipa_gothic.string(), "out.bdf"},
    };
    // First a strike forced into its cell, then an outline; both grow by emboldening until
    // something is clipped and a warning names a larger cell.
    for (const std::vector<std::string>& args : runs) {
        const full_run_result run = glyphport(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        // Takes the cell out of the warning, in the form --cell accepts; an empty string means
        // that none was named.
        const std::string cell = hinted_cell(run.err);
        ASSERT_NE(cell, "") << args[args.size() - 2] << ": " << run.err;
        // Builds the same command with the named cell in front. An old --cell is left out together
        // with its value, which the extra ++i passes over, so the option is not given twice.
        std::vector<std::string> held = {"--cell", cell};
        for (std::size_t i = 0; i < args.size(); ++i)
            if (args[i] == "--cell")
                ++i;
            else
                held.push_back(args[i]);
        const full_run_result again = glyphport(dir, held);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.err.find("clipped"), std::string::npos) << cell << ": " << again.err;
    }
}

TEST(glyphport_fonts, a_collection_gives_the_face_asked_for_and_says_which_it_took)
{
    const fs::path gothic = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf";
    const fs::path mincho = "/usr/share/fonts/truetype/misaki/misaki_mincho.ttf";
    REQUIRE_FONT(gothic, "fonts-misaki");
    REQUIRE_FONT(mincho, "fonts-misaki");
    scratch_dir dir;
    // The order of the list sets the face numbers: gothic is 0 and mincho 1.
    write_file(dir / "pair.ttc", font_collection({read_file(gothic), read_file(mincho)}));
    // Each face as the font it was made of, its 8-pixel strike taken.
    for (const auto& [face, font] : std::vector<std::pair<std::string, fs::path>>{{"0", gothic}, {"1", mincho}}) {
        // Leaves alone0.bdf and alone1.bdf in the folder; the first is used again below as what a
        // run without --face must give.
        ASSERT_EQ(glyphport(dir, {"--size", "8", font.string(), "alone" + face + ".bdf"}).status, 0);
        const full_run_result run = glyphport(dir, {"--size", "8", "--face", face, "pair.ttc", "face.bdf"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_file(dir / "face.bdf"), read_file(dir / ("alone" + face + ".bdf"))) << face;
        const std::string name = face == "0" ? "MisakiGothic" : "MisakiMincho";
        EXPECT_EQ(run.err, "") << name << ": a face asked for is taken silently";
    }
    // Without --face the first face is taken, and since that was not asked for, a message has to
    // say so.
    const full_run_result first = glyphport(dir, {"--size", "8", "pair.ttc", "first.bdf"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(read_file(dir / "first.bdf"), read_file(dir / "alone0.bdf"));
    EXPECT_NE(first.err.find("face 0 of 2 taken (MisakiGothic"), std::string::npos) << first.err;

    const full_run_result listed = glyphport(dir, {"-v", "--size", "8", "--face", "1", "pair.ttc", "face.bdf"});
    EXPECT_EQ(listed.status, 0);
    // Compares only what stands before the report on face.bdf, which is the list of the faces with
    // the taken one marked.
    EXPECT_EQ(listed.err.substr(0, listed.err.find("glyphport: face.bdf")),
              "glyphport: pair.ttc: face 0: MisakiGothic, Regular, scalable, a strike of 8 pixels\n"
              "glyphport: pair.ttc: face 1: MisakiMincho, Regular, scalable, a strike of 8 pixels (taken)\n");

    // 2 is the number of faces and so the first number out of range.
    const full_run_result lacking = glyphport(dir, {"--size", "8", "--face", "2", "pair.ttc", "none.bdf"});
    EXPECT_EQ(lacking.status, 1);
    EXPECT_EQ(lacking.err, "glyphport: pair.ttc: no face 2: the file has 2 faces (0 to 1)\n");
    EXPECT_FALSE(fs::exists(dir / "none.bdf"));
}

TEST(glyphport_fonts, scalable_font_without_size_and_missing_strike_fail)
{
    REQUIRE_FONT(ipa_gothic, "fonts-ipafont-gothic");
    REQUIRE_FONT(shinonome, "xfonts-shinonome");
    scratch_dir dir;
    const full_run_result unsized = glyphport(dir, {ipa_gothic.string(), "out.fnt"});
    EXPECT_EQ(unsized.status, 1);
    // 7335 is 6879 + 456, the number of full-width glyphs that the TrueType test above finds in
    // this font.
    EXPECT_EQ(unsized.err, "glyphport: " + ipa_gothic.string() +
                               ": a scalable font needs --size (a TrueType font, one face (IPAGothic, Regular): "
                               "scalable; of its characters 7335 full-width (--full) and 158 half-width "
                               "(--half) can be taken)\n");
    // A strike is not scaled: 12 pixels are refused, and the message gives the size there is, 16,
    // in brackets.
    const full_run_result no_strike = glyphport(dir, {"--size", "12", shinonome.string(), "out.fnt"});
    EXPECT_EQ(no_strike.status, 1);
    EXPECT_EQ(no_strike.err, "glyphport: " + shinonome.string() +
                                 ": no strike of 12 pixels (16) (a PCF font of JISX0208.1983-0, one face (Gothic, "
                                 "Regular): a strike of 16 pixels; of its characters 6879 full-width (--full) and "
                                 "none half-width can be taken)\n");
    EXPECT_TRUE(list_dir(dir.path).empty());
}

// A scalable font's reader tells the codes and cell it is about to draw
// before it draws any, and stops when told why; glyphport refuses a sheet too
// large there, with the message it gives after drawing, and writes nothing.
TEST(glyphport_fonts, scalable_font_is_refused_before_its_glyphs_are_drawn)
{
    REQUIRE_FONT(ipa_gothic, "fonts-ipafont-gothic");
    // This part calls the library's read_source() itself, because the order of telling and drawing
    // cannot be seen from the program's output.
    const bytes file = read_file(ipa_gothic);
    source_options options;
    options.size = 24;
    glyph_set told;
    // Captures `told` by reference, so `told` must outlive each read that uses these options. The
    // empty font_error it returns lets the reader go on.
    options.before_drawing = [&told](const glyph_set& codes) {
        told = codes;
        return font_error{};
    };
    const source_glyphs drawn = read_source(file, options);
    ASSERT_EQ(drawn.error.failure, font_failure::none);
    EXPECT_EQ(told.coding, glyph_coding::jis0208);
    EXPECT_EQ(told.cell_width, 24);
    EXPECT_EQ(told.cell_height, 24);
    // No dots have been drawn when the callback is called, though codes and cell are already
    // settled.
    EXPECT_TRUE(told.bits.empty());
    // The codes told are the codes drawn, so a decision made on them beforehand holds for the
    // finished set too.
    EXPECT_EQ(told.codes, drawn.set.codes);

    // The callback's error must come back as the reader's own, with no codes left in the set.
    options.before_drawing = [](const glyph_set&) { return font_error{font_failure::sheet_too_large}; };
    const source_glyphs refused = read_source(file, options);
    EXPECT_EQ(refused.error.failure, font_failure::sheet_too_large);
    EXPECT_TRUE(refused.set.codes.empty());

    const scratch_dir dir;
    // At 255 pixels a cell, thousands of glyphs make a sheet past the limit. The exact message is
    // checked, and no file may remain.
    const full_run_result run = glyphport(dir, {"--size", "255", ipa_gothic.string(), "big.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "glyphport: big.png: the sheet would be too large\n");
    EXPECT_FALSE(fs::exists(dir / "big.png"));
}

}  // namespace
