// The line on standard error that says why a run of the four inspecting and
// grafting programs failed, while standard output and the status stay as
// they are; and the one that tells of a graft into the top left of the cells.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "font_builders.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// One run of one program: setup fills a fresh folder, the program is started there with args, and
// its status, standard output and standard error must equal expected.
struct reason_case {
    const char* what;
    // Holding the address means that the path is read when the test runs, not when the table is
    // built.
    const std::string* program;
    std::vector<std::string> args;
    std::function<void(const scratch_dir&)> setup;
    full_run_result expected;
};

void PrintTo(const reason_case& c, std::ostream* os)
{
    *os << c.what;
}

// The system font names as the messages print them. They are written out byte by byte, three to
// each kanji, so they do not depend on how this source is encoded.
const std::string zenkaku_utf8 = "\xe5\x9f\xba\xe6\x9c\xac\xe6\x98\x8e\xe6\x9c\x9d.000";  // 基本明朝.000
const std::string hankaku_utf8 = "\xe5\x9f\xba\xe6\x9c\xac\xe8\x8b\xb1\xe6\x95\xb0.000";  // 基本英数.000

void with_system_fonts(const scratch_dir& dir)
{
    write_file(dir / zenkaku_system_font, btron_font(zenkaku_cells()));
    write_file(dir / hankaku_system_font, btron_font(hankaku_cells()));
}

void with_fonts(const scratch_dir& dir)
{
    // The common starting point, with both system fonts in order. A case that needs a missing or
    // different one changes it after this has run.
    with_system_fonts(dir);
    // The three fonts hold the same block of codes, 0x8140 to 0x8142, and differ only in glyph
    // size: equal to the 16x16 cells, too large for them, or smaller.
    write_file(dir / "zen.fnt", fontx2_zenkaku(16, 16, {{0x8140, 0x8142}}));
    write_file(dir / "big.fnt", fontx2_zenkaku(24, 24, {{0x8140, 0x8142}}));
    write_file(dir / "small.fnt", fontx2_zenkaku(12, 12, {{0x8140, 0x8142}}));
    bytes cut = fontx2_zenkaku(16, 16, {{0x8140, 0x8142}});
    // Only the tail is lost. The header stays whole, so the file still passes as FONTX2 and its
    // length alone gives it away.
    cut.resize(cut.size() - 10);
    write_file(dir / "cut.fnt", cut);
    write_file(dir / "photo.jpg", bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0});
    write_file(dir / "empty.fnt", bytes{});
    fs::create_directory(dir / "folder");
}

full_run_result graft_failed(const std::string& err)
{
    // What the failed grafts have in common: status 255, the one word on standard output, and the
    // reason on standard error behind the program's name.
    return {255, "failed.\n", "glyphgraft: " + err + "\n"};
}

class failure_reason : public testing::TestWithParam<reason_case> {};

TEST_P(failure_reason, is_one_line_on_standard_error)
{
    const reason_case& c = GetParam();
    scratch_dir dir;
    c.setup(dir);
    // Started inside the folder with relative names, so the messages quote the names as given and
    // the expected text needs no temporary path.
    const full_run_result run = run_program_in(dir.path, *c.program, c.args);
    EXPECT_EQ(run.status, c.expected.status);
    EXPECT_EQ(run.out, c.expected.out);
    // The whole text is compared, final newline included, so a second line or a missing one fails
    // as well.
    EXPECT_EQ(run.err, c.expected.err);
}

// Each failure here has status 255, but the text on standard output depends on the program. The
// graft of 12x12 glyphs is the one success: status 0 and nothing on standard output, with a notice
// on standard error.
INSTANTIATE_TEST_SUITE_P(
    programs, failure_reason,
    testing::Values(
        reason_case{"graft_missing_file", &glyphgraft_path, {"absent.fnt"}, with_fonts,
                    graft_failed("absent.fnt: No such file or directory")},
        reason_case{"graft_directory", &glyphgraft_path, {"folder"}, with_fonts,
                    graft_failed("folder: Is a directory")},
        reason_case{"graft_empty_file", &glyphgraft_path, {"empty.fnt"}, with_fonts,
                    graft_failed("empty.fnt: it is empty")},
        reason_case{"graft_jpeg", &glyphgraft_path, {"photo.jpg"}, with_fonts,
                    graft_failed("photo.jpg: not a FONTX2 font")},
        reason_case{"graft_truncated", &glyphgraft_path, {"cut.fnt"}, with_fonts,
                    graft_failed("cut.fnt: the file is shorter than its header says")},
        reason_case{"graft_24_dots", &glyphgraft_path, {"big.fnt"}, with_fonts,
                    graft_failed("big.fnt: its glyphs of 24x24 dots do not fit the system font's cells of 16x16")},
        reason_case{"graft_without_system_font", &glyphgraft_path, {"zen.fnt"},
                    [](const scratch_dir& dir) {
                        // The fonts come first and the removal second, which leaves zen.fnt valid
                        // and the system font as the only thing that can fail.
                        with_fonts(dir);
                        fs::remove(dir / zenkaku_system_font);
                    },
                    graft_failed(zenkaku_utf8 + ": No such file or directory")},
        reason_case{"graft_into_24_dot_system_font", &glyphgraft_path, {"zen.fnt"},
                    [](const scratch_dir& dir) {
                        with_fonts(dir);
                        // Replaces the good system font with one of 24x24 cells, so the fault lies
                        // in the system font while zen.fnt stays a proper 16x16 font.
                        write_file(dir / zenkaku_system_font, btron_font(with_cell_size(zenkaku_cells(), 24, 24, 96)));
                    },
                    graft_failed(zenkaku_utf8 + ": its cells are 24x24 dots, not 16x16")},
        reason_case{"graft_of_smaller_cells", &glyphgraft_path, {"small.fnt"}, with_fonts,
                    {0, "", "glyphgraft: small.fnt: its 12x12 glyphs fill the top left of the system font's 16x16 "
                            "cells\n"}},
        reason_case{"harvest_without_system_font", &glyphharvest_path, {"z"}, [](const scratch_dir&) {},
                    {255, "failed.\n", "glyphharvest: " + zenkaku_utf8 + ": No such file or directory\n"}},
        reason_case{"harvest_of_wrong_cells", &glyphharvest_path, {"h"},
                    [](const scratch_dir& dir) {
                        // A well-formed font with full-width cells under the half-width name: it
                        // loads, and only the check of its cell size can refuse it.
                        write_file(dir / hankaku_system_font, btron_font(zenkaku_cells()));
                    },
                    {255, "failed.\n", "glyphharvest: " + hankaku_utf8 + ": its cells are 16x16 dots, not 8x16\n"}},
        reason_case{"harvest_into_a_folder", &glyphharvest_path, {"z"},
                    [](const scratch_dir& dir) {
                        // With both system fonts in place the harvest gets as far as its output,
                        // where the folder made next already holds the name.
                        with_system_fonts(dir);
                        fs::create_directory(dir / "jpnzn16x.qlt");
                    },
                    {255, "failed.\n", "glyphharvest: jpnzn16x.qlt: cannot write it: not a regular file\n"}},
        reason_case{"cellscope_missing_file", &cellscope_path, {"absent.fnt"}, with_fonts,
                    {255, "fontdata load failure\n", "cellscope: absent.fnt: No such file or directory\n"}},
        reason_case{"cellscope_not_fontx2", &cellscope_path, {"photo.jpg"}, with_fonts,
                    {255, "not fontx2 data\n", "cellscope: photo.jpg: no FONTX2 signature\n"}},
        reason_case{"gridscope_empty_file", &gridscope_path, {"empty.fnt", "-d"}, with_fonts,
                    {255, "fontdata load failure\n", "gridscope: empty.fnt: it is empty\n"}}),
    [](const testing::TestParamInfo<reason_case>& info) { return std::string(info.param.what); });

}  // namespace
