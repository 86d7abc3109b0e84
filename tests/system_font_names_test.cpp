// The converters find a system font under its Shift_JIS name or, when no file
// has that name, under its UTF-8 spelling, and write back under the name read.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

// Spelled as bytes, so the name on disk does not depend on the compiler's character set. The four
// characters take three bytes each here, two each in Shift_JIS.
const std::string zenkaku_utf8 = "\xe5\x9f\xba\xe6\x9c\xac\xe6\x98\x8e\xe6\x9c\x9d.000";  // 基本明朝.000
const std::string hankaku_utf8 = "\xe5\x9f\xba\xe6\x9c\xac\xe8\x8b\xb1\xe6\x95\xb0.000";  // 基本英数.000

// Which spellings exist before the run, and which of them the converters must then use.
struct spelling_case {
    const char* label;
    bool sjis;
    bool utf8;
    bool expect_utf8_read;  // the UTF-8 file is the one read and rewritten
};

// googletest finds this by the argument's type, so it must stay in the same namespace; a failure
// then shows the label instead of raw bytes.
void PrintTo(const spelling_case& c, std::ostream* os)
{
    *os << c.label;
}

class SystemFontNames : public ::testing::TestWithParam<spelling_case> {};

TEST_P(SystemFontNames, GraftRewritesTheFileItReads)
{
    const spelling_case& c = GetParam();
    scratch_dir dir;
    // A blank font, so that the graft changes it visibly.
    bytes blank = btron_font(btron_params{});
    std::fill(blank.begin() + 136, blank.end(), 0);
    if (c.sjis)
        write_file(dir / zenkaku_system_font, blank);
    if (c.utf8)
        write_file(dir / zenkaku_utf8, blank);
    write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));

    const run_result r = run_program(glyphgraft_path, {"font.fnt"}, {dir.path});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    const std::string& changed = c.expect_utf8_read ? zenkaku_utf8 : zenkaku_system_font;
    // The input was blank, so any glyph grafted into the file makes it differ.
    EXPECT_NE(read_file(dir / changed), blank);
    if (c.sjis && c.utf8) {
        EXPECT_EQ(read_file(dir / zenkaku_utf8), blank) << "the UTF-8 file must not be touched";
    }
    std::vector<std::string> expected = {"font.fnt"};
    if (c.sjis)
        expected.push_back(zenkaku_system_font);
    if (c.utf8)
        expected.push_back(zenkaku_utf8);
    std::sort(expected.begin(), expected.end());
    // An exact listing also rules out leftover temporary files and a new file under the other
    // spelling. list_dir sorts its names, hence the sort above.
    EXPECT_EQ(list_dir(dir.path), expected);
}

TEST_P(SystemFontNames, HarvestReadsTheSameFile)
{
    const spelling_case& c = GetParam();
    scratch_dir dir;
    // The two spellings hold different fonts, so the output tells which was read.
    btron_params params;
    // The graft test uses the default parameters for the full-width font; the half-width one
    // differs in these three.
    params.width = 8;
    params.row_bytes = 32;
    params.bottom = 0x257E;
    bytes blank = btron_font(params);
    std::fill(blank.begin() + 136, blank.end(), 0);
    if (c.sjis)
        write_file(dir / hankaku_system_font, blank);
    if (c.utf8)
        write_file(dir / hankaku_utf8, read_sample("eisu8x16.btron"));

    const run_result r = run_program(glyphharvest_path, {"h"}, {dir.path});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    const bytes out = read_file(dir / "jpnhn16x.qlt");
    // 4113 is the 17 bytes skipped below plus the 4096 examined. It has to be an ASSERT, as a
    // shorter file would put begin() + 17 out of range.
    ASSERT_EQ(out.size(), 4113u);
    const bool all_blank = std::all_of(out.begin() + 17, out.end(), [](std::uint8_t b) { return b == 0; });
    // With both files present the blank Shift_JIS font must win, so all_blank is true; with the
    // UTF-8 sample alone it is false.
    EXPECT_EQ(all_blank, !c.expect_utf8_read);
}

// The labels become part of the test names, where googletest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Spellings, SystemFontNames,
                         ::testing::Values(spelling_case{"ShiftJisOnly", true, false, false},
                                           spelling_case{"Utf8Only", false, true, true},
                                           spelling_case{"BothShiftJisWins", true, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SystemFontNames, NeitherSpellingFails)
{
    scratch_dir dir;
    write_file(dir / "font.fnt", read_sample("shnm8x16r.fnt"));
    for (const auto& [program, arg] : {std::pair{glyphgraft_path, std::string("font.fnt")},
                                       std::pair{glyphharvest_path, std::string("z")}}) {
        const run_result r = run_program(program, {arg}, {dir.path});
        EXPECT_EQ(r.out, "failed.\n");
        EXPECT_EQ(r.status, 255);
    }
    // Checked once after both runs, which share the directory: neither may have created a font, an
    // output or a temporary file.
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"font.fnt"});
}

}  // namespace
