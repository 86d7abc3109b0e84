// Sheets drawn from small glyph sets, written as PNG and read back with the
// PNG library's reader, so that what is checked is what a viewer shows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compact_sheet.h"
#include "glyph_sheet.h"
#include "png_decode.h"
#include "png_write.h"
#include "text_preview.h"

namespace {

struct glyph {
    std::int32_t code;
    std::vector<std::uint8_t> bits;
};

glyph_set set_of(glyph_coding coding, int width, int height, const std::vector<glyph>& glyphs)
{
    glyph_set set;
    set.coding = coding;
    set.cell_width = width;
    set.cell_height = height;
    for (const glyph& g : glyphs) {
        set.codes.push_back(g.code);
        set.bits.insert(set.bits.end(), g.bits.begin(), g.bits.end());
    }
    return set;
}

// 10 x 8 glyphs: two bytes a row, the last dot of a row in bit 6 of its
// second byte.
const std::vector<std::uint8_t> arrow = {
    0x80, 0x40, 0x40, 0x00, 0x20, 0x00, 0x10, 0x00, 0x08, 0x00, 0x04, 0x00, 0x02, 0x00, 0xFF, 0xC0,
};
const std::vector<std::uint8_t> frame = {
    0xFF, 0xC0, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0x80, 0x40, 0xFF, 0xC0,
};
const std::vector<std::uint8_t> blank(16, 0);

// Rows 0x21 and 0x30 hold glyphs: a blank one at 0x2121, the arrow at 0x2122,
// the frame in the last cell of row 0x30.
glyph_set jis_fixture()
{
    return set_of(glyph_coding::jis0208, 10, 8, {{0x2121, blank}, {0x2122, arrow}, {0x307E, frame}});
}

decoded_png sheet_png(const glyph_set& set, const sheet_options& options)
{
    grey_image sheet;
    const font_failure result = draw_glyph_sheet(set, options, sheet);
    EXPECT_EQ(result, font_failure::none) << font_error_text({result});
    decoded_png png = decode_png(encode_png(sheet));
    EXPECT_TRUE(png.ok) << png.error;
    EXPECT_TRUE(png.all_grey);
    return png;
}

// Where the fixture's sheet puts things at scale s, its labels drawn at the
// same zoom: a margin of 2 label dots around the 3 x 5 digits, 2-digit labels
// at the left (11 s wide) and along the top (9 s high), then cells of
// 10 s x 8 s behind one-pixel grid lines.
struct jis_places {
    int s;
    int left() const { return 11 * s; }
    int top() const { return 9 * s; }
    int cell_x(int column) const { return left() + column * (10 * s + 1) + 1; }
    int cell_y(int line) const { return top() + line * (8 * s + 1) + 1; }
};

// Every pixel of the cell at (x, y): the glyph's dots, each s x s pixels.
void expect_glyph(const decoded_png& png, int x, int y, int s, const std::vector<std::uint8_t>& bits,
                  const std::string& what)
{
    for (int row = 0; row < 8 * s; ++row)
        for (int column = 0; column < 10 * s; ++column) {
            const int dot = column / s;
            const bool inked = (bits[static_cast<std::size_t>(row / s * 2 + dot / 8)] >> (7 - dot % 8)) & 1;
            ASSERT_EQ(png.at(x + column, y + row), inked ? sheet_ink : sheet_paper)
                << what << " at dot " << dot << ", row " << row / s;
        }
}

void expect_fill(const decoded_png& png, int x, int y, int width, int height, std::uint8_t grey,
                 const std::string& what)
{
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ASSERT_EQ(png.at(x + column, y + row), grey) << what << " at " << column << ", " << row;
}

TEST(GlyphSheet, JisSheetShowsGlyphsShadingGridAndLabelsInPlaceAtScales1And3)
{
    for (const int s : {1, 3}) {
        SCOPED_TRACE("scale " + std::to_string(s));
        const jis_places at{s};
        const decoded_png png = sheet_png(jis_fixture(), {.scale = s});
        ASSERT_TRUE(png.ok);
        // 94 columns; two lines, as rows 0x22-0x2F hold no glyph.
        ASSERT_EQ(png.width, at.left() + 94 * (10 * s + 1) + 1);
        ASSERT_EQ(png.height, at.top() + 2 * (8 * s + 1) + 1);

        expect_glyph(png, at.cell_x(1), at.cell_y(0), s, arrow, "0x2122");
        expect_glyph(png, at.cell_x(93), at.cell_y(1), s, frame, "0x307E");
        expect_fill(png, at.cell_x(0), at.cell_y(0), 10 * s, 8 * s, sheet_paper, "the blank glyph 0x2121");
        expect_fill(png, at.cell_x(2), at.cell_y(0), 10 * s, 8 * s, sheet_no_glyph, "0x2123, no glyph");
        expect_fill(png, at.cell_x(0), at.cell_y(1), 10 * s, 8 * s, sheet_no_glyph, "0x3021, no glyph");

        // Grid lines: the first and last of each way, and one between cells.
        expect_fill(png, at.left(), at.top(), 1, png.height - at.top(), sheet_grid, "left grid line");
        expect_fill(png, png.width - 1, at.top(), 1, png.height - at.top(), sheet_grid, "right grid line");
        expect_fill(png, at.cell_x(1) - 1, at.top(), 1, png.height - at.top(), sheet_grid, "grid line 0x21|0x22");
        expect_fill(png, at.left(), at.top(), png.width - at.left(), 1, sheet_grid, "top grid line");
        expect_fill(png, at.left(), at.cell_y(1) - 1, png.width - at.left(), 1, sheet_grid, "grid line 0x21|0x30");
        expect_fill(png, at.left(), png.height - 1, png.width - at.left(), 1, sheet_grid, "bottom grid line");

        // Labels: "22" centred over its column, "30" at the left of its line,
        // each digit 3 x 5 dots of s pixels, a dot apart. The middle row of
        // a 2 is inked across, its second row only at the right and its fourth
        // only at the left; a 3 has the same second row, a 0 its two sides.
        const int label_x = at.cell_x(1) + (10 * s - 7 * s) / 2;
        const int label_y = 2 * s;
        expect_fill(png, label_x, label_y + 2 * s, 3 * s, s, sheet_ink, "middle of the 2 of 22");
        expect_fill(png, label_x, label_y + s, 2 * s, s, sheet_paper, "second row of the 2 of 22");
        expect_fill(png, label_x + 2 * s, label_y + s, s, s, sheet_ink, "second row of the 2 of 22");
        expect_fill(png, label_x, label_y + 3 * s, s, s, sheet_ink, "fourth row of the 2 of 22");
        expect_fill(png, label_x + s, label_y + 3 * s, 2 * s, s, sheet_paper, "fourth row of the 2 of 22");
        expect_fill(png, label_x + 3 * s, label_y, s, 5 * s, sheet_paper, "between the digits of 22");
        expect_fill(png, label_x + 4 * s, label_y + 2 * s, 3 * s, s, sheet_ink, "middle of the second 2 of 22");
        const int row_x = 2 * s;
        const int row_y = at.cell_y(1) + (8 * s - 5 * s) / 2;
        expect_fill(png, row_x, row_y + s, 2 * s, s, sheet_paper, "second row of the 3 of 30");
        expect_fill(png, row_x + 2 * s, row_y + s, s, s, sheet_ink, "second row of the 3 of 30");
        expect_fill(png, row_x + 4 * s, row_y + s, s, s, sheet_ink, "left side of the 0 of 30");
        expect_fill(png, row_x + 5 * s, row_y + s, s, 3 * s, sheet_paper, "inside the 0 of 30");
        expect_fill(png, row_x + 6 * s, row_y + s, s, s, sheet_ink, "right side of the 0 of 30");
        // Nothing else in the corner above the row labels.
        expect_fill(png, 0, 0, at.left(), at.top(), sheet_paper, "the corner");
    }
}

// Sizes of the sheets of each coding, with their labels: 2 digits at the left
// for JIS and single-byte codes, 4 or more for Unicode, 2 along the top for
// JIS and 1 for the others.
TEST(GlyphSheet, LaysOutEachCodingInItsLines)
{
    const std::vector<std::uint8_t> bits(16, 0x55);
    struct sample {
        const char* what;
        glyph_set set;
        int scale;
        int width;
        int height;
    };
    const sample samples[] = {
        // Single-byte: all 16 lines of 16, even with three glyphs. Labels at
        // zoom 2: 4 + 7 dots wide at the left, 9 high on top; cells 16 x 32.
        {"half-width 8 x 16", set_of(glyph_coding::single_byte, 8, 16, {{0x00, bits}, {0x41, bits}, {0xFF, bits}}),
         2, 22 + 16 * 17 + 1, 18 + 16 * 33 + 1},
        // Unicode: only the lines 0x0040, 0x4E00 and 0x1F600, 5-digit labels
        // (4 + 19 dots).
        {"Unicode 8 x 16",
         set_of(glyph_coding::unicode, 8, 16, {{0x41, bits}, {0x4E00, bits}, {0x4E0F, bits}, {0x1F600, bits}}), 1,
         23 + 16 * 9 + 1, 9 + 3 * 17 + 1},
        {"Unicode, BMP only: 4-digit labels", set_of(glyph_coding::unicode, 8, 16, {{0x3042, bits}}), 1,
         19 + 16 * 9 + 1, 9 + 17 + 1},
        // JIS at a scale where a label would not fit a cell of 6 x 6 dots:
        // labels at zoom 1 (7 dots wide, wider than the 6-pixel cells).
        {"JIS 6 x 6 at scale 1", set_of(glyph_coding::jis0208, 6, 6, {{0x2421, std::vector<std::uint8_t>(6, 0xFC)}}),
         1, 11 + 94 * 7 + 1, 9 + 7 + 1},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        const decoded_png png = sheet_png(s.set, {.scale = s.scale});
        EXPECT_EQ(png.width, s.width);
        EXPECT_EQ(png.height, s.height);
    }
}

TEST(GlyphSheet, RangeLimitsTheLinesAndWithinOneLineTheColumns)
{
    const jis_places at{1};
    // One code: one cell, labelled 30 and 7E.
    decoded_png png = sheet_png(jis_fixture(), {.scale = 1, .first = 0x307E, .last = 0x307E});
    ASSERT_EQ(png.width, at.left() + 11 + 1);
    ASSERT_EQ(png.height, at.top() + 9 + 1);
    expect_glyph(png, at.cell_x(0), at.cell_y(0), 1, frame, "0x307E alone");

    // Within row 0x21: 0x2122-0x2130, the arrow first; a range end outside
    // the row's cells stops at its first or last cell.
    png = sheet_png(jis_fixture(), {.scale = 1, .first = 0x2122, .last = 0x2130});
    ASSERT_EQ(png.width, at.left() + 15 * 11 + 1);
    ASSERT_EQ(png.height, at.top() + 9 + 1);
    expect_glyph(png, at.cell_x(0), at.cell_y(0), 1, arrow, "0x2122 first");
    png = sheet_png(jis_fixture(), {.scale = 1, .first = 0x2100, .last = 0x21FF});
    ASSERT_EQ(png.width, at.left() + 94 * 11 + 1);
    expect_glyph(png, at.cell_x(1), at.cell_y(0), 1, arrow, "0x2122 second");

    // Across rows, whole lines; a glyph of a shown line outside the range is
    // shaded like a code without one.
    png = sheet_png(jis_fixture(), {.scale = 1, .first = 0x2122, .last = 0x7E7E});
    ASSERT_EQ(png.width, at.left() + 94 * 11 + 1);
    ASSERT_EQ(png.height, at.top() + 2 * 9 + 1);
    expect_glyph(png, at.cell_x(1), at.cell_y(0), 1, arrow, "0x2122");
    expect_fill(png, at.cell_x(0), at.cell_y(0), 10, 8, sheet_no_glyph, "0x2121, outside the range");

    grey_image sheet;
    for (const auto& [first, last] : {std::pair{0x2123, 0x2F7E}, std::pair{0x7F21, 0x7FFF}, std::pair{0x3000, 0x2000}})
        EXPECT_EQ(draw_glyph_sheet(jis_fixture(), {.scale = 1, .first = first, .last = last}, sheet),
                  font_failure::sheet_no_glyph_in_range)
            << std::hex << first << "-" << last;
    EXPECT_TRUE(sheet.pixels.empty());
}

TEST(GlyphSheet, TellsWhichCodeEachPixelShows)
{
    const std::vector<std::uint8_t> bits(16, 0);
    const jis_places at{3};
    const jis_places one{1};
    // 18 rows of one glyph each: the last two under a second row of column
    // labels, a block of 9 label rows, a grid line and 16 lines of 9 below
    // the first.
    glyph_set tall = set_of(glyph_coding::jis0208, 10, 8, {});
    for (std::int32_t row = 0x21; row <= 0x32; ++row) {
        tall.codes.push_back(row << 8 | 0x21);
        tall.bits.insert(tall.bits.end(), bits.begin(), bits.end());
    }
    const int block = 9 + 1 + 16 * 9;
    struct sample {
        const char* what;
        glyph_set set;
        sheet_options options;
        std::int64_t x;
        std::int64_t y;
        std::optional<std::int32_t> code;
    };
    const sample samples[] = {
        {"first pixel of 0x2121", jis_fixture(), {.scale = 3}, at.cell_x(0), at.cell_y(0), 0x2121},
        {"last pixel of 0x2122", jis_fixture(), {.scale = 3}, at.cell_x(2) - 2, at.cell_y(1) - 2, 0x2122},
        {"0x2123, shaded", jis_fixture(), {.scale = 3}, at.cell_x(2) + 5, at.cell_y(0) + 5, 0x2123},
        {"0x307E on the second line", jis_fixture(), {.scale = 3}, at.cell_x(93) + 1, at.cell_y(1) + 1, 0x307E},
        {"grid line between 0x2121 and 0x2122", jis_fixture(), {.scale = 3}, at.cell_x(1) - 1, at.cell_y(0),
         std::nullopt},
        {"grid line below row 0x21", jis_fixture(), {.scale = 3}, at.cell_x(0), at.cell_y(1) - 1, std::nullopt},
        {"row label", jis_fixture(), {.scale = 3}, 2, at.cell_y(0) + 4, std::nullopt},
        {"column label", jis_fixture(), {.scale = 3}, at.cell_x(0) + 4, 2, std::nullopt},
        {"below the last line", jis_fixture(), {.scale = 3}, at.cell_x(0), at.cell_y(2), std::nullopt},
        {"right of the last cell", jis_fixture(), {.scale = 3}, at.cell_x(94), at.cell_y(0), std::nullopt},
        {"negative", jis_fixture(), {.scale = 3}, -5, -5, std::nullopt},
        {"a range within one line starts at its own cell", jis_fixture(), {.scale = 1, .first = 0x2122, .last = 0x2130},
         one.cell_x(0), one.cell_y(0), 0x2122},
        {"half-width: line 4, cell 1", set_of(glyph_coding::single_byte, 10, 8, {{0x41, bits}}), {.scale = 1},
         one.cell_x(1), one.cell_y(4), 0x41},
        {"Unicode: the second line shown", set_of(glyph_coding::unicode, 10, 8, {{0x41, bits}, {0x3042, bits}}),
         {.scale = 1}, 19 + 2 * 11 + 1, one.cell_y(1), 0x3042},
        {"the 16th line, in the first block", tall, {.scale = 1}, one.cell_x(0), one.cell_y(15), 0x3021},
        {"the 18th line, in the second block", tall, {.scale = 1}, one.cell_x(0), block + one.cell_y(1), 0x3221},
        {"the second block's column labels", tall, {.scale = 1}, one.cell_x(0), block + 2, std::nullopt},
    };
    for (const sample& s : samples) {
        sheet_layout layout;
        ASSERT_EQ(lay_out_glyph_sheet(s.set, s.options, layout), font_failure::none) << s.what;
        EXPECT_EQ(sheet_code_at(layout, s.x, s.y), s.code) << s.what;
    }
}

// A compact sheet's pixels name their cell's code, label and glyph alike,
// and nothing on the grid or in the cell left over after the last glyph:
// each code's pixels make one rectangle, the cells in code order two a line.
TEST(CompactSheet, TellsWhichCodeEachPixelShows)
{
    const std::vector<std::uint8_t> ink(8 * 2, 0xFF);
    const glyph_set set = set_of(glyph_coding::jis0208, 10, 8, {{0x2121, ink}, {0x2122, ink}, {0x3021, ink}});
    grey_image sheet;
    compact_layout layout;
    ASSERT_EQ(draw_compact_sheet(set, {.scale = 1, .columns = 2}, sheet, &layout), font_failure::none);
    struct box {
        std::int64_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pixels = 0;
    };
    std::vector<box> boxes(set.codes.size());
    for (std::int64_t y = -1; y <= sheet.height; ++y) {
        for (std::int64_t x = -1; x <= sheet.width; ++x) {
            const std::optional<std::int32_t> code = compact_sheet_code_at(layout, x, y);
            if (!code)
                continue;
            ASSERT_TRUE(x >= 0 && y >= 0 && x < sheet.width && y < sheet.height) << x << "," << y;
            EXPECT_NE(sheet.pixels[static_cast<std::size_t>(y * sheet.width + x)], sheet_grid) << x << "," << y;
            const auto at = std::find(set.codes.begin(), set.codes.end(), *code);
            ASSERT_NE(at, set.codes.end());
            box& b = boxes[static_cast<std::size_t>(at - set.codes.begin())];
            b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y), b.pixels + 1};
        }
    }
    for (const box& b : boxes)
        EXPECT_EQ(b.pixels, (b.right - b.left + 1) * (b.bottom - b.top + 1));
    EXPECT_EQ(boxes[1].top, boxes[0].top);
    EXPECT_GT(boxes[1].left, boxes[0].right);
    EXPECT_EQ(boxes[2].left, boxes[0].left);
    EXPECT_GT(boxes[2].top, boxes[0].bottom);
    // The cell after the last glyph names nothing.
    EXPECT_FALSE(compact_sheet_code_at(layout, boxes[1].left + 1, boxes[2].top + 1));
}

// A Unicode label names the character that is there: a half-width 0x5C
// that holds the yen sign is labelled 00A5, as the yen sign of a Unicode set
// is, and one that holds the backslash 005C.
TEST(CompactSheet, UnicodeLabelsNameTheYenSignAndOverlineWhereTheSetHoldsThem)
{
    const std::vector<std::uint8_t> ink(16, 0x3C);
    glyph_set roman = set_of(glyph_coding::single_byte, 8, 16, {{0x5C, ink}, {0x7E, ink}});
    roman.jis_roman = {0x5C, 0x7E};
    const glyph_set unicode = set_of(glyph_coding::unicode, 8, 16, {{0xA5, ink}, {0x203E, ink}});
    const glyph_set ascii = set_of(glyph_coding::single_byte, 8, 16, {{0x5C, ink}, {0x7E, ink}});
    const glyph_set ascii_unicode = set_of(glyph_coding::unicode, 8, 16, {{0x5C, ink}, {0x7E, ink}});
    const compact_sheet_options options{.scale = 1, .columns = 2, .labels = sheet_labels::unicode};
    const auto drawn = [&](const glyph_set& set) {
        grey_image sheet;
        compact_layout layout;
        EXPECT_EQ(draw_compact_sheet(set, options, sheet, &layout), font_failure::none);
        return sheet.pixels;
    };
    EXPECT_EQ(drawn(roman), drawn(unicode));
    EXPECT_EQ(drawn(ascii), drawn(ascii_unicode));
    EXPECT_NE(drawn(roman), drawn(ascii));
}

TEST(GlyphSheet, RefusesSetsThatDoNotHoldTogetherAndSheetsTooLarge)
{
    const std::vector<std::uint8_t> bits(16, 0);
    struct sample {
        const char* what;
        glyph_set set;
        int scale;
        font_failure result;
    };
    const sample samples[] = {
        {"bits missing", set_of(glyph_coding::jis0208, 10, 8, {{0x2121, {0}}}), 1, font_failure::sheet_invalid_set},
        {"codes out of order", set_of(glyph_coding::jis0208, 10, 8, {{0x2122, bits}, {0x2121, bits}}), 1,
         font_failure::sheet_invalid_set},
        {"a code twice", set_of(glyph_coding::jis0208, 10, 8, {{0x2122, bits}, {0x2122, bits}}), 1,
         font_failure::sheet_invalid_set},
        {"JIS cell byte 0x7F", set_of(glyph_coding::jis0208, 10, 8, {{0x217F, bits}}), 1, font_failure::sheet_invalid_set},
        {"JIS row byte 0x20", set_of(glyph_coding::jis0208, 10, 8, {{0x2021, bits}}), 1, font_failure::sheet_invalid_set},
        {"single-byte 0x100", set_of(glyph_coding::single_byte, 10, 8, {{0x100, bits}}), 1, font_failure::sheet_invalid_set},
        {"Unicode beyond 0x10FFFF", set_of(glyph_coding::unicode, 10, 8, {{0x110000, bits}}), 1,
         font_failure::sheet_invalid_set},
        {"negative code", set_of(glyph_coding::unicode, 10, 8, {{-1, bits}}), 1, font_failure::sheet_invalid_set},
        {"cells of no width", set_of(glyph_coding::unicode, 0, 8, {{0x41, {}}}), 1, font_failure::sheet_invalid_set},
        {"scale 0", set_of(glyph_coding::unicode, 10, 8, {{0x41, bits}}), 0, font_failure::sheet_invalid_set},
        {"scale 65", set_of(glyph_coding::unicode, 10, 8, {{0x41, bits}}), 65, font_failure::sheet_invalid_set},
        // 94 cells of 256 x 64 pixels: wider than a sheet may be.
        {"too wide", set_of(glyph_coding::jis0208, 4096, 1, {{0x2121, std::vector<std::uint8_t>(512)}}), 64,
         font_failure::sheet_too_large},
    };
    for (const sample& s : samples) {
        grey_image sheet;
        EXPECT_EQ(draw_glyph_sheet(s.set, {.scale = s.scale}, sheet), s.result) << s.what;
        EXPECT_TRUE(sheet.pixels.empty()) << s.what;
    }
}

TEST(GlyphSheet, DefaultScaleIsTwoUpTo16Lines)
{
    EXPECT_EQ(default_sheet_scale(set_of(glyph_coding::jis0208, 24, 16, {})), 2);
    EXPECT_EQ(default_sheet_scale(set_of(glyph_coding::jis0208, 12, 17, {})), 1);
}

// Written a band at a time, a sheet decodes to the pixels of the whole sheet
// drawn at once, whatever the bands' height: one row, a few rows that end
// inside glyphs and labels, a line of cells, the whole sheet. The greys
// declared are exactly those the sheet shows, so the PNG's format is the
// whole sheet's too.
void expect_bands_write_whole(const grey_image& whole, grey_bands bands, int line_height)
{
    const decoded_png reference = decode_png(encode_png(whole));
    ASSERT_TRUE(reference.ok) << reference.error;
    std::array<bool, 256> shown{};
    for (const std::uint8_t grey : whole.pixels)
        shown[grey] = true;
    EXPECT_EQ(bands.greys, shown);
    for (const int rows : {1, 7, line_height, whole.height}) {
        SCOPED_TRACE(rows);
        bands.band_height = rows;
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(write_png(bands, append_to(file)));
        const decoded_png png = decode_png(file);
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.width, whole.width);
        EXPECT_EQ(png.height, whole.height);
        EXPECT_EQ(png.bit_depth, reference.bit_depth);
        EXPECT_EQ(png.color_type, reference.color_type);
        EXPECT_EQ(png.grey, whole.pixels);
    }
}

glyph_set full_line_fixture()
{
    glyph_set full_line = set_of(glyph_coding::single_byte, 10, 8, {});
    for (std::int32_t code = 0; code < 256; ++code)
        full_line.codes.push_back(code);
    full_line.bits.assign(256 * 16, 0xA5);
    return full_line;
}

TEST(GlyphSheet, BandsOfAnyHeightWriteThePixelsOfTheWholeSheet)
{
    struct sample {
        const char* what;
        glyph_set set;
        sheet_options options;
    };
    const sample samples[] = {
        {"JIS at scale 1", jis_fixture(), {.scale = 1}},
        {"JIS at scale 3", jis_fixture(), {.scale = 3}},
        {"JIS, one code", jis_fixture(), {.scale = 2, .first = 0x2122, .last = 0x2122}},
        {"Unicode", set_of(glyph_coding::unicode, 10, 8, {{0x3042, arrow}, {0x1F600, frame}}), {.scale = 2}},
        {"single-byte, every cell drawn", full_line_fixture(), {.scale = 2}},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        grey_image whole;
        ASSERT_EQ(draw_glyph_sheet(s.set, s.options, whole), font_failure::none);
        sheet_layout layout;
        ASSERT_EQ(lay_out_glyph_sheet(s.set, s.options, layout), font_failure::none);
        expect_bands_write_whole(whole, sheet_bands(s.set, layout), layout.pitch_y());
    }
}

// The same for compact sheets: full lines and a last line left short, labels
// wider than their glyphs and glyphs wider than their labels, labels of codes
// that have none in the coding asked for, and a set without any ink.
TEST(CompactSheet, BandsOfAnyHeightWriteThePixelsOfTheWholeSheet)
{
    const std::vector<std::uint8_t> wide(4 * 4, 0x81);
    struct sample {
        const char* what;
        glyph_set set;
        compact_sheet_options options;
    };
    const sample samples[] = {
        {"JIS, a short last line", jis_fixture(), {.scale = 1, .columns = 2}},
        {"JIS at scale 3, one line", jis_fixture(), {.scale = 3, .columns = 16}},
        {"glyphs wider than labels", set_of(glyph_coding::unicode, 32, 4, {{0x41, wide}, {0x3042, wide}}),
         {.scale = 2, .columns = 1}},
        {"single-byte, full lines", full_line_fixture(), {.scale = 1, .columns = 16}},
        {"Shift_JIS labels of Unicode codes outside JIS, no ink",
         set_of(glyph_coding::unicode, 10, 8, {{0x1F600, blank}, {0x1F601, blank}}),
         {.scale = 2, .columns = 2, .labels = sheet_labels::sjis}},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        grey_image whole;
        compact_layout drawn;
        ASSERT_EQ(draw_compact_sheet(s.set, s.options, whole, &drawn), font_failure::none);
        compact_layout layout;
        ASSERT_EQ(lay_out_compact_sheet(s.set, s.options, layout), font_failure::none);
        EXPECT_EQ(layout.width, whole.width);
        EXPECT_EQ(layout.height, whole.height);
        expect_bands_write_whole(whole, compact_sheet_bands(s.set, layout), static_cast<int>(layout.pitch_y));
    }
}

// A preview's lines: CR LF parts them once, a text that ends in a line end
// has no line after it, and a sequence that is no UTF-8 ends the text, even
// one whose bits would read as a line end.
TEST(TextPreview, DrawsTheLinesOfTheTextUpToWhatIsNoUtf8)
{
    const glyph_set set = set_of(glyph_coding::single_byte, 10, 8, {{0x41, arrow}});
    const std::vector<const glyph_set*> fonts = {&set};
    const auto draw = [&](const std::string& text) {
        grey_image picture;
        const font_failure failure = draw_text_preview(
            fonts, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 1, picture);
        EXPECT_EQ(failure, font_failure::none) << text;
        return picture;
    };
    const grey_image one = draw("A");
    ASSERT_EQ(one.height, 8 + 2);
    const struct {
        std::string text;
        int lines;
    } cases[] = {
        {"A\n", 1}, {"A\r\nA", 2}, {"A\n\rA", 3}, {"A\n\n", 2}, {"A\xE0\x80\x8A", 1}, {"A\xFF\nA", 1},
    };
    for (const auto& c : cases) {
        const grey_image picture = draw(c.text);
        EXPECT_EQ(picture.height, 8 * c.lines + 2) << c.text;
        EXPECT_EQ(picture.width, one.width) << c.text;
        if (c.lines == 1) {
            EXPECT_EQ(picture.pixels, one.pixels) << c.text;
        }
    }
}

}  // namespace
