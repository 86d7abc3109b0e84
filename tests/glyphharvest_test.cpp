/*
 * Runs glyphharvest in scratch directories and checks its result, the exact bytes of its output
 * files and what it leaves on disk. The expected files are built here from the same btron_params
 * that btron_font turns into the system font, so a glyph taken from the wrong cell shows up as a
 * byte difference. Tests of failing runs take a snapshot after the set-up and require an equal one
 * after the run. The last two tests chain glyphharvest with glyphgraft in one directory, where the
 * output of one program is the input of the other, so the order of the runs matters.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "font_builders.h"
#include "char_codes.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string zenkaku_output = "jpnzn16x.qlt";
const std::string hankaku16_output = "jpnhn16x.qlt";
const std::string hankaku19_output = "jpnhn19x.qlt";

// The CodeTable every full-width file carries, and the order of its records.
constexpr std::uint16_t zenkaku_code_table[42][2] = {
    {0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x8340, 0x83D6}, {0x8440, 0x84BE}, {0x889F, 0x88FC}, {0x8940, 0x89FC},
    {0x8A40, 0x8AFC}, {0x8B40, 0x8BFC}, {0x8C40, 0x8CFC}, {0x8D40, 0x8DFC}, {0x8E40, 0x8EFC}, {0x8F40, 0x8FFC},
    {0x9040, 0x90FC}, {0x9140, 0x91FC}, {0x9240, 0x92FC}, {0x9340, 0x93FC}, {0x9440, 0x94FC}, {0x9540, 0x95FC},
    {0x9640, 0x96FC}, {0x9740, 0x97FC}, {0x9840, 0x98FC}, {0x9940, 0x99FC}, {0x9A40, 0x9AFC}, {0x9B40, 0x9BFC},
    {0x9C40, 0x9CFC}, {0x9D40, 0x9DFC}, {0x9E40, 0x9EFC}, {0x9F40, 0x9FFC}, {0xE040, 0xE0FC}, {0xE140, 0xE1FC},
    {0xE240, 0xE2FC}, {0xE340, 0xE3FC}, {0xE440, 0xE4FC}, {0xE540, 0xE5FC}, {0xE640, 0xE6FC}, {0xE740, 0xE7FC},
    {0xE840, 0xE8FC}, {0xE940, 0xE9FC}, {0xEA40, 0xEAFC}, {0xFA40, 0xFAFC}, {0xFB40, 0xFBFC}, {0xFC40, 0xFC4B},
};
// The first four blocks have 189 + 163 + 151 + 127 = 630 codes. The block from 0x889F adds 94, the
// 34 blocks up to 0xEAFC add 189 each, and the last three add 189 + 189 + 12, which makes 7540.
constexpr std::size_t zenkaku_records = 7540;
// 17 header bytes, one byte for the block count and 42 blocks of 4 bytes: 17 + 1 + 168 = 186.
constexpr std::size_t zenkaku_records_offset = 186;

// Gives the 17 bytes that both kinds of output start with: 14 characters, then cell width, cell
// height and code type. The code type is 0 in the half-width files and 1 in the full-width file,
// where the block count and the CodeTable follow.
bytes q_lantra_header(std::uint8_t xsize, std::uint8_t ysize, std::uint8_t code_type)
{
    return {'F', 'O', 'N', 'T', 'X', '2', 'Q', '-', 'L', 'A', 'N', 'T', 'R', 'A', xsize, ysize, code_type};
}

// The pattern btron_font put into the cell of a JIS code, or a blank record
// when the font has no such cell. Code 0 stands for no character.
bytes cell_pattern(const btron_params& p, std::uint16_t jis, std::size_t record_size)
{
    // record_size must be at least height * (width / 8), since the copy loop has no bound of its
    // own. A larger record keeps zeros at its end: an 8 x 16 cell in a 19-byte record fills bytes
    // 0-15 and leaves 16-18 blank.
    bytes record(record_size, 0);
    // Code 0 needs its own test because a font may start there. With top = 0 the range test alone
    // would let it through and give the glyph of a real cell.
    if (jis == 0 || jis < p.top || jis > p.bottom)
        return record;
    const auto k = static_cast<std::uint32_t>(btron_cell_of(p, jis));
    // A row takes width / 8 bytes, so a 16 x 16 cell has 16 * 2 = 32 bytes and an 8 x 16 cell has
    // 16.
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(p.height * (p.width / 8)); ++i)
        record[i] = glyph_byte(k, i);
    return record;
}

bytes expected_zenkaku_file(const btron_params& p)
{
    bytes file = q_lantra_header(16, 16, 1);
    file.push_back(42);
    for (const auto& [start, end] : zenkaku_code_table)
        for (const std::uint16_t code : {start, end}) {
            // Low byte first: 0x8140 is stored as 40 81.
            file.push_back(static_cast<std::uint8_t>(code & 0xFF));
            file.push_back(static_cast<std::uint8_t>(code >> 8));
        }
    // Records follow each other without gaps, also from one block to the next, and codes with
    // trail byte 0x7F take a record too. The record number of a code is therefore the size of the
    // earlier blocks plus its distance from the block start: 0x8250 is record 189 + 1 = 190.
    for (const auto& [start, end] : zenkaku_code_table)
        for (std::uint32_t code = start; code <= end; ++code) {
            const bytes record = cell_pattern(p, sjis_to_jis(code), 32);
            file.insert(file.end(), record.begin(), record.end());
        }
    return file;
}

bytes expected_hankaku_file(const btron_params& p, std::uint8_t ysize)
{
    bytes file = q_lantra_header(8, ysize, 0);
    // No table is needed here, because the code itself is the record number: its record starts at
    // 17 + ysize * code.
    for (std::int32_t code = 0; code < 256; ++code) {
        const bytes record = cell_pattern(p, hankaku_to_jis(code), ysize);
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

bytes record_at(const bytes& file, std::size_t offset, std::size_t size)
{
    // A range past the end gives an empty result, which then compares unequal to the expected
    // record instead of reading outside the file.
    if (offset + size > file.size())
        return {};
    return bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                 file.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// A scratch directory holding both system fonts.
struct harvest_dir {
    scratch_dir dir;
    // These parameters describe the font files only as the constructor writes them. A test that
    // assigns another font here must also write the file again, or the two no longer agree.
    btron_params zenkaku_font = zenkaku_cells(0x2121, 0x307E, 64);
    btron_params hankaku_font = hankaku_cells(0x2121, 0x257E);

    harvest_dir()
    {
        write_file(dir / zenkaku_system_font, btron_font(zenkaku_font));
        write_file(dir / hankaku_system_font, btron_font(hankaku_font));
    }

    // Earlier outputs with contents of their own, which a failed run must keep.
    void write_old_outputs(const std::string& except = "") const
    {
        // Each file holds its own name as content, so a file that was rewritten, or swapped with
        // another, differs from what was there before.
        for (const std::string& name : {zenkaku_output, hankaku16_output, hankaku19_output})
            if (name != except)
                write_file(dir / name, bytes(name.begin(), name.end()));
    }

    run_result harvest(const std::vector<std::string>& args, std::int64_t file_size_limit = -1) const
    {
        return run_in(dir, glyphharvest_path, args, file_size_limit);
    }
};

TEST(Glyphharvest, WithoutArgumentPrintsTheUsageLineOnly)
{
    harvest_dir d;
    // With old outputs in place, a run that emptied or removed them before looking at its
    // arguments would be noticed.
    d.write_old_outputs();
    const auto before = snapshot(d.dir.path);
    expect_run(d.harvest({}), {255, "usage: glyphharvest [z|h]\n"}, "no argument");
    EXPECT_EQ(snapshot(d.dir.path), before);
}

TEST(Glyphharvest, OptionOtherThanLowerCaseZOrHTouchesNoFile)
{
    // "Zh" and the pair "1", "z" have a valid letter in the wrong place: only the first character
    // of the first argument may select a conversion.
    const std::vector<std::string> cases[] = {{"Z"}, {"H"}, {"x"}, {""}, {"-z"}, {" h"}, {"Zh"}, {"1", "z"}};
    for (const bool old_outputs : {false, true}) {
        harvest_dir d;
        if (old_outputs)
            d.write_old_outputs();
        // One snapshot serves all the runs below, since none of them may change the directory.
        const auto before = snapshot(d.dir.path);
        for (const auto& args : cases) {
            expect_run(d.harvest(args), {255, "option error\n"}, "option '" + args[0] + "'");
            EXPECT_EQ(snapshot(d.dir.path), before) << "option '" << args[0] << "'";
        }
    }
}

TEST(Glyphharvest, FullWidthFileHoldsARecordForEveryCodeOfTheTable)
{
    std::size_t codes = 0;
    for (const auto& [start, end] : zenkaku_code_table)
        codes += end - start + 1u;
    // The table and the record count are written down separately. If they disagree, the offsets
    // used below are meaningless, so the test stops here.
    ASSERT_EQ(codes, zenkaku_records);

    struct font_case {
        const char* what;
        btron_params font;
        std::vector<std::string> args;
    };
    // Codes with trail byte 0x7F, those of blocks 39-41 and, in the second
    // font, everything outside level-1 kanji have no cell: blank records. The
    // third font holds JIS code 0 and the rows of blocks 39-41.
    const font_case cases[] = {
        {"whole plane", zenkaku_cells(0x2121, 0x7E7E, 64), {"z"}},
        {"level-1 kanji, one cell a band", zenkaku_cells(0x3021, 0x4F53, 2), {"zh", "h"}},
        {"from code 0 to row 0x97", zenkaku_cells(0x0000, 0x977E, 64), {"z"}},
    };
    for (const font_case& c : cases) {
        harvest_dir d;
        d.zenkaku_font = c.font;
        write_file(d.dir / zenkaku_system_font, btron_font(c.font));
        // A longer earlier file is replaced whole.
        write_file(d.dir / zenkaku_output, bytes(300000, 0xEE));
        expect_run(d.harvest(c.args), converter_success, c.what);

        const bytes file = read_file(d.dir / zenkaku_output);
        // 186 + 7540 * 32 = 241466. The earlier file was longer, so a tail left over from it would
        // fail here.
        ASSERT_EQ(file.size(), 241466u) << c.what;
        EXPECT_EQ(first_difference(file, expected_zenkaku_file(c.font)), -1) << c.what;
        EXPECT_EQ(record_at(file, 0, 18), (bytes{'F', 'O', 'N', 'T', 'X', '2', 'Q', '-', 'L', 'A', 'N', 'T', 'R',
                                                 'A', 0x10, 0x10, 0x01, 0x2A}));
        EXPECT_EQ(record_at(file, 18, 4), (bytes{0x40, 0x81, 0xFC, 0x81}));
        // The entry of the last block, at 18 + 41 * 4 = 182.
        EXPECT_EQ(record_at(file, 182, 4), (bytes{0x40, 0xFC, 0x4B, 0xFC}));
        // Record 63 is Shift_JIS 0x817F; from record 7152 on, JIS rows lie above 0x7E.
        EXPECT_EQ(record_at(file, zenkaku_records_offset + 63 * 32, 32), bytes(32, 0)) << c.what;
        // A font that ends by row 0x7E has no cells for these codes. The one that goes on to row
        // 0x97 must give a glyph there, which shows that the blank records come from the font's
        // range and not from the block being skipped.
        if (c.font.bottom <= 0x7E7E)
            EXPECT_EQ(record_at(file, zenkaku_records_offset + 7152 * 32, 388 * 32), bytes(388 * 32, 0)) << c.what;
        else
            EXPECT_NE(record_at(file, zenkaku_records_offset + 7152 * 32, 32), bytes(32, 0)) << c.what;
        // Record 630 is Shift_JIS 0x889F, JIS 0x3021.
        EXPECT_EQ(record_at(file, zenkaku_records_offset + 630 * 32, 32), cell_pattern(c.font, 0x3021, 32))
            << c.what;
        // Two system fonts and one output. For the arguments "zh" and "h" this also shows that no
        // half-width conversion was run.
        EXPECT_EQ(list_dir(d.dir.path).size(), 3u) << c.what;
    }
}

TEST(Glyphharvest, HalfWidthFilesHoldTheGlyphsOfTheFullWidthForms)
{
    struct font_case {
        const char* what;
        btron_params font;
        std::vector<std::string> args;
    };
    const font_case cases[] = {
        {"rows 0x21-0x25", hankaku_cells(0x2121, 0x257E), {"h"}},
        // Only digits and Latin letters have a cell; every other record is blank.
        {"digits and letters", hankaku_cells(0x2330, 0x237A), {"hz", "z"}},
        // Codes without a full-width form do not take the glyph of cell 0.
        {"from code 0", hankaku_cells(0x0000, 0x257E), {"h"}},
    };
    for (const font_case& c : cases) {
        harvest_dir d;
        d.hankaku_font = c.font;
        write_file(d.dir / hankaku_system_font, btron_font(c.font));
        write_file(d.dir / hankaku16_output, bytes(5000, 0xEE));
        write_file(d.dir / hankaku19_output, bytes(5000, 0xEE));
        expect_run(d.harvest(c.args), converter_success, c.what);

        const bytes file16 = read_file(d.dir / hankaku16_output);
        const bytes file19 = read_file(d.dir / hankaku19_output);
        // 17 + 256 * 16 = 4113, and 17 + 256 * 19 = 4881 for the taller file.
        ASSERT_EQ(file16.size(), 4113u) << c.what;
        ASSERT_EQ(file19.size(), 4881u) << c.what;
        EXPECT_EQ(first_difference(file16, expected_hankaku_file(c.font, 16)), -1) << c.what;
        EXPECT_EQ(first_difference(file19, expected_hankaku_file(c.font, 19)), -1) << c.what;
        EXPECT_EQ(record_at(file16, 0, 17), q_lantra_header(8, 16, 0));
        EXPECT_EQ(record_at(file19, 0, 17), q_lantra_header(8, 19, 0));
        for (std::size_t code = 0; code < 256; ++code) {
            const bytes record16 = record_at(file16, 17 + 16 * code, 16);
            // The 19-line record is the 16-line one with three blank lines below it, so the glyph
            // stays at the top of the cell.
            bytes record19(19, 0);
            std::copy(record16.begin(), record16.end(), record19.begin());
            EXPECT_EQ(record_at(file19, 17 + 19 * code, 19), record19) << c.what << ", code " << code;
        }
        // Code 0x41 has the cell of JIS 0x2341; 0x7F, 0xA0 and 0xE0 have no full-width form.
        EXPECT_EQ(record_at(file16, 17 + 16 * 0x41, 16), cell_pattern(c.font, 0x2341, 16)) << c.what;
        // Without this, the comparison above would also pass if both sides were blank.
        EXPECT_NE(record_at(file16, 17 + 16 * 0x41, 16), bytes(16, 0)) << c.what;
        for (const std::size_t code : {0x00u, 0x1Fu, 0x7Fu, 0xA0u, 0xE0u, 0xFFu})
            EXPECT_EQ(record_at(file16, 17 + 16 * code, 16), bytes(16, 0)) << c.what << ", code " << code;
        // Two system fonts and two outputs; the second argument "z" must not add a full-width
        // file.
        EXPECT_EQ(list_dir(d.dir.path).size(), 4u) << c.what;
    }
}

TEST(Glyphharvest, UnsuitableSystemFontCreatesNoOutput)
{
    // What stands under the name of the system font: a font file, nothing, or a directory.
    enum class entry { font, none, directory };
    struct unsuitable {
        const char* what;
        const char* option;
        btron_params font;
        // Cases that leave this out get a font file written from their parameters.
        entry kind = entry::font;
    };
    const btron_params zenkaku = zenkaku_cells(0x2121, 0x247E, 64);
    const btron_params hankaku = hankaku_cells(0x2121, 0x257E);
    // The size cases change width and height separately, so both have to be checked. A half-width
    // font of 8 x 19 is refused although one output has that size: the source must be 8 x 16.
    const unsuitable cases[] = {
        {"z: missing", "z", zenkaku, entry::none},
        {"z: a directory", "z", zenkaku, entry::directory},
        {"z: format 1", "z", with_image_format(zenkaku, 1)},
        {"z: 24 x 24 cells", "z", with_cell_size(zenkaku, 24, 24, 72)},
        {"z: 16 x 8 cells", "z", with_cell_size(zenkaku, 16, 8, 64)},
        {"z: 8 x 16 cells", "z", with_cell_size(zenkaku, 8, 16, 32)},
        {"h: missing", "h", hankaku, entry::none},
        {"h: a directory", "h", hankaku, entry::directory},
        {"h: format 1", "h", with_image_format(hankaku, 1)},
        {"h: 8 x 19 cells", "h", with_cell_size(hankaku, 8, 19, 3)},
        {"h: 16 x 16 cells", "h", with_cell_size(hankaku, 16, 16, 64)},
    };
    for (const unsuitable& c : cases) {
        for (const bool old_outputs : {false, true}) {
            harvest_dir d;
            const std::string& name = c.option[0] == 'z' ? zenkaku_system_font : hankaku_system_font;
            // The constructor has put a suitable font there. It has to go first, both for the
            // missing case and because a directory cannot be created over a file. The other system
            // font stays suitable, so the failure comes from this one.
            fs::remove(d.dir / name);
            if (c.kind == entry::font)
                write_file(d.dir / name, btron_font(c.font));
            else if (c.kind == entry::directory)
                fs::create_directory(d.dir / name);
            if (old_outputs)
                d.write_old_outputs();
            const auto before = snapshot(d.dir.path);
            expect_run(d.harvest({c.option}), converter_failure, c.what);
            EXPECT_EQ(snapshot(d.dir.path), before) << c.what << (old_outputs ? ", old outputs" : "");
        }
    }
}

TEST(Glyphharvest, OutputNameThatIsADirectoryFailsAndTouchesNoFile)
{
    // With "h" either of the two outputs may be the blocked one, and the other must then be
    // neither created nor replaced.
    const std::pair<const char*, std::string> cases[] = {
        {"h", hankaku19_output},
        {"h", hankaku16_output},
        {"z", zenkaku_output},
    };
    for (const auto& [option, blocked] : cases) {
        for (const bool old_outputs : {false, true}) {
            const std::string what = std::string(option) + " with " + blocked + " a directory" +
                                     (old_outputs ? ", old outputs" : "");
            harvest_dir d;
            fs::create_directory(d.dir / blocked);
            // The blocked name is left out because a directory already stands there.
            if (old_outputs)
                d.write_old_outputs(blocked);
            const auto before = snapshot(d.dir.path);
            expect_run(d.harvest({option}), converter_failure, what);
            EXPECT_EQ(snapshot(d.dir.path), before) << what;
        }
    }
}

// The file-size limit makes a write fail part way: in the header, in the
// CodeTable, among the records, or in the second half-width file only.
TEST(Glyphharvest, FailedWriteLeavesEveryFileAsItWas)
{
    struct limited {
        const char* option;
        std::vector<std::int64_t> failing;
        // The size of the largest file the option writes. For "h" that is 4881 and not 4113 +
        // 4881, as the limit holds for each file by itself.
        std::int64_t enough;
    };
    // The last failing limit is one byte short of the largest file. For "h", 4112 stops the
    // 16-line file at its last byte, while 4113 lets it through complete and stops the 19-line
    // one; even then the old 16-line file must remain.
    const limited cases[] = {
        {"z", {0, 10, 17, 100, 186, 4096, 100000, 241465}, 241466},
        {"h", {0, 10, 17, 1000, 4112, 4113, 4500, 4880}, 4881},
    };
    for (const limited& c : cases) {
        harvest_dir d;
        d.write_old_outputs();
        const auto before = snapshot(d.dir.path);
        // The runs share one directory, so anything a failed run left behind would also show in
        // the checks after it.
        for (const std::int64_t limit : c.failing) {
            const std::string what = std::string(c.option) + ", limit " + std::to_string(limit);
            expect_run(d.harvest({c.option}, limit), converter_failure, what);
            EXPECT_EQ(snapshot(d.dir.path), before) << what;
        }
        // The limit alone is what failed.
        expect_run(d.harvest({c.option}, c.enough), converter_success, c.option);
        EXPECT_NE(snapshot(d.dir.path), before) << c.option;
        // Two system fonts and the three old outputs: a successful run replaces files under their
        // own names and leaves no extra file.
        EXPECT_EQ(list_dir(d.dir.path).size(), 5u) << c.option;
    }
}

// The grid bitmap of a BTRON font zeroed, its headers kept.
bytes blank_cells(bytes font)
{
    // The offset of the image is a 32-bit number at byte 116, low byte first. A 16-bit number at
    // byte 6 of the image gives the distance from there to the bitmap. Bytes 00 02 00 00 and 1E 00
    // would give 0x200 + 0x1E = 0x21E. Nothing is checked against the size, so the argument must
    // be a complete font.
    const std::size_t image = font[116] | font[117] << 8 | font[118] << 16 | static_cast<std::size_t>(font[119]) << 24;
    const std::size_t data = image + (font[image + 6] | font[image + 7] << 8);
    // Everything from the bitmap to the end of the file is cleared. The font was passed by value,
    // so the caller's copy keeps its glyphs.
    std::fill(font.begin() + static_cast<std::ptrdiff_t>(data), font.end(), 0);
    return font;
}

// With rows above 0x7E in the system font, the codes of blocks 39-41 come
// back where they were taken from.
TEST(Glyphharvest, UserAreaGlyphsSurviveARoundTrip)
{
    const btron_params p = zenkaku_cells(0x2121, 0x977E, 64);
    scratch_dir dir;
    write_file(dir / zenkaku_system_font, btron_font(p));
    expect_run(run_in(dir, glyphharvest_path, {"z"}), converter_success, "z");
    const bytes harvested = read_file(dir / zenkaku_output);
    // Blanking the font makes the graft do the work: with the glyphs still in place, a graft that
    // wrote nothing would pass as well.
    write_file(dir / zenkaku_system_font, blank_cells(btron_font(p)));
    expect_run(run_in(dir, glyphgraft_path, {zenkaku_output}), converter_success, "graft");
    expect_run(run_in(dir, glyphharvest_path, {"z"}), converter_success, "z again");
    EXPECT_EQ(first_difference(read_file(dir / zenkaku_output), harvested), -1);
}

// Harvested files grafted back give the system fonts they came from, and
// grafted into blank fonts they give the same harvest again.
TEST(Glyphharvest, HarvestedFilesGraftBackIntoTheSameSystemFonts)
{
    const bytes mincho = read_sample("mincho16.btron");
    const bytes eisu = read_sample("eisu8x16.btron");
    scratch_dir dir;
    write_file(dir / zenkaku_system_font, mincho);
    write_file(dir / hankaku_system_font, eisu);
    expect_run(run_in(dir, glyphharvest_path, {"z"}), converter_success, "z");
    expect_run(run_in(dir, glyphharvest_path, {"h"}), converter_success, "h");
    const std::map<std::string, bytes> harvested = {
        {zenkaku_output, read_file(dir / zenkaku_output)},
        {hankaku16_output, read_file(dir / hankaku16_output)},
        {hankaku19_output, read_file(dir / hankaku19_output)},
    };
    ASSERT_EQ(harvested.at(zenkaku_output).size(), 241466u);
    ASSERT_EQ(harvested.at(hankaku16_output).size(), 4113u);
    ASSERT_EQ(harvested.at(hankaku19_output).size(), 4881u);
    // Looks for a non-zero byte from the given offset on. The header has to be skipped, as it is
    // never all zero. Harvests without any glyph would make the round trips below pass without
    // proving anything.
    auto any_glyph = [](const bytes& file, std::size_t records) {
        return std::any_of(file.begin() + static_cast<std::ptrdiff_t>(records), file.end(),
                           [](std::uint8_t b) { return b != 0; });
    };
    ASSERT_TRUE(any_glyph(harvested.at(zenkaku_output), zenkaku_records_offset));
    ASSERT_TRUE(any_glyph(harvested.at(hankaku16_output), 17));

    // The grafts run one after another in the same directory, and each must leave the font equal
    // to the original. Both half-width files go into the same system font.
    for (const auto& [name, system_font, original] :
         {std::tuple{zenkaku_output, zenkaku_system_font, &mincho},
          std::tuple{hankaku16_output, hankaku_system_font, &eisu},
          std::tuple{hankaku19_output, hankaku_system_font, &eisu}}) {
        expect_run(run_in(dir, glyphgraft_path, {name}), converter_success, "graft " + name);
        EXPECT_EQ(first_difference(read_file(dir / system_font), *original), -1) << name;
    }

    write_file(dir / zenkaku_system_font, blank_cells(mincho));
    write_file(dir / hankaku_system_font, blank_cells(eisu));
    expect_run(run_in(dir, glyphgraft_path, {zenkaku_output}), converter_success, "graft into blank full-width font");
    // Only the 19-line file is grafted, yet the harvest below must give back the 16-line file too,
    // since both hold the same glyph lines.
    expect_run(run_in(dir, glyphgraft_path, {hankaku19_output}), converter_success, "graft into blank half-width font");
    // Both grafts have to be done by now, because harvesting overwrites the files they read. The
    // copies kept in harvested are what the new files are compared with.
    expect_run(run_in(dir, glyphharvest_path, {"z"}), converter_success, "z again");
    expect_run(run_in(dir, glyphharvest_path, {"h"}), converter_success, "h again");
    for (const auto& [name, content] : harvested)
        EXPECT_EQ(first_difference(read_file(dir / name), content), -1) << name;
}

}  // namespace
