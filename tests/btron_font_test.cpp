/*
 * Tests the BTRON font functions, from cell numbers through transfers and the glyph dump to the
 * header report. The fonts are made in memory by btron_font from btron_params, mostly through
 * small, and tests then overwrite or cut bytes where they need a broken one. The builder fills
 * cell k with glyph_pattern(k), so a load from the wrong place shows. Refused calls must give -1
 * and leave image and buffer unchanged; dump and report catch the printed text, which is compared
 * with literals or with text built by the helpers.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "btron_font.h"
#include "capture_stdout.h"
#include "expected_text.h"
#include "font_builders.h"
#include "font_models.h"

namespace {

constexpr std::uint8_t untouched = 0xAA;  // fill of a caller's buffer before a transfer

// A font of only a few cells: top 0x2121, so cell k has code 0x2121 + k (k < 94).
btron_params small(std::uint8_t height, std::uint8_t width, std::int16_t row_bytes, std::uint16_t cells)
{
    // The count sets the last code: 4 cells end at 0x2124. More than 94 would run past 0x217E into
    // cell bytes outside the JIS range, so tests that need more set the bottom themselves.
    btron_params p;
    p.height = height;
    p.width = width;
    p.row_bytes = row_bytes;
    p.bottom = static_cast<std::uint16_t>(0x2121 + cells - 1);
    return p;
}

std::string report(const bytes& image)
{
    return capture_stdout([&] { disp_btron_font_info(image); });
}

struct dump_result {
    int result;
    std::string text;
};

dump_result dump(const bytes& image, std::int32_t code)
{
    // Starts at 1, which is neither result the tests expect, so a call that did not set it would
    // not pass as 0 or -1.
    int result = 1;
    std::string text = capture_stdout([&] { result = disp_btron_font_char(image, code); });
    return {result, text};
}

// --- fields and cell numbers -----------------------------------------------------

TEST(BtronCharIndex, CountsRowsOf94CellsFromTheTop)
{
    struct sample {
        std::int32_t code;
        std::int32_t top;
        std::int32_t cell;
    };
    // A cell is 94 a row plus the difference of the low bytes: 0x2221 from 0x2130 gives 94 + (0x21
    // - 0x30) = 79, and 0x2365 gives 188 + 53 = 241. For 0x2200 from 0x21FF that is 94 - 255 =
    // -161, so a negative number is possible even above the top.
    const sample samples[] = {
        {0x2121, 0x2121, 0},  {0x217E, 0x2121, 93}, {0x2221, 0x2121, 94}, {0x2222, 0x2121, 95},
        {0x7E7E, 0x2121, 8835}, {0x2130, 0x2130, 0},  {0x2131, 0x2130, 1},  {0x2230, 0x2130, 94},
        // A cell byte below the top's counts back within its row, borrowing nothing.
        {0x2221, 0x2130, 79},   {0x2365, 0x2130, 241}, {0x7E21, 0x217E, 8649},
        // Only the low 16 bits count; no row of 94 reaches a cell byte this far back.
        {0x12221, 0x2130, 79},  {0x2200, 0x21FF, -161},
        // A cell byte outside 0x21-0x7E is not refused: it numbers a neighbouring row's cell.
        {0x2220, 0x2121, 93},   {0x217F, 0x2121, 94},
    };
    for (const auto& s : samples) {
        EXPECT_EQ(btron_char_index(s.code, s.top), s.cell) << std::hex << s.code << " from " << s.top;
        // The tests' model, which counts along the plane, agrees.
        EXPECT_EQ(model::btron_cell_number(s.code, s.top), s.cell) << std::hex << s.code << " from " << s.top;
    }
    // The model's plane position refuses 0x2220, which btron_char_index numbers 93 like 0x217E;
    // the two differ outside the JIS range.
    EXPECT_FALSE(model::jis_plane_position(0x2220));
    EXPECT_EQ(model::jis_plane_position(0x2221), 94);
}

// Whatever the top, every JIS code from it on has a cell of its own.
TEST(BtronCharIndex, GivesEachCodeOfThePlaneItsOwnCell)
{
    // The tops cover a row's start, middle and end, since a top inside a row is where the cell
    // bytes count backwards.
    for (const std::int32_t top : {0x2121, 0x2130, 0x217E, 0x3050}) {
        std::vector<std::int32_t> cells;
        for (std::int32_t row = 0x21; row <= 0x7E; ++row)
            for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell)
                if (const std::int32_t code = (row << 8) | cell; code >= top)
                    cells.push_back(btron_char_index(code, top));
        // Once sorted, a shared cell shows as two equal neighbours. A front of 0 also proves that
        // no code at or after the top got a negative number.
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end()) << std::hex << top;
        EXPECT_EQ(cells.front(), 0) << std::hex << top;
    }
}

TEST(GetBtronImageSize, ReadsTheImageHeaderAndSkipsNullOutputs)
{
    // Height and width differ so that swapped outputs would show.
    btron_params p = small(19, 24, 3, 1);
    p.image_offset = 200;  // the image header follows the offset, not the font header
    const bytes image = btron_font(p);
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    get_btron_image_size(image, &width, &height);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 19);
    // 99 marks the output that is not asked for: it must still be there after the call.
    width = height = 99;
    get_btron_image_size(image, nullptr, &height);
    EXPECT_EQ(height, 19);
    EXPECT_EQ(width, 99);
    height = 99;
    get_btron_image_size(image, &width, nullptr);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 99);
    get_btron_image_size(image, nullptr, nullptr);

    // Bytes of the image header outside the image read as zero.
    get_btron_image_size(part(image, 0, 201), &width, &height);
    // 201 bytes still hold the height at 200, but not the width at 201.
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 19);
    get_btron_image_size(part(image, 0, 200), &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(GetBtronImageFormat, ReadsByte110)
{
    for (const std::uint8_t format : {0, 1, 255}) {
        btron_params p = small(16, 16, 2, 1);
        p.format = format;
        EXPECT_EQ(get_btron_image_format(btron_font(p)), format);
    }
    // These 110 bytes end just before the field at 110; their 0xFF would show if a neighbour were
    // read instead of zero.
    EXPECT_EQ(get_btron_image_format(bytes(110, 0xFF)), 0);
}

// --- transfers -----------------------------------------------------------------

TEST(CopyBtronFontChar, AddressesCellsBandByBand)
{
    // The grid starts after the font header and the image header, at
    // 128 + 8 = 136, unless the sample moves it.
    struct sample {
        const char* what;
        btron_params params;
        std::int32_t cell;
        std::size_t first;  // offset of the cell's first byte
    };
    // The grid starts at the sum of both offsets: 300 - 160 = 140, which puts it before the image
    // header, and 130 + 20 = 150.
    auto moved = [](btron_params p, std::int32_t image_offset, std::int16_t data_offset) {
        p.image_offset = image_offset;
        p.data_offset = data_offset;
        return p;
    };
    // A band is a row of cells: it holds R / (W / 8) cells and takes H * R bytes. In W16 R5 two
    // cells fill 4 of the 5 bytes, so cell 3 is the second of band 1, at 136 + 2 * 5 + 2. W12
    // counts as one byte, since the division drops the odd 4 dots.
    const sample samples[] = {
        {"W16 R2: one column", small(4, 16, 2, 6), 0, 136},
        {"W16 R2: one column", small(4, 16, 2, 6), 3, 136 + 3 * 4 * 2},
        {"W8 R3: three a band", small(4, 8, 3, 6), 1, 137},
        {"W8 R3: three a band", small(4, 8, 3, 6), 2, 138},
        {"W8 R3: three a band", small(4, 8, 3, 6), 4, 136 + 12 + 1},
        {"W16 R5: two a band", small(2, 16, 5, 6), 1, 138},
        {"W16 R5: two a band", small(2, 16, 5, 6), 3, 136 + 10 + 2},
        {"W12: one byte wide", small(4, 12, 3, 6), 5, 136 + 12 + 2},
        {"16x16, R64", small(16, 16, 64, 40), 33, 136 + 16 * 64 + 2},
        {"image header at 300, D -160", moved(small(2, 8, 1, 6), 300, -160), 5, 140 + 5 * 2},
        {"image header at 130, D 20", moved(small(2, 16, 4, 6), 130, 20), 3, 150 + 4 * 2 + 2},
    };
    for (const auto& s : samples) {
        const btron_params& p = s.params;
        const std::size_t h = p.height;
        const std::size_t b = p.width / 8;
        const std::size_t r = static_cast<std::size_t>(p.row_bytes);
        const std::int32_t code = 0x2121 + s.cell;
        bytes image = btron_font(p);
        const bytes original = image;

        bytes buffer(h * b, untouched);
        ASSERT_EQ(copy_btron_font_char(image, code, buffer, CHAR_LOAD), static_cast<std::int32_t>(h * b)) << s.what;
        // The buffer holds the lines packed, b bytes apart, while the image has them r bytes
        // apart. The offsets worked out by hand and the builder's pattern are both checked, so a
        // builder that shares the code's mistake would still be caught.
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < b; ++x)
                EXPECT_EQ(buffer[y * b + x], original[s.first + r * y + x]) << s.what << " y " << y << " x " << x;
        EXPECT_EQ(buffer, glyph_pattern(static_cast<std::uint32_t>(s.cell), h * b)) << s.what;
        EXPECT_EQ(image, original) << s.what;

        bytes glyph(h * b);
        // Only the cell's own bytes are replaced in the expected image: byte i is on line i / b,
        // at i % b. Comparing the whole image then also catches a store that spills into a
        // neighbour.
        bytes want = original;
        for (std::size_t i = 0; i < glyph.size(); ++i) {
            glyph[i] = static_cast<std::uint8_t>(0xC0 + i);
            want[s.first + r * (i / b) + i % b] = glyph[i];
        }
        ASSERT_EQ(copy_btron_font_char(image, code, glyph, CHAR_STORE), static_cast<std::int32_t>(h * b)) << s.what;
        EXPECT_EQ(image, want) << s.what;  // bytes of no cell, such as the fifth of R5, stay
    }
}

TEST(CopyBtronFontChar, MovesWholeGlyphsOfTheSystemFontSizes)
{
    for (const std::uint8_t width : {16, 8}) {
        btron_params p;
        p.width = width;
        // Both widths get 32 cells a band: 64 / 2 and 32 / 1.
        p.row_bytes = width == 16 ? 64 : 32;
        bytes image = btron_font(p);
        const std::int32_t size = 16 * (width / 8);
        for (const std::int32_t code : {0x2121, 0x217E, 0x2221, 0x4E5F, 0x7E7E}) {
            bytes buffer(static_cast<std::size_t>(size), untouched);
            EXPECT_EQ(copy_btron_font_char(image, code, buffer, CHAR_LOAD), size) << std::hex << code;
            EXPECT_EQ(buffer, glyph_pattern(static_cast<std::uint32_t>(btron_char_index(code, 0x2121)), buffer.size()));
            bytes glyph = buffer;
            // The reversed glyph goes in and is read back, so load and store must agree on where
            // the cell lies, for codes at both ends of the plane.
            std::reverse(glyph.begin(), glyph.end());
            EXPECT_EQ(copy_btron_font_char(image, code, glyph, CHAR_STORE), size);
            EXPECT_EQ(copy_btron_font_char(image, code, buffer, CHAR_LOAD), size);
            EXPECT_EQ(buffer, glyph);
        }
    }
}

TEST(CopyBtronFontChar, AcceptsCodesFromTopToBottomOnly)
{
    btron_params p = small(2, 16, 4, 1);
    p.top = 0x2130;
    p.bottom = 0x2230;  // cells 0 to 94
    bytes image = btron_font(p);
    const bytes original = image;
    struct sample {
        std::int32_t code;
        std::int32_t cell;  // -1: refused
    };
    // 0x2221 has a cell byte below the top's and still counts as cell 79, as the range is compared
    // on whole codes. 0x12130 has the top's low 16 bits but must be refused.
    const sample samples[] = {
        {0x2130, 0}, {0x2131, 1}, {0x2230, 94}, {0x2221, 79}, {0x212F, -1}, {0x2231, -1},
        {0, -1},     {-1, -1},    {0x12130, -1}, {INT_MIN, -1}, {INT_MAX, -1},
    };
    for (const auto& s : samples) {
        bytes buffer(4, untouched);
        const std::int32_t result = copy_btron_font_char(image, s.code, buffer, CHAR_LOAD);
        if (s.cell < 0) {
            EXPECT_EQ(result, -1) << std::hex << s.code;
            EXPECT_EQ(buffer, bytes(4, untouched));
            bytes glyph(4, 0x77);
            EXPECT_EQ(copy_btron_font_char(image, s.code, glyph, CHAR_STORE), -1) << std::hex << s.code;
        } else {
            EXPECT_EQ(result, 4) << std::hex << s.code;
            EXPECT_EQ(buffer, glyph_pattern(static_cast<std::uint32_t>(s.cell), 4)) << std::hex << s.code;
        }
    }
    EXPECT_EQ(image, original);

    // Below the top the cell number wraps to a large one; a grid that large
    // must not make such a code acceptable.
    btron_params tiny = small(1, 8, 1, 1);
    tiny.top = tiny.bottom = 0x2130;
    // The 30000 cells of one byte give such a number something to land on, so that the refusal
    // must come from the code.
    tiny.cells = 30000;
    bytes roomy = btron_font(tiny);
    for (const std::int32_t code : {0x212F, 0x2100, 0x2030}) {
        bytes buffer(1, untouched);
        EXPECT_EQ(copy_btron_font_char(roomy, code, buffer, CHAR_LOAD), -1) << std::hex << code;
    }
    bytes one(1);
    EXPECT_EQ(copy_btron_font_char(roomy, 0x2130, one, CHAR_LOAD), 1);
    // Nor a code above the top whose cell number is negative.
    tiny.top = 0x21FF;
    tiny.bottom = 0x2300;
    roomy = btron_font(tiny);
    // 0x2200 lies between top and bottom, but its cell is 94 - 255 = -161. The range test alone
    // would let it through.
    EXPECT_EQ(copy_btron_font_char(roomy, 0x2200, one, CHAR_LOAD), -1);
    EXPECT_EQ(copy_btron_font_char(roomy, 0x21FF, one, CHAR_LOAD), 1);

    // A top above the bottom accepts nothing.
    btron_params upside = p;
    upside.top = 0x2200;
    upside.bottom = 0x2100;
    upside.cells = 200;
    bytes refused = btron_font(upside);
    // 0x2100 is below the top, 0x2200 above the bottom and 0x2150 both, so a test of one end alone
    // would accept some of them.
    for (const std::int32_t code : {0x2100, 0x2150, 0x2200}) {
        bytes buffer(4, untouched);
        EXPECT_EQ(copy_btron_font_char(refused, code, buffer, CHAR_LOAD), -1) << std::hex << code;
    }
}

TEST(CopyBtronFontChar, RefusesInvalidDirectionsAndShortBuffersWithoutMovingAByte)
{
    const bytes font = btron_font(small(16, 16, 4, 4));
    struct sample {
        std::size_t buffer_length;
        int direction;
    };
    // A 16 x 16 glyph takes 32 bytes, so 31 is one too few in either direction. The full 32 go
    // with the bad directions, so that the direction alone is at fault.
    const sample samples[] = {{32, 2}, {32, -1}, {32, 3}, {31, CHAR_LOAD}, {31, CHAR_STORE}, {0, CHAR_LOAD}};
    for (const auto& s : samples) {
        bytes image = font;
        bytes buffer(s.buffer_length, untouched);
        EXPECT_EQ(copy_btron_font_char(image, 0x2122, buffer, s.direction), -1)
            << s.buffer_length << " bytes, direction " << s.direction;
        EXPECT_EQ(image, font);
        EXPECT_EQ(buffer, bytes(s.buffer_length, untouched));
    }
    bytes image = font;
    bytes buffer(40, untouched);
    EXPECT_EQ(copy_btron_font_char(image, 0x2122, buffer, CHAR_LOAD), 32);
    EXPECT_EQ(part(buffer, 32, 8), bytes(8, untouched));
}

TEST(CopyBtronFontChar, RefusesEveryCodeOfAnUnusableGrid)
{
    struct sample {
        std::uint8_t width;
        std::int16_t row_bytes;
    };
    // Widths below 8 leave no byte a cell; a row shorter than a cell leaves no cell a band.
    const sample samples[] = {{7, 4}, {0, 4}, {1, 1}, {16, 1}, {16, 0}, {16, -2}, {8, 0}, {8, -32768}, {24, 2}};
    // Width 24 needs 3 bytes but gets rows of 2; -2 and -32768 are negative rows, which must not
    // pass for large unsigned ones.
    for (const auto& s : samples) {
        btron_params p = small(4, s.width, s.row_bytes, 4);
        bytes font = btron_font(p);
        font.resize(font.size() + 256);  // room enough if any cell were addressed
        for (const std::int32_t code : {0x2121, 0x2124}) {
            for (const int direction : {CHAR_LOAD, CHAR_STORE}) {
                bytes image = font;
                bytes buffer(64, untouched);
                EXPECT_EQ(copy_btron_font_char(image, code, buffer, direction), -1)
                    << "W" << int{s.width} << " R" << s.row_bytes;
                EXPECT_EQ(image, font);
                EXPECT_EQ(buffer, bytes(64, untouched));
            }
            const dump_result shown = dump(font, code);
            // The dump fails without a message: what it prints about size is for glyphs of more
            // than 256 bytes, and these are not.
            EXPECT_EQ(shown.result, -1);
            EXPECT_EQ(shown.text, "");
        }
    }
}

TEST(CopyBtronFontChar, MovesNothingForCellsNoLinesHigh)
{
    const bytes font = btron_font(small(0, 16, 4, 4));
    // Direction 2 gives 0 here but -1 for cells with lines, and an empty buffer is long enough for
    // 0 bytes. A code outside the range is refused even so.
    for (const int direction : {CHAR_LOAD, CHAR_STORE, 2}) {
        bytes image = font;
        bytes buffer(4, untouched);
        EXPECT_EQ(copy_btron_font_char(image, 0x2121, buffer, direction), 0) << direction;
        EXPECT_EQ(image, font);
        EXPECT_EQ(buffer, bytes(4, untouched));
        bytes none;
        EXPECT_EQ(copy_btron_font_char(image, 0x2124, none, direction), 0) << direction;
    }
    bytes image = font;
    bytes buffer(4);
    EXPECT_EQ(copy_btron_font_char(image, 0x2125, buffer, CHAR_LOAD), -1);  // still outside the range
}

TEST(CopyBtronFontChar, RefusesCellsAndImageHeadersOutsideTheImage)
{
    struct sample {
        const char* what;
        btron_params params;
        std::int32_t image_offset;  // written over the header field after building
        std::int32_t code;
    };
    // 0x2125 is within the range that the bottom allows, yet its band was not built, so the
    // refusal has to come from the size of the image.
    btron_params few = small(4, 16, 4, 4);  // 2 bands of 2 cells
    few.bottom = 0x217E;                     // codes beyond the 4 cells built
    few.cells = 4;
    btron_params before = small(4, 16, 4, 4);
    // 128 - 200 puts the grid 72 bytes before the image.
    before.data_offset = -200;
    before.cells = 0;
    btron_params after = small(4, 16, 4, 4);
    after.data_offset = 32767;
    after.cells = 0;
    // A row of 32767 bytes holds 16383 cells, so even cell 8835 is in the first band; its last
    // line starts 254 * 32767 bytes further on.
    btron_params wide = small(255, 16, 32767, 4);
    wide.bottom = 0x7E7E;
    wide.cells = 0;
    // The size of the same font as in the last samples, 168 bytes; the image header takes 8, so at
    // 161 it lacks one.
    const std::int32_t font_size = static_cast<std::int32_t>(btron_font(small(4, 16, 4, 4)).size());
    const sample samples[] = {
        {"cell past the last band", few, 128, 0x2125},
        {"grid before the image", before, 128, 0x2121},
        {"grid after the image", after, 128, 0x2121},
        {"far cell of a huge grid", wide, 128, 0x7E7E},
        {"image header at -1", small(4, 16, 4, 4), -1, 0x2121},
        {"image header at INT_MIN", small(4, 16, 4, 4), INT_MIN, 0x2121},
        {"image header cut by the end", small(4, 16, 4, 4), font_size - 7, 0x2121},
        {"image header at the end", small(4, 16, 4, 4), font_size, 0x2121},
        {"image header at INT_MAX", small(4, 16, 4, 4), INT_MAX, 0x2121},
    };
    for (const auto& s : samples) {
        bytes font = btron_font(s.params);
        // Written after building, because the builder would otherwise lay the image out around
        // this offset. INT_MAX also checks that adding the header's 8 bytes does not overflow.
        put32(font, 116, static_cast<std::uint32_t>(s.image_offset));
        bytes image = font;
        // Large enough for the biggest glyph here, 255 * 2 = 510 bytes, so that its length cannot
        // be the reason for a refusal.
        bytes buffer(8192, untouched);
        EXPECT_EQ(copy_btron_font_char(image, s.code, buffer, CHAR_LOAD), -1) << s.what;
        EXPECT_EQ(copy_btron_font_char(image, s.code, buffer, CHAR_STORE), -1) << s.what;
        EXPECT_EQ(image, font) << s.what;
        EXPECT_EQ(buffer, bytes(8192, untouched)) << s.what;
    }
    // The last cell that was built is still reached.
    bytes image = btron_font(few);
    bytes buffer(8);
    EXPECT_EQ(copy_btron_font_char(image, 0x2124, buffer, CHAR_LOAD), 8);

    // A file shorter than the font header is no font, even where the image
    // header and the cell that its fields give lie inside it.
    btron_params inside = small(1, 8, 1, 1);
    inside.image_offset = 40;
    bytes whole = btron_font(inside);
    // The image header at 40 to 47 and the one-byte cell at 48 lie inside the font header, so the
    // image is no longer than 128 bytes. Cutting the last byte takes nothing that the fields point
    // to.
    ASSERT_EQ(whole.size(), 128u);
    bytes one(1);
    EXPECT_EQ(copy_btron_font_char(whole, 0x2121, one, CHAR_LOAD), 1);
    bytes cut = part(whole, 0, 127);
    EXPECT_EQ(copy_btron_font_char(cut, 0x2121, one, CHAR_LOAD), -1);

    // An image header missing only its last byte, whose D of 0 would put the
    // cell on the header's own first byte.
    btron_params at_header = small(1, 8, 1, 1);
    at_header.data_offset = 0;
    bytes short_header = part(btron_font(at_header), 0, 135);
    EXPECT_EQ(copy_btron_font_char(short_header, 0x2121, one, CHAR_LOAD), -1);
    // The added byte is the high byte of D, which was 0 before the cut; the same call now
    // succeeds, on byte 128.
    short_header.push_back(0);
    EXPECT_EQ(copy_btron_font_char(short_header, 0x2121, one, CHAR_LOAD), 1);
}

TEST(CopyBtronFontChar, IgnoresTheLeftMargin)
{
    btron_params p = small(16, 16, 6, 30);
    const bytes plain = btron_font(p);
    for (const std::int16_t margin : {5, -3, 32767}) {
        p.left_margin = margin;
        bytes image = btron_font(p);
        bytes plain_copy = plain;
        // Makes sure that the margin did reach the image, or the comparisons below would prove
        // nothing.
        EXPECT_NE(image, plain);
        for (const std::int32_t code : {0x2121, 0x2125, 0x213E}) {
            bytes a(32);
            bytes b(32);
            EXPECT_EQ(copy_btron_font_char(image, code, a, CHAR_LOAD), 32);
            EXPECT_EQ(copy_btron_font_char(plain_copy, code, b, CHAR_LOAD), 32);
            EXPECT_EQ(a, b) << margin << " " << std::hex << code;
        }
    }
}

// Every prefix of a small font: a transfer succeeds exactly when the font
// header, the image header and the whole cell lie in it, and nothing is ever
// read or written past its end (the sanitizer build proves that part).
TEST(CopyBtronFontChar, TruncatedImagesGiveMinusOneAndStayInBounds)
{
    btron_params far_header = small(4, 16, 4, 5);
    far_header.image_offset = 300;
    // The grid takes 48 bytes from 136 and ends long before the image header at 300, so many
    // prefixes hold whole cells but no header.
    far_header.data_offset = -164;  // grid at 136, image header after it
    const btron_params fonts[] = {small(4, 16, 4, 5), far_header};
    for (const auto& p : fonts) {
        const bytes full = btron_font(p);
        const std::size_t header_end = static_cast<std::size_t>(p.image_offset) + 8;
        for (std::size_t length = 0; length <= full.size(); ++length) {
            const bytes cut = part(full, 0, length);
            for (std::int32_t k = 0; k < 5; ++k) {
                const std::int32_t code = 0x2121 + k;
                const std::size_t last = static_cast<std::size_t>(btron_cell_byte(p, k, 3, 1));
                // Three separate conditions: with the header after the grid, the cell can be there
                // while the header is not, and in the other font the reverse.
                const bool whole = length >= 128 && length >= header_end && last < length;
                const std::int32_t want = whole ? 8 : -1;

                bytes image = cut;
                bytes buffer(8, untouched);
                ASSERT_EQ(copy_btron_font_char(image, code, buffer, CHAR_LOAD), want)
                    << length << " bytes, code " << std::hex << code;
                EXPECT_EQ(buffer, whole ? glyph_pattern(static_cast<std::uint32_t>(k), 8) : bytes(8, untouched));

                bytes glyph(8, 0x3C);
                ASSERT_EQ(copy_btron_font_char(image, code, glyph, CHAR_STORE), want) << length;
                if (!whole) {
                    EXPECT_EQ(image, cut) << length;
                }

                // The size test reads the image header as the report does, so a
                // cut image may still be refused as too big.
                std::uint8_t w = 0;
                std::uint8_t h = 0;
                get_btron_image_size(cut, &w, &h);
                // With 2 to 116 bytes the offset field reads as 0, so the first two bytes stand in
                // for the header: 0x21 and 0xFE of the character set give height 33 and width 254,
                // and 33 * 31 = 1023 is too big.
                const int dumped = h * (w / 8);
                const std::string refusal =
                    dumped > 256 ? "disp_btron_font_char: character too big(" + std::to_string(dumped) + ")\n" : "";
                const dump_result shown = dump(cut, code);
                EXPECT_EQ(shown.result, whole ? 0 : -1) << length;
                const std::string text =
                    whole ? glyph_text(static_cast<std::uint32_t>(code),
                                       glyph_pattern(static_cast<std::uint32_t>(k), 8), 2)
                          : refusal;
                EXPECT_EQ(shown.text, text) << length;
            }
            const std::string text = report(cut);
            // 20 lines of the font header, an empty one and 5 of the image header, however short
            // the file is.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 26) << length;
        }
    }
}

// --- glyph dump --------------------------------------------------------------------

TEST(DispBtronFontChar, PrintsAStoredGlyphAsAsterisks)
{
    bytes image = btron_font(small(2, 16, 4, 3));
    // The highest bit is the leftmost dot: 0x80 0x01 sets both ends of the line, and 0xAA 0x55 are
    // 10101010 01010101.
    bytes glyph = {0x80, 0x01, 0xAA, 0x55};
    ASSERT_EQ(copy_btron_font_char(image, 0x2123, glyph, CHAR_STORE), 4);
    const dump_result shown = dump(image, 0x2123);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(shown.text,
              ">2123\n"
              "*              *\n"
              "* * * *  * * * *\n");
}

TEST(DispBtronFontChar, PrintsHLinesOfBTimes8Characters)
{
    struct sample {
        btron_params params;
        std::int32_t code;
        std::string heading;
    };
    btron_params plane;  // 16 x 16, the whole plane
    btron_params big = small(32, 64, 8, 2);  // 256 bytes: the largest dumped
    const sample samples[] = {
        {plane, 0x2121, "2121"},
        {plane, 0x7E7E, "7e7e"},
        {small(16, 8, 32, 3), 0x2123, "2123"},
        {small(4, 12, 3, 3), 0x2122, "2122"},  // 8 characters a line
        {big, 0x2122, "2122"},
    };
    for (const auto& s : samples) {
        const bytes image = btron_font(s.params);
        const std::size_t b = s.params.width / 8;
        const std::size_t size = s.params.height * b;
        const dump_result shown = dump(image, s.code);
        EXPECT_EQ(shown.result, 0) << s.heading;
        const auto cell = static_cast<std::uint32_t>(btron_char_index(s.code, 0x2121));
        EXPECT_EQ(shown.text, dump_text(s.heading, glyph_pattern(cell, size), b)) << s.heading;
    }
}

TEST(DispBtronFontChar, PrintsOnlyTheHeadingForCellsNoLinesHigh)
{
    // The transfer of 0 bytes counts as success, not as a refusal, so the heading is printed.
    const dump_result shown = dump(btron_font(small(0, 16, 4, 2)), 0x2122);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(shown.text, ">2122\n");
}

TEST(DispBtronFontChar, RefusesGlyphsOfMoreThan256BytesWhateverTheCode)
{
    struct sample {
        btron_params params;
        std::int32_t code;
        const char* text;
    };
    // 33 lines of 8 bytes are 264, one line over the limit. 0x2200 is not in the font, whose last
    // code is 0x2122, yet gets the same message: the size is tested before the code. In the last
    // case 255 dots count as 31 bytes, and 255 * 31 = 7905.
    const sample samples[] = {
        {small(33, 64, 8, 2), 0x2121, "disp_btron_font_char: character too big(264)\n"},
        {small(33, 64, 8, 2), 0x2200, "disp_btron_font_char: character too big(264)\n"},
        {small(255, 255, 31, 1), 0x2121, "disp_btron_font_char: character too big(7905)\n"},
    };
    for (const auto& s : samples) {
        const dump_result shown = dump(btron_font(s.params), s.code);
        EXPECT_EQ(shown.result, -1);
        EXPECT_EQ(shown.text, s.text);
    }
}

TEST(DispBtronFontChar, PrintsNothingForACodeOutsideTheFont)
{
    const bytes image = btron_font(small(16, 16, 4, 3));
    for (const std::int32_t code : {0x2120, 0x2124, 0, -1}) {
        const dump_result shown = dump(image, code);
        EXPECT_EQ(shown.result, -1) << std::hex << code;
        EXPECT_EQ(shown.text, "") << std::hex << code;
    }
}

// --- header report -------------------------------------------------------------------

TEST(DispBtronFontInfo, PrintsBothHeaders)
{
    bytes image = btron_font(small(16, 16, 2, 1));
    // These fields are written at their byte offsets, so the expected text ties the printed lines
    // to places in the file and not to the builder's fields.
    put16(image, 4, 0x00A5);
    image[9] = 2;
    put16(image, 34, 3);
    std::memcpy(image.data() + 36, "Base Mincho", 11);
    put16(image, 104, 1);
    put16(image, 106, 2);
    put16(image, 108, 0x7FFF);
    image[111] = 1;
    put32(image, 120, 5000);
    put32(image, 124, 6000);
    // The data size of 40 is the 8 bytes of the image header and 16 lines of 2 bytes.
    EXPECT_EQ(report(image),
              "character set\t\t\t: fe21\n"
              "font class\t\t\t: 1\n"
              "font attribute\t\t\t: a5\n"
              "font size\t\t\t: 16\n"
              "max. width of char.\t\t: 16\n"
              "base position\t\t\t: 14\n"
              "ledding\t\t\t\t: 2\n"
              "font (family) name\t\t: Test Family\n"
              "base font class\t\t\t: 3\n"
              "base font (family) name\t\t: Base Mincho\n"
              "font name (detail)\t\t: test font detail\n"
              "char. code (top)\t\t: 2121\n"
              "char. code (bottom)\t\t: 2121\n"
              "reserved\t\t\t: 1 2 7fff\n"
              "format of char. image\t\t: 0\n"
              "format of char. width\t\t: 1\n"
              "data size\t\t\t: 40\n"
              "offset of char. image data\t: 128\n"
              "offset of char. width data\t: 5000\n"
              "offset of note\t\t\t: 6000\n"
              "\n"
              "height of image\t\t\t: 16\n"
              "width of image\t\t\t: 16\n"
              "bitmap row byte\t\t\t: 2\n"
              "bitmap left margin (dot)\t: 0\n"
              "bitmap data byte offset\t\t: 8\n");
}

TEST(DispBtronFontInfo, ExtendsUnsignedFieldsWithZerosAndSignedOnesWithTheirSign)
{
    bytes image(136, 0);
    put16(image, 0, 0xFFFF);
    put16(image, 2, 0x8000);
    put16(image, 4, 0xFFFE);
    image[6] = 200;
    image[7] = 255;
    image[8] = 128;
    image[9] = 255;
    put16(image, 34, 0xFFFF);
    put16(image, 100, 0xFFFF);
    put16(image, 102, 0x8000);
    // The bottom code prints as 8000, but the same bits in this reserved field print as ffff8000,
    // since it is signed and widened to 32 bits before it is shown in hex.
    put16(image, 104, 0x8000);
    put16(image, 106, 0xFFFF);
    put16(image, 108, 0x7FFF);
    image[110] = 255;
    image[111] = 128;
    put32(image, 112, 0xFFFFFFFF);
    // Has to be a real offset, or the image header at 128 would not be read.
    put32(image, 116, 128);
    put32(image, 120, 0x80000000);
    put32(image, 124, 0x7FFFFFFF);
    image[128] = 255;
    image[129] = 128;
    put16(image, 130, 0xFFFE);
    put16(image, 132, 0x8000);
    put16(image, 134, 0xFFFF);
    EXPECT_EQ(report(image),
              "character set\t\t\t: ffff\n"
              "font class\t\t\t: 8000\n"
              "font attribute\t\t\t: fffe\n"
              "font size\t\t\t: 200\n"
              "max. width of char.\t\t: 255\n"
              "base position\t\t\t: 128\n"
              "ledding\t\t\t\t: 255\n"
              "font (family) name\t\t: \n"
              "base font class\t\t\t: ffff\n"
              "base font (family) name\t\t: \n"
              "font name (detail)\t\t: \n"
              "char. code (top)\t\t: ffff\n"
              "char. code (bottom)\t\t: 8000\n"
              "reserved\t\t\t: ffff8000 ffffffff 7fff\n"
              "format of char. image\t\t: 255\n"
              "format of char. width\t\t: 128\n"
              "data size\t\t\t: -1\n"
              "offset of char. image data\t: 128\n"
              "offset of char. width data\t: -2147483648\n"
              "offset of note\t\t\t: 2147483647\n"
              "\n"
              "height of image\t\t\t: 255\n"
              "width of image\t\t\t: 128\n"
              "bitmap row byte\t\t\t: -2\n"
              "bitmap left margin (dot)\t: -32768\n"
              "bitmap data byte offset\t\t: -1\n");
}

TEST(DispBtronFontInfo, ReadsBytesPastTheEndAsZeroAndEndsNamesThere)
{
    // Names filled to their last byte run on into what follows them; the
    // last one runs to the end of a 100-byte image.
    bytes image(100, 0);
    // The family name has 24 bytes from 10, all filled, so it is read on through the two B of 34
    // and 35 and the C at 36, up to the zero at 37.
    std::fill_n(image.begin() + 10, 24, 'A');
    put16(image, 34, 0x4242);
    image[36] = 'C';
    // These fill the image up to byte 99, so the name ends with the image and not with a zero.
    std::fill_n(image.begin() + 60, 40, 'x');
    // Shared with the empty image below: the fields from 100 on lie past the end in both.
    const std::string zeros_after_names =
        "char. code (top)\t\t: 0\n"
        "char. code (bottom)\t\t: 0\n"
        "reserved\t\t\t: 0 0 0\n"
        "format of char. image\t\t: 0\n"
        "format of char. width\t\t: 0\n"
        "data size\t\t\t: 0\n"
        "offset of char. image data\t: 0\n"
        "offset of char. width data\t: 0\n"
        "offset of note\t\t\t: 0\n"
        "\n";
    const std::string empty_image_header =
        "height of image\t\t\t: 0\n"
        "width of image\t\t\t: 0\n"
        "bitmap row byte\t\t\t: 0\n"
        "bitmap left margin (dot)\t: 0\n"
        "bitmap data byte offset\t\t: 0\n";
    // With the image header at offset 0, the header lines show the file's first bytes.
    EXPECT_EQ(report(image),
              "character set\t\t\t: 0\n"
              "font class\t\t\t: 0\n"
              "font attribute\t\t\t: 0\n"
              "font size\t\t\t: 0\n"
              "max. width of char.\t\t: 0\n"
              "base position\t\t\t: 0\n"
              "ledding\t\t\t\t: 0\n"
              "font (family) name\t\t: " + std::string(24, 'A') + "BBC\n"
              "base font class\t\t\t: 4242\n"
              "base font (family) name\t\t: C\n"
              "font name (detail)\t\t: " + std::string(40, 'x') + "\n" +
              zeros_after_names + empty_image_header);

    EXPECT_EQ(report(bytes{}),
              "character set\t\t\t: 0\n"
              "font class\t\t\t: 0\n"
              "font attribute\t\t\t: 0\n"
              "font size\t\t\t: 0\n"
              "max. width of char.\t\t: 0\n"
              "base position\t\t\t: 0\n"
              "ledding\t\t\t\t: 0\n"
              "font (family) name\t\t: \n"
              "base font class\t\t\t: 0\n"
              "base font (family) name\t\t: \n"
              "font name (detail)\t\t: \n" +
              zeros_after_names + empty_image_header);
}

TEST(DispBtronFontInfo, PrintsZerosForAnImageHeaderOutsideTheImage)
{
    // A header at -8 would end just before the image, one at 168 starts at its end, and 8 more
    // than INT_MAX overflows 32 bits. 165 leaves part of a header.
    for (const std::int32_t offset : {-8, INT_MIN, 168, 165, INT_MAX}) {
        bytes image = btron_font(small(16, 16, 2, 1));  // 168 bytes
        put32(image, 116, static_cast<std::uint32_t>(offset));
        const std::string text = report(image);
        const std::string tail = "offset of char. image data\t: " + std::to_string(offset) +
                                 "\n"
                                 "offset of char. width data\t: 0\n"
                                 "offset of note\t\t\t: 0\n"
                                 "\n"
                                 "height of image\t\t\t: 0\n"
                                 "width of image\t\t\t: 0\n"
                                 "bitmap row byte\t\t\t: 0\n"
                                 "bitmap left margin (dot)\t: 0\n"
                                 "bitmap data byte offset\t\t: 0\n";
        if (offset == 165) {
            // Three bytes left: H, W and the low byte of R.
            EXPECT_NE(text.find("height of image\t\t\t: " + std::to_string(image[165]) + "\n"), std::string::npos);
            continue;
        }
        // Without this a short text would make the start given to substr wrap round.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << offset;
    }
}

}  // namespace
