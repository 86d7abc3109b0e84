// FONTX2 fonts written by other people's tools (tests/fonts/), taken along the
// whole road: reported and dumped, grafted into the sample system fonts,
// harvested back, or refused when they do not fit the cells. The files are
// read here by a reader of this test's own, so that a fault in the library's
// reading shows instead of agreeing with itself.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "font_models.h"
#include "char_codes.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path real_fonts = fs::path(TEST_FONTS_DIR) / "fontx2";

// A FONTX2 file as laid out on disk: rows of (XSize + 7) / 8 bytes, which is
// how every one of these files was written.
struct fontx2_file {
    bytes data;

    // The header fields are read with at(), so a file too short to hold them throws instead of
    // yielding stray values.
    int xsize() const { return data.at(14); }
    int ysize() const { return data.at(15); }
    bool zenkaku() const { return data.at(16) == 1; }
    int row_bytes() const { return static_cast<int>(model::fontx2_row_bytes(data)); }
    // Bytes in one pattern: 14 rows of 2 bytes make 28 for a 9 x 14 font, 24 rows of 3 bytes make
    // 72 for a 24 x 24 one.
    std::size_t glyph_size() const { return static_cast<std::size_t>(ysize() * row_bytes()); }

    // The first and last code of each block, in file order. A Hankaku font has no such table, and
    // the loop condition then gives an empty one without reading the count.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks() const
    {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> table;
        for (std::size_t i = 0; zenkaku() && i < data.at(17); ++i) {
            // Byte 17 holds the number of blocks and the table follows at 18, four bytes a block,
            // low byte first: 40 81 7E 81 is the block 0x8140-0x817E.
            const std::size_t at = 18 + 4 * i;
            table.emplace_back(static_cast<std::uint16_t>(data.at(at) | data.at(at + 1) << 8),
                               static_cast<std::uint16_t>(data.at(at + 2) | data.at(at + 3) << 8));
        }
        return table;
    }

    std::size_t glyph_area() const { return static_cast<std::size_t>(model::fontx2_glyph_area(data)); }
    std::size_t declared_size() const { return static_cast<std::size_t>(model::fontx2_declared_bytes(data)); }

    // The pattern of a single-byte code (Hankaku) or a Shift_JIS code (Zenkaku).
    std::optional<bytes> glyph(std::uint32_t code) const
    {
        const std::int64_t k = zenkaku() ? model::fontx2_sjis_slot(data, code) : code <= 255 ? code : -1;
        // A negative slot means that the font has no glyph for the code. Callers going through the
        // whole plane rely on this to pass over such codes.
        if (k < 0)
            return std::nullopt;
        // Patterns lie one after another in slot order. In an 8 x 16 Hankaku font a glyph takes 16
        // bytes, so code 0x41 starts 65 * 16 = 1040 bytes into the glyph area.
        const std::size_t at = glyph_area() + static_cast<std::size_t>(k) * glyph_size();
        // A cut-off file must not look like a font that merely lacks the glyph, so this throws
        // where a missing code gives nullopt.
        if (at + glyph_size() > data.size())
            throw std::runtime_error("glyph beyond the end of the file");
        return bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + glyph_size()));
    }
};

fontx2_file real_font(const std::string& name)
{
    return {read_file(real_fonts / name)};
}

std::string hex(std::uint32_t value)
{
    // Lower case, with neither prefix nor leading zeros, because the expected report lines are
    // built from it.
    return format("%x", value);
}

// What cellscope -d prints after the report: 256 codes, or the JIS plane.
std::string expected_dump(const fontx2_file& font)
{
    std::string text;
    if (!font.zenkaku()) {
        // Each of the 256 codes has a slot of its own, so glyph() returns a pattern or throws, and
        // the result can be dereferenced unchecked.
        for (std::uint32_t code = 0; code < 256; ++code)
            text += glyph_text(code, *font.glyph(code), static_cast<std::size_t>(font.row_bytes()));
        return text;
    }
    // The plane is 94 rows of 94 cells, 0x2121 to 0x7E7E, which makes at most 8836 glyphs. Each is
    // looked up by its Shift_JIS code but labelled with its JIS code, and the order of the loops
    // is the order expected in the dump.
    for (std::uint32_t row = 0x21; row <= 0x7E; ++row) {
        for (std::uint32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const std::uint32_t jis = row << 8 | cell;
            if (const auto pattern = font.glyph(jis_to_sjis(jis)))
                text += glyph_text(jis, *pattern, static_cast<std::size_t>(font.row_bytes()));
        }
    }
    return text;
}

std::size_t count_glyphs(const std::string& dump)
{
    // Each glyph's text starts with '>' at the beginning of a line. The first one may open the
    // string with no line break before it, so it is counted apart from the search.
    std::size_t count = dump.size() > 0 && dump[0] == '>' ? 1 : 0;
    for (std::size_t at = dump.find("\n>"); at != std::string::npos; at = dump.find("\n>", at + 1))
        ++count;
    return count;
}

std::string test_name(const char* file)
{
    // GoogleTest allows only letters, digits and underscores in a parameter's name, so
    // "ILGH16XB.FNT" becomes "ILGH16XB_FNT".
    std::string name = file;
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

// The facts of tests/fonts/README.md.
struct font_facts {
    const char* file;
    // Eight characters exactly as the report prints them, padding included; trimming the blanks
    // would break the comparison.
    const char* name;
    int xsize;
    int ysize;
    bool zenkaku;
    // Number of code blocks; 0 for a Hankaku font, whose report has no CodeTable part.
    int entries;
    std::size_t glyphs_dumped;
};

const font_facts every_font[] = {
    {"ILGH16XB.FNT", "ILGH16XB", 8, 16, false, 0, 256},
    {"ILGH24XB.FNT", "ILGH24XB", 12, 24, false, 0, 256},
    {"ILGH32XB.FNT", "ILGH32XB", 16, 32, false, 0, 256},
    {"LATIN32B.FNT", "        ", 16, 32, false, 0, 256},
    {"ILGZ16XB.FNT", "ILGZ16XB", 16, 16, true, 94, 8836},
    {"ILMZ16XB.FNT", "ILMZ16XB", 16, 16, true, 94, 8836},
    {"ILGZ24XB.FNT", "ILGZ24XB", 24, 24, true, 94, 8836},
    // Unicode-coded: no JIS code of the plane reaches any of their glyphs.
    {"MDA_9x14.fnt", "PxPlus I", 9, 14, true, 113, 0},
    {"font8x8.fnt", "FONT8X8 ", 8, 8, true, 7, 0},
};

// GoogleTest finds this by argument-dependent lookup and names the file in its messages; without
// it a parameter would be shown as raw bytes.
void PrintTo(const font_facts& f, std::ostream* os)
{
    *os << f.file;
}

class RealFont : public ::testing::TestWithParam<font_facts> {};

TEST_P(RealFont, CellscopeReportsTheHeaderAndDumpsEveryGlyph)
{
    const font_facts& f = GetParam();
    const fontx2_file font = real_font(f.file);
    // The reader's glyph offsets depend on the row width, so the size is settled before any
    // pattern is compared.
    ASSERT_EQ(font.data.size(), font.declared_size()) << "rows are rounded up to whole bytes in these files";

    // The expected header comes from the table of facts and not from the file, so a header misread
    // in the same way twice still shows. Only the block ranges below are taken from the file.
    std::string report = std::string("FontName: ") + f.name + "\nXSize\t: " + std::to_string(f.xsize) +
                         "\nYSize\t: " + std::to_string(f.ysize) + "\nCodeType: " +
                         (f.zenkaku ? "Zenkaku" : "Hankaku") + "\n";
    if (f.zenkaku) {
        const auto blocks = font.blocks();
        ASSERT_EQ(blocks.size(), static_cast<std::size_t>(f.entries));
        report += "\nCodeTable: " + std::to_string(f.entries) + " entries\n";
        // One line for each block, the Shift_JIS range first and the JIS range in brackets: block
        // 0x8140-0x817E as the first entry gives "Entry #0: 8140-817e (2121-215f)".
        for (std::size_t i = 0; i < blocks.size(); ++i)
            report += "Entry #" + std::to_string(i) + ": " + hex(blocks[i].first) + "-" + hex(blocks[i].second) +
                      " (" + hex(sjis_to_jis(blocks[i].first)) + "-" + hex(sjis_to_jis(blocks[i].second)) + ")\n";
    }

    scratch_dir dir;
    write_file(dir / f.file, font.data);
    const run_result plain = run_program(cellscope_path, {f.file}, {dir.path});
    // 255 is the status expected here of a run that printed its full report, with or without -d.
    EXPECT_EQ(plain.status, 255);
    EXPECT_EQ(plain.out, report);

    const run_result dumped = run_program(cellscope_path, {f.file, "-d"}, {dir.path});
    EXPECT_EQ(dumped.status, 255);
    // This has to stop the test: with output shorter than the report, the substr below would
    // throw.
    ASSERT_EQ(dumped.out.substr(0, report.size()), report);
    const std::string dump = dumped.out.substr(report.size());
    EXPECT_EQ(count_glyphs(dump), f.glyphs_dumped);
    // Compared with == inside EXPECT_TRUE, so that a difference prints one line and not two dumps
    // of up to 8836 glyphs.
    EXPECT_TRUE(dump == expected_dump(font)) << "the dump differs from the file's glyphs";
}

INSTANTIATE_TEST_SUITE_P(TestsFonts, RealFont, ::testing::ValuesIn(every_font),
                         [](const auto& info) { return test_name(info.param.file); });

struct system_fonts {
    bytes mincho = read_sample("mincho16.btron");
    bytes eisu = read_sample("eisu8x16.btron");
};

// Reads a value stored low byte first; an offset past the end throws.
std::uint16_t u16(const bytes& image, std::size_t at)
{
    return static_cast<std::uint16_t>(image.at(at) | image.at(at + 1) << 8);
}

// Whether the BTRON font has a cell for the code: the header's first and last codes are at bytes
// 100 and 102. Row and cell are tested separately because the numeric range alone is too wide:
// 0x2180 lies between 0x2121 and 0x7E7E, but its cell 0x80 is not in the plane.
bool in_range(const bytes& btron, std::uint32_t jis)
{
    const auto row = jis >> 8;
    const auto cell = jis & 0xFF;
    return row >= 0x21 && row <= 0x7E && cell >= 0x21 && cell <= 0x7E && jis >= u16(btron, 100) &&
           jis <= u16(btron, 102);
}

bool blank(const bytes& pattern)
{
    for (const auto b : pattern)
        if (b != 0)
            return false;
    return true;
}

// Codes listed with their mismatch, at most a few of them.
struct mismatches {
    // Every wrong code is kept so that the total is right, while text() lists only the first
    // eight.
    std::vector<std::uint32_t> codes;
    void add(std::uint32_t code) { codes.push_back(code); }
    std::string text() const
    {
        std::string s;
        for (std::size_t i = 0; i < codes.size() && i < 8; ++i)
            s += " " + hex(codes[i]);
        return std::to_string(codes.size()) + " codes:" + s;
    }
};

struct graft_case {
    const char* file;
    bool zenkaku;
};

void PrintTo(const graft_case& c, std::ostream* os)
{
    *os << c.file;
}

class RealFontGraft : public ::testing::TestWithParam<graft_case> {};

TEST_P(RealFontGraft, HarvestGivesBackEveryGlyphBothFontsHold)
{
    const graft_case& c = GetParam();
    const fontx2_file source = real_font(c.file);
    // Both system fonts are kept in memory as they were, since one must change and the other must
    // not.
    const system_fonts before;
    scratch_dir dir;
    write_file(dir / zenkaku_system_font, before.mincho);
    write_file(dir / hankaku_system_font, before.eisu);
    write_file(dir / c.file, source.data);

    const run_result graft = run_program(glyphgraft_path, {c.file}, {dir.path});
    ASSERT_EQ(graft.out, "");
    ASSERT_EQ(graft.status, 0);
    const bytes grafted = read_file(dir / (c.zenkaku ? zenkaku_system_font : hankaku_system_font));
    const bytes& original = c.zenkaku ? before.mincho : before.eisu;
    EXPECT_EQ(grafted.size(), original.size());
    // Without this a graft that did nothing would be noticed only through the glyph comparison
    // further down.
    EXPECT_NE(grafted, original);
    EXPECT_EQ(read_file(dir / (c.zenkaku ? hankaku_system_font : zenkaku_system_font)),
              c.zenkaku ? before.eisu : before.mincho)
        << "the other system font must not change";

    const run_result harvest = run_program(glyphharvest_path, {c.zenkaku ? "z" : "h"}, {dir.path});
    ASSERT_EQ(harvest.out, "");
    ASSERT_EQ(harvest.status, 0);

    mismatches wrong;
    int compared = 0;
    if (c.zenkaku) {
        const fontx2_file harvested{read_file(dir / "jpnzn16x.qlt")};
        for (const auto& [start, end] : harvested.blocks()) {
            // code is wider than the 16-bit end, so the loop also finishes for a block that ends
            // at 0xFFFF, where a 16-bit counter would wrap to 0.
            for (std::uint32_t code = start; code <= end; ++code) {
                const bytes record = *harvested.glyph(code);
                const auto pattern = source.glyph(code);
                // A code with a cell in the system font and a glyph in the source must come back
                // unchanged; a code without a cell must come back blank. A code that has a cell
                // but no source glyph is not judged.
                if (in_range(grafted, sjis_to_jis(code)) && pattern) {
                    ++compared;
                    if (record != *pattern)
                        wrong.add(code);
                } else if (!in_range(grafted, sjis_to_jis(code)) && !blank(record)) {
                    wrong.add(code);  // a code the system font has no cell for comes back blank
                }
            }
        }
        // The exact count keeps a harvested table that is empty or too short from passing with
        // little or nothing compared.
        EXPECT_EQ(compared, 7112) << "every valid Shift_JIS code of the harvested table below row 0x75";
    } else {
        const fontx2_file harvested16{read_file(dir / "jpnhn16x.qlt")};
        const fontx2_file harvested19{read_file(dir / "jpnhn19x.qlt")};
        for (std::uint32_t code = 0; code < 256; ++code) {
            bytes record19 = *harvested19.glyph(code);
            // The 19-row font holds the same 16 rows at one byte each, followed by three blank
            // ones. The tail is checked first, because the resize below cuts it off to make the
            // two records comparable.
            ASSERT_TRUE(blank(bytes(record19.begin() + 16, record19.end()))) << hex(code);
            record19.resize(16);
            const bytes record16 = *harvested16.glyph(code);
            // 0 stands for a code with no full-width form; such a code must be blank in both
            // harvested fonts.
            const std::uint16_t jis = hankaku_to_jis(static_cast<std::int32_t>(code));
            if (jis != 0 && in_range(grafted, jis)) {
                ++compared;
                // The second comparison is against record16, which the first has just matched to
                // the source, so both harvested fonts are tied to it.
                if (record16 != *source.glyph(code) || record19 != record16)
                    wrong.add(code);
            } else if (!blank(record16) || !blank(record19)) {
                wrong.add(code);
            }
        }
        EXPECT_EQ(compared, 158) << "every single-byte code with a full-width form";
    }
    EXPECT_TRUE(wrong.codes.empty()) << wrong.text();
}

// Only fonts that fit the cells: 16 x 16 takes 2 bytes a row and 32 a glyph, 8 x 16 takes 1 byte a
// row and 16 a glyph.
INSTANTIATE_TEST_SUITE_P(TestsFonts, RealFontGraft,
                         ::testing::Values(graft_case{"ILGZ16XB.FNT", true}, graft_case{"ILMZ16XB.FNT", true},
                                           graft_case{"ILGH16XB.FNT", false}),
                         [](const auto& info) { return test_name(info.param.file); });

// Both fonts cover the whole plane, so once grafted the BTRON font's dump is
// the FONTX2 font's dump, glyph for glyph.
TEST(RealFontRoad, GridscopeShowsWhatCellscopeShowsForAFullPlaneFont)
{
    for (const char* file : {"ILGZ16XB.FNT", "ILMZ16XB.FNT"}) {
        SCOPED_TRACE(file);
        scratch_dir dir;
        write_file(dir / zenkaku_system_font, read_sample("mincho16.btron"));
        write_file(dir / file, real_font(file).data);
        // The graft must succeed first, or gridscope would be dumping the sample's own glyphs.
        ASSERT_EQ(run_program(glyphgraft_path, {file}, {dir.path}).status, 0);

        const std::string cells = run_program(cellscope_path, {file, "-d"}, {dir.path}).out;
        const std::string grid = run_program(gridscope_path, {zenkaku_system_font, "-d"}, {dir.path}).out;
        // The two programs print different headers, so the comparison starts at the first glyph of
        // each. The assertions below guard substr, which throws when given npos.
        const auto cells_glyphs = cells.find("\n>");
        const auto grid_glyphs = grid.find("\n>");
        ASSERT_NE(cells_glyphs, std::string::npos);
        ASSERT_NE(grid_glyphs, std::string::npos);
        EXPECT_EQ(count_glyphs(grid.substr(grid_glyphs + 1)), 8836u);
        EXPECT_TRUE(cells.substr(cells_glyphs) == grid.substr(grid_glyphs)) << "the two dumps differ";
    }
}

// A file replaced by renaming another over it gets a different inode even when the bytes are
// equal. A failed stat throws, so two failures cannot pass for two equal inodes.
ino_t inode_of(const fs::path& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path.string());
    return st.st_ino;
}

// Rows wider than the cell's, or patterns beyond the 32-byte glyph buffer.
class RealFontRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFontRefused, GraftFailsAndLeavesBothSystemFontsAsTheyWere)
{
    const char* file = GetParam();
    const system_fonts before;
    scratch_dir dir;
    write_file(dir / zenkaku_system_font, before.mincho);
    write_file(dir / hankaku_system_font, before.eisu);
    write_file(dir / file, real_font(file).data);
    // Inodes and listing are taken after the last setup write and before the run, so any
    // difference is the program's doing. The listing also catches a temporary file left behind.
    const ino_t mincho_inode = inode_of(dir / zenkaku_system_font);
    const ino_t eisu_inode = inode_of(dir / hankaku_system_font);
    const auto listing = list_dir(dir.path);

    const run_result r = run_program(glyphgraft_path, {file}, {dir.path});
    EXPECT_EQ(r.out, "failed.\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(read_file(dir / zenkaku_system_font), before.mincho);
    EXPECT_EQ(read_file(dir / hankaku_system_font), before.eisu);
    EXPECT_EQ(inode_of(dir / zenkaku_system_font), mincho_inode) << "the file must not even be replaced";
    EXPECT_EQ(inode_of(dir / hankaku_system_font), eisu_inode) << "the file must not even be replaced";
    EXPECT_EQ(list_dir(dir.path), listing);
}

INSTANTIATE_TEST_SUITE_P(TestsFonts, RealFontRefused,
                         ::testing::Values("ILGZ24XB.FNT",   // 24 x 24: 3 bytes a row, 72-byte glyphs
                                           "ILGH24XB.FNT",   // 12 x 24: 2 bytes a row for an 8-dot cell
                                           "ILGH32XB.FNT",   // 16 x 32: 2 bytes a row, 64-byte glyphs
                                           "LATIN32B.FNT",   // 16 x 32 as well
                                           "font8x8.fnt"),   // Zenkaku of 1 byte a row for a 16-dot cell
                         [](const auto& info) { return test_name(info.param); });

// 9 x 14 rows take 2 bytes like the cell's and a glyph 28 bytes, so the font
// is taken; but its codes are Unicode values, none of them valid Shift_JIS, so
// no glyph reaches the plane.
TEST(RealFontRoad, UnicodeCodedZenkakuFontIsTakenAndChangesNoGlyph)
{
    const system_fonts before;
    scratch_dir dir;
    write_file(dir / zenkaku_system_font, before.mincho);
    write_file(dir / hankaku_system_font, before.eisu);
    write_file(dir / "MDA_9x14.fnt", real_font("MDA_9x14.fnt").data);
    const auto listing = list_dir(dir.path);

    const run_result r = run_program(glyphgraft_path, {"MDA_9x14.fnt"}, {dir.path});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    // Contents and names are compared here, but not inodes: the run succeeds, so rewriting a font
    // with the same bytes is allowed.
    EXPECT_EQ(read_file(dir / zenkaku_system_font), before.mincho);
    EXPECT_EQ(read_file(dir / hankaku_system_font), before.eisu);
    EXPECT_EQ(list_dir(dir.path), listing);
}

}  // namespace
