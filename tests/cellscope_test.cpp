/*
 * Runs the cellscope program on FONTX2 fonts and compares its complete output and exit status with
 * text the tests work out themselves. Most tests write a small built font into a scratch
 * directory, run the program there with or without -d, and expect a header report followed, for a
 * dump, by one text block per glyph. The sample tests do the same with whole fonts, through a
 * pipe, and with files cut short at many lengths. fontx2_report supplies the expected report
 * wherever it is not spelled out, and split_glyphs takes the dump after it apart.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "font_builders.h"
#include "font_models.h"
#include "char_codes.h"
#include "program_run.h"

namespace {

const std::string usage = "usage:\tcellscope [filename] [-d]\n";
const std::string load_failure = "fontdata load failure\n";
const std::string not_fontx2 = "not fontx2 data\n";
// Expected of every run, whether it succeeds or fails, so only the output tells the outcomes
// apart.
constexpr int status = 255;

run_result cellscope(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_in(dir, cellscope_path, args);
}

// The header report of an image, every byte past its end read as zero.
std::string fontx2_report(const bytes& image)
{
    std::string name;
    // The name fills bytes 6 to 13 and ends early at a zero. Indexing the image directly is within
    // bounds here, because a byte past the end reads as zero and has already stopped the loop.
    for (std::size_t i = 6; i < 14 && read_u8(image, i) != 0; ++i)
        name += static_cast<char>(image[i]);
    const int code_type = read_u8(image, 16);
    // Any type other than 0 is reported as Zenkaku, although only type 1 goes on to list a code
    // table.
    std::string report = "FontName: " + name + "\n" + format("XSize\t: %d\n", read_u8(image, 14)) +
                         format("YSize\t: %d\n", read_u8(image, 15)) + "CodeType: " +
                         (code_type == 0 ? "Hankaku" : "Zenkaku") + "\n";
    if (code_type != 1)
        return report;
    // An image of exactly 17 bytes has no count byte, so it reads as a table of 0 entries.
    const int count = read_u8(image, 17);
    report += format("\nCodeTable: %d entries\n", count);
    for (int i = 0; i < count; ++i) {
        // Entries take four bytes from offset 18, start before end: entry 0 at 18 and 20, entry 1
        // at 22 and 24. In a cut table the entries past the end are still listed, with zeros for
        // what is not there.
        const std::uint16_t start = read_u16(image, 18 + 4 * i);
        const std::uint16_t end = read_u16(image, 20 + 4 * i);
        report += format("Entry #%d: %x-%x (%x-%x)\n", i, start, end, sjis_to_jis(start), sjis_to_jis(end));
    }
    return report;
}

// One past the last byte of the glyph of a code in a whole font, or -1.
std::int64_t glyph_end(const bytes& image, std::uint32_t code)
{
    // The end, not the start, decides whether a cut file still holds the glyph: it does when this
    // is at most the file's size.
    const model::glyph_place glyph = model::fontx2_glyph(image, static_cast<std::int32_t>(code));
    return glyph.found ? glyph.first + glyph.size() : -1;
}

std::string glyph_of(const std::vector<glyph_block>& blocks, std::uint32_t code)
{
    for (const auto& block : blocks)
        if (block.code == code)
            return block.text;
    // A code that was not dumped gives an empty text, so a comparison fails with a readable
    // difference.
    return "";
}

// Two rows a glyph keep the fixtures' expected texts short.
const bytes small_hankaku = fontx2_hankaku(8, 3);
const std::string small_hankaku_report = "FontName: TESTFONT\nXSize\t: 8\nYSize\t: 3\nCodeType: Hankaku\n";

std::string small_hankaku_dump()
{
    std::string dump;
    // Eight dots fit one byte a row, so each of the 256 glyphs has 3 bytes and prints three lines
    // under its heading.
    for (std::uint32_t code = 0; code < 256; ++code)
        dump += glyph_text(code, glyph_pattern(code, 3), 1);
    return dump;
}

TEST(Cellscope, WrongArgumentCountPrintsOnlyTheUsage)
{
    scratch_dir dir;
    write_file(dir / "font.fnt", small_hankaku);
    // One or two arguments are accepted, so none, three and four are tried. The font exists, which
    // shows that the count is judged before any file is reported on.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"font.fnt", "-d", "-d"}, {"font.fnt", "font.fnt", "font.fnt"}, {"a", "b", "c", "d"}};
    for (const auto& args : cases) {
        const run_result result = cellscope(dir, args);
        EXPECT_EQ(result.out, usage) << args.size() << " arguments";
        EXPECT_EQ(result.status, status);
    }
}

TEST(Cellscope, OnlyAnExactSecondArgumentDashDDumps)
{
    scratch_dir dir;
    write_file(dir / "font.fnt", small_hankaku);

    const run_result plain = cellscope(dir, {"font.fnt"});
    EXPECT_EQ(plain.out, small_hankaku_report);
    EXPECT_EQ(plain.status, status);

    // Near misses in case, length and spacing. Each is ignored without a message and the plain
    // report comes out, so a mistyped option looks like a run without one.
    for (const std::string second : {"-D", "-dd", "d", "", "--d", "-d ", " -d", "-"}) {
        const run_result result = cellscope(dir, {"font.fnt", second});
        EXPECT_EQ(result.out, small_hankaku_report) << '"' << second << '"';
        EXPECT_EQ(result.status, status);
    }

    const run_result dumped = cellscope(dir, {"font.fnt", "-d"});
    expect_same_text(dumped.out, small_hankaku_report + small_hankaku_dump(), "-d");
    EXPECT_EQ(dumped.status, status);
}

TEST(Cellscope, DashDFirstIsTheFileName)
{
    scratch_dir dir;
    write_file(dir / "font.fnt", small_hankaku);
    // No file has that name yet, and the program does not fall back on the second argument.
    EXPECT_EQ(cellscope(dir, {"-d", "font.fnt"}).out, load_failure);

    // A font that is called "-d" is reported, and "font.fnt" in second place asks for no dump.
    write_file(dir / "-d", fontx2_hankaku(8, 1, "DASH"));
    const run_result result = cellscope(dir, {"-d", "font.fnt"});
    EXPECT_EQ(result.out, "FontName: DASH\nXSize\t: 8\nYSize\t: 1\nCodeType: Hankaku\n");
    EXPECT_EQ(result.status, status);
}

TEST(Cellscope, MissingOrEmptyFileIsALoadFailure)
{
    scratch_dir dir;
    write_file(dir / "empty.fnt", {});
    for (const std::string name : {"missing.fnt", "empty.fnt"}) {
        // With -d the message must be the same and nothing may follow it.
        for (const bool dump : {false, true}) {
            const run_result result =
                dump ? cellscope(dir, {name, "-d"}) : cellscope(dir, {name});
            EXPECT_EQ(result.out, load_failure) << name;
            EXPECT_EQ(result.status, status);
        }
    }
}

// The header must be whole up to CodeType, the byte at offset 16, so 17 bytes are the least a font
// can have. The cases break the six-letter signature at its first and last letter, move it by one
// byte, or end the file at 6 or 16 bytes. Unlike an empty file, which fails to load, even a single
// byte counts as loaded and is then refused.
TEST(Cellscope, FileWithoutTheSignatureOrWholeHeaderIsNotFontx2)
{
    bytes lower = small_hankaku;
    lower[0] = 'f';
    bytes last_letter = small_hankaku;
    last_letter[5] = '3';
    bytes shifted = small_hankaku;
    shifted.insert(shifted.begin(), ' ');
    const std::string text = "FONTX is not a font, nor is this line of text.\n";
    const bytes header = fontx2_header(8, 16, 0);

    const std::vector<std::pair<std::string, bytes>> cases = {
        {"lower-case letter", lower},
        {"other last letter", last_letter},
        {"signature not at the start", shifted},
        {"text", bytes(text.begin(), text.end())},
        {"BTRON font", read_sample("eisu8x16.btron")},
        {"signature alone", bytes(header.begin(), header.begin() + 6)},
        {"header without CodeType", bytes(header.begin(), header.begin() + 16)},
        {"one byte", bytes{'F'}},
    };
    scratch_dir dir;
    for (const auto& [what, content] : cases) {
        write_file(dir / "font.fnt", content);
        for (const bool dump : {false, true}) {
            const run_result result =
                dump ? cellscope(dir, {"font.fnt", "-d"}) : cellscope(dir, {"font.fnt"});
            EXPECT_EQ(result.out, not_fontx2) << what;
            EXPECT_EQ(result.status, status) << what;
        }
    }
}

TEST(Cellscope, HankakuDumpShowsEveryByteAsEightDots)
{
    bytes font = fontx2_hankaku(8, 4, "LETTERS");
    const bytes a = {0x18, 0x24, 0x7E, 0x81};
    // Glyphs follow the 17-byte header in code order, so with 4 bytes each the one for 0x41 starts
    // at 17 + 65 * 4 = 277.
    std::copy(a.begin(), a.end(), font.begin() + 17 + 0x41 * 4);
    scratch_dir dir;
    write_file(dir / "font.fnt", font);
    const run_result result = cellscope(dir, {"font.fnt", "-d"});
    const std::string report = "FontName: LETTERS\nXSize\t: 8\nYSize\t: 4\nCodeType: Hankaku\n";
    ASSERT_TRUE(result.out.starts_with(report)) << result.out.substr(0, 200);
    const auto blocks = split_glyphs(std::string_view(result.out).substr(report.size()));
    // Must stop the test on a mismatch, as the blocks are indexed by code below.
    ASSERT_EQ(blocks.size(), 256u);
    for (std::uint32_t code = 0; code < 256; ++code)
        EXPECT_EQ(blocks[code].code, code);
    // The highest bit is the leftmost dot: 0x18 is 00011000, printed as three spaces, two stars
    // and three spaces.
    EXPECT_EQ(blocks[0x41].text,
              ">0041\n"
              "   **   \n"
              "  *  *  \n"
              " ****** \n"
              "*      *\n");
    // The neighbour keeps its built pattern, which shows that the glyph before it took exactly
    // four bytes.
    EXPECT_EQ(blocks[0x42].text, glyph_text(0x42, glyph_pattern(0x42, 4), 1));
}

TEST(Cellscope, TwelveDotRowsTakeTwoBytesAndPrintSixteenCharacters)
{
    bytes font = fontx2_hankaku(12, 2);
    // Twelve dots round up to two bytes a row, and two rows make 4 bytes a glyph.
    ASSERT_EQ(font.size(), 17u + 256 * 4);
    // The second row, 80 10, sets dots 0 and 11, the two edges of the cell. The four padding bits
    // after them are printed too, as spaces.
    const bytes zero = {0xFF, 0xF0, 0x80, 0x10};
    std::copy(zero.begin(), zero.end(), font.begin() + 17 + 0x30 * 4);
    scratch_dir dir;
    write_file(dir / "font.fnt", font);
    const run_result result = cellscope(dir, {"font.fnt", "-d"});
    const std::string report = "FontName: TESTFONT\nXSize\t: 12\nYSize\t: 2\nCodeType: Hankaku\n";
    ASSERT_TRUE(result.out.starts_with(report)) << result.out.substr(0, 200);
    const auto blocks = split_glyphs(std::string_view(result.out).substr(report.size()));
    ASSERT_EQ(blocks.size(), 256u);
    EXPECT_EQ(blocks[0x30].text,
              ">0030\n"
              "************    \n"
              "*          *    \n");
    // The last glyph is found only if every glyph before it took four bytes.
    EXPECT_EQ(blocks[0xFF].text, glyph_text(0xFF, glyph_pattern(0xFF, 4), 2));
    EXPECT_EQ(result.status, status);
}

TEST(Cellscope, ZenkakuReportListsTheTableAndDumpRunsInJisOrder)
{
    // Table order is not JIS order; 0x817F holds a slot no JIS code reaches,
    // and so does 0xF040.
    bytes font = fontx2_zenkaku(16, 2, {{0x8260, 0x8262}, {0x817E, 0x8180}, {0xF040, 0xF040}, {0x889F, 0x88A0}},
                                "KANJI");
    // Zenkaku glyphs start after the count byte and the table: 18 + 4 entries * 4 bytes = 34.
    const std::size_t glyphs = 18 + 4 * 4;
    const bytes a = {0xFF, 0x00, 0x0F, 0xF0};
    // Slots are numbered through the ranges in table order: 0 to 2 for the first, 3 to 5 for the
    // second, 6 for 0xF040, so 0x889F has slot 7. At 4 bytes a glyph its bytes start at 34 + 28 =
    // 62.
    std::copy(a.begin(), a.end(), font.begin() + glyphs + 7 * 4);
    scratch_dir dir;
    write_file(dir / "font.fnt", font);

    const std::string report =
        "FontName: KANJI\n"
        "XSize\t: 16\n"
        "YSize\t: 2\n"
        "CodeType: Zenkaku\n"
        "\n"
        "CodeTable: 4 entries\n"
        "Entry #0: 8260-8262 (2341-2343)\n"
        "Entry #1: 817e-8180 (215f-2160)\n"
        "Entry #2: f040-f040 (7f21-7f21)\n"
        "Entry #3: 889f-88a0 (3021-3022)\n";
    const run_result plain = cellscope(dir, {"font.fnt"});
    EXPECT_EQ(plain.out, report);
    EXPECT_EQ(plain.status, status);

    // The first argument of each pattern is the slot in the file, so the sequence 3, 5, 0, 1, 2
    // shows the order changing from table to JIS. Slots 4 and 6 are missing, yet they still take
    // up room: skipping them when counting would shift the glyphs of every later slot.
    const std::string dump = glyph_text(0x215F, glyph_pattern(3, 4), 2) +
                             glyph_text(0x2160, glyph_pattern(5, 4), 2) +
                             glyph_text(0x2341, glyph_pattern(0, 4), 2) +
                             glyph_text(0x2342, glyph_pattern(1, 4), 2) +
                             glyph_text(0x2343, glyph_pattern(2, 4), 2) +
                             ">3021\n"
                             "********        \n"
                             "    ********    \n" +
                             glyph_text(0x3022, glyph_pattern(8, 4), 2);
    const run_result dumped = cellscope(dir, {"font.fnt", "-d"});
    expect_same_text(dumped.out, report + dump, "Zenkaku dump");
    EXPECT_EQ(dumped.status, status);
}

// Two ways to have nothing to dump: a code type that is neither 0 nor 1, which has no table in its
// report either, and a type 1 font whose table has no entries. In both, -d adds nothing and prints
// no complaint.
TEST(Cellscope, FontsWithoutReachableGlyphsPrintTheReportAlone)
{
    bytes type2 = fontx2_hankaku(8, 16, "TYPE2");
    // Offset 16 is CodeType; the glyph data behind it stays, so the type alone keeps the dump
    // empty.
    type2[16] = 2;
    bytes type255 = type2;
    type255[16] = 255;
    const bytes empty_table = fontx2_zenkaku(16, 16, {}, "NOTABLE");
    const std::string type_report = "XSize\t: 8\nYSize\t: 16\nCodeType: Zenkaku\n";
    const std::vector<std::pair<bytes, std::string>> cases = {
        {type2, "FontName: TYPE2\n" + type_report},
        {type255, "FontName: TYPE2\n" + type_report},
        {empty_table, "FontName: NOTABLE\nXSize\t: 16\nYSize\t: 16\nCodeType: Zenkaku\n\nCodeTable: 0 entries\n"},
    };
    scratch_dir dir;
    for (const auto& [font, report] : cases) {
        write_file(dir / "font.fnt", font);
        EXPECT_EQ(cellscope(dir, {"font.fnt"}).out, report);
        const run_result dumped = cellscope(dir, {"font.fnt", "-d"});
        EXPECT_EQ(dumped.out, report);
        EXPECT_EQ(dumped.status, status);
    }
}

TEST(Cellscope, OversizedGlyphGivesOneMessagePerCodeTried)
{
    struct oversized {
        std::uint8_t xsize;
        std::uint8_t ysize;
        std::uint8_t code_type;
        int lines;
        int size;
    };
    // The size is the bytes of a row times the rows: 16 dots give 2 * 129 = 258, 255 dots give 32
    // * 255 = 8160. The number of lines shows which codes are tried: the 94 x 94 = 8836 of the JIS
    // plane for type 1, and 256 for types 0 and 2.
    const oversized cases[] = {
        {16, 129, 0, 256, 258},
        {16, 129, 1, 8836, 258},
        {16, 129, 2, 256, 258},
        {9, 129, 0, 256, 258},  // nine dots take two bytes a row
        {255, 255, 1, 8836, 8160},
    };
    scratch_dir dir;
    for (const auto& c : cases) {
        // The message comes before any lookup, so the header and a count byte suffice.
        bytes font = fontx2_header(c.xsize, c.ysize, c.code_type, "BIG");
        // For type 1 this is a table of 0 entries, so no code could be found even if it were
        // looked up.
        font.push_back(0);
        write_file(dir / "font.fnt", font);
        std::string expected = fontx2_report(font);
        for (int i = 0; i < c.lines; ++i)
            expected += format("disp_fontx2_font_char: character too big(%d)\n", c.size);
        const run_result result = cellscope(dir, {"font.fnt", "-d"});
        expect_same_text(result.out, expected, format("%dx%d type %d", c.xsize, c.ysize, c.code_type));
        EXPECT_EQ(result.status, status);
    }
}

TEST(Cellscope, GlyphOfExactly256BytesIsDumped)
{
    // 128 dots are 16 bytes a row, and 16 rows make 256 bytes. This is the largest size allowed;
    // the oversized cases use 258.
    const bytes font = fontx2_hankaku(128, 16);
    scratch_dir dir;
    write_file(dir / "font.fnt", font);
    const run_result result = cellscope(dir, {"font.fnt", "-d"});
    const std::string report = fontx2_report(font);
    ASSERT_TRUE(result.out.starts_with(report));
    const auto blocks = split_glyphs(std::string_view(result.out).substr(report.size()));
    ASSERT_EQ(blocks.size(), 256u);
    EXPECT_EQ(blocks[200].text, glyph_text(200, glyph_pattern(200, 256), 16));
    // The last glyph ends at the file's last byte, so it also shows that a glyph touching the end
    // counts as inside.
    EXPECT_TRUE(well_formed(blocks[255], 16, 128));
}

TEST(Cellscope, EmptyGlyphsPrintTheirHeadingAlone)
{
    // No row byte: every glyph has zero bytes and lies inside the header-only file.
    const bytes font = fontx2_header(0, 16, 0, "NARROW");
    scratch_dir dir;
    write_file(dir / "font.fnt", font);
    std::string expected = "FontName: NARROW\nXSize\t: 0\nYSize\t: 16\nCodeType: Hankaku\n";
    // The codes are still walked, and each prints its heading with no rows below, although the
    // rows are counted as 16.
    for (std::uint32_t code = 0; code < 256; ++code)
        expected += format(">%04x\n", code);
    expect_same_text(cellscope(dir, {"font.fnt", "-d"}).out, expected, "XSize 0");
}

TEST(CellscopeSamples, HankakuSampleDumpsAll256Glyphs)
{
    const run_result result = run_program(cellscope_path, {sample_path("shnm8x16r.fnt"), "-d"});
    EXPECT_EQ(result.status, status);
    const std::string report = "FontName: SHNM8X16\nXSize\t: 8\nYSize\t: 16\nCodeType: Hankaku\n";
    ASSERT_TRUE(result.out.starts_with(report)) << result.out.substr(0, 200);
    const auto blocks = split_glyphs(std::string_view(result.out).substr(report.size()));
    ASSERT_EQ(blocks.size(), 256u);
    for (std::uint32_t code = 0; code < 256; ++code) {
        EXPECT_EQ(blocks[code].code, code);
        // Checks the shape of every block, 16 lines of 8 dots, while the picture below checks real
        // dots in one of them.
        EXPECT_TRUE(well_formed(blocks[code], 16, 8)) << code;
    }
    EXPECT_EQ(blocks[0x41].text,
              ">0041\n"
              "        \n"
              "   *    \n"
              "   *    \n"
              "  * *   \n"
              "  * *   \n"
              "  * *   \n"
              " *   *  \n"
              " *   *  \n"
              " *   *  \n"
              " *****  \n"
              "*     * \n"
              "*     * \n"
              "*     * \n"
              "*     * \n"
              "        \n"
              "        \n");
}

// As `cellscope <(gunzip -c font.fnt.gz) -d` gives it: a pipe, read whole.
TEST(CellscopeSamples, ReadsAFontFromAPipeAsFromTheFile)
{
    const std::string name = sample_path("shnmk16min.fnt");
    const run_result from_file = run_program(cellscope_path, {name, "-d"});
    // The pipe object has to live until the program has read everything, so it is kept in a
    // variable beyond the run.
    feeding_pipe pipe(read_file(name));
    const run_result from_pipe = run_program(cellscope_path, {pipe.name, "-d"});
    // Two runs that failed alike would pass the comparison below, so the output is first shown to
    // be a real report.
    EXPECT_TRUE(from_pipe.out.starts_with("FontName: SHNMK16M\n")) << from_pipe.out.substr(0, 200);
    expect_run(from_pipe, from_file, "the sample through a pipe");
}

TEST(CellscopeSamples, ZenkakuSampleDumpsEveryTableGlyphInJisOrder)
{
    const bytes font = read_sample("shnmk16min.fnt");
    const run_result result = run_program(cellscope_path, {sample_path("shnmk16min.fnt"), "-d"});
    EXPECT_EQ(result.status, status);
    const std::string report = fontx2_report(font);
    // The expected report comes from this test's own helper, so its start is compared with literal
    // text before it is relied on.
    ASSERT_TRUE(report.starts_with("FontName: SHNMK16M\nXSize\t: 16\nYSize\t: 16\nCodeType: Zenkaku\n\n"
                                   "CodeTable: 88 entries\nEntry #0: 8140-817e (2121-215f)\n"));
    ASSERT_TRUE(result.out.starts_with(report)) << result.out.substr(0, 400);
    const auto blocks = split_glyphs(std::string_view(result.out).substr(report.size()));
    // Every slot of the table belongs to a JIS code of the plane.
    EXPECT_EQ(blocks.size(), 6879u);
    // The file is the header, count and 88 entries, 370 bytes in all, then 6879 glyphs of 2 * 16 =
    // 32 bytes. With as many blocks as slots, no glyph is left out of the dump.
    EXPECT_EQ(font.size(), 18u + 4 * 88 + 6879 * 32);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) {
            // Strictly rising codes show both the order and that no code is dumped twice.
            ASSERT_LT(blocks[i - 1].code, blocks[i].code);
        }
        ASSERT_TRUE(well_formed(blocks[i], 16, 16)) << std::hex << blocks[i].code;
    }
    EXPECT_EQ(glyph_of(blocks, 0x3021),
              ">3021\n"
              "                \n"
              "  **************\n"
              "      *   *     \n"
              "      *   *     \n"
              "      *   *     \n"
              "   ***********  \n"
              "   *  *   *  *  \n"
              "   *  *   *  *  \n"
              "   *  *   *  *  \n"
              "   *  *   *  *  \n"
              "   ***********  \n"
              "      *   *     \n"
              "      *   *     \n"
              "      *   *     \n"
              " ***************\n"
              "                \n");
}

// A cut file: the report as far as the header goes (missing bytes read as
// zero), then exactly those glyphs of the whole font that lie inside the cut.
class CellscopeTruncated : public testing::TestWithParam<std::string> {};

// The expected glyph text is taken from the program's own dump of the whole font, so this test
// judges only which blocks survive a cut. What the blocks look like is checked by the other sample
// tests.
TEST_P(CellscopeTruncated, PrintsOnlyWhatLiesInside)
{
    const bytes font = read_sample(GetParam());
    const run_result whole = run_program(cellscope_path, {sample_path(GetParam()), "-d"});
    const std::string whole_report = fontx2_report(font);
    ASSERT_TRUE(whole.out.starts_with(whole_report));
    const auto blocks = split_glyphs(std::string_view(whole.out).substr(whole_report.size()));
    ASSERT_FALSE(blocks.empty());

    const std::int64_t size = static_cast<std::int64_t>(font.size());
    // 17 for the Hankaku sample, and 18 + 4 * 88 = 370 for the Zenkaku one.
    const std::int64_t table_end = model::fontx2_glyph_area(font);
    const std::int64_t glyph = model::fontx2_glyph_bytes(font);
    // Runs parallel to `blocks`: ends[i] belongs to blocks[i], and the loop over the cuts relies
    // on that.
    std::vector<std::int64_t> ends;
    for (const auto& block : blocks)
        ends.push_back(glyph_end(font, block.code));
    // Some glyph ends at the last byte of the file, so the cut at size - 1 must lose at least that
    // one.
    ASSERT_EQ(*std::max_element(ends.begin(), ends.end()), size);

    // Every byte through the header and the first entries or glyphs, then a
    // spread to 300 that still meets every residue of the 4-byte entries.
    std::vector<std::int64_t> cuts;
    for (std::int64_t n = 0; n <= 300; n += n < 64 ? 1 : 3)
        cuts.push_back(n);
    // Each boundary is met from both sides. For the Hankaku sample, with 16-byte glyphs from
    // offset 17, a cut at 32 shows no glyph and one at 33 shows the first.
    for (const std::int64_t n : {table_end - 1, table_end, table_end + 1, table_end + glyph - 1, table_end + glyph,
                                 table_end + 2 * glyph + 1, size / 2, size - glyph - 1, size - glyph, size - 1})
        cuts.push_back(n);

    scratch_dir dir;
    for (const std::int64_t n : cuts) {
        const bytes cut(font.begin(), font.begin() + n);
        write_file(dir / "cut.fnt", cut);
        std::string expected;
        if (n == 0) {
            expected = load_failure;
        } else if (n < 17) {
            // Bytes 1 to 16 load but do not reach CodeType at offset 16.
            expected = not_fontx2;
        } else {
            // Built from the cut image, so table entries lost in the cut show as zeros here too.
            expected = fontx2_report(cut);
            if (n >= table_end)
                for (std::size_t i = 0; i < blocks.size(); ++i)
                    if (ends[i] <= n)
                        expected += blocks[i].text;
        }
        const run_result result = cellscope(dir, {"cut.fnt", "-d"});
        ASSERT_EQ(result.status, status) << "cut at " << n;
        expect_same_text(result.out, expected, format("cut at %lld", static_cast<long long>(n)));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, CellscopeTruncated, testing::Values("shnm8x16r.fnt", "shnmk16min.fnt"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names in gtest may hold only letters, digits and underscores,
                             // so the name stops before the dot of the file's extension.
                             return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
