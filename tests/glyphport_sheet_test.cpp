// glyphport drawing PNG sheets: of the sample fonts, a BTRON system font and
// fonts Debian ships, read back with the PNG library; one glyph against the
// font's own bits; and every failure with nothing written.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "font_builders.h"
#include "png_decode.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// A sheet of 94 columns of 16 x 16 cells at scale 2: labels at zoom 2 take
// 22 pixels at the left and 18 on top, each cell 33 pixels with its grid line.
// Every 16 lines the column labels and a grid line come again.
constexpr int full_width_16 = 22 + 94 * 33 + 1;
constexpr int sheet_height(int lines, int top, int pitch)
{
    return top + lines * pitch + 1 + (lines - 1) / 16 * (top + 1);
}
constexpr int sheet_height_16(int lines)
{
    return sheet_height(lines, 18, 33);
}
// The JIS X 0208 characters lie in rows 0x21-0x28 and 0x30-0x74.
constexpr int jis_rows = 77;

full_run_result glyphport(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_program_in(dir.path, glyphport_path, args);
}

// The sample road's sheet, committed as the earlier encoder wrote it: the
// bytes may differ now, the pixels may not.
TEST(GlyphportSheet, SampleSheetDecodesToThePixelsOfTheCommittedOne)
{
    const scratch_dir dir;
    const full_run_result run = glyphport(dir, {"--range", "2421-257E", sample_path("shnmk16min.fnt"), "kana.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const decoded_png drawn = decode_png(read_file(dir.path / "kana.png"));
    const decoded_png committed = decode_png(read_file(sample_path("shnmk16min-kana.png")));
    ASSERT_TRUE(drawn.ok) << drawn.error;
    ASSERT_TRUE(committed.ok) << committed.error;
    EXPECT_EQ(drawn.width, committed.width);
    EXPECT_EQ(drawn.height, committed.height);
    EXPECT_EQ(drawn.bit_depth, committed.bit_depth);
    EXPECT_EQ(drawn.color_type, committed.color_type);
    EXPECT_TRUE(drawn.grey == committed.grey);
}

TEST(GlyphportSheet, SheetsOfRealFontsArePngOfTheSizeTheirGlyphsMake)
{
    const fs::path shinonome = "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
    const fs::path ipa_gothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    struct sample {
        std::string what;
        std::vector<std::string> args;
        int width;
        int height;
    };
    std::vector<sample> samples = {
        {"full-width FONTX2", {sample_path("shnmk16min.fnt")}, full_width_16, sheet_height_16(jis_rows)},
        // 16 lines of 16 cells of 8 x 16 at scale 2.
        {"half-width FONTX2", {sample_path("shnm8x16r.fnt")}, 22 + 16 * 17 + 1, 18 + 16 * 33 + 1},
        {"the full-width BTRON system font, the whole plane", {"--from", "btron", sample_path("mincho16.btron")},
         full_width_16, sheet_height_16(94)},
        {"the half-width BTRON system font", {"--from", "btron", sample_path("eisu8x16.btron")}, 22 + 16 * 17 + 1,
         18 + 16 * 33 + 1},
        // Scale 1 and labels at zoom 1: 11 pixels at the left, 9 on top.
        {"scale 1", {"--scale", "1", sample_path("shnmk16min.fnt")}, 11 + 94 * 17 + 1, sheet_height(jis_rows, 9, 17)},
    };
    if (fs::exists(shinonome))
        samples.push_back({"Shinonome PCF", {shinonome.string()}, full_width_16, sheet_height_16(jis_rows)});
    else
        std::cout << "skipped: no " << shinonome << " (Debian package xfonts-shinonome)\n";
    if (fs::exists(ipa_gothic))
        samples.push_back(
            // Code page 932's rows 13 and 89-92 as well.
            {"IPA Gothic at 16", {"--size", "16", ipa_gothic.string()}, full_width_16, sheet_height_16(jis_rows + 5)});
    else
        std::cout << "skipped: no " << ipa_gothic << " (Debian package fonts-ipafont-gothic)\n";

    scratch_dir dir;
    for (sample& s : samples) {
        SCOPED_TRACE(s.what);
        s.args.push_back("sheet.png");
        const full_run_result run = glyphport(dir, s.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const decoded_png png = decode_png(read_file(dir / "sheet.png"));
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.width, s.width);
        EXPECT_EQ(png.height, s.height);
        EXPECT_TRUE(png.all_grey);
    }
}

// The one-glyph picture of JIS 0x3021 at scale 3 holds the FONTX2 glyph
// stored under its Shift_JIS code 0x889F dot for dot, as cellscope dumps it:
// labels at zoom 3 take 33 pixels at the left and 27 on top, the cell 48 x 48
// pixels.
TEST(GlyphportSheet, ColumnLabelsComeAgainEvery16Lines)
{
    // The 17th line of the plane starts a block under labels of its own: the
    // same pixel rows as the labels at the top.
    scratch_dir dir;
    ASSERT_EQ(glyphport(dir, {sample_path("shnmk16min.fnt"), "plane.png"}).status, 0);
    const decoded_png png = decode_png(read_file(dir / "plane.png"));
    ASSERT_TRUE(png.ok) << png.error;
    const int block = 18 + 1 + 16 * 33;
    ASSERT_GT(png.height, 4 * block);
    for (const int start : {block, 2 * block, 4 * block})
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < png.width; ++x)
                ASSERT_EQ(png.at(x, start + y), png.at(x, y)) << "block at " << start << ", row " << y << ", x " << x;
    // Under them the block's first grid line, the first cells' row label beside them.
    EXPECT_EQ(png.at(22, block + 18), 0xC0);
    EXPECT_EQ(png.at(png.width - 1, block + 18), 0xC0);
}

TEST(GlyphportSheet, OneGlyphPictureHoldsTheFontsOwnDots)
{
    scratch_dir dir;
    const full_run_result run =
        glyphport(dir, {"--scale", "3", "--range", "3021-3021", sample_path("shnmk16min.fnt"), "one.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const decoded_png png = decode_png(read_file(dir / "one.png"));
    ASSERT_TRUE(png.ok) << png.error;
    ASSERT_EQ(png.width, 33 + 49 + 1);
    ASSERT_EQ(png.height, 27 + 49 + 1);

    const std::string dump = run_program(cellscope_path, {sample_path("shnmk16min.fnt"), "-d"}).out;
    std::string rows;
    for (const glyph_block& block : split_glyphs(std::string_view(dump).substr(dump.find("\n>") + 1)))
        if (block.code == 0x3021)
            rows = block.text.substr(block.text.find('\n') + 1);
    ASSERT_EQ(rows.size(), 16u * 17u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(png.at(34 + x, 28 + y), rows[static_cast<std::size_t>(y / 3 * 17 + x / 3)] == '*' ? 0 : 255)
                << "dot " << x / 3 << ", row " << y / 3;
}

// A Unicode-coded FONTX2 font (made from the BTRON sample) named so with
// --codes is drawn by its code points, 16 a line under labels of 4 digits (38
// pixels at scale 2): the picture of U+4E9C holds the glyph of JIS 0x3021.
TEST(GlyphportSheet, UnicodeFontx2IsDrawnByItsCodePoints)
{
    scratch_dir dir;
    const std::string btron = sample_path("mincho16.btron");
    ASSERT_EQ(glyphport(dir, {"--from", "btron", "--codes", "unicode", btron, "unicode.fnt"}).status, 0);
    ASSERT_EQ(glyphport(dir, {"--codes", "unicode", "unicode.fnt", "all.png"}).status, 0);
    const decoded_png all = decode_png(read_file(dir / "all.png"));
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(all.width, 38 + 16 * 33 + 1);
    int lines = 1;
    while (sheet_height(lines, 18, 33) < all.height)
        ++lines;
    EXPECT_EQ(sheet_height(lines, 18, 33), all.height);

    ASSERT_EQ(glyphport(dir, {"--codes", "unicode", "--range", "4E9C-4E9C", "unicode.fnt", "u.png"}).status, 0);
    ASSERT_EQ(glyphport(dir, {"--from", "btron", "--range", "3021-3021", btron, "j.png"}).status, 0);
    const decoded_png u = decode_png(read_file(dir / "u.png"));
    const decoded_png j = decode_png(read_file(dir / "j.png"));
    ASSERT_TRUE(u.ok && j.ok);
    ASSERT_EQ(u.width, 38 + 33 + 1);
    ASSERT_EQ(j.width, 22 + 33 + 1);
    ASSERT_EQ(u.height, j.height);
    int ink = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(u.at(39 + x, 19 + y), j.at(23 + x, 19 + y)) << x << ", " << y;
            ink += u.at(39 + x, 19 + y) == 0;
        }
    EXPECT_GT(ink, 0);
}

TEST(GlyphportSheet, WritesStandardOutputWithToPng)
{
    scratch_dir dir;
    const full_run_result run = glyphport(dir, {"--to", "png", sample_path("shnm8x16r.fnt"), "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const decoded_png png = decode_png(bytes(run.out.begin(), run.out.end()));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.width, 22 + 16 * 17 + 1);
    EXPECT_TRUE(list_dir(dir.path).empty());
}

// Each failure says so on standard error, ends with status 1 (2 for a usage
// error) and leaves the directory as it was, an old sheet included.
// Where the glyph's dots (rows of '*' and ' ') stand in the picture at scale 1,
// the first place from the top left; (-1, -1) where they are nowhere.
std::pair<int, int> find_glyph(const decoded_png& png, const std::vector<std::string>& rows)
{
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());
    for (int y = 0; y + height <= png.height; ++y)
        for (int x = 0; x + width <= png.width; ++x) {
            bool same = true;
            for (int r = 0; same && r < height; ++r)
                for (int c = 0; same && c < width; ++c)
                    same = png.at(x + c, y + r) == (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '*' ? 0 : 255);
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

TEST(GlyphportSheet, CompactSheetHoldsTheGlyphsKeptInCodeOrder)
{
    // Five kana given out of order come in code order, two to a line; the
    // sixth cell of the three lines is shaded.
    scratch_dir dir;
    const std::string font = sample_path("shnmk16min.fnt");
    const std::vector<std::string> args = {"--scale", "1", "--columns", "2", "--text", "おえういあ", font};
    auto with = [&args](std::vector<std::string> more) {
        more.insert(more.begin(), args.begin(), args.end());
        return more;
    };
    ASSERT_EQ(glyphport(dir, with({"kana.png"})).status, 0);
    const decoded_png png = decode_png(read_file(dir / "kana.png"));
    ASSERT_TRUE(png.ok) << png.error;
    const std::string dump = run_program(cellscope_path, {font, "-d"}).out;
    std::vector<std::pair<int, int>> at;
    for (const glyph_block& block : split_glyphs(std::string_view(dump).substr(dump.find("\n>") + 1))) {
        if (block.code != 0x2422 && block.code != 0x2424 && block.code != 0x2426 && block.code != 0x2428 &&
            block.code != 0x242A)
            continue;
        std::vector<std::string> rows;
        for (std::size_t line = block.text.find('\n') + 1; line < block.text.size(); line += 17)
            rows.push_back(block.text.substr(line, 16));
        at.push_back(find_glyph(png, rows));
        ASSERT_GE(at.back().first, 0) << std::hex << block.code;
    }
    ASSERT_EQ(at.size(), 5u);
    EXPECT_EQ(at[1].second, at[0].second);
    EXPECT_GT(at[1].first, at[0].first);
    for (const std::size_t i : {2u, 4u}) {
        EXPECT_EQ(at[i].first, at[0].first);
        EXPECT_GT(at[i].second, at[i - 2].second);
    }
    EXPECT_EQ(at[3], std::make_pair(at[1].first, at[2].second));
    EXPECT_EQ(png.at(at[1].first + 8, at[4].second + 8), 0xE0);
    EXPECT_EQ(png.height, at[4].second + 16 + 1);  // the last grid line

    // Other labels, the same cells.
    ASSERT_EQ(glyphport(dir, with({"--labels", "sjis", "sjis.png"})).status, 0);
    const decoded_png sjis = decode_png(read_file(dir / "sjis.png"));
    EXPECT_EQ(sjis.width, png.width);
    EXPECT_EQ(sjis.height, png.height);
    EXPECT_NE(sjis.grey, png.grey);
}

TEST(GlyphportSheet, FailuresWriteNothing)
{
    const std::string font = sample_path("shnmk16min.fnt");
    struct sample {
        std::string what;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const sample samples[] = {
        {"a range of rows without glyphs", {"--range", "2921-2F7E", font, "old.png"}, 1,
         "glyphport: " + font + ": no glyph of the set in the range\n"},
        {"a folder that does not exist", {font, "no/such/folder/sheet.png"}, 1,
         "glyphport: no/such/folder/sheet.png: cannot write it: No such file or directory\n"},
        {"an output that is a folder", {font, "folder.png"}, 1,
         "glyphport: folder.png: cannot write it: not a regular file\n"},
        {"scale 0", {"--scale", "0", font, "old.png"}, 2,
         "glyphport: --scale takes a whole number from 1 to 64\nusage: glyphport [options] INPUT OUTPUT\n"},
        {"scale 65", {"--scale", "65", font, "old.png"}, 2,
         "glyphport: --scale takes a whole number from 1 to 64\nusage: glyphport [options] INPUT OUTPUT\n"},
        {"no columns", {"--columns", "0", font, "old.png"}, 2,
         "glyphport: --columns takes a whole number from 1 to 256\nusage: glyphport [options] INPUT OUTPUT\n"},
        {"unknown labels", {"--labels", "ucs", font, "old.png"}, 2,
         "glyphport: --labels takes unicode, jis or sjis\nusage: glyphport [options] INPUT OUTPUT\n"},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        scratch_dir dir;
        write_file(dir / "old.png", {'o', 'l', 'd'});
        fs::create_directory(dir / "folder.png");
        const auto before = snapshot(dir.path);
        const full_run_result run = glyphport(dir, s.args);
        EXPECT_EQ(run.status, s.status);
        EXPECT_EQ(run.err, s.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(dir.path), before);
    }
}

}  // namespace
