/*
 * Runs the gridscope program as a separate process and compares its output and exit status with
 * what the font bytes call for. A test usually builds a font from btron_params, patches bytes in
 * it, writes it to a scratch directory and runs the program there. The expected text is
 * btron_report of the same bytes, followed under -d by glyph text from the pattern helpers. One
 * test pins btron_report to literal text, so the others can rely on it. The sample tests split a
 * real dump into glyph blocks, and the truncation suite uses those blocks as the reference for cut
 * copies of the same file.
 */
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "font_builders.h"
#include "font_models.h"
#include "program_run.h"

namespace {

// The usage line is cellscope's, word for word.
const std::string usage = "usage:\tcellscope [filename] [-d]\n";
// Compared with the captured output as a whole, so no report may come before it.
const std::string load_failure = "fontdata load failure\n";
// The exit status expected from every kind of run here: usage, load failure, plain report and
// dump. It therefore can't tell success from failure; only the text does.
constexpr int status = 255;

// Runs the program with dir as its working directory, so tests can pass bare names such as
// "font.btron", or a file that is itself called "-d".
run_result gridscope(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_in(dir, gridscope_path, args);
}

// A name runs to the first zero byte or to the end of the image.
std::string name_at(const bytes& image, std::size_t offset)
{
    std::string name;
    // The limit is the image and not the field, so an unterminated name runs on into the fields
    // behind it. In an image of 300 'x' bytes the name at offset 10 is 290 characters long. An
    // offset past the end gives an empty name.
    for (std::size_t i = offset; i < image.size() && image[i] != 0; ++i)
        name += static_cast<char>(image[i]);
    return name;
}

// The report of an image, every byte outside it read as zero.
std::string btron_report(const bytes& image)
{
    // The reserved words are signed 16-bit values printed in hex after widening to 32 bits, so the
    // sign fills the upper half: 0x8000 prints as ffff8000, while 0x7FFF stays 7fff.
    const auto reserved = [&](std::int64_t offset) {
        return static_cast<unsigned>(std::int32_t{read_s16(image, offset)});
    };
    // The last five lines of the report are read relative to this offset, which comes from the
    // file and may be negative or past the end. It is held in 64 bits so that adding the field
    // offsets can't overflow.
    const std::int64_t header = read_s32(image, 116);
    // Single-byte fields print unsigned, whereas the 32-bit size and offsets and the 16-bit bitmap
    // fields print signed. The extra newline after the note offset makes the blank line between
    // the font header and the image header.
    return format("character set\t\t\t: %x\n", read_u16(image, 0)) +
           format("font class\t\t\t: %x\n", read_u16(image, 2)) +
           format("font attribute\t\t\t: %x\n", read_u16(image, 4)) +
           format("font size\t\t\t: %d\n", read_u8(image, 6)) +
           format("max. width of char.\t\t: %d\n", read_u8(image, 7)) +
           format("base position\t\t\t: %d\n", read_u8(image, 8)) +
           format("ledding\t\t\t\t: %d\n", read_u8(image, 9)) +
           "font (family) name\t\t: " + name_at(image, 10) + "\n" +
           format("base font class\t\t\t: %x\n", read_u16(image, 34)) +
           "base font (family) name\t\t: " + name_at(image, 36) + "\n" +
           "font name (detail)\t\t: " + name_at(image, 60) + "\n" +
           format("char. code (top)\t\t: %x\n", read_u16(image, 100)) +
           format("char. code (bottom)\t\t: %x\n", read_u16(image, 102)) +
           format("reserved\t\t\t: %x %x %x\n", reserved(104), reserved(106), reserved(108)) +
           format("format of char. image\t\t: %d\n", read_u8(image, 110)) +
           format("format of char. width\t\t: %d\n", read_u8(image, 111)) +
           format("data size\t\t\t: %ld\n", static_cast<long>(read_s32(image, 112))) +
           format("offset of char. image data\t: %ld\n", static_cast<long>(header)) +
           format("offset of char. width data\t: %ld\n", static_cast<long>(read_s32(image, 120))) +
           format("offset of note\t\t\t: %ld\n", static_cast<long>(read_s32(image, 124))) + "\n" +
           format("height of image\t\t\t: %d\n", read_u8(image, header)) +
           format("width of image\t\t\t: %d\n", read_u8(image, header + 1)) +
           format("bitmap row byte\t\t\t: %d\n", read_s16(image, header + 2)) +
           format("bitmap left margin (dot)\t: %d\n", read_s16(image, header + 4)) +
           format("bitmap data byte offset\t\t: %d\n", read_s16(image, header + 6));
}

// One past the last byte of the cell of a code in a well-formed font.
std::int64_t cell_end(const bytes& image, std::uint32_t code)
{
    // The scan lines of a cell lie one pitch apart, since its neighbours in the band sit between
    // them; only the last line adds its own bytes. In mincho16 the first cell starts at 136 and
    // has 16 lines of 2 bytes, 64 apart, so it ends at 136 + 15 * 64 + 2 = 1098.
    const model::glyph_place cell = model::btron_grid(image).cell(static_cast<std::int32_t>(code));
    return cell.first + (cell.lines - 1) * cell.pitch + cell.line_bytes;
}

// Runs with -d and splits the output after the report that the image should give.
std::vector<glyph_block> dumped_glyphs(const std::string& path, const bytes& image)
{
    const run_result result = run_program(gridscope_path, {path, "-d"});
    EXPECT_EQ(result.status, status);
    const std::string report = btron_report(image);
    // A fatal assertion can't be used in a function that returns a value, so a wrong report is
    // recorded as a failure and an empty list returned. Callers have to check the number of blocks
    // before indexing into them.
    if (!result.out.starts_with(report)) {
        ADD_FAILURE() << "no report before the glyphs of " << path;
        return {};
    }
    return split_glyphs(std::string_view(result.out).substr(report.size()));
}

// Three 16 x 2 cells, two to a band, and a fifth byte on each scan line that
// belongs to no cell.
btron_params small_params()
{
    // The top code stays at the builder's default, 0x2121, so a bottom of 0x2123 gives three
    // codes. A 16-dot cell takes 2 bytes per line; two of them fill 4 of the 5 row bytes.
    btron_params p;
    p.bottom = 0x2123;
    p.height = 2;
    p.width = 16;
    p.row_bytes = 5;
    p.left_margin = -3;
    return p;
}

// The font for tests that need known glyphs. The first and third cells keep the builder's patterns
// and the second gets dots that can be written out by hand.
bytes small_font()
{
    const btron_params p = small_params();
    bytes font = btron_font(p);
    // Three cells at two to a band make two bands of two lines, hence four scan lines. The grid
    // starts at 136, which is the image header at 128 plus the data offset of 8, so the spare
    // bytes are 140, 145, 150 and 155. Set to 0xFF, they would show up as stars if a dump strayed
    // into them.
    for (int line = 0; line < 4; ++line)
        font[static_cast<std::size_t>(136 + 5 * line + 4)] = 0xFF;
    // Each bit is one dot, highest bit leftmost: 0xF0 0x0F prints as four stars, eight blanks and
    // four stars.
    const std::uint8_t cell1[2][2] = {{0xF0, 0x0F}, {0x81, 0x18}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            font[static_cast<std::size_t>(btron_cell_byte(p, 1, y, x))] = cell1[y][x];
    return font;
}

// The font file exists, so the argument count alone decides the outcome. One and two arguments are
// the accepted counts; zero, three and four are tried here.
TEST(Gridscope, WrongArgumentCountPrintsOnlyTheUsage)
{
    scratch_dir dir;
    write_file(dir / "font.btron", small_font());
    const std::vector<std::vector<std::string>> cases = {
        {}, {"font.btron", "-d", "-d"}, {"font.btron", "font.btron", "font.btron"}, {"a", "b", "c", "d"}};
    for (const auto& args : cases) {
        const run_result result = gridscope(dir, args);
        EXPECT_EQ(result.out, usage) << args.size() << " arguments";
        EXPECT_EQ(result.status, status);
    }
}

// Puts values with the top bit set into fields of each width, because that is where signed and
// unsigned printing differ. The byte 200 must print as 200, but 0xFFFFFFFF in the data size must
// print as -1.
TEST(Gridscope, ReportShowsEveryFieldWithItsSign)
{
    bytes font = small_font();
    put16(font, 4, 0xABCD);
    font[6] = 200;
    font[9] = 2;
    put16(font, 34, 0x1234);
    std::copy_n("Base", 4, font.begin() + 36);
    put16(font, 104, 0x8000);
    put16(font, 106, 0x7FFF);
    put16(font, 108, 0xFFFF);
    font[111] = 1;
    put32(font, 112, 0xFFFFFFFF);
    // This offset and the next are only printed. Values that point nowhere must not stop the
    // report or change the lines after them.
    put32(font, 120, 0xFFFFFFFE);
    put32(font, 124, 0x80000000);
    scratch_dir dir;
    write_file(dir / "font.btron", font);
    const run_result result = gridscope(dir, {"font.btron"});
    // Spelled out in full and not computed, so that an error shared by the program and
    // btron_report can't go unnoticed.
    EXPECT_EQ(result.out,
              "character set\t\t\t: fe21\n"
              "font class\t\t\t: 1\n"
              "font attribute\t\t\t: abcd\n"
              "font size\t\t\t: 200\n"
              "max. width of char.\t\t: 16\n"
              "base position\t\t\t: 14\n"
              "ledding\t\t\t\t: 2\n"
              "font (family) name\t\t: Test Family\n"
              "base font class\t\t\t: 1234\n"
              "base font (family) name\t\t: Base\n"
              "font name (detail)\t\t: test font detail\n"
              "char. code (top)\t\t: 2121\n"
              "char. code (bottom)\t\t: 2123\n"
              "reserved\t\t\t: ffff8000 7fff ffffffff\n"
              "format of char. image\t\t: 0\n"
              "format of char. width\t\t: 1\n"
              "data size\t\t\t: -1\n"
              "offset of char. image data\t: 128\n"
              "offset of char. width data\t: -2\n"
              "offset of note\t\t\t: -2147483648\n"
              "\n"
              "height of image\t\t\t: 2\n"
              "width of image\t\t\t: 16\n"
              "bitmap row byte\t\t\t: 5\n"
              "bitmap left margin (dot)\t: -3\n"
              "bitmap data byte offset\t\t: 8\n");
    EXPECT_EQ(result.status, status);
    // Ties btron_report to the literal text above; the other tests take their expected reports
    // from it.
    EXPECT_EQ(btron_report(font), result.out);
}

TEST(Gridscope, OnlyAnExactSecondArgumentDashDDumps)
{
    const bytes font = small_font();
    scratch_dir dir;
    write_file(dir / "font.btron", font);
    const std::string report = btron_report(font);

    const run_result plain = gridscope(dir, {"font.btron"});
    EXPECT_EQ(plain.out, report);
    EXPECT_EQ(plain.status, status);
    // Near misses: wrong case, extra characters, a missing dash, blanks on either side and an
    // empty argument. Each is accepted as a second argument but must leave the output at the plain
    // report.
    for (const std::string second : {"-D", "-dd", "d", "", "--d", "-d ", " -d", "-"}) {
        const run_result result = gridscope(dir, {"font.btron", second});
        EXPECT_EQ(result.out, report) << '"' << second << '"';
        EXPECT_EQ(result.status, status);
    }

    // The spare byte of each scan line and the left margin change nothing.
    const run_result dumped = gridscope(dir, {"font.btron", "-d"});
    // A pattern length of 4 is two lines of 2 bytes, and the final 2 is the bytes per line. Only
    // the middle glyph is literal, since small_font overwrote that cell.
    expect_same_text(dumped.out,
                     report + glyph_text(0x2121, glyph_pattern(0, 4), 2) +
                         ">2122\n"
                         "****        ****\n"
                         "*      *   **   \n" +
                         glyph_text(0x2123, glyph_pattern(2, 4), 2),
                     "-d");
    EXPECT_EQ(dumped.status, status);
}

// Arguments go by position: the first is a file name even when it looks like the option. With no
// file of that name the load fails, although a valid font is named second.
TEST(Gridscope, DashDFirstIsTheFileName)
{
    scratch_dir dir;
    write_file(dir / "font.btron", small_font());
    EXPECT_EQ(gridscope(dir, {"-d", "font.btron"}).out, load_failure);

    btron_params p;
    p.bottom = 0x2121;
    const bytes dash = btron_font(p);
    // Now that a file called "-d" exists, it is loaded and reported. There are no glyphs, because
    // the second argument is "font.btron" and not the option.
    write_file(dir / "-d", dash);
    const run_result result = gridscope(dir, {"-d", "font.btron"});
    EXPECT_EQ(result.out, btron_report(dash));
    EXPECT_EQ(result.status, status);
}

TEST(Gridscope, MissingOrEmptyFileIsALoadFailure)
{
    scratch_dir dir;
    write_file(dir / "empty.btron", {});
    for (const std::string name : {"missing.btron", "empty.btron"}) {
        for (const bool dump : {false, true}) {
            const run_result result = dump ? gridscope(dir, {name, "-d"}) : gridscope(dir, {name});
            EXPECT_EQ(result.out, load_failure) << name;
            EXPECT_EQ(result.status, status);
        }
    }
}

TEST(Gridscope, ForeignFileIsReportedFieldByField)
{
    // With every byte 0x78, the image header offset reads as 0x78787878, far past the 300 bytes.
    // Height, width and row bytes are then all zero, which leaves no cell to dump.
    const std::string text(300, 'x');
    const std::vector<std::pair<std::string, bytes>> cases = {
        {"FONTX2 font", read_sample("shnm8x16r.fnt")},
        {"text", bytes(text.begin(), text.end())},
    };
    scratch_dir dir;
    for (const auto& [what, content] : cases) {
        write_file(dir / "foreign", content);
        const std::string report = btron_report(content);
        EXPECT_EQ(gridscope(dir, {"foreign"}).out, report) << what;
        const run_result dumped = gridscope(dir, {"foreign", "-d"});
        // The option adds nothing here: neither content yields a glyph or a message, so the output
        // equals the plain report.
        EXPECT_EQ(dumped.out, report) << what;
        EXPECT_EQ(dumped.status, status);
    }
    // "FO" and "NT" of the signature, read as the first two fields.
    const run_result fontx2 = gridscope(dir, {sample_path("shnm8x16r.fnt")});
    // Fields are little-endian, so 'F' (0x46) is the low byte and 'O' (0x4F) the high one, giving
    // 4f46.
    EXPECT_TRUE(fontx2.out.starts_with("character set\t\t\t: 4f46\nfont class\t\t\t: 544e\n")) << fontx2.out;
}

TEST(Gridscope, HalfWidthFontDumpsOnlyCodesFromTopToBottom)
{
    // One code range and the codes expected in the dump, in order. The list is written out
    // separately because a range crossing a row skips the codes between the rows.
    struct range {
        std::uint16_t top;
        std::uint16_t bottom;
        std::vector<std::uint32_t> codes;
    };
    // All 94 codes of row 0x21 and then the first of row 0x22. After 0x217E comes 0x2221, so the
    // range from 0x2121 to 0x2221 holds 95 codes, not 257.
    std::vector<std::uint32_t> row_and_one;
    for (std::uint32_t cell = 0x21; cell <= 0x7E; ++cell)
        row_and_one.push_back(0x2100 + cell);
    row_and_one.push_back(0x2221);
    // The second range shows that cells are counted from the top code: 0x2330 takes cell 0. In the
    // last, top lies above bottom and no code qualifies.
    const range cases[] = {
        {0x2121, 0x2125, {0x2121, 0x2122, 0x2123, 0x2124, 0x2125}},
        {0x2330, 0x2335, {0x2330, 0x2331, 0x2332, 0x2333, 0x2334, 0x2335}},
        {0x2121, 0x2221, row_and_one},
        {0x2125, 0x2121, {}},
    };
    scratch_dir dir;
    for (const auto& c : cases) {
        btron_params p;
        p.top = c.top;
        p.bottom = c.bottom;
        p.height = 3;
        p.width = 8;
        p.row_bytes = 3;
        p.cells = static_cast<std::int64_t>(c.codes.size()) + 4;  // cells beyond the range hold glyphs too
        const bytes font = btron_font(p);
        write_file(dir / "font.btron", font);
        std::string expected = btron_report(font);
        // Pattern k belongs to the k-th code of the range; 3 bytes are three lines of one byte
        // each.
        for (std::size_t k = 0; k < c.codes.size(); ++k)
            expected += glyph_text(c.codes[k], glyph_pattern(static_cast<std::uint32_t>(k), 3), 1);
        const run_result result = gridscope(dir, {"font.btron", "-d"});
        expect_same_text(result.out, expected, format("%04x-%04x", c.top, c.bottom));
        EXPECT_EQ(result.status, status);
    }
}

// Broken geometry must give the report and nothing after it: no headings and no messages.
TEST(Gridscope, UnaddressableCellsPrintNoGlyph)
{
    constexpr std::int64_t across_the_end = -2;  // the last four bytes of the file
    // One way to break an otherwise valid font. The two offsets default to -1, which keeps what
    // the builder wrote, so -1 itself can't be tested as an offset.
    struct geometry {
        std::string what;
        std::uint8_t width;
        std::int16_t row_bytes;
        std::int64_t image_offset = -1;  // -1: as built
        std::int64_t data_offset = -1;
    };
    // Widths below 8 give no whole byte per line. A row of 1 byte can't hold a 16-dot cell, which
    // needs 2, so no cell fits in a band. The other cases move the image header or the grid
    // outside the file.
    const geometry cases[] = {
        {"width 7", 7, 64},
        {"width 0", 0, 64},
        {"row bytes 0", 16, 0},
        {"row bytes -2", 16, -2},
        {"row bytes below the cell", 16, 1},
        {"image header past the end", 16, 64, 100000},
        {"image header before the start", 16, 64, -256},
        {"image header across the end", 16, 64, across_the_end},
        {"grid past the end", 16, 64, -1, 0x7000},
        {"grid before the start", 16, 64, -1, -300},
    };
    scratch_dir dir;
    for (const auto& c : cases) {
        btron_params p;
        p.bottom = 0x2123;
        p.width = c.width;
        p.row_bytes = c.row_bytes;
        bytes font = btron_font(p);
        // The marker is replaced by an offset 4 bytes before the end. Height, width and row bytes
        // then come from real bytes, while the left margin and the data offset lie outside and
        // read as zero.
        if (c.image_offset == across_the_end)
            put32(font, 116, static_cast<std::uint32_t>(font.size() - 4));
        else if (c.image_offset != -1)
            put32(font, 116, static_cast<std::uint32_t>(c.image_offset));
        // Byte 134 is the data offset field, 6 bytes into the image header at 128. The cast keeps
        // the bits of a negative value, so -300 is stored as 0xFED4 and read back with its sign.
        if (c.data_offset != -1)
            put16(font, 134, static_cast<std::uint16_t>(c.data_offset));
        write_file(dir / "font.btron", font);
        const run_result result = gridscope(dir, {"font.btron", "-d"});
        EXPECT_EQ(result.out, btron_report(font)) << c.what;
        EXPECT_EQ(result.status, status) << c.what;
    }
}

// With a height of 0 the cells take no bytes, yet each code in the range still prints its heading.
// This differs from a width of 0, which prints nothing.
TEST(Gridscope, CellsWithoutScanLinesPrintTheirHeadingAlone)
{
    btron_params p;
    p.bottom = 0x2123;
    p.height = 0;
    const bytes font = btron_font(p);
    scratch_dir dir;
    write_file(dir / "font.btron", font);
    EXPECT_EQ(gridscope(dir, {"font.btron", "-d"}).out, btron_report(font) + ">2121\n>2122\n>2123\n");
}

TEST(Gridscope, OversizedGlyphGivesOneMessagePerCodeOfThePlane)
{
    // A cell geometry with its size in bytes, width / 8 * height, the division rounding down: 64 x
    // 33 gives 8 * 33 = 264, and 255 x 255 gives 31 * 255 = 7905.
    struct oversized {
        std::uint8_t width;
        std::uint8_t height;
        int size;
    };
    scratch_dir dir;
    for (const auto& c : {oversized{64, 33, 264}, oversized{255, 255, 7905}, oversized{64, 255, 2040}}) {
        btron_params p;
        p.top = 0x2121;
        p.bottom = 0x2121;
        p.width = c.width;
        p.height = c.height;
        p.row_bytes = static_cast<std::int16_t>(c.width / 8);
        const bytes font = btron_font(p);
        write_file(dir / "font.btron", font);
        std::string expected = btron_report(font);
        // The range holds a single code, but the size message comes for each of the 94 * 94 = 8836
        // codes of the plane. Unlike glyphs, the messages aren't limited to top and bottom.
        for (int i = 0; i < 8836; ++i)
            expected += format("disp_btron_font_char: character too big(%d)\n", c.size);
        const run_result result = gridscope(dir, {"font.btron", "-d"});
        expect_same_text(result.out, expected, format("%dx%d", c.width, c.height));
        EXPECT_EQ(result.status, status);
    }
}

// The largest size still dumped: 64 / 8 * 32 = 256 bytes. The limit is inclusive, and the 264
// bytes of the smallest case in the test above exceed it.
TEST(Gridscope, GlyphOfExactly256BytesIsDumped)
{
    btron_params p;
    p.top = 0x2121;
    p.bottom = 0x2122;
    p.width = 64;
    p.height = 32;
    p.row_bytes = 16;
    const bytes font = btron_font(p);
    scratch_dir dir;
    write_file(dir / "font.btron", font);
    expect_same_text(gridscope(dir, {"font.btron", "-d"}).out,
                     btron_report(font) + glyph_text(0x2121, glyph_pattern(0, 256), 8) +
                         glyph_text(0x2122, glyph_pattern(1, 256), 8),
                     "64x32");
}

// The reported data size can be checked against the geometry: a 64-byte row holds 32 cells, so
// 8836 cells need 277 bands. These take 277 * 16 * 64 = 283648 bytes, and the 8-byte image header
// makes 283656.
TEST(GridscopeSamples, FullWidthSampleDumpsTheWholePlane)
{
    const bytes font = read_sample("mincho16.btron");
    EXPECT_EQ(run_program(gridscope_path, {sample_path("mincho16.btron")}).out,
              "character set\t\t\t: fe21\n"
              "font class\t\t\t: 1\n"
              "font attribute\t\t\t: 0\n"
              "font size\t\t\t: 16\n"
              "max. width of char.\t\t: 16\n"
              "base position\t\t\t: 14\n"
              "ledding\t\t\t\t: 0\n"
              "font (family) name\t\t: Shinonome Mincho\n"
              "base font class\t\t\t: 0\n"
              "base font (family) name\t\t: \n"
              "font name (detail)\t\t: shnmk16min 16x16 xfonts-shinonome\n"
              "char. code (top)\t\t: 2121\n"
              "char. code (bottom)\t\t: 7e7e\n"
              "reserved\t\t\t: 0 0 0\n"
              "format of char. image\t\t: 0\n"
              "format of char. width\t\t: 0\n"
              "data size\t\t\t: 283656\n"
              "offset of char. image data\t: 128\n"
              "offset of char. width data\t: 0\n"
              "offset of note\t\t\t: 0\n"
              "\n"
              "height of image\t\t\t: 16\n"
              "width of image\t\t\t: 16\n"
              "bitmap row byte\t\t\t: 64\n"
              "bitmap left margin (dot)\t: 0\n"
              "bitmap data byte offset\t\t: 8\n");

    const auto blocks = dumped_glyphs(sample_path("mincho16.btron"), font);
    // Must stop the test on a mismatch, because the loop below indexes blocks without a bounds
    // check.
    ASSERT_EQ(blocks.size(), 8836u);
    std::size_t i = 0;
    for (std::uint32_t row = 0x21; row <= 0x7E; ++row) {
        for (std::uint32_t cell = 0x21; cell <= 0x7E; ++cell, ++i) {
            ASSERT_EQ(blocks[i].code, row << 8 | cell);
            ASSERT_TRUE(well_formed(blocks[i], 16, 16)) << std::hex << blocks[i].code;
        }
    }
    // Blocks are in code order with 94 to a row, so row 0x30 begins at index 15 * 94 = 1410.
    EXPECT_EQ(blocks[(0x30 - 0x21) * 94].text,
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

TEST(GridscopeSamples, FullWidthSampleHoldsTheGlyphsOfTheFontx2Sample)
{
    const bytes font = read_sample("mincho16.btron");
    const auto blocks = dumped_glyphs(sample_path("mincho16.btron"), font);
    // Keyed by code because the FONTX2 dump holds fewer glyphs than the full plane, so positions
    // in the two lists don't match.
    std::map<std::uint32_t, std::string> mincho;
    for (const auto& block : blocks)
        mincho[block.code] = block.text;

    const run_result fontx2 = run_program(cellscope_path, {sample_path("shnmk16min.fnt"), "-d"});
    // Finds the first glyph heading, which starts a line with '>'. Adding 1 skips the newline, so
    // the split begins at the heading itself and the report before it is dropped.
    const std::size_t first = fontx2.out.find("\n>");
    ASSERT_NE(first, std::string::npos);
    const auto expected = split_glyphs(std::string_view(fontx2.out).substr(first + 1));
    ASSERT_EQ(expected.size(), 6879u);
    // A code absent from the map would create an empty entry, which differs from the block's text
    // and so fails the comparison.
    for (const auto& block : expected)
        ASSERT_EQ(mincho[block.code], block.text) << std::hex << block.code;
}

TEST(GridscopeSamples, HalfWidthSampleDumpsFiveRows)
{
    const bytes font = read_sample("eisu8x16.btron");
    const auto blocks = dumped_glyphs(sample_path("eisu8x16.btron"), font);
    ASSERT_EQ(blocks.size(), 5u * 94);
    std::size_t i = 0;
    for (std::uint32_t row = 0x21; row <= 0x25; ++row) {
        for (std::uint32_t cell = 0x21; cell <= 0x7E; ++cell, ++i) {
            ASSERT_EQ(blocks[i].code, row << 8 | cell);
            ASSERT_TRUE(well_formed(blocks[i], 16, 8)) << std::hex << blocks[i].code;
        }
    }
    // Full-width A, at the code of the full-width form of 'A'.
    EXPECT_EQ(blocks[(0x23 - 0x21) * 94 + 0x41 - 0x21].text,
              ">2341\n"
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

// A cut file: the report with every missing byte read as zero, then exactly
// those glyphs of the whole font whose cells lie inside the cut (or, when the
// image header as read declares a cell over 256 bytes, one message per code).
class GridscopeTruncated : public testing::TestWithParam<std::string> {};

// The 8836 messages of a dump whose cells are too big, built once per size.
const std::string& too_big_lines(int size)
{
    // Many cuts in the same header region lead to the same size, so the long text is kept between
    // calls. The returned reference stays valid because adding entries to a map doesn't move the
    // existing ones.
    static std::map<int, std::string> texts;
    std::string& text = texts[size];
    if (text.empty())
        for (int i = 0; i < 8836; ++i)
            text += format("disp_btron_font_char: character too big(%d)\n", size);
    return text;
}

TEST_P(GridscopeTruncated, PrintsOnlyWhatLiesInside)
{
    const bytes font = read_sample(GetParam());
    const auto blocks = dumped_glyphs(sample_path(GetParam()), font);
    // The code below takes the first end and counts back from the last ones, which needs a list
    // that isn't empty.
    ASSERT_FALSE(blocks.empty());

    const std::int64_t size = static_cast<std::int64_t>(font.size());
    const std::int64_t image_header_end = read_s32(font, 116) + 8;
    std::vector<std::int64_t> ends;
    for (const auto& block : blocks)
        ends.push_back(cell_end(font, block.code));

    // Every byte through the font header and the image header; past them
    // nothing changes until the first cell is whole.
    std::vector<std::int64_t> cuts;
    // With the image header ending at 136, this gives each length from 0 to 140 and then 150, 160
    // and so on up to 300.
    for (std::int64_t n = 0; n <= 300; n += n < image_header_end + 4 ? 1 : 10)
        cuts.push_back(n);
    // Just inside and just outside the first cell, the middle, and the cells
    // of the last band, which end close together.
    std::vector<std::int64_t> sorted = ends;
    // Ends don't rise with the code: the last cell of one band can end after the first of the next
    // begins. The original order stays in ends, where index i still matches blocks[i].
    std::sort(sorted.begin(), sorted.end());
    for (const std::int64_t n : {image_header_end - 1, image_header_end, ends.front() - 1, ends.front(), size / 2,
                                 sorted[sorted.size() - 5], sorted[sorted.size() - 3] - 1, sorted.back() - 1,
                                 sorted.back(), size - 1})
        cuts.push_back(n);

    scratch_dir dir;
    for (const std::int64_t n : cuts) {
        const bytes cut(font.begin(), font.begin() + n);
        write_file(dir / "cut.btron", cut);
        std::string expected = n == 0 ? load_failure : btron_report(cut);
        // Cut inside the offset field, the image header is read at offset 0,
        // and the first header bytes make a cell too big to dump.
        const std::int64_t header = read_s32(cut, 116);
        // In mincho16 the font header begins with 0x21 and 0xFE. Read as height 33 and width 254
        // they give 33 * 31 = 1023 bytes, hence the messages. At a cut of 1 the width is missing
        // and reads as zero, so nothing follows the report. From 117 on, the low byte of the
        // offset is present and the header is found at 128 again.
        const int glyph_size = read_u8(cut, header) * (read_u8(cut, header + 1) / 8);
        if (n > 0 && glyph_size > 256) {
            expected += too_big_lines(glyph_size);
        } else if (n > 0) {
            // Walks the blocks in code order, as the program prints them. An end is one past the
            // last byte, so a cell ending exactly at n is still whole.
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (ends[i] <= n)
                    expected += blocks[i].text;
        }
        const run_result result = gridscope(dir, {"cut.btron", "-d"});
        ASSERT_EQ(result.status, status) << "cut at " << n;
        expect_same_text(result.out, expected, format("cut at %lld", static_cast<long long>(n)));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, GridscopeTruncated, testing::Values("eisu8x16.btron", "mincho16.btron"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test name suffixes may not contain a dot, so the file extension is
                             // cut off: "eisu8x16.btron" becomes "eisu8x16".
                             return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
