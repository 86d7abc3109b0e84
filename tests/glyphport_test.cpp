// glyphport on FONTX2 and BTRON fonts: what it writes, read back by cellscope
// and glyphgraft, and every way a run fails with nothing written.
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "font_builders.h"
#include "char_codes.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Runs glyphport with the scratch directory as its working directory, so bare names such as
// "out.fnt" in `args` land there and go with it. `input` is the path of a file to be given as
// standard input, not the text itself: callers pass a sample's path or a file they have just
// written.
full_run_result glyphport(const scratch_dir& dir, const std::vector<std::string>& args,
                          const std::string& input = "")
{
    return run_program_in(dir.path, glyphport_path, args, input);
}

// A run passes here only if it ends with 0 and is silent on both streams, so a run that warns has
// to be checked by its test directly. The checks are EXPECTs: after a mismatch the calling test
// goes on, and `what` tells which of its runs was meant.
void expect_success(const full_run_result& run, const std::string& what)
{
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_EQ(run.out, "") << what;
}

TEST(glyphport, fontx2_fonts_come_back_byte_for_byte)
{
    scratch_dir dir;
    for (const std::string name : {"shnmk16min.fnt", "shnm8x16r.fnt"}) {
        // One sample of each kind, Zenkaku and Hankaku. Since the output is compared as a whole
        // file, the header and the CodeTable must survive as well as the dots; first_difference
        // gives -1 where the two agree.
        expect_success(glyphport(dir, {sample_path(name), "out.fnt"}), name);
        EXPECT_EQ(first_difference(read_file(dir / "out.fnt"), read_sample(name)), -1) << name;
    }
}

TEST(glyphport, btron_fonts_give_the_glyphs_glyphharvest_takes)
{
    // glyphport takes every cell of the font's range (half-width: those of
    // a full-width form); glyphharvest a fixed table of 7540 codes.
    scratch_dir dir;
    // glyphharvest is given just a letter below, "z" or "h", and no file name, so the fonts have
    // to lie in its working directory under the names of the system fonts. Its outputs are the
    // .qlt files read further down.
    fs::copy_file(sample_path("mincho16.btron"), dir / zenkaku_system_font);
    fs::copy_file(sample_path("eisu8x16.btron"), dir / hankaku_system_font);
    ASSERT_EQ(run_in(dir, glyphharvest_path, {"z"}).status, 0);
    ASSERT_EQ(run_in(dir, glyphharvest_path, {"h"}).status, 0);
    expect_success(glyphport(dir, {zenkaku_system_font, "zen.fnt"}), "full-width");
    expect_success(glyphport(dir, {hankaku_system_font, "han.fnt"}), "half-width");

    const auto harvested = dumped_glyphs(cellscope_path, dir / "jpnzn16x.qlt");
    const auto ported = dumped_glyphs(cellscope_path, dir / "zen.fnt");
    // 8836 is 94 rows of 94 cells, the whole JIS plane, and so more than the 7540 codes
    // glyphharvest takes.
    EXPECT_EQ(ported.size(), 8836u);
    // The loop goes over the smaller set: each harvested glyph must be in the ported font with the
    // same dots. A code missing there makes at() throw, which fails the test, while the extra
    // cells of the ported font are left uncompared.
    for (const auto& [code, text] : harvested)
        EXPECT_EQ(text, ported.at(code)) << std::hex << code;

    const bytes hankaku = read_file(dir / "han.fnt");
    const bytes reference = read_file(dir / "jpnhn16x.qlt");
    ASSERT_EQ(hankaku.size(), reference.size());
    // A Hankaku FONTX2 file is a 17-byte header and then the glyphs in code order, 16 bytes each
    // at 8x16: code 0x41 (65) starts at 17 + 16 * 65 = 1057. Starting at 17 leaves the headers
    // out, so the two programs may fill those differently.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(part(hankaku, 17 + 16 * code, 16), part(reference, 17 + 16 * code, 16)) << code;
}

TEST(glyphport, unicode_coded_fontx2_is_read_through_the_table_and_alternates)
{
    // U+FF5E stands for WAVE DASH (JIS 0x2141, standard U+301C).
    scratch_dir dir;
    // The builder numbers its patterns in table order: U+3000 gets pattern 0, U+3001 pattern 1,
    // U+4E00 pattern 2 and U+FF5E pattern 3. In JIS order U+FF5E (0x2141) comes before U+4E00
    // (0x306C), so the map below has 3 ahead of 2 and a port that copied glyphs without reordering
    // them would fail. Each pattern is 32 bytes, 16 rows of 2.
    write_file(dir / "unicode.fnt", fontx2_zenkaku(16, 16, {{0x3000, 0x3001}, {0x4E00, 0x4E00}, {0xFF5E, 0xFF5E}}));
    expect_success(glyphport(dir, {"unicode.fnt", "sjis.fnt"}), "recognised");
    const std::map<std::uint32_t, std::string> expected = {
        {0x2121, glyph_text(0x2121, glyph_pattern(0, 32), 2)},
        {0x2122, glyph_text(0x2122, glyph_pattern(1, 32), 2)},
        {0x2141, glyph_text(0x2141, glyph_pattern(3, 32), 2)},
        {0x306C, glyph_text(0x306C, glyph_pattern(2, 32), 2)},
    };
    EXPECT_EQ(dumped_glyphs(cellscope_path, dir / "sjis.fnt"), expected);

    // Written back in Unicode: the font's own characters, as they were.
    expect_success(glyphport(dir, {"--codes", "unicode", "unicode.fnt", "back.fnt"}), "unicode out");
    // Equality of the bytes also means that U+FF5E is written as 0xFF5E again, and not as the
    // standard U+301C that its JIS cell would give.
    EXPECT_EQ(read_file(dir / "back.fnt"), read_file(dir / "unicode.fnt"));
}

TEST(glyphport, a_code_table_that_reads_both_ways_is_said_to_on_every_run)
{
    // 電 U+96FB and 車 U+8ECA are Shift_JIS codes too:
    // the table is read as Shift_JIS, and every run says so, naming --codes.
    scratch_dir dir;
    write_file(dir / "tie.fnt", fontx2_zenkaku(16, 16, {{0x8ECA, 0x8ECA}, {0x96FB, 0x96FB}}));
    const std::string warning = "glyphport: tie.fnt: warning: the CodeTable's codes are Shift_JIS and Unicode alike: "
                                "read as Shift_JIS; --codes unicode reads them as Unicode\n";
    // The warning is about how the input is read, so it must be the same whichever format is
    // written, and it leaves the status at 0.
    for (const char* output : {"out.bdf", "out.fnt"}) {
        const full_run_result run = glyphport(dir, {"tie.fnt", output});
        EXPECT_EQ(run.status, 0) << output;
        EXPECT_EQ(run.err, warning) << output;
    }
    // With --codes given there is nothing left to decide, so either choice runs in silence;
    // expect_success would fail on the warning.
    expect_success(glyphport(dir, {"--codes", "unicode", "tie.fnt", "u.bdf"}), "told");
    expect_success(glyphport(dir, {"--codes", "sjis", "tie.fnt", "s.bdf"}), "told");
    // One stray entry is no tie.
    write_file(dir / "sjis.fnt", fontx2_zenkaku(16, 16, {{0x889F, 0x88A0}, {0x96FB, 0x96FB}}));
    expect_success(glyphport(dir, {"sjis.fnt", "sjis.bdf"}), "Shift_JIS");
}

TEST(glyphport, output_of_every_cell_size_grafts_and_never_blanks_a_missing_cell)
{
    // A sparse source: glyphgraft must leave the cells it lacks as they were.
    scratch_dir dir;
    // Five glyphs: 0x8140-0x8142 are JIS 0x2121-0x2123 and 0x889F-0x88A0 are JIS 0x3021-0x3022.
    // The system font built below runs from 0x2121 to 0x307E, so it has a cell for each of the
    // five and many cells that the source lacks.
    write_file(dir / "sparse.fnt", fontx2_zenkaku(16, 16, {{0x8140, 0x8142}, {0x889F, 0x88A0}}));
    expect_success(glyphport(dir, {"sparse.fnt", "out.fnt"}), "sparse");
    const bytes system_font = btron_font(zenkaku_cells(0x2121, 0x307E));
    write_file(dir / zenkaku_system_font, system_font);
    ASSERT_EQ(run_in(dir, glyphgraft_path, {"out.fnt"}).status, 0);
    // gridscope reads the BTRON system font and cellscope the FONTX2 file. Both dumps are keyed by
    // JIS code, which is what lets them be compared.
    const auto grafted = dumped_glyphs(gridscope_path, dir / zenkaku_system_font);
    const auto source = dumped_glyphs(cellscope_path, dir / "sparse.fnt");
    // The state before the graft is dumped from a copy under another name, made from the same
    // bytes, because glyphgraft has already changed the system font in place by now.
    const auto before = dumped_glyphs(gridscope_path, [&] {
        write_file(dir / "before.btron", system_font);
        return dir / "before.btron";
    }());
    // A code the source holds must show the source's glyph, any other the glyph from before. A
    // port that filled its gaps with blank glyphs would have them grafted over good cells, and the
    // second half of this condition would catch it.
    for (const auto& [code, text] : grafted)
        EXPECT_EQ(text, source.contains(code) ? source.at(code) : before.at(code)) << std::hex << code;

    // An 8 x 16 half-width font taken through a different cell and back.
    write_file(dir / "half.fnt", fontx2_hankaku(8, 16));
    expect_success(glyphport(dir, {"--cell", "12x20", "half.fnt", "wide.fnt"}), "12x20");
    const bytes wide = read_file(dir / "wide.fnt");
    // A row of 12 dots takes 2 bytes, so a glyph of 20 rows takes 40, and the file is 17 + 256 *
    // 40 = 10257 bytes. The cell's width and height are bytes 14 and 15 of the header.
    ASSERT_EQ(wide.size(), 17u + 256 * 40);
    EXPECT_EQ(wide[14], 12);
    EXPECT_EQ(wide[15], 20);
    // The 12x20 cell is larger both ways, so no dot is lost on the way out, and the way back must
    // undo the placement exactly to give the first file again.
    expect_success(glyphport(dir, {"--cell", "8x16", "wide.fnt", "narrow.fnt"}), "8x16");
    EXPECT_EQ(first_difference(read_file(dir / "narrow.fnt"), fontx2_hankaku(8, 16)), -1);
}

TEST(glyphport, reads_standard_input_writes_standard_output_and_limits_the_range)
{
    scratch_dir dir;
    // --to is needed here: the format is otherwise told by the output's name, and "-" has none.
    // The last argument is the file that becomes standard input.
    const full_run_result piped = glyphport(dir, {"--to", "fontx2", "-", "-"}, sample_path("shnm8x16r.fnt"));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(bytes(piped.out.begin(), piped.out.end()), read_sample("shnm8x16r.fnt"));

    // A range without a prefix is in JIS codes here, as the default output coding is JIS:
    // 3021-3022 is two cells of the kanji.
    expect_success(glyphport(dir, {"--range", "3021-3022", sample_path("shnmk16min.fnt"), "two.fnt"}), "range");
    const auto two = dumped_glyphs(cellscope_path, dir / "two.fnt");
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(two.at(0x3021), dumped_glyphs(cellscope_path, sample_path("shnmk16min.fnt")).at(0x3021));

    const full_run_result verbose = glyphport(dir, {"-v", "--range", "3021-3022", sample_path("shnmk16min.fnt"), "v.fnt"});
    // The two lines count different things. The reading of the CodeTable is judged on the font's
    // 88 entries whatever the range, while "without a glyph" is counted within the range alone,
    // hence 0 although thousands of characters were not asked for.
    EXPECT_EQ(verbose.err, "glyphport: " + sample_path("shnmk16min.fnt") +
                               ": the CodeTable is read as Shift_JIS: of its 88 entries 88 are Shift_JIS codes and "
                               "5 Unicode characters\n"
                               "glyphport: v.fnt: 2 glyphs written, 0 characters of the set without a glyph, "
                               "0 glyphs clipped\n");
}

// A Shift_JIS font of code page 932's cells: ① (0x8740) makes it one, and
// the Unicode output holds ≒ once though the font has it at 0x81E0 and at
// 0x8790, saying nothing of the repeat; a font of JIS X 0208's ≒ and of
// row 13's repeat of it alone is JIS X 0208's, and its repeat no character.
TEST(glyphport, a_character_in_two_cells_of_code_page_932_is_one_code_point)
{
    scratch_dir dir;
    write_file(dir / "windows.fnt", fontx2_zenkaku(16, 16, {{0x81E0, 0x81E0}, {0x8740, 0x8740}, {0x8790, 0x8790}}));
    // --codes sjis settles how the table is read, so standard error stays free for what this test
    // is about, the repeated cell.
    const full_run_result both = glyphport(dir, {"--codes", "sjis", "--encoding", "unicode", "windows.fnt", "out.bdf"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.err, "");
    const bytes raw = read_file(dir / "out.bdf");
    const std::string bdf(raw.begin(), raw.end());
    // Three cells give two characters: 0x81E0 and 0x8790 are both U+2252 and become one, and
    // 0x8740 is U+2460. BDF writes code points in decimal, so 0x2252 is looked for as 8786 and
    // 0x2460 as 9312.
    EXPECT_NE(bdf.find("CHARS 2\n"), std::string::npos) << bdf;
    EXPECT_NE(bdf.find("ENCODING 8786\n"), std::string::npos);  // U+2252
    EXPECT_NE(bdf.find("ENCODING 9312\n"), std::string::npos);  // U+2460

    // The same pair of cells without 0x8740. Nothing now marks the font as one of code page 932,
    // so the glyph at 0x8790 has no code point and is dropped with a warning instead of being
    // merged silently.
    write_file(dir / "repeat.fnt", fontx2_zenkaku(16, 16, {{0x81E0, 0x81E0}, {0x8790, 0x8790}}));
    const full_run_result repeat = glyphport(dir, {"--codes", "sjis", "--encoding", "unicode", "repeat.fnt", "out.bdf"});
    ASSERT_EQ(repeat.status, 0) << repeat.err;
    EXPECT_EQ(repeat.err, "glyphport: repeat.fnt: warning: 1 glyph has no Unicode code point and was left out\n");
}

// The coding of a Zenkaku CodeTable is told by the table as a whole: a stray
// entry on no Shift_JIS code leaves a Shift_JIS font Shift_JIS, and -v says
// which reading was taken.
TEST(glyphport, a_code_table_is_read_the_way_most_of_its_entries_make_sense)
{
    // `reading` is the text expected right after "is read as " in the -v line, up to the number of
    // entries that make sense as Shift_JIS. `glyphs` is the number of glyphs written, which leaves
    // out cells of the table that are no character of the set.
    struct table_case {
        const char* what;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> entries;
        const char* reading;
        std::size_t glyphs;
    };
    // The counts come from the ranges. 0x8140-0x817E is 63 codes, 0x829F-0x82F1 is 83 and
    // 0x889F-0x88FC is 94, together 240; the stray 0x81FD raises the number of entries to 4 but
    // adds no glyph. For Unicode, U+3041-U+3093 is 83, U+4E00-U+4E01 is 2 and U+FF01-U+FF5E is 94,
    // together 179.
    const table_case cases[] = {
        {"shift_jis", {{0x8140, 0x817E}, {0x829F, 0x82F1}, {0x889F, 0x88FC}}, "Shift_JIS: of its 3 entries 3", 240},
        {"shift_jis_with_a_stray_entry", {{0x8140, 0x817E}, {0x829F, 0x82F1}, {0x889F, 0x88FC}, {0x81FD, 0x81FD}},
         "Shift_JIS: of its 4 entries 3", 240},
        // ＂ and ＇ (U+FF02, U+FF07) in the cells code page 932 gives them in row 92.
        {"unicode", {{0x3041, 0x3093}, {0x4E00, 0x4E01}, {0xFF01, 0xFF5E}}, "Unicode: of its 3 entries 0", 179},
        // Ends that JIS lacks (controls, block elements, U+3040) but codes no Shift_JIS font has.
        {"unicode_of_symbols", {{0x0000, 0x007F}, {0x2580, 0x259F}, {0x2500, 0x257F}, {0x3040, 0x309F}},
         "Unicode: of its 4 entries 0", 32 + 83 + 4},  // box drawing, kana, the sound marks and iteration marks
    };
    for (const table_case& c : cases) {
        // A directory for each case, so an out.fnt left by one cannot stand in for that of the
        // next.
        scratch_dir dir;
        write_file(dir / "font.fnt", fontx2_zenkaku(16, 16, c.entries));
        const full_run_result r = glyphport(dir, {"-v", "font.fnt", "out.fnt"});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        // Just the start is compared, because the line goes on with the count of Unicode
        // characters, which the table of cases does not give.
        EXPECT_TRUE(r.err.starts_with("glyphport: font.fnt: the CodeTable is read as " + std::string(c.reading)))
            << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("out.fnt: " + std::to_string(c.glyphs) + " glyphs written"), std::string::npos)
            << c.what << ": " << r.err;
    }
}

// The CodeTable of a FONTX2 file as (first, last) pairs, its glyphs after it.
std::vector<std::pair<int, int>> code_table(const bytes& font)
{
    std::vector<std::pair<int, int>> entries;
    // Byte 17 holds the number of entries and each takes 4 bytes from 18 on, first and last code,
    // low byte first: A0 82 A2 82 reads as 0x82A0-0x82A2. A file of 17 bytes or fewer gives an
    // empty list; a longer one must hold the entries it announces, as they are read without a
    // further check.
    for (std::size_t i = 0; font.size() > 17 && i < font[17]; ++i)
        entries.emplace_back(font[18 + 4 * i] | font[19 + 4 * i] << 8, font[20 + 4 * i] | font[21 + 4 * i] << 8);
    return entries;
}

TEST(glyphport, ranges_and_texts_add_up_to_exactly_the_runs_kept)
{
    scratch_dir dir;
    const std::string mincho = sample_path("shnmk16min.fnt");
    const auto source = dumped_glyphs(cellscope_path, mincho);
    // あ (JIS 0x2422) within U+3042-U+3044 (0x2422-0x2424), ア (0x2522) within
    // sjis:8340-8342 (0x2521-0x2523), 亜 0x3021 beside the range 3022-3022, and
    // ～ FULLWIDTH TILDE found as WAVE DASH (0x2141), the code point JIS X 0208 gives it.
    write_file(dir / "ui.txt", bytes{0xEF, 0xBB, 0xBF, 0xE4, 0xBA, 0x9C, '\r', '\n', 0xEF, 0xBD, 0x9E, '\n'});
    // The three bytes are 亜 in UTF-8. This file is given as standard input below, where
    // --text-file "-" reads it; the font can then not come from there too, and is named by its
    // path.
    write_file(dir / "kanji.txt", bytes{0xE4, 0xBA, 0x9C});
    expect_success(glyphport(dir, {"--text", "あア", "--range", "U+3042-U+3044", "--range", "sjis:8340-8342",
                                   "--range", "3022-3022", "--text-file", "-", mincho, "ui.fnt"},
                             (dir / "kanji.txt").string()),
                   "text and ranges");
    // ui.txt starts with a byte order mark and has both CR LF and LF line ends. A silent run with
    // just the runs expected below shows that none of these counts as a character, and that a text
    // file and --text add up.
    expect_success(glyphport(dir, {"--text-file", "ui.txt", "--text", "あ", mincho, "tilde.fnt"}), "text file");
    const bytes font = read_file(dir / "ui.fnt");
    // Characters and ranges that overlap are kept once, and neighbours from different options
    // join: 亜 (0x889F) from the text and 0x88A0 from the range 3022-3022 become a single entry. あ
    // and ア lie inside ranges and add nothing.
    EXPECT_EQ(code_table(font), (std::vector<std::pair<int, int>>{{0x82A0, 0x82A2}, {0x8340, 0x8342}, {0x889F, 0x88A0}}));
    // 18 bytes up to the table, 3 entries of 4 bytes and 3 + 3 + 2 = 8 glyphs of 32 bytes: 286.
    // The exact size rules out a glyph that no entry covers.
    EXPECT_EQ(font.size(), 18u + 3 * 4 + 8 * 32);
    const auto kept = dumped_glyphs(cellscope_path, dir / "ui.fnt");
    for (const std::uint32_t code : {0x2422u, 0x2424u, 0x2521u, 0x2523u, 0x3021u, 0x3022u})
        EXPECT_EQ(kept.at(code), source.at(code)) << std::hex << code;
    EXPECT_EQ(code_table(read_file(dir / "tilde.fnt")),
              (std::vector<std::pair<int, int>>{{0x8160, 0x8160}, {0x82A0, 0x82A0}, {0x889F, 0x889F}}));

    // Unicode output: ranges without a prefix are its own codes.
    expect_success(glyphport(dir, {"--encoding", "unicode", "--text", "亜", "--range", "3042-3042", mincho, "u.bdf"}),
                   "unicode");
    const bytes bdf = read_file(dir / "u.bdf");
    const std::string text(bdf.begin(), bdf.end());
    // One character by text and one by range: 12354 is U+3042 and 20124 is U+4E9C. Read as JIS,
    // the range 3042-3042 would be a kanji instead of あ.
    EXPECT_NE(text.find("CHARS 2\n"), std::string::npos);
    EXPECT_NE(text.find("ENCODING 12354\n"), std::string::npos);
    EXPECT_NE(text.find("ENCODING 20124\n"), std::string::npos);
}

TEST(glyphport, characters_the_set_cannot_hold_or_the_font_lacks_are_named)
{
    scratch_dir dir;
    // Of the text below, this font has a glyph for 、 alone, at 0x8141.
    write_file(dir / "zen.fnt", fontx2_zenkaku(16, 16, {{0x8140, 0x8142}}));  // JIS 0x2121-0x2123
    // 、 is kept; é is in neither set; A belongs to the half-width one; ten kanji lack glyphs.
    const std::string text = "、éA一二三四五六七八九十";
    const full_run_result run = glyphport(dir, {"--text", text, "zen.fnt", "out.fnt"});
    EXPECT_EQ(run.status, 0);
    // Without -v a list names eight characters, in order of code point and not of the text, and
    // then counts the rest: ten kanji give eight and "and 2 more". A is not mentioned at all here.
    // Such warnings leave the status at 0, since one character could be kept.
    EXPECT_EQ(run.err,
              "glyphport: zen.fnt: warning: 1 character of the text is in neither JIS X 0208 nor JIS X 0201: "
              "U+00E9 é\n"
              "glyphport: zen.fnt: warning: 10 characters of the text have no glyph in the font: U+4E00 一, "
              "U+4E03 七, U+4E09 三, U+4E5D 九, U+4E8C 二, U+4E94 五, U+516B 八, U+516D 六, and 2 more\n");
    // The font has 0x8140-0x8142, but a text keeps only its own characters, so the entry shrinks
    // to 0x8141.
    EXPECT_EQ(code_table(read_file(dir / "out.fnt")), (std::vector<std::pair<int, int>>{{0x8141, 0x8141}}));

    // The same run with -v names all ten kanji, adding U+5341 and U+56DB at the end, and also
    // tells of A, which the run above passed over.
    const full_run_result verbose = glyphport(dir, {"-v", "--text", text, "zen.fnt", "v.fnt"});
    EXPECT_NE(verbose.err.find("in the font: U+4E00 一, U+4E03 七, U+4E09 三, U+4E5D 九, U+4E8C 二, U+4E94 五, "
                               "U+516B 八, U+516D 六, U+5341 十, U+56DB 四\n"),
              std::string::npos)
        << verbose.err;
    EXPECT_NE(verbose.err.find("glyphport: zen.fnt: 1 character of the text belongs to the half-width set: U+0041 A\n"),
              std::string::npos)
        << verbose.err;
    EXPECT_NE(verbose.err.find("glyphport: v.fnt: 1 glyph written, 10 characters of the set without a glyph"),
              std::string::npos)
        << verbose.err;
}

// When no character of a text is kept, the run says why of each, as it does
// when some are: here one is in neither set and one belongs to the other,
// which is told without -v too, since it is why nothing was written.
TEST(glyphport, says_why_no_character_of_the_text_was_kept)
{
    scratch_dir dir;
    write_file(dir / "zen.fnt", fontx2_zenkaku(16, 16, {{0x8140, 0x8142}}));
    // The whole of standard error, in order: the reason for each character, then the failure
    // itself. The bytes F0 9F 98 80 are U+1F600 in UTF-8.
    const std::string why = "glyphport: zen.fnt: warning: 1 character of the text is in neither JIS X 0208 nor JIS "
                            "X 0201: U+1F600 \xF0\x9F\x98\x80\n"
                            "glyphport: zen.fnt: 1 character of the text belongs to the half-width set: U+0041 A\n"
                            "glyphport: zen.fnt: no glyph of the set for the characters chosen\n";
    // The first run has -v and the second does not, and both must say the same. args[0], "-v" or
    // "--text", tells them apart in a failure message.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-v", "--text", "A\xF0\x9F\x98\x80", "zen.fnt", "o.fnt"},
                                                 std::vector<std::string>{"--text", "A\xF0\x9F\x98\x80", "zen.fnt", "o.fnt"}}) {
        const full_run_result run = glyphport(dir, args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.err, why) << args[0];
        EXPECT_FALSE(fs::exists(dir / "o.fnt"));
    }
}

// The output is never the font or a text read: under its own name, another
// spelling of it, a symbolic or a hard link, or as standard input, the run
// is refused as cp refuses, before it reads anything (a text file that is
// missing is not looked for), and every file stays as it was.
TEST(glyphport, never_writes_over_its_input_however_named)
{
    scratch_dir dir;
    write_file(dir / "zen.fnt", fontx2_zenkaku(16, 16, {{0x8140, 0x8142}}));
    write_file(dir / "keep.txt", bytes{0xE3, 0x80, 0x81});
    fs::create_symlink("zen.fnt", dir / "link.fnt");
    fs::create_hard_link(dir / "zen.fnt", dir / "hard.fnt");
    // Taken once the links are in place, so a run that replaced a link by a file of its own would
    // show up as much as one that changed a font.
    const auto before = snapshot(dir.path);
    // The cases are shell commands, because one of them needs a redirection; the quotes keep a
    // path with spaces in one word.
    const std::string program = "'" + glyphport_path + "'";
    struct same_case {
        std::string command;
        std::string err;
    };
    // The runs with --text 、 would succeed with another output, as zen.fnt has that character at
    // 0x8141, so the sameness of the files is what stops them. The message names both files as
    // they were typed, and not what a link leads to. The last case gives --to because keep.txt
    // does not tell a format by its name.
    const same_case cases[] = {
        {program + " --text 、 zen.fnt zen.fnt", "glyphport: zen.fnt: the same file as the input zen.fnt\n"},
        {program + " --text-file absent.txt zen.fnt ./zen.fnt",
         "glyphport: ./zen.fnt: the same file as the input zen.fnt\n"},
        {program + " --text 、 zen.fnt link.fnt", "glyphport: link.fnt: the same file as the input zen.fnt\n"},
        {program + " --text 、 link.fnt hard.fnt", "glyphport: hard.fnt: the same file as the input link.fnt\n"},
        {program + " --text 、 - zen.fnt < hard.fnt", "glyphport: zen.fnt: the same file as the standard input\n"},
        {program + " --text-file keep.txt --to fontx2 zen.fnt keep.txt",
         "glyphport: keep.txt: the same file as the text file keep.txt\n"},
    };
    for (const same_case& c : cases) {
        const full_run_result run = run_program_in(dir.path, "/bin/sh", {"-c", c.command});
        EXPECT_EQ(run.status, 1) << c.command;
        EXPECT_EQ(run.err, c.err) << c.command;
        EXPECT_EQ(snapshot(dir.path), before) << c.command;
    }
}

// Runs a shell command in `dir`; its status.
int shell_in(const scratch_dir& dir, const std::string& command)
{
    // "&&" keeps the command from running in some other directory if cd fails. The directory
    // stands in single quotes, so its path must not contain one; `command` is passed on bare and
    // can use redirections and "&&" itself.
    return run_program("/bin/sh", {"-c", "cd '" + dir.path.string() + "' && " + command}).status;
}

TEST(glyphport, c_source_compiles_without_a_warning_and_holds_the_fontx2_bytes)
{
    scratch_dir dir;
    // A machine without compilers skips the test. GTEST_SKIP returns from the test body, so
    // nothing below runs.
    if (shell_in(dir, "command -v cc && command -v c++") != 0)
        GTEST_SKIP() << "no C or C++ compiler";
    // A text that would end the comment, make a trigraph or splice a line there.
    const std::vector<std::string> subset = {"--text", "亜*/?" "?/\\", "--range", "2421-2473",
                                             sample_path("shnmk16min.fnt")};
    // Puts together the arguments of one run: the shared subset, --symbol if `more` is not empty,
    // and the output last, as the second operand. Without --symbol the array is named after the
    // output, so "ui font.h" gives ui_font.
    auto with = [&subset](const std::string& more, const std::string& output) {
        std::vector<std::string> args = subset;
        if (!more.empty())
            args.insert(args.end(), {"--symbol", more});
        args.push_back(output);
        return args;
    };
    expect_success(glyphport(dir, with("", "ui.fnt")), "fontx2");
    expect_success(glyphport(dir, with("", "ui font.h")), "header");
    expect_success(glyphport(dir, with("ui_source", "ui.c")), "source");
    // The options are those of the ui.c run, but in another order and with "-" as output. The
    // "made by" line of the comment therefore differs between the two, which is why they are
    // compared from the end of the comment on.
    const full_run_result piped = glyphport(dir, {"--to", "c", "--symbol", "ui_source", "--text", "亜*/?" "?/\\",
                                                  "--range", "2421-2473", sample_path("shnmk16min.fnt"), "-"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    const bytes fnt = read_file(dir / "ui.fnt");
    const bytes header = read_file(dir / "ui font.h");
    const std::string text(header.begin(), header.end());
    // The declared length must be that of the FONTX2 file, here 18 + 2 * 4 + 84 * 32 = 2714: one
    // entry for the kana, one for 亜. The 84 glyphs are the 83 of 2421-2473 and 亜; the other
    // characters of the text are half-width and not in this font. The first bytes, 0x46 0x4f 0x4e,
    // spell "FON".
    EXPECT_NE(text.find("static const uint8_t ui_font[" + std::to_string(fnt.size()) + "] = {\n    0x46, 0x4f, 0x4e,"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" * FONTX2 font Zenkaku of 84 glyphs, 16x16 dots, from"), std::string::npos) << text;

    // Both files, in C89 and as C++, warned of nothing; each array written
    // out by a program is the FONTX2 file.
    const std::string dump_header =
        "#include <stdio.h>\n#include \"ui font.h\"\n"
        "int main(void) { return fwrite(ui_font, 1, ui_font_length, stdout) == ui_font_length ? 0 : 1; }\n";
    // ui.c has no header, so this program declares the two names itself. C++ gives a const object
    // internal linkage unless it is declared extern, so the C++ build links only if ui.c declares
    // its own that way.
    const std::string dump_source =
        "#include <stdio.h>\n#include <stdint.h>\nextern const unsigned long ui_source_length;\n"
        "extern const uint8_t ui_source[];\n"
        "int main(void) { return fwrite(ui_source, 1, ui_source_length, stdout) == ui_source_length ? 0 : 1; }\n";
    write_file(dir / "dump_header.c", bytes(dump_header.begin(), dump_header.end()));
    write_file(dir / "dump_source.c", bytes(dump_source.begin(), dump_source.end()));
    const std::string c89 = "cc -std=c89 -Wall -Wextra -pedantic -Werror ";
    const std::string cxx = "c++ -x c++ -Wall -Wextra -pedantic -Werror ";
    // Each round overwrites `a` and out.bin. The ASSERT stops at a failed build or run, as the
    // comparison after it would otherwise read the out.bin of the round before.
    for (const std::string& build :
         {c89 + "dump_header.c -o a", cxx + "dump_header.c -o a", c89 + "ui.c dump_source.c -o a",
          cxx + "ui.c dump_source.c -o a"}) {
        ASSERT_EQ(shell_in(dir, build + " && ./a > out.bin"), 0) << build;
        EXPECT_EQ(read_file(dir / "out.bin"), fnt) << build;
    }
    const bytes source = read_file(dir / "ui.c");
    const std::string source_text(source.begin(), source.end());
    EXPECT_EQ(piped.out.substr(piped.out.find(" */\n")), source_text.substr(source_text.find(" */\n")));
    EXPECT_NE(source_text.find(" * made by: glyphport --text '亜* /? ?/\\' --range 2421-2473 "), std::string::npos)
        << source_text;
}

TEST(glyphport, c_source_compiles_whatever_the_names_paths_and_symbols)
{
    scratch_dir dir;
    if (shell_in(dir, "command -v cc && command -v c++") != 0)
        GTEST_SKIP() << "no C or C++ compiler";
    // A FontName and an input path that hold what opens and closes a comment,
    // symbols that differ in case alone, and an output whose name is a macro.
    fs::create_directory(dir / "b");
    write_file(dir / "b" / "*x.fnt", read_sample("shnmk16min.fnt"));
    const std::vector<std::string> common = {"--name", "A/*B*/C", "--range", "3021-3021", "b/*x.fnt"};
    // An empty symbol means that --symbol is left out and the name comes from the output. For
    // linux.h and unix.c that name cannot be used as it is, since compilers for those systems may
    // define `linux` and `unix` as macros.
    for (const auto& [symbol, output] : std::vector<std::pair<std::string, std::string>>{
             {"ui16", "lower.h"}, {"UI16", "upper.h"}, {"", "linux.h"}, {"", "unix.c"}}) {
        std::vector<std::string> args = common;
        if (!symbol.empty())
            args.insert(args.end(), {"--symbol", symbol});
        args.push_back(output);
        expect_success(glyphport(dir, args), output);
    }
    // Each header twice over, as headers are included.
    const std::string program =
        "#include \"lower.h\"\n#include \"upper.h\"\n#include \"linux.h\"\n"
        "#include \"lower.h\"\n#include \"upper.h\"\n#include \"linux.h\"\n"
        "int main(void) { return ui16[ui16_length - 1] + UI16[0] - linux_font[0] - UI16_length + linux_font_length; }\n";
    write_file(dir / "main.c", bytes(program.begin(), program.end()));
    // -std=c89 leaves out the macro `unix`, while the gnu17 mode keeps it on Unix systems, so
    // unix.c is compiled in that mode. It has no main, hence -c. With 2>&1 any message from a
    // compiler reaches the output, which must be empty.
    for (const std::string build : {"cc -std=c89 -Wall -Wextra -pedantic -Werror main.c -o a",
                                    "c++ -x c++ -Wall -Wextra -pedantic -Werror main.c -o a",
                                    "cc -std=gnu17 -Wall -Wextra -pedantic -Werror -c unix.c -o unix.o"})
        expect_run(run_in(dir, "/bin/sh", {"-c", build + " 2>&1"}), {0, ""}, build);
}

TEST(glyphport, c_source_of_a_whole_font_holds_every_byte_in_lines_of_16)
{
    // Longer than the pieces the text is handed on in.
    scratch_dir dir;
    const std::string mincho = sample_path("shnmk16min.fnt");
    expect_success(glyphport(dir, {mincho, "whole.c"}), "whole");
    const bytes source = read_file(dir / "whole.c");
    const std::string text(source.begin(), source.end());
    const bytes font = read_sample("shnmk16min.fnt");
    std::size_t at = text.find("] = {\n");
    ASSERT_NE(at, std::string::npos);
    bytes array;
    // The 6 skips "] = {" and its line end, so `at` stands at the first line of bytes. From there
    // it moves a line at a time until the line that closes the array.
    for (at += 6; text.compare(at, 3, "};\n") != 0;) {
        const std::size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        // Each line holds 16 bytes except the last, which holds what is left: for a font of 100
        // bytes, six lines of 16 and one of 4.
        const std::size_t count = array.size() + 16 <= font.size() ? 16 : font.size() - array.size();
        // Four spaces of indent and six characters a byte ("0x46, "), less the space after the
        // last comma: 4 + 16 * 6 - 1 = 99 for a full line. The line that ends the array has no
        // comma either, one less again.
        ASSERT_EQ(line.size(), 4 + count * 6 - 1 - (array.size() + count == font.size() ? 1 : 0)) << line;
        // Byte i starts at column 4 + 6 * i, and its two hexadecimal digits come after "0x", for
        // byte 1 at columns 12 and 13.
        for (std::size_t i = 0; i < count; ++i)
            array.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(4 + 6 * i + 2, 2), nullptr, 16)));
        at = end + 1;
    }
    EXPECT_EQ(array, font);
    // `at` still stands at the closing line, so this also shows that nothing follows it.
    EXPECT_EQ(text.substr(at), "};\n");
}

TEST(glyphport, c_symbol_comes_from_the_output_name_or_names_a_c_identifier)
{
    scratch_dir dir;
    const std::string mincho = sample_path("shnmk16min.fnt");
    // What a C name cannot hold becomes an underscore, a leading digit gets "font_" before it, and
    // leading underscores go. A keyword, a system macro or a name from stdint.h gets "_font" after
    // it, as the header would otherwise not compile or would clash with the include.
    for (const auto& [file, symbol] : std::vector<std::pair<std::string, std::string>>{
             {"my-font 16.h", "my_font_16"}, {"16px.c", "font_16px"}, {"int.h", "int_font"}, {"__x.c", "x"},
             {"linux.h", "linux_font"}, {"unix.c", "unix_font"}, {"INT8_MAX.h", "INT8_MAX_font"},
             {"uint16_t.h", "uint16_t_font"}, {"SIZE_MAX.h", "SIZE_MAX_font"}}) {
        expect_success(glyphport(dir, {"--range", "3021-3021", mincho, file}), file);
        const bytes out = read_file(dir / file);
        // The space before the symbol and the bracket after it pin the whole name: "__x[" would
        // not pass for "x[", nor "int_font_2[" for "int_font".
        EXPECT_NE(std::string(out.begin(), out.end()).find(" uint8_t " + symbol + "["), std::string::npos) << file;
    }
}

TEST(glyphport, bdf_output_comes_back_bit_for_bit_in_either_coding)
{
    scratch_dir dir;
    // FontNames that an XLFD name cannot hold as they are.
    for (const std::string name : {"        ", "Unifont-", "A \"B\" **"}) {
        write_file(dir / "named.fnt", fontx2_hankaku(8, 16, name));
        expect_success(glyphport(dir, {"named.fnt", "named.bdf"}), name + " to BDF");
        expect_success(glyphport(dir, {"named.bdf", "named-back.fnt"}), name + " back");
        EXPECT_EQ(first_difference(read_file(dir / "named-back.fnt"), read_file(dir / "named.fnt")), -1) << name;
    }
    // FONTX2 -> BDF -> FONTX2, both kinds.
    for (const std::string name : {"shnmk16min.fnt", "shnm8x16r.fnt"}) {
        expect_success(glyphport(dir, {sample_path(name), "font.bdf"}), name + " to BDF");
        expect_success(glyphport(dir, {"font.bdf", "back.fnt"}), name + " back");
        EXPECT_EQ(first_difference(read_file(dir / "back.fnt"), read_sample(name)), -1) << name;
    }
    // font.bdf is what the last round of the loop left, the half-width font, so JISX0201 is the
    // registry to expect. Changing the order of the names above would change this.
    const std::string jis = run_program("/bin/cat", {(dir / "font.bdf").string()}).out;
    EXPECT_NE(jis.find("CHARSET_REGISTRY \"JISX0201.1976\""), std::string::npos);

    // BTRON -> FONTX2 -> BDF, and the BDF read back.
    fs::copy_file(sample_path("mincho16.btron"), dir / "mincho.btron");
    expect_success(glyphport(dir, {"mincho.btron", "mincho.fnt"}), "BTRON to FONTX2");
    expect_success(glyphport(dir, {"mincho.fnt", "mincho.bdf"}), "FONTX2 to BDF");
    expect_success(glyphport(dir, {"mincho.bdf", "again.fnt"}), "BDF to FONTX2");
    EXPECT_EQ(first_difference(read_file(dir / "again.fnt"), read_file(dir / "mincho.fnt")), -1);

    // Under Unicode code points: the characters of JIS X 0208 only, found
    // again through the table.
    const full_run_result unicode = glyphport(dir, {"--encoding", "unicode", "mincho.fnt", "unicode.bdf"});
    EXPECT_EQ(unicode.status, 0);
    // Of the 8836 cells ported from the BTRON font, 1957 are no character of JIS X 0208, which
    // leaves the 6879 counted below. Under JIS codes, as in mincho.bdf, these cells are kept, so
    // that round trip is exact while this one is not.
    EXPECT_EQ(unicode.err, "glyphport: mincho.fnt: warning: 1957 glyphs have no Unicode code point and were left out\n");
    const std::string text = run_program("/bin/cat", {(dir / "unicode.bdf").string()}).out;
    EXPECT_NE(text.find("CHARSET_REGISTRY \"ISO10646\""), std::string::npos);
    EXPECT_NE(text.find("\nENCODING 20124\n"), std::string::npos) << "U+4E9C for JIS 0x3021";
    expect_success(glyphport(dir, {"unicode.bdf", "from-unicode.fnt"}), "Unicode BDF to FONTX2");
    const auto from_unicode = dumped_glyphs(cellscope_path, dir / "from-unicode.fnt");
    const auto from_jis = dumped_glyphs(cellscope_path, dir / "mincho.fnt");
    EXPECT_EQ(from_unicode.size(), 6879u);
    // A glyph put under a wrong code by either step, JIS to Unicode or Unicode to JIS, would
    // differ here from the one it started as.
    for (const auto& [code, glyph] : from_unicode)
        EXPECT_EQ(glyph, from_jis.at(code)) << std::hex << code;

    // Standard output must carry the same text as the file mincho.bdf, written from the same input
    // above.
    const full_run_result piped = glyphport(dir, {"--to", "bdf", "mincho.fnt", "-"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, run_program("/bin/cat", {(dir / "mincho.bdf").string()}).out);
}

TEST(glyphport, gzip_files_are_inflated_once)
{
    scratch_dir dir;
    write_file(dir / "half.fnt", fontx2_hankaku(8, 16));
    ASSERT_EQ(run_program("/bin/sh", {"-c", "cd '" + dir.path.string() +
                                                "' && gzip -c half.fnt > once.gz && gzip -c once.gz > twice.gz"})
                  .status,
              0);
    expect_success(glyphport(dir, {"once.gz", "once.fnt"}), "once");
    EXPECT_EQ(read_file(dir / "once.fnt"), fontx2_hankaku(8, 16));
    // Each layer of a font gzipped twice is inflated in turn.
    expect_success(glyphport(dir, {"twice.gz", "twice.fnt"}), "twice");
    EXPECT_EQ(read_file(dir / "twice.fnt"), fontx2_hankaku(8, 16));

    // Half the file still has the gzip header at its front, so it is recognised as gzip and fails
    // in the middle of the data. The font must be inflated to its end before the output appears,
    // since no cut.fnt may be left.
    bytes cut = read_file(dir / "once.gz");
    cut.resize(cut.size() / 2);
    write_file(dir / "cut.gz", cut);
    const full_run_result damaged = glyphport(dir, {"cut.gz", "cut.fnt"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "glyphport: cut.gz: its compressed data end early\n");
    EXPECT_FALSE(fs::exists(dir / "cut.fnt"));
}

TEST(glyphport, bold_thickens_each_glyph_a_dot_to_the_right_and_counts_what_clips)
{
    // Every row becomes itself ORed with itself a dot to the right; a dot
    // pushed past the last column is lost and its glyph counted as clipped.
    scratch_dir dir;
    write_file(dir / "half.fnt", fontx2_hankaku(8, 16));
    write_file(dir / "zen.fnt", read_sample("shnmk16min.fnt"));
    for (const auto& [name, row_bytes] : std::vector<std::pair<std::string, std::size_t>>{{"half.fnt", 1},
                                                                                         {"zen.fnt", 2}}) {
        const full_run_result run = glyphport(dir, {"--bold", name, "bold.fnt"});
        EXPECT_EQ(run.status, 0) << run.err;
        const bytes plain = read_file(dir / name);
        const bytes bold = read_file(dir / "bold.fnt");
        ASSERT_EQ(bold.size(), plain.size()) << name;
        // The first glyph follows the 17-byte header in the Hankaku font. In the Zenkaku one it
        // follows the count in byte 17 and 4 bytes for each entry: with 88 entries, at 18 + 4 * 88
        // = 370. Stepping by whole glyphs from there keeps the clipped count one per glyph.
        const std::size_t first = row_bytes == 1 ? 17 : 18 + 4 * plain[17];
        std::size_t clipped = 0;
        for (std::size_t glyph = first; glyph < plain.size(); glyph += 16 * row_bytes) {
            bool lost = false;
            for (std::size_t row = glyph; row < glyph + 16 * row_bytes; row += row_bytes) {
                std::uint32_t dots = 0;
                std::uint32_t made = 0;
                // The bytes of a row are joined with the leftmost dot as the highest bit, so a
                // shift to the right moves dots to the right, also from one byte into the next: 01
                // 00 becomes 0x0100 | 0x0080, that is 01 80. Thickening byte by byte would lose
                // that dot.
                for (std::size_t i = 0; i < row_bytes; ++i) {
                    dots = dots << 8 | plain[row + i];
                    made = made << 8 | bold[row + i];
                }
                // The lowest bit is the last column; a dot there has nowhere to go. `lost` is kept
                // over the rows, so a glyph that loses several dots is counted once.
                lost = lost || (dots & 1) != 0;
                ASSERT_EQ(made, (dots | dots >> 1)) << name << " at " << row;
            }
            clipped += lost;
        }
        const std::string warning = clipped == 0 ? "" : "glyphport: " + name + ": warning: " + std::to_string(clipped) +
                                                             " glyphs clipped to the ";
        // When nothing is clipped `warning` is empty and this comparison holds for any output; the
        // next line is then the one that demands silence.
        EXPECT_EQ(run.err.substr(0, warning.size()), warning) << name;
        EXPECT_EQ(run.err.empty(), clipped == 0) << name;
    }
}

TEST(glyphport, clipping_is_counted_and_warned_and_not_a_failure)
{
    scratch_dir dir;
    write_file(dir / "half.fnt", fontx2_hankaku(8, 16));
    const full_run_result run = glyphport(dir, {"--cell", "8x8", "half.fnt", "short.fnt"});
    EXPECT_EQ(run.status, 0);
    // The warning names five codes and then "...", and gives the cell that would have held the
    // glyphs, the 8x16 of the source. Clipping leaves the status at 0.
    EXPECT_EQ(run.err, "glyphport: half.fnt: warning: 256 glyphs clipped to the 8x8 cell (0x0, 0x1, 0x2, 0x3, 0x4, "
                       "...); --cell 8x16 holds every glyph\n");
    const bytes cut = read_file(dir / "short.fnt");
    ASSERT_EQ(cut.size(), 17u + 256 * 8);
    // Code 0x41 is at 17 + 8 * 65 = 537 in the clipped font and at 17 + 16 * 65 = 1057 in the
    // source. Its 8 bytes are the first 8 there, so it is the lower rows that go.
    EXPECT_EQ(part(cut, 17 + 8 * 0x41, 8), part(fontx2_hankaku(8, 16), 17 + 16 * 0x41, 8));

    // Only the glyphs written count.
    const full_run_result two = glyphport(dir, {"--cell", "8x8", "--range", "41-42", "half.fnt", "two.fnt"});
    EXPECT_EQ(two.err, "glyphport: half.fnt: warning: 2 glyphs clipped to the 8x8 cell (0x41, 0x42); --cell 8x16 "
                       "holds every glyph\n");
}

// One run that must fail. `what` is also the name of the test, so it must be unique and made of
// letters, digits and underscores, as GoogleTest requires. `status` is 2 when the command line
// alone is at fault and 1 when a file or what it holds is.
struct failure_case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;  // the first line on standard error
};

// GoogleTest finds this function by its name and argument type and prints a case with it;
// otherwise it would show the bytes of the struct.
void PrintTo(const failure_case& c, std::ostream* os)
{
    *os << c.what;
}

class glyphport_failure : public testing::TestWithParam<failure_case> {};

TEST_P(glyphport_failure, says_why_and_writes_nothing)
{
    const failure_case& c = GetParam();
    // The same files are laid out for each case, so a case consists of its arguments alone. A new
    // case can use any of them, and a file added here is seen by them all.
    scratch_dir dir;
    write_file(dir / "half.fnt", fontx2_hankaku(8, 16));
    write_file(dir / "zen.fnt", fontx2_zenkaku(16, 16, {{0x8140, 0x8142}}));
    write_file(dir / "junk.bin", bytes(300, 0x5A));
    write_file(dir / "mincho.btron", read_sample("mincho16.btron"));
    // Stands for an output that already exists: a case that writes to it and fails must leave
    // these three bytes.
    write_file(dir / "old.fnt", bytes{1, 2, 3});
    write_file(dir / "latin1.txt", bytes{'a', 'b', 0xE9, 'c'});
    // The offsets in the messages count from 0 and point at the start of the bad sequence: after
    // the 3 bytes of 亜, C0 AF is at byte 3. C0 AF is an overlong form, ED A0 80 in the next file
    // encodes the surrogate U+D800, and E4 BA in cut.txt lacks its third byte, so both of those
    // fail at byte 1.
    write_file(dir / "overlong.txt", bytes{0xE4, 0xBA, 0x9C, 0xC0, 0xAF});
    write_file(dir / "surrogate.txt", bytes{'x', 0xED, 0xA0, 0x80});
    write_file(dir / "cut.txt", bytes{'x', 0xE4, 0xBA});
    write_file(dir / "blank.txt", bytes{'\r', '\n', '\t', '\n'});
    write_file(dir / "empty.txt", bytes{});
    fs::create_directory(dir / "folder.fnt");
    const auto before = snapshot(dir.path);

    const full_run_result run = glyphport(dir, c.args);
    EXPECT_EQ(run.status, c.status);
    // Takes the first line with its line end; later lines, such as a hint or a second message, are
    // not compared. With no line end at all find gives npos, npos + 1 is 0, and the empty string
    // fails the comparison.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message + "\n");
    EXPECT_EQ(run.out, "");
    // The whole directory is compared, so a half-written output or a temporary file left behind
    // fails the case, as does a change to old.fnt.
    EXPECT_EQ(snapshot(dir.path), before);
}

// Values are picked at the edges: 256 is one more than a cell may have and U+110000 one more than
// Unicode has. two_sizes repeats the same value, 16, so it is the repetition that is refused and
// not a conflict. Where two things are wrong, the message expected also fixes which is reported
// first. The function at the end turns `what` into the name of the test.
INSTANTIATE_TEST_SUITE_P(
    glyphport, glyphport_failure,
    testing::Values(
        failure_case{"missing_input", {"absent.fnt", "out.fnt"}, 1, "glyphport: absent.fnt: no such file"},
        failure_case{"directory_input", {"folder.fnt", "out.fnt"}, 1, "glyphport: folder.fnt: not a regular file"},
        failure_case{"unknown_format", {"junk.bin", "out.fnt"}, 1, "glyphport: junk.bin: unknown font format"},
        failure_case{"not_btron", {"--from", "btron", "half.fnt", "out.fnt"}, 1,
                     "glyphport: half.fnt: not a BTRON font of plain glyph cells"},
        failure_case{"cell_too_large", {"--cell", "256x16", "half.fnt", "out.fnt"}, 2,
                     "glyphport: --cell takes WIDTHxHEIGHT in dots, each from 1 to 255"},
        failure_case{"no_full_width_in_hankaku", {"--full", "half.fnt", "out.fnt"}, 1,
                     "glyphport: half.fnt: a Hankaku font holds no full-width glyphs"},
        failure_case{"no_half_width_in_zenkaku", {"--half", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: zen.fnt: no glyph of the set in the source"},
        failure_case{"empty_range", {"--range", "3021-3021", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: zen.fnt: no glyph of the set in the range"},
        failure_case{"existing_output_kept", {"--range", "7e7e-7e7e", "zen.fnt", "old.fnt"}, 1,
                     "glyphport: zen.fnt: no glyph of the set in the range"},
        failure_case{"output_is_a_folder", {"zen.fnt", "folder.fnt"}, 1,
                     "glyphport: folder.fnt: cannot write it: not a regular file"},
        failure_case{"output_into_missing_folder", {"zen.fnt", "nowhere/out.fnt"}, 1,
                     "glyphport: nowhere/out.fnt: cannot write it: No such file or directory"},
        failure_case{"size_of_fontx2", {"--size", "24", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: zen.fnt: no strike of 24 pixels (16)"},
        failure_case{"size_of_btron", {"--size", "24", "--from", "btron", "mincho.btron", "out.fnt"}, 1,
                     "glyphport: mincho.btron: no strike of 24 pixels (16)"},
        failure_case{"symbol_no_identifier", {"--symbol", "9lives", "zen.fnt", "out.c"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_keyword", {"--symbol", "static", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_INT8_MAX", {"--symbol", "INT8_MAX", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_UINT8_MAX", {"--symbol", "UINT8_MAX", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_int8_t", {"--symbol", "int8_t", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_uint_least16_t", {"--symbol", "uint_least16_t", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_INT_FAST32_MIN", {"--symbol", "INT_FAST32_MIN", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_typeof", {"--symbol", "typeof", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_linux", {"--symbol", "linux", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_unix", {"--symbol", "unix", "zen.fnt", "out.h"}, 2,
                     "glyphport: --symbol takes a C identifier that is no keyword or reserved name"},
        failure_case{"symbol_without_c_output", {"--symbol", "font", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --symbol names the array of C output only"},
        failure_case{"no_arguments", {}, 2, "glyphport: an INPUT and an OUTPUT are needed"},
        failure_case{"three_operands", {"a", "b", "c"}, 2, "glyphport: too many arguments"},
        failure_case{"unknown_option", {"--bolder", "zen.fnt", "out.fnt"}, 2, "glyphport: unknown option '--bolder'"},
        failure_case{"value_to_a_flag", {"--full=yes", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: unknown option '--full=yes'"},
        failure_case{"full_and_half", {"--full", "--half", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --full and --half exclude each other"},
        failure_case{"two_formats", {"--to", "bdf", "--to=fontx2", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --to may be given only once"},
        failure_case{"two_sizes", {"--size", "16", "zen.fnt", "--size", "16", "out.fnt"}, 2,
                     "glyphport: --size may be given only once"},
        failure_case{"missing_value", {"zen.fnt", "out.fnt", "--size"}, 2, "glyphport: option '--size' needs a value"},
        failure_case{"bad_cell", {"--cell=16", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --cell takes WIDTHxHEIGHT in dots, each from 1 to 255"},
        failure_case{"cell_beyond_fontx2", {"--cell", "9999x9999", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --cell takes WIDTHxHEIGHT in dots, each from 1 to 255"},
        failure_case{"bad_size", {"--size", "0", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --size takes a pixel size from 1 to 255"},
        failure_case{"bad_range", {"--range", "30-20", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --range takes FROM-TO, two hexadecimal codes, U+FROM-U+TO or sjis:FROM-TO"},
        failure_case{"bad_unicode_range", {"--range", "U+3041-U+110000", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --range takes FROM-TO, two hexadecimal codes, U+FROM-U+TO or sjis:FROM-TO"},
        failure_case{"bad_sjis_range", {"--range", "sjis:8140", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --range takes FROM-TO, two hexadecimal codes, U+FROM-U+TO or sjis:FROM-TO"},
        failure_case{"text_not_utf8", {"--text-file", "latin1.txt", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: latin1.txt: not UTF-8 at byte 2"},
        failure_case{"text_overlong", {"--text-file", "overlong.txt", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: overlong.txt: not UTF-8 at byte 3"},
        failure_case{"text_surrogate", {"--text-file", "surrogate.txt", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: surrogate.txt: not UTF-8 at byte 1"},
        failure_case{"text_cut_short", {"--text-file", "cut.txt", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: cut.txt: not UTF-8 at byte 1"},
        failure_case{"text_of_line_ends", {"--text-file", "blank.txt", "zen.fnt", "old.fnt"}, 1,
                     "glyphport: blank.txt: no character to keep"},
        failure_case{"empty_text_file", {"--text-file", "empty.txt", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: empty.txt: no character to keep"},
        failure_case{"missing_text_file", {"--text-file", "absent.txt", "zen.fnt", "out.fnt"}, 1,
                     "glyphport: absent.txt: no such file"},
        failure_case{"empty_text", {"--text", "", "zen.fnt", "out.fnt"}, 2, "glyphport: --text: no character to keep"},
        failure_case{"text_argument_not_utf8", {"--text", "a\xff", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --text is not UTF-8 at byte 1"},
        failure_case{"text_and_font_on_standard_input", {"--text-file", "-", "-", "out.fnt"}, 2,
                     "glyphport: standard input cannot give both the font and the text"},
        failure_case{"no_character_of_the_text_in_the_set", {"--text", "é", "zen.fnt", "old.fnt"}, 1,
                     "glyphport: zen.fnt: warning: 1 character of the text is in neither JIS X 0208 nor JIS X 0201: "
                     "U+00E9 é"},
        failure_case{"bad_hinting", {"--hinting", "light", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --hinting takes none, auto or font"},
        failure_case{"bad_encoding", {"--encoding", "sjis", "zen.fnt", "out.bdf"}, 2,
                     "glyphport: --encoding takes jis or unicode"},
        failure_case{"long_name", {"--name", "NINECHARS", "zen.fnt", "out.fnt"}, 2,
                     "glyphport: --name takes 1 to 8 printable ASCII characters"},
        failure_case{"unknown_extension", {"zen.fnt", "out.txt"}, 2,
                     "glyphport: cannot tell the format of 'out.txt' by its name; use --to"},
        failure_case{"stdout_without_to", {"zen.fnt", "-"}, 2, "glyphport: writing to standard output needs --to"}),
    [](const testing::TestParamInfo<failure_case>& info) { return std::string(info.param.what); });

TEST(glyphport, a_failed_write_names_the_reason)
{
    scratch_dir dir;
    write_file(dir / "zen.fnt", fontx2_zenkaku(16, 16, {{0x8140, 0x8142}}));
    write_file(dir / "locked.fnt", bytes{1, 2, 3});
    // The file must really be read-only before the run, or the second case would test nothing.
    ASSERT_TRUE(set_mode(dir / "locked.fnt", 0444));
    const std::string program = "cd '" + dir.path.string() + "' && '" + glyphport_path + "' ";
    // The order of the redirections in the first command matters: 2>&1 first sends the messages to
    // where the test reads them, and only then does standard output go to /dev/full, whose writes
    // fail for lack of space. The other way round the message would be lost there too.
    const struct {
        std::string command;
        std::string err;
    } cases[] = {
        {"--to fontx2 zen.fnt - 2>&1 >/dev/full", "glyphport: -: cannot write it: No space left on device\n"},
        {"zen.fnt locked.fnt 2>&1", "glyphport: locked.fnt: cannot write it: it is read-only\n"},
        {"--cell 200x200 zen.fnt big.fnt 2>&1", "glyphport: big.fnt: cannot write it: File too large\n"},
    };
    for (const auto& c : cases) {
        // "ulimit -f 1" limits the files written by the shell and what it starts to one block,
        // without touching the test itself. Three glyphs of 200x200 take 3 * 200 * 25 = 15000
        // bytes and pass it. Going over the limit also raises SIGXFSZ, which ends a program by
        // default, so status 1 with a message shows the run outlived it.
        const run_result run = run_program("/bin/sh", {"-c", "ulimit -f 1; " + program + c.command});
        EXPECT_EQ(run.status, 1) << c.command;
        EXPECT_EQ(run.out, c.err) << c.command;
    }
    EXPECT_EQ(read_file(dir / "locked.fnt"), (bytes{1, 2, 3}));
    // A write that fails midway must not leave the part already written under the output's name.
    EXPECT_FALSE(fs::exists(dir / "big.fnt"));
}

TEST(glyphport, help_and_version_go_to_standard_output)
{
    scratch_dir dir;
    // --help and --version are answered with status 0 although the INPUT and OUTPUT that other
    // runs need are not given.
    const full_run_result help = glyphport(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: glyphport [options] INPUT OUTPUT\n")) << help.out;
    const full_run_result version = glyphport(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("glyphport ")) << version.out;
}

TEST(glyphport, manual_synopsis_lists_every_option_of_the_help)
{
    scratch_dir dir;
    const full_run_result help = glyphport(dir, {"--help"});
    ASSERT_EQ(help.status, 0);
    const bytes page = read_file(fs::path(SAMPLES_DIR).parent_path() / "man" / "glyphport.1");
    const std::string text(page.begin(), page.end());
    const std::size_t start = text.find(".Sh SYNOPSIS\n");
    const std::size_t end = text.find(".Sh DESCRIPTION\n");
    // Had the page no SYNOPSIS heading, `start` would be npos, the largest value, and this would
    // stop the test before the substr below.
    ASSERT_LT(start, end);
    // The page's words of the synopsis, as mdoc spells an option: "Fl \-name"
    // or "| \-name" after the first of a choice.
    std::string synopsis = text.substr(start, end - start);
    // mdoc writes a literal dash as "\-". Each round turns one into "-" and searches on from
    // there, so that the option names can be looked for in plain form.
    for (std::size_t at = synopsis.find("\\-"); at != std::string::npos; at = synopsis.find("\\-", at))
        synopsis.replace(at, 2, "-");
    std::istringstream lines(help.out);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        // The lines of the help that describe an option start with two spaces and a dash; the
        // rest, such as the usage line, are passed over.
        if (line.rfind("  -", 0) != 0)
            continue;
        // The option runs from column 2 to the next space: from "  --size N" the space is at 8 and
        // the 6 characters taken are "--size". In a line with no further space the rest of the
        // line is taken.
        const std::string option = line.substr(2, line.find(' ', 2) - 2);
        ++options;
        // Fl puts the first dash before each of its words.
        const std::string word = option.substr(1);
        // The space or line end after the word keeps an option from passing because a longer one
        // begins the same way, as "-c" would in "-cell".
        const bool listed = synopsis.find("Fl " + word + " ") != std::string::npos ||
                            synopsis.find("Fl " + word + "\n") != std::string::npos ||
                            synopsis.find("| " + word + " ") != std::string::npos ||
                            synopsis.find("| " + word + "\n") != std::string::npos;
        EXPECT_TRUE(listed) << option << " is not in the SYNOPSIS of man/glyphport.1";
    }
    // Guards the loop itself: if the layout of the help changed and no line matched any more, the
    // checks above would pass without having compared anything.
    EXPECT_GT(options, 20);
}

}  // namespace
