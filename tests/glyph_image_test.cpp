// Placing a source glyph's dots into a cell: bearings, clipping on every
// side, rows stored bottom up, grey dots, and images whose sizes lie; the
// baseline chosen from what is known of the glyphs' rows.
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "glyph_fit.h"
#include "glyph_image.h"

namespace {

// A cell as rows of '#' and '.', for readable expectations.
std::string cell_text(const std::vector<std::uint8_t>& cell, int width, int height)
{
    const int row_bytes = (width + 7) / 8;
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            text += (cell[static_cast<std::size_t>(y * row_bytes + x / 8)] & (0x80 >> (x % 8))) != 0 ? '#' : '.';
        text += '\n';
    }
    return text;
}

// A 3 x 2 glyph "#.#" over ".##", one byte a row with a padding byte.
const std::vector<std::uint8_t> two_rows = {0xA0, 0xFF, 0x60, 0xFF};

struct placement_case {
    const char* what;
    int left;
    int top;
    bool clipped;
    const char* cell;  // 4 x 3
};

class placement : public testing::TestWithParam<placement_case> {};

TEST_P(placement, puts_dots_at_the_bearing_and_counts_what_falls_outside)
{
    const placement_case& c = GetParam();
    const glyph_image image{two_rows, 3, 2, 0, 2};
    std::vector<std::uint8_t> cell(3);
    EXPECT_EQ(or_glyph_into_cell(image, c.left, c.top, cell, 4, 3), c.clipped);
    EXPECT_EQ(cell_text(cell, 4, 3), c.cell);
}

void PrintTo(const placement_case& c, std::ostream* os)
{
    *os << c.what;
}

INSTANTIATE_TEST_SUITE_P(glyph_image, placement,
                         testing::Values(placement_case{"inside", 1, 1, false, "....\n.#.#\n..##\n"},
                                         placement_case{"left edge", -1, 0, true, ".#..\n##..\n....\n"},
                                         placement_case{"right edge", 2, 0, true, "..#.\n...#\n....\n"},
                                         placement_case{"above", 0, -1, true, ".##.\n....\n....\n"},
                                         placement_case{"below", 0, 2, true, "....\n....\n#.#.\n"},
                                         placement_case{"far outside", 100, -100, true, "....\n....\n....\n"}),
                         [](const testing::TestParamInfo<placement_case>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// Places `image` at every left offset of `lefts` and top of `tops` in a cell
// of cell_width x cell_height, and expects the dots of `dots` (the image's,
// stored top down, `stride` bytes a row) where they fall inside, and clipping
// reported where one falls outside.
void expect_placed_dot_by_dot(const glyph_image& image, const std::vector<std::uint8_t>& dots, int stride,
                              int cell_width, int cell_height, std::pair<int, int> lefts, std::pair<int, int> tops)
{
    for (int top = tops.first; top <= tops.second; ++top) {
        for (int left = lefts.first; left <= lefts.second; ++left) {
            std::vector<std::uint8_t> cell(static_cast<std::size_t>((cell_width + 7) / 8 * cell_height));
            std::string expected(static_cast<std::size_t>(cell_width * cell_height), '.');
            bool outside = false;
            for (int y = 0; y < image.rows; ++y)
                for (int x = 0; x < image.width; ++x) {
                    if ((dots[static_cast<std::size_t>(stride * y + x / 8)] & (0x80 >> (x % 8))) == 0)
                        continue;
                    const int cx = left + x;
                    const int cy = top + y;
                    if (cx < 0 || cx >= cell_width || cy < 0 || cy >= cell_height)
                        outside = true;
                    else
                        expected[static_cast<std::size_t>(cy * cell_width + cx)] = '#';
                }
            EXPECT_EQ(or_glyph_into_cell(image, left, top, cell, cell_width, cell_height), outside)
                << left << "," << top << ", pitch " << image.pitch;
            std::string actual = cell_text(cell, cell_width, cell_height);
            std::erase(actual, '\n');
            EXPECT_EQ(actual, expected) << left << "," << top << ", pitch " << image.pitch;
        }
    }
}

TEST(glyph_image, places_whole_bytes_at_every_bit_offset_as_dot_by_dot)
{
    // A 13 x 5 glyph of irregular dots in a 20 x 6 cell, at every left
    // offset from outside on the left to outside on the right, and every top;
    // stored top down, with its padding bits set (they are no dots), and
    // bottom up.
    const std::vector<std::uint8_t> glyph = {0xF3, 0xA8, 0x5C, 0x38, 0x81, 0xF8, 0x00, 0x00, 0xFF, 0xF8};
    const std::vector<std::uint8_t> padded = {0xF3, 0xAF, 0x5C, 0x3F, 0x81, 0xF9, 0x00, 0x07, 0xFF, 0xFC};
    const std::vector<std::uint8_t> upward = {0xFF, 0xF8, 0x00, 0x00, 0x81, 0xF8, 0x5C, 0x38, 0xF3, 0xA8};
    for (const glyph_image& image :
         {glyph_image{glyph, 13, 5, 0, 2}, glyph_image{padded, 13, 5, 0, 2}, glyph_image{upward, 13, 5, 8, -2}})
        expect_placed_dot_by_dot(image, glyph, 2, 20, 6, {-14, 21}, {-5, 6});
}

TEST(glyph_image, places_rows_of_one_to_three_bytes_at_every_bit_offset_as_dot_by_dot)
{
    // Glyphs of 5, 8, 17 and 24 dots (one to three bytes a row, the last
    // whole or with padding bits set, which are no dots) in a cell two bytes
    // wider, at every left offset and every top.
    for (const int width : {5, 8, 17, 24}) {
        const int stride = (width + 7) / 8;
        std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride * 4));
        std::uint32_t seed = static_cast<std::uint32_t>(width);
        for (std::uint8_t& byte : padded) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(seed >> 16);
        }
        std::vector<std::uint8_t> glyph = padded;
        const int last_dots = width - 8 * (stride - 1);
        for (int y = 0; y < 4; ++y) {
            const auto last = static_cast<std::size_t>(y * stride + stride - 1);
            padded[last] |= static_cast<std::uint8_t>(0xFF >> last_dots);
            glyph[last] &= static_cast<std::uint8_t>(0xFF00 >> last_dots);
        }
        SCOPED_TRACE(width);
        expect_placed_dot_by_dot(glyph_image{padded, width, 4, 0, stride}, glyph, stride, width + 16, 5,
                                 {-width - 1, width + 17}, {-1, 2});
    }
}

TEST(glyph_image, places_wide_rows_at_every_bit_offset_as_dot_by_dot)
{
    // A 77 x 3 glyph (ten bytes a row, more than a word) of pseudo-random
    // dots and set padding bits, in a 100 x 4 cell at every left offset,
    // from outside on the left to outside on the right.
    constexpr int stride = 10;
    std::vector<std::uint8_t> glyph(stride * 3);
    std::uint32_t seed = 12345;
    for (std::uint8_t& byte : glyph) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    std::vector<std::uint8_t> padded = glyph;
    for (int y = 0; y < 3; ++y) {
        glyph[static_cast<std::size_t>(y * stride + stride - 1)] &= 0xF8;
        padded[static_cast<std::size_t>(y * stride + stride - 1)] |= 0x07;  // past the width
    }
    expect_placed_dot_by_dot(glyph_image{padded, 77, 3, 0, stride}, glyph, stride, 100, 4, {-9, 30}, {-1, 2});
}

TEST(glyph_image, reads_rows_stored_bottom_up_and_grey_dots_from_half_up)
{
    // The same glyph stored bottom row first, reached with a negative pitch.
    const std::vector<std::uint8_t> upward = {0x60, 0xFF, 0xA0, 0xFF};
    std::vector<std::uint8_t> cell(3);
    EXPECT_FALSE(or_glyph_into_cell(glyph_image{upward, 3, 2, 2, -2}, 0, 0, cell, 4, 3));
    EXPECT_EQ(cell_text(cell, 4, 3), "#.#.\n.##.\n....\n");

    const std::vector<std::uint8_t> grey = {0, 127, 128, 255};
    std::vector<std::uint8_t> dots(1);
    EXPECT_FALSE(or_glyph_into_cell(glyph_image{grey, 4, 1, 0, 4, true, 128}, 0, 0, dots, 4, 1));
    EXPECT_EQ(cell_text(dots, 4, 1), "..##\n");
}

TEST(glyph_image, refuses_an_image_whose_rows_lie_outside_its_bytes)
{
    const std::vector<std::uint8_t> four(4);
    EXPECT_TRUE(glyph_image_fits(glyph_image{four, 16, 2, 0, 2}));
    EXPECT_FALSE(glyph_image_fits(glyph_image{four, 16, 3, 0, 2}));   // a row too many
    EXPECT_FALSE(glyph_image_fits(glyph_image{four, 17, 2, 0, 2}));   // rows narrower than the width
    EXPECT_FALSE(glyph_image_fits(glyph_image{four, 8, 2, 0, 4}));    // the second row runs past the end
    EXPECT_TRUE(glyph_image_fits(glyph_image{four, 8, 2, 2, -2}));
    EXPECT_FALSE(glyph_image_fits(glyph_image{four, 8, 2, 1, -2}));   // upward past the start
    EXPECT_FALSE(glyph_image_fits(glyph_image{four, 8, 1, 0, 4, true}));  // grey: a byte a dot
    EXPECT_TRUE(glyph_image_fits(glyph_image{{}, 0, 0, 0, 0}));
}

// The inked extent of an image, as the cell and baseline are chosen by: bits
// past the width are no dots, rows may be stored bottom up, grey dots count
// from the level up, and an image without ink is blank.
TEST(glyph_image, ink_extent_counts_only_the_dots_of_the_image)
{
    const auto wide = [](bool blank) {
        std::vector<std::uint8_t> bytes(40);
        if (!blank) {
            bytes[10 + 1] = 0x40;      // row 1, dot 9
            bytes[20 + 8] = 0x02;      // row 2, dot 70
        }
        bytes[30 + 9] = 0x07;          // row 3, past dot 76
        return bytes;
    };
    struct ink_case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        glyph_image image;
        int left, top;
        ink_extent expected;
    };
    const std::vector<ink_case> cases = {
        // Dots 3 and 9 of the middle row; 0x3F past dot 9 of the first row is padding.
        {"bits", {0x00, 0x3F, 0x10, 0x40, 0x00, 0x00}, {{}, 10, 3, 0, 2}, 2, 5, {false, 5, 11, -4, -4}},
        {"every dot of a byte", {0xFF}, {{}, 8, 1, 0, 1}, -3, 0, {false, -3, 4, 0, 0}},
        {"bottom up", {0x80, 0x01}, {{}, 8, 2, 1, -1}, 0, 0, {false, 0, 7, 0, 1}},
        {"grey", {10, 200, 127, 128, 0, 0}, {{}, 3, 2, 0, 3, true, 128}, 0, 1, {false, 0, 1, -1, 0}},
        {"no ink", {0x00, 0x7F}, {{}, 9, 1, 0, 2}, 0, 0, {}},
        // 77 x 4, ten bytes a row: dot 9 of row 1 and dot 70 of row 2; the
        // padding past dot 76 of row 3 is set, the first and last rows blank.
        {"wide", wide(false), {{}, 77, 4, 0, 10}, 1, -2, {false, 10, 71, 3, 4}},
        {"wide, bottom up", wide(false), {{}, 77, 4, 30, -10}, 0, 0, {false, 9, 70, 1, 2}},
        {"wide, no ink", wide(true), {{}, 77, 4, 0, 10}, 0, 0, {}},
    };
    for (const ink_case& c : cases) {
        SCOPED_TRACE(c.what);
        glyph_image image = c.image;
        image.bytes = c.bytes;
        const ink_extent ink = ink_of(image, c.left, c.top);
        EXPECT_EQ(ink.blank, c.expected.blank);
        EXPECT_EQ(ink.left, c.expected.left);
        EXPECT_EQ(ink.right, c.expected.right);
        EXPECT_EQ(ink.top, c.expected.top);
        EXPECT_EQ(ink.bottom, c.expected.bottom);
    }
}

// The baseline found from boxes, asking for ink only where it may change the
// choice, is the one the ink alone chooses: fonts of random glyphs whose
// boxes hold their ink with up to two rows to spare (or hold none), some
// known by their ink from the start, on random ranges of baselines.
TEST(glyph_fit, the_baseline_known_from_boxes_is_the_one_the_ink_chooses)
{
    std::mt19937 random(724);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int asked = 0;
    int glyph_count = 0;
    for (int round = 0; round < 3000; ++round) {
        const int height = between(2, 24);
        std::vector<ink_extent> inks;
        std::vector<ink_extent> boxes;
        std::vector<known_rows> known;
        const int glyphs = between(0, 40);
        // Most glyphs alike, as a font's are, so that baselines tie and boxes contest.
        const int top = -between(0, height), bottom = top + between(0, height);
        for (int i = 0; i < glyphs; ++i) {
            ink_extent ink{false, 0, 0, top + between(-1, 1), bottom + between(-1, 1)};
            if (between(0, 3) == 0)
                ink = {false, 0, 0, -between(-2, height + 2), 0};
            ink.bottom = std::max(ink.bottom, ink.top + between(0, 3) * between(0, 1));
            if (between(0, 9) == 0)
                ink = {};
            ink_extent box = ink;
            if (ink.blank)
                box = {false, 0, 0, top, bottom};
            box.top -= between(0, 2);
            box.bottom += between(0, 2);
            inks.push_back(ink);
            boxes.push_back(box);
            known.push_back(between(0, 4) == 0 ? known_rows{known_rows::known::ink, ink} : known_rows{});
        }
        const int lowest = between(-2, height + 2);
        const int highest = between(-2, height + 2);
        const int preferred = between(-2, height + 2);
        const auto tighten = [&](std::size_t i, known_rows& rows) {
            ASSERT_NE(rows.what, known_rows::known::ink) << i;
            rows = rows.what == known_rows::known::nothing && between(0, 5) != 0
                       ? known_rows{known_rows::known::box, boxes[i]}
                       : known_rows{known_rows::known::ink, inks[i]};
            asked += rows.what == known_rows::known::ink;
        };
        EXPECT_EQ(known_baseline(known, height, preferred, lowest, highest, tighten),
                  fitting_baseline(inks, height, preferred, lowest, highest))
            << "round " << round;
        glyph_count += glyphs;
    }
    // Most glyphs are decided by their boxes.
    EXPECT_LT(asked, glyph_count / 2);
}

// Boxes that all fit the baseline preferred, or ink known from the start
// that outnumbers the boxes that might count against its baseline, decide
// without asking for ink.
TEST(glyph_fit, boxes_that_decide_the_baseline_ask_for_no_ink)
{
    struct box_case {
        const char* what;
        std::vector<ink_extent> rows;
        std::size_t inked;  // of the first rows, known as ink
        int lowest, highest, baseline;
    };
    // On 16 rows, baselines 9 to 12; 12 to 14; 11 to 13; 10 to 14; 14 and 15.
    const ink_extent deep{false, 0, 0, -9, 3}, tall{false, 0, 0, -12, 1}, middle{false, 0, 0, -11, 2};
    const ink_extent inside{false, 0, 0, -10, 1}, high{false, 0, 0, -14, 0};
    const box_case cases[] = {
        {"every box inside", std::vector<ink_extent>(20, inside), 0, 10, 14, 12},
        {"every box fits the baseline preferred", {deep, tall, middle, inside}, 0, 9, 15, 12},
        {"ink outnumbers the boxes against it", {deep, deep, deep, high}, 3, 9, 15, 12},
        {"none", {}, 0, 9, 15, 12},
    };
    for (const box_case& c : cases) {
        std::vector<known_rows> known(c.rows.size());
        for (std::size_t i = 0; i < c.inked; ++i)
            known[i] = {known_rows::known::ink, c.rows[i]};
        int inked = 0;
        const int baseline = known_baseline(known, 16, 12, c.lowest, c.highest, [&](std::size_t i, known_rows& rows) {
            inked += rows.what == known_rows::known::box;
            rows = {rows.what == known_rows::known::box ? known_rows::known::ink : known_rows::known::box, c.rows[i]};
        });
        EXPECT_EQ(baseline, c.baseline) << c.what;
        EXPECT_EQ(inked, 0) << c.what;
    }
}

}  // namespace
