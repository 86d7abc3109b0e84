/*
 * Runs the glyphgraft program in scratch directories and compares the files it leaves, byte for
 * byte, with images worked out here. A graft_dir writes two system fonts and keeps their original
 * bytes; a test adds a FONTX2 file, runs the program and reads the font back. The expected font
 * starts as a copy of the original, and put_cell lays stored_pattern into the cells that should
 * change, so one comparison covers both the cells written and those left alone. Tests of refusals
 * and failed saves take a snapshot of the directory once the setup is complete and compare it
 * after the run.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "font_builders.h"
#include "char_codes.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using code_entries = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// Relative to the directory the program runs in. The message expected on standard error spells
// this name out, so the two must change together.
const std::string fontx2_name = "font.fnt";

// Both builders fill glyphs with glyph_byte, so the FONTX2 glyphs are
// inverted: no stored glyph can then look like the cell it replaces.
bytes inverted_from(bytes font, std::size_t glyph_area)
{
    // Bytes before glyph_area, the header and any CodeTable, stay as built; inverting them would
    // spoil the signature and sizes the program checks.
    for (std::size_t i = glyph_area; i < font.size(); ++i)
        font[i] ^= 0xFF;
    return font;
}

// The glyphs follow a header of 17 bytes, whose last byte, at offset 16, is the CodeType.
bytes hankaku_fontx2(std::uint8_t xsize, std::uint8_t ysize)
{
    return inverted_from(fontx2_hankaku(xsize, ysize), 17);
}

// One byte more than the half-width header, then 4 bytes for each block's start and end. Two
// blocks put the first glyph at 18 + 4 * 2 = 26, the size at which the refusal test cuts a font to
// leave it a CodeTable and no glyphs.
bytes zenkaku_fontx2(std::uint8_t xsize, std::uint8_t ysize, const code_entries& entries)
{
    return inverted_from(fontx2_zenkaku(xsize, ysize, entries), 18 + 4 * entries.size());
}

// What a cell holds after FONTX2 glyph `slot` of `glyph_size` bytes went in:
// the glyph's rows, cut to the cell or followed by blank rows.
bytes stored_pattern(std::uint32_t slot, std::size_t glyph_size, std::size_t cell_size)
{
    // Starts out blank, so the rows a short glyph does not reach are already right.
    bytes pattern(cell_size, 0);
    // Cutting by bytes cuts whole rows only because glyph and cell have equally long rows: 1 byte
    // half-width, 2 full-width. A 16 x 8 glyph fills 16 of a cell's 32 bytes and leaves 8 rows
    // blank; an 8 x 19 glyph gives 16 of its 19.
    for (std::size_t i = 0; i < std::min(glyph_size, cell_size); ++i)
        pattern[i] = glyph_byte(slot, static_cast<std::uint32_t>(i)) ^ 0xFF;
    return pattern;
}

// Gathers cell k row by row into the layout stored_pattern uses, asking btron_cell_byte for each
// byte's place in the image. The image must be as large as p says, since nothing here checks the
// index.
bytes cell_bytes(const bytes& image, const btron_params& p, std::int64_t k)
{
    bytes pattern;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width / 8; ++x)
            pattern.push_back(image[static_cast<std::size_t>(btron_cell_byte(p, k, y, x))]);
    return pattern;
}

// The inverse of cell_bytes. The pattern must hold at least height * width / 8 bytes; for 16 x 16
// cells the second byte of row 3 comes from pattern[3 * 2 + 1], byte 7.
void put_cell(bytes& image, const btron_params& p, std::int64_t k, const bytes& pattern)
{
    const int b = p.width / 8;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < b; ++x)
            image[static_cast<std::size_t>(btron_cell_byte(p, k, y, x))] = pattern[static_cast<std::size_t>(y * b + x)];
}

// Cells are numbered from 0, so the cell of the last code, plus one, is their number.
std::int64_t cell_count(const btron_params& p)
{
    return btron_cell_of(p, p.bottom) + 1;
}

// Counts the cells that differ at all, each once. Tests compare it with a number known beforehand,
// which also catches an expected image that was itself built wrong. Both images must have the
// layout p describes.
int changed_cells(const bytes& before, const bytes& after, const btron_params& p)
{
    int changed = 0;
    for (std::int64_t k = 0; k < cell_count(p); ++k)
        changed += cell_bytes(before, p, k) != cell_bytes(after, p, k);
    return changed;
}

// A scratch directory holding both system fonts.
struct graft_dir {
    scratch_dir dir;
    // The bytes as first written. A test that puts another font in the file's place has to keep
    // its own copy to compare with.
    bytes hankaku = btron_font(hankaku_cells());
    bytes zenkaku = btron_font(zenkaku_cells());

    // Both fonts are written even for tests that graft into one, so that a graft into the wrong
    // font shows up as a change.
    graft_dir()
    {
        write_file(dir / hankaku_system_font, hankaku);
        write_file(dir / zenkaku_system_font, zenkaku);
    }

    // Runs the program inside the directory, where it finds the system fonts and relative names
    // such as font.fnt. A file_size_limit is given only by the test of failed saves.
    run_result graft(const std::vector<std::string>& args, std::int64_t file_size_limit = -1) const
    {
        return run_in(dir, glyphgraft_path, args, file_size_limit);
    }
};

TEST(Glyphgraft, WithoutArgumentPrintsTheUsageLineOnly)
{
    graft_dir d;
    const auto before = snapshot(d.dir.path);
    expect_run(d.graft({}), {255, "usage: glyphgraft [fontname]\n"}, "no argument");
    EXPECT_EQ(snapshot(d.dir.path), before);
}

// With both system fonts usable, a file that were not refused would be
// grafted and change one of them.
TEST(Glyphgraft, RefusesFilesThatAreNoFittingFontx2)
{
    // What stands under the FONTX2 name: a file with the case's bytes, nothing, or a directory.
    enum class entry { file, none, directory };
    struct refused {
        const char* what;
        bytes fontx2;
        entry kind = entry::file;
    };
    // Takes the font by value, as the next two helpers do, so the fonts shared by the cases below
    // stay intact.
    auto with_byte = [](bytes font, std::size_t offset, std::uint8_t value) {
        font[offset] = value;
        return font;
    };
    // Copies 6 characters without the closing zero, so the signature must have at least that many.
    auto with_signature = [](bytes font, const char* signature) {
        std::copy(signature, signature + 6, font.begin());
        return font;
    };
    auto cut = [](bytes font, std::size_t size) {
        font.resize(size);
        return font;
    };
    const bytes hankaku = hankaku_fontx2(8, 16);
    // 63 codes in the first block and 94 in the second, so 157 glyphs of 32 bytes follow the
    // CodeTable. The table takes bytes 18 to 25: a cut at 21 falls inside its first block, one at
    // 26 just behind it.
    const bytes zenkaku = zenkaku_fontx2(16, 16, {{0x8140, 0x817E}, {0x889F, 0x88FC}});
    // Dots are rounded up to whole bytes, so 12 dots take 2 bytes a row, as 16 do. The sizes just
    // past what is accepted are 33 bytes for a half-width glyph and 34 for a full-width one.
    // Glyphs of no rows need no bytes, so such a file is complete however many codes its blocks
    // name, and has to be refused for its size of glyph rather than for missing data.
    const refused cases[] = {
        {"missing file", {}, entry::none},
        {"a directory", {}, entry::directory},
        {"empty file", {}},
        {"signature alone", {'F', 'O', 'N', 'T', 'X', '2'}},
        {"lower-case signature", with_signature(hankaku, "fontx2")},
        {"other signature", with_signature(hankaku, "FONTX3")},
        {"CodeType 2", with_byte(hankaku, 16, 2)},
        {"CodeType 2 with a CodeTable", with_byte(zenkaku, 16, 2)},
        {"half-width header alone", cut(hankaku, 17)},
        {"half-width one byte short", cut(hankaku, hankaku.size() - 1)},
        {"full-width one byte short", cut(zenkaku, zenkaku.size() - 1)},
        {"full-width cut inside its CodeTable", cut(zenkaku, 21)},
        {"full-width CodeTable without glyphs", cut(zenkaku, 26)},
        {"half-width rows of 2 bytes (16 x 16)", hankaku_fontx2(16, 16)},
        {"half-width rows of 2 bytes (12 x 16)", hankaku_fontx2(12, 16)},
        {"half-width rows of 0 bytes (0 x 16)", hankaku_fontx2(0, 16)},
        {"half-width glyphs of 33 bytes (8 x 33)", hankaku_fontx2(8, 33)},
        {"half-width glyphs of no rows (8 x 0)", hankaku_fontx2(8, 0)},
        {"full-width glyphs of no rows (16 x 0)", zenkaku_fontx2(16, 0, {{0x0000, 0xFFFF}, {0x8140, 0x817E}})},
        {"full-width rows of 1 byte (8 x 16)", zenkaku_fontx2(8, 16, {{0x8140, 0x817E}})},
        {"full-width rows of 3 bytes (24 x 24)", zenkaku_fontx2(24, 24, {{0x8140, 0x817E}})},
        {"full-width glyphs of 34 bytes (16 x 17)", zenkaku_fontx2(16, 17, {{0x8140, 0x817E}})},
    };
    for (const refused& c : cases) {
        graft_dir d;
        // For entry::none neither branch runs, and the name given to the program does not exist.
        if (c.kind == entry::file)
            write_file(d.dir / fontx2_name, c.fontx2);
        else if (c.kind == entry::directory)
            fs::create_directory(d.dir / fontx2_name);
        // Taken after the setup, so it covers the FONTX2 file along with both system fonts.
        const auto before = snapshot(d.dir.path);
        expect_run(d.graft({fontx2_name}), converter_failure, c.what);
        EXPECT_EQ(snapshot(d.dir.path), before) << c.what;
    }
}

TEST(Glyphgraft, UnsuitableSystemFontFailsAndStaysUntouched)
{
    enum class entry { font, none, directory };
    struct unsuitable {
        const char* what;
        bool full_width;
        // Used for entry::font alone; the other kinds put no font in the file.
        btron_params font;
        entry kind = entry::font;
    };
    // Cells of 8 x 16 suit the half-width font yet are refused in the full-width one, so what
    // counts as suitable depends on which font is being grafted.
    const unsuitable cases[] = {
        {"half-width: missing", false, hankaku_cells(), entry::none},
        {"half-width: a directory", false, hankaku_cells(), entry::directory},
        {"half-width: format 1", false, with_image_format(hankaku_cells(), 1)},
        {"half-width: 8 x 19 cells", false, with_cell_size(hankaku_cells(), 8, 19, 3)},
        {"half-width: 16 x 16 cells", false, with_cell_size(hankaku_cells(), 16, 16, 4)},
        {"full-width: missing", true, zenkaku_cells(), entry::none},
        {"full-width: a directory", true, zenkaku_cells(), entry::directory},
        {"full-width: format 1", true, with_image_format(zenkaku_cells(), 1)},
        {"full-width: 24 x 24 cells", true, with_cell_size(zenkaku_cells(), 24, 24, 72)},
        {"full-width: 16 x 8 cells", true, with_cell_size(zenkaku_cells(), 16, 8, 64)},
        {"full-width: 8 x 16 cells", true, with_cell_size(zenkaku_cells(), 8, 16, 32)},
    };
    for (const unsuitable& c : cases) {
        graft_dir d;
        const std::string& name = c.full_width ? zenkaku_system_font : hankaku_system_font;
        // The constructor has already put a usable font here. It has to go for the missing case,
        // and before a directory can take its name.
        fs::remove(d.dir / name);
        if (c.kind == entry::font)
            write_file(d.dir / name, btron_font(c.font));
        else if (c.kind == entry::directory)
            fs::create_directory(d.dir / name);
        // The FONTX2 font is a usable one of the matching width, which leaves the system font as
        // the only reason to fail.
        write_file(d.dir / fontx2_name,
                   c.full_width ? zenkaku_fontx2(16, 16, {{0x8140, 0x817E}}) : hankaku_fontx2(8, 16));
        const auto before = snapshot(d.dir.path);
        expect_run(d.graft({fontx2_name}), converter_failure, c.what);
        EXPECT_EQ(snapshot(d.dir.path), before) << c.what;
    }
}

TEST(Glyphgraft, HalfWidthGlyphsFillTheCellsOfTheirFullWidthForms)
{
    struct size {
        std::uint8_t xsize;
        std::uint8_t ysize;
    };
    // 8 x 19 and 8 x 32 keep their top 16 rows; 8 x 8 and 4 x 8 get 8 blank rows.
    for (const auto [xsize, ysize] : {size{8, 16}, size{8, 19}, size{8, 32}, size{8, 8}, size{4, 8}, size{7, 16}}) {
        const std::string what = std::to_string(xsize) + " x " + std::to_string(ysize);
        graft_dir d;
        write_file(d.dir / fontx2_name, hankaku_fontx2(xsize, ysize));
        const btron_params p = hankaku_cells();
        // Widths of 4, 7 and 8 dots all take one byte a row, so a glyph has as many bytes as rows.
        const std::size_t glyph_size = ysize;
        bytes expected = d.hankaku;
        // A half-width font has no CodeTable: the code is itself the slot. hankaku_to_jis gives 0
        // for a code without a full-width form, and such a code must leave every cell alone.
        for (std::uint32_t code = 0; code < 256; ++code)
            if (const std::uint16_t jis = hankaku_to_jis(static_cast<std::int32_t>(code)); jis != 0)
                put_cell(expected, p, btron_cell_of(p, jis), stored_pattern(code, glyph_size, 16));

        // Further arguments are ignored.
        expect_run(d.graft({fontx2_name, "extra", zenkaku_system_font}), converter_success, what);
        const bytes after = read_file(d.dir / hankaku_system_font);
        EXPECT_EQ(after.size(), d.hankaku.size()) << what;
        // -1 means that the two images do not differ anywhere.
        EXPECT_EQ(first_difference(after, expected), -1) << what;
        // 98 of the 256 codes have no full-width form, which leaves 158.
        EXPECT_EQ(changed_cells(d.hankaku, after, p), 158) << what;
        // This code and the next are written out, because the expected image relies on
        // hankaku_to_jis and would share a mistake made there: half-width A, 0x41, belongs at
        // 0x2341, and half-width katakana A, 0xB1, at 0x2522.
        EXPECT_EQ(cell_bytes(after, p, btron_cell_of(p, 0x2341)), stored_pattern(0x41, glyph_size, 16)) << what;
        EXPECT_EQ(cell_bytes(after, p, btron_cell_of(p, 0x2522)), stored_pattern(0xB1, glyph_size, 16)) << what;
        // Its name was among the extra arguments, and still it must not change.
        EXPECT_EQ(read_file(d.dir / zenkaku_system_font), d.zenkaku) << what;
        // The two system fonts and the FONTX2 file: no temporary file stays behind.
        EXPECT_EQ(list_dir(d.dir.path).size(), 3u) << what;
    }
}

TEST(Glyphgraft, FullWidthGlyphsGoToTheCellsOfTheirJisCodes)
{
    const code_entries entries = {
        {0x8140, 0x8142},  // slots 0-2
        {0x8141, 0x8143},  // slots 3-5: 0x8141 and 0x8142 keep the glyphs of the first block
        {0x817E, 0x8180},  // slots 6-8: 0x817F is no Shift_JIS code
        {0x8250, 0x824F},  // start above end: no code and no slot
        {0x889F, 0x88A0},  // slots 9-10
        {0xFFFE, 0xFFFF},  // slots 11-12: no JIS code, and the block ends after 0xFFFF
    };
    struct stored {
        std::uint16_t jis;
        std::uint32_t slot;
    };
    // Slots run on through the blocks even where a glyph is not used. The second block starts at
    // slot 3 with 0x8141, so 0x8143, JIS 0x2124, has slot 5; 0x817F uses up slot 7, so 0x8180, JIS
    // 0x2160, has slot 8.
    const stored expected_cells[] = {
        {0x2121, 0}, {0x2122, 1}, {0x2123, 2}, {0x2124, 5}, {0x215F, 6}, {0x2160, 8}, {0x3021, 9}, {0x3022, 10},
    };
    struct size {
        std::uint8_t xsize;
        std::uint8_t ysize;
    };
    // 12 dots still take 2 bytes a row; 16 x 8 glyphs get 8 blank rows.
    for (const auto [xsize, ysize] : {size{16, 16}, size{12, 16}, size{16, 8}}) {
        const std::string what = std::to_string(xsize) + " x " + std::to_string(ysize);
        graft_dir d;
        write_file(d.dir / fontx2_name, zenkaku_fontx2(xsize, ysize, entries));
        const btron_params p = zenkaku_cells();
        bytes expected = d.zenkaku;
        for (const stored& s : expected_cells)
            put_cell(expected, p, btron_cell_of(p, s.jis), stored_pattern(s.slot, 2u * ysize, 32));

        expect_run(d.graft({fontx2_name}), converter_success, what);
        const bytes after = read_file(d.dir / zenkaku_system_font);
        EXPECT_EQ(after.size(), d.zenkaku.size()) << what;
        EXPECT_EQ(first_difference(after, expected), -1) << what;
        // Of the 13 slots, 3 and 4 repeat earlier codes and 7, 11 and 12 have no JIS code, which
        // leaves 8.
        EXPECT_EQ(changed_cells(d.zenkaku, after, p), 8) << what;
        EXPECT_EQ(read_file(d.dir / hankaku_system_font), d.hankaku) << what;
        EXPECT_EQ(list_dir(d.dir.path).size(), 3u) << what;
    }
}

// A system font whose first code is past the start of its row: a code whose
// cell byte lies below the top's still gets a cell of its own.
TEST(Glyphgraft, CodesBelowTheTopsCellByteKeepCellsOfTheirOwn)
{
    // A row has 94 cells. From a top of 0x2130, code 0x2221 is one row on and 15 cells back, 94 -
    // 15 = 79; code 0x2365 is two rows and 53 cells on, 188 + 53 = 241.
    btron_params p = zenkaku_cells();
    p.top = 0x2130;
    graft_dir d;
    const bytes before = btron_font(p);
    write_file(d.dir / zenkaku_system_font, before);
    // JIS 0x2221 (cell 79) and 0x2365 (cell 241).
    write_file(d.dir / fontx2_name, zenkaku_fontx2(16, 16, {{0x819F, 0x819F}, {0x8285, 0x8285}}));
    bytes expected = before;
    // The cell numbers are written out rather than taken from btron_cell_of, so the arithmetic is
    // checked against fixed values.
    put_cell(expected, p, 79, stored_pattern(0, 32, 32));
    put_cell(expected, p, 241, stored_pattern(1, 32, 32));

    expect_run(d.graft({fontx2_name}), converter_success, "top 0x2130");
    const bytes after = read_file(d.dir / zenkaku_system_font);
    EXPECT_EQ(first_difference(after, expected), -1);
    EXPECT_EQ(changed_cells(before, after, p), 2);
}

// Gives 0 if the file cannot be examined. An inode shows that a file was replaced even when the
// new one holds the same bytes.
ino_t inode_of(const fs::path& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A font none of whose codes reaches a cell (its CodeTable in another
// character set, say) succeeds as before but says so on standard error, and
// the system font is not written: it keeps its very file.
TEST(Glyphgraft, FontWithoutACodeOfTheSystemFontSaysSoAndWritesNothing)
{
    struct graft_case {
        const char* what;
        bytes fontx2;
        bool full_width = true;
    };
    // Each block fails to reach a cell in its own way. 0x8940 is a proper Shift_JIS code but maps
    // to JIS 0x3121, a row past the font's end. JIS and Unicode codes read as Shift_JIS begin with
    // 0x21, 0x30 or 0x4E, none of which is a lead byte.
    const graft_case cases[] = {
        {"no block", zenkaku_fontx2(16, 16, {})},
        {"trail byte 0x7F", zenkaku_fontx2(16, 16, {{0x817F, 0x817F}})},
        {"JIS row above the font", zenkaku_fontx2(16, 16, {{0x8940, 0x8942}})},
        {"lead byte 0xF0", zenkaku_fontx2(16, 16, {{0xF040, 0xF041}})},
        {"block ending at 0xFFFF", zenkaku_fontx2(16, 16, {{0xFFF0, 0xFFFF}})},
        {"start above end", zenkaku_fontx2(16, 16, {{0x8150, 0x8140}})},
        {"JIS codes", zenkaku_fontx2(16, 16, {{0x2121, 0x217E}, {0x3021, 0x307E}})},
        {"Unicode codes", zenkaku_fontx2(16, 16, {{0x3000, 0x30FF}, {0x4E00, 0x4EFF}})},
        {"half-width codes into a font of kanji only", hankaku_fontx2(8, 16), false},
    };
    for (const graft_case& c : cases) {
        graft_dir d;
        const std::string& system_font = c.full_width ? zenkaku_system_font : hankaku_system_font;
        // The full-width forms of half-width codes lie in rows below 0x30, so a font that starts
        // at 0x3021 has a cell for none of them.
        if (!c.full_width)
            write_file(d.dir / system_font, btron_font(hankaku_cells(0x3021, 0x307E)));
        write_file(d.dir / fontx2_name, c.fontx2);
        const auto before = snapshot(d.dir.path);
        const ino_t inode = inode_of(d.dir / system_font);
        // Run without graft(), because this result also carries what went to standard error.
        const full_run_result result = run_program_in(d.dir.path, glyphgraft_path, {fontx2_name});
        expect_run({result.status, result.out}, converter_success, c.what);
        EXPECT_EQ(result.err, "glyphgraft: no glyph of font.fnt has a code in the system font; nothing changed\n")
            << c.what;
        EXPECT_EQ(snapshot(d.dir.path), before) << c.what;
        EXPECT_EQ(inode_of(d.dir / system_font), inode) << c.what;
    }

    // One glyph that has a cell, and the font is written, with nothing said.
    graft_dir d;
    // The first block stores nothing but takes 256 slots; one usable code after it is enough for
    // the font to be written and the message to stay away.
    write_file(d.dir / fontx2_name, zenkaku_fontx2(16, 16, {{0x3000, 0x30FF}, {0x8140, 0x8140}}));
    const full_run_result result = run_program_in(d.dir.path, glyphgraft_path, {fontx2_name});
    expect_run({result.status, result.out}, converter_success, "one glyph");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(changed_cells(d.zenkaku, read_file(d.dir / zenkaku_system_font), zenkaku_cells()), 1);
}

// JIS code 0 stands for no character: in a system font whose range holds it,
// neither a Shift_JIS code without a JIS code (trail byte 0x7F) nor code 0
// of the CodeTable goes there. The user area (lead bytes 0xF0 and up, JIS
// rows above 0x7E) is found by its own codes where the range holds its rows.
TEST(Glyphgraft, CodeZeroStoresNothingAndUserAreaCodesFindTheirGlyphs)
{
    struct stored {
        std::uint16_t jis;
        std::uint32_t slot;
    };
    struct graft_case {
        const char* what;
        btron_params font;
        code_entries entries;
        std::vector<stored> cells;  // every cell that changes
    };
    // With a top of 0, a code of 0 would pass a plain range check and land in cell 0.
    btron_params from_zero = zenkaku_cells();
    from_zero.top = 0x0000;
    from_zero.bottom = 0x2160;
    btron_params high_rows = zenkaku_cells();
    high_rows.top = 0x7E21;
    high_rows.bottom = 0x7F7E;
    // A code 0 in the CodeTable stores nothing but still takes slot 0, so the same later codes
    // move from slots 0 and 2 to 1 and 3. Around the end of row 0x7E, 0xEFFC is JIS 0x7E7E and
    // 0xF040 follows it as 0x7F21.
    const graft_case cases[] = {
        {"trail byte 0x7F", from_zero, {{0x817E, 0x8180}}, {{0x215F, 0}, {0x2160, 2}}},
        {"code 0 in the CodeTable", from_zero, {{0x0000, 0x0000}, {0x817E, 0x8180}}, {{0x215F, 1}, {0x2160, 3}}},
        {"rows above 0x7E", high_rows, {{0xEFFC, 0xEFFC}, {0xF040, 0xF041}}, {{0x7E7E, 0}, {0x7F21, 1}, {0x7F22, 2}}},
        {"rows above 0x7E, code 0 in the CodeTable", high_rows, {{0x0000, 0x0000}, {0xF040, 0xF041}},
         {{0x7F21, 1}, {0x7F22, 2}}},
    };
    for (const graft_case& c : cases) {
        graft_dir d;
        const bytes before = btron_font(c.font);
        write_file(d.dir / zenkaku_system_font, before);
        write_file(d.dir / fontx2_name, zenkaku_fontx2(16, 16, c.entries));
        bytes expected = before;
        for (const stored& s : c.cells)
            put_cell(expected, c.font, btron_cell_of(c.font, s.jis), stored_pattern(s.slot, 32, 32));

        expect_run(d.graft({fontx2_name}), converter_success, c.what);
        const bytes after = read_file(d.dir / zenkaku_system_font);
        EXPECT_EQ(first_difference(after, expected), -1) << c.what;
        // The list names every cell that changes, so a glyph stored under code 0 would raise this
        // count.
        EXPECT_EQ(changed_cells(before, after, c.font), static_cast<int>(c.cells.size())) << c.what;
    }

    // A half-width font from code 0: the 98 codes without a full-width form
    // leave cell 0 alone.
    graft_dir d;
    // The range runs from code 0 through the katakana row, so all 158 full-width forms still have
    // their cells.
    const btron_params p = hankaku_cells(0x0000, 0x257E);
    const bytes before = btron_font(p);
    write_file(d.dir / hankaku_system_font, before);
    write_file(d.dir / fontx2_name, hankaku_fontx2(8, 16));
    expect_run(d.graft({fontx2_name}), converter_success, "half-width from code 0");
    const bytes after = read_file(d.dir / hankaku_system_font);
    EXPECT_EQ(cell_bytes(after, p, 0), cell_bytes(before, p, 0));
    EXPECT_EQ(changed_cells(before, after, p), 158);
}

TEST(Glyphgraft, GraftsAFontReadFromAPipeAsFromTheFile)
{
    const std::string name = sample_path("shnm8x16r.fnt");
    graft_dir from_file;
    expect_run(from_file.graft({name}), converter_success, "from the file");
    graft_dir from_pipe;
    // A pipe cannot be rewound and does not tell its size beforehand, so the program has to read
    // it through to its end.
    feeding_pipe pipe(read_file(name));
    expect_run(from_pipe.graft({pipe.name}), converter_success, "from a pipe");
    const bytes grafted = read_file(from_pipe.dir / hankaku_system_font);
    // Without this, two runs that both changed nothing would pass the comparison that follows.
    EXPECT_NE(grafted, from_pipe.hankaku);
    EXPECT_EQ(grafted, read_file(from_file.dir / hankaku_system_font));
}

TEST(Glyphgraft, RewrittenSystemFontKeepsItsPermissionBits)
{
    // Each mode lets the owner write, unlike those of the next test. They differ in the other
    // bits, so a new file given one fixed mode would fail.
    for (const int mode : {0600, 0640, 0604, 0200}) {
        graft_dir d;
        write_file(d.dir / fontx2_name, hankaku_fontx2(8, 16));
        ASSERT_TRUE(set_mode(d.dir / hankaku_system_font, mode));
        expect_run(d.graft({fontx2_name}), converter_success, std::to_string(mode));
        EXPECT_EQ(mode_of(d.dir / hankaku_system_font), mode);
        EXPECT_EQ(changed_cells(d.hankaku, read_file(d.dir / hankaku_system_font), hankaku_cells()), 158);
        EXPECT_EQ(list_dir(d.dir.path).size(), 3u);
    }
}

// A mode that lets nobody write the font is the font's own rule: root, who
// could write it all the same, leaves it alone too.
TEST(Glyphgraft, SystemFontThatNobodyMayWriteIsNotReplaced)
{
    for (const int mode : {0444, 0400, 0555, 0000}) {
        graft_dir d;
        write_file(d.dir / fontx2_name, hankaku_fontx2(8, 16));
        ASSERT_TRUE(set_mode(d.dir / hankaku_system_font, mode));
        const auto before = snapshot(d.dir.path);
        const run_result result = d.graft({fontx2_name});
        // Unreadable as a user other than root: refused all the same.
        expect_run(result, converter_failure, std::to_string(mode));
        // Checked first, as the next step sets another mode.
        EXPECT_EQ(mode_of(d.dir / hankaku_system_font), mode);
        ASSERT_TRUE(set_mode(d.dir / hankaku_system_font, 0600));
        EXPECT_EQ(snapshot(d.dir.path), before) << mode;
    }
}

// The file-size limit makes the write of the new system font fail part way.
TEST(Glyphgraft, FailedSaveLeavesTheSystemFontAsItWas)
{
    for (const bool full_width : {false, true}) {
        graft_dir d;
        write_file(d.dir / fontx2_name,
                   full_width ? zenkaku_fontx2(16, 16, {{0x8140, 0x81FC}}) : hankaku_fontx2(8, 16));
        const std::int64_t size = static_cast<std::int64_t>(full_width ? d.zenkaku.size() : d.hankaku.size());
        // Taken once for all limits: the runs share the directory, so each failure has to leave it
        // just as the first run found it.
        const auto before = snapshot(d.dir.path);
        // From no byte at all up to one byte short of the whole font, so the write fails at its
        // start, in the middle and at the very end.
        for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{1}, std::int64_t{128}, size / 2, size - 1}) {
            const std::string what = (full_width ? "full-width, limit " : "half-width, limit ") + std::to_string(limit);
            expect_run(d.graft({fontx2_name}, limit), converter_failure, what);
            EXPECT_EQ(snapshot(d.dir.path), before) << what;
        }
        // The limit alone is what failed.
        expect_run(d.graft({fontx2_name}, size), converter_success, "limit of the font's size");
        EXPECT_NE(snapshot(d.dir.path), before);
        // Neither the failed saves nor the one that worked may leave a partly written file behind.
        EXPECT_EQ(list_dir(d.dir.path).size(), 3u);
    }
}

TEST(Glyphgraft, ReadOnlyDirectoryLeavesTheSystemFontAsItWas)
{
    // Root may write any directory, so a second user runs the graft there.
    graft_dir d;
    write_file(d.dir / fontx2_name, hankaku_fontx2(8, 16));
    const bool as_root = geteuid() == 0;
    if (as_root) {
        // The second user owns the font and so could write to it, which leaves the directory's
        // mode as what stands in the way.
        ASSERT_EQ(chown((d.dir / hankaku_system_font).c_str(), nobody_id, nobody_id), 0);
    }
    const auto before = snapshot(d.dir.path);
    // Files can still be opened by name, but none can be created, renamed or removed.
    ASSERT_TRUE(set_mode(d.dir.path, 0555));
    const run_result result = as_root ? run_as_nobody(d.dir, glyphgraft_path, {fontx2_name}) : d.graft({fontx2_name});
    // Made writable again before anything is judged, so that the directory can be cleared whether
    // the test passes, fails or is skipped.
    ASSERT_TRUE(set_mode(d.dir.path, 0700));
    if (result.status == -1)
        GTEST_SKIP() << "no second user to run the program as";
    expect_run(result, converter_failure, "read-only directory");
    EXPECT_EQ(snapshot(d.dir.path), before);
}

}  // namespace
