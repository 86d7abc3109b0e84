#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "pixel_rows.h"

namespace {

constexpr std::uint8_t ink = 0x00;
constexpr std::uint8_t shade = 0x80;
constexpr std::uint8_t paper = 0xFF;
constexpr std::uint8_t undeclared = 0x40;

// Rows of the depth over `bytes`, ink, shade and paper declared: the highest
// value, 1 and 0, so that each shows in every bit of a pixel.
pixel_rows rows_of(int width, int height, int depth, std::vector<std::uint8_t>& bytes)
{
    pixel_rows rows;
    rows.width = width;
    rows.height = height;
    rows.depth = depth;
    rows.row_bytes = packed_row_bytes(width, depth);
    bytes.assign(rows.row_bytes * static_cast<std::size_t>(height), 0x5A);
    rows.bytes = bytes;
    rows.value_of.fill(-1);
    rows.value_of[ink] = static_cast<std::int16_t>((1 << depth) - 1);
    rows.value_of[shade] = 1;
    rows.value_of[paper] = 0;
    return rows;
}

int value_at(const pixel_rows& rows, int x, int y)
{
    const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(rows.depth);
    const std::uint8_t byte = rows.bytes[static_cast<std::size_t>(y) * rows.row_bytes + bit / 8];
    return (byte >> (8 - rows.depth - static_cast<int>(bit % 8))) & ((1 << rows.depth) - 1);
}

// The same drawing pixel by pixel, one value a pixel.
struct model {
    const pixel_rows& rows;
    std::vector<int> values;

    int& at(int x, int y) { return values[static_cast<std::size_t>(y * rows.width + x)]; }
    void fill_run(int y, int x, int count, std::uint8_t grey)
    {
        for (int i = std::max(x, 0); i < std::min(x + count, rows.width); ++i)
            at(i, y) = rows.value_of[grey];
    }
    void expect_same() const
    {
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < rows.width; ++x)
                ASSERT_EQ(value_at(rows, x, y), values[static_cast<std::size_t>(y * rows.width + x)])
                    << "pixel " << x << ", row " << y;
    }
};

// Every depth, dots of one to more than 32 bits, runs and dots from every bit
// of a byte on, of lengths that end at every bit, and clipped at either side.
TEST(PixelRows, DrawAtEveryDepthAndBitWhatEachPixelWouldHold)
{
    const std::vector<std::uint8_t> dots = {0xB3, 0x8E, 0x5F};  // 21 dots used: two whole bytes and five
    for (const int depth : {1, 2, 4, 8}) {
        for (const int scale : {1, 2, 3, 5, 17, 33}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << ", scale " << scale);
            const int width = 21 * scale + 12;
            std::vector<std::uint8_t> bytes;
            pixel_rows rows = rows_of(width, 3, depth, bytes);
            model m{rows, std::vector<int>(static_cast<std::size_t>(width * 3))};
            fill_rows(rows, paper);
            m.fill_run(0, 0, width, paper);
            m.fill_run(1, 0, width, paper);
            m.fill_run(2, 0, width, paper);
            m.expect_same();
            const dot_painter painter(rows, scale, ink, paper);
            for (int x = 0; x < 10; ++x) {
                for (const int count : {1, 2, 13, 21}) {
                    SCOPED_TRACE(testing::Message() << "from " << x << ", " << count << " dots");
                    painter.paint(rows, 1, x, dots, count);
                    for (int dot = 0; dot < count; ++dot)
                        m.fill_run(1, x + dot * scale, scale, (dots[dot / 8] >> (7 - dot % 8)) & 1 ? ink : paper);
                    m.expect_same();
                }
                for (const int count : {1, 3, 9, 31}) {
                    fill_run(rows, 0, x, count, shade);
                    m.fill_run(0, x, count, shade);
                    copy_run(rows, 1, 2, width - x - count, count);
                    for (int i = std::max(0, width - x - count); i < width - x; ++i)
                        m.at(i, 2) = m.at(i, 1);
                    m.expect_same();
                }
            }
            fill_run(rows, 0, -5, 8, ink);
            m.fill_run(0, -5, 8, ink);
            fill_run(rows, 2, width - 3, 8, ink);
            m.fill_run(2, width - 3, 8, ink);
            m.expect_same();
            EXPECT_FALSE(rows.stray);
        }
    }
}

// A grey the picture did not declare is told and not drawn; dots of a grey
// not declared are told only where a dot shows it.
TEST(PixelRows, TellAGreyNotDeclaredOnlyWhereItWouldShow)
{
    std::vector<std::uint8_t> bytes;
    pixel_rows rows = rows_of(16, 1, 2, bytes);
    fill_rows(rows, paper);
    fill_run(rows, 0, 3, 4, undeclared);
    EXPECT_TRUE(rows.stray);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(value_at(rows, x, 0), 0);

    rows.stray = false;
    const std::vector<std::uint8_t> blank = {0x00, 0x00};
    const std::vector<std::uint8_t> inked = {0x00, 0x01};
    const dot_painter without_ink(rows, 1, undeclared, paper);
    without_ink.paint(rows, 0, 0, blank, 16);
    EXPECT_FALSE(rows.stray);
    without_ink.paint(rows, 0, 0, inked, 15);  // the inked dot is past the width
    EXPECT_FALSE(rows.stray);
    without_ink.paint(rows, 0, 0, inked, 16);
    EXPECT_TRUE(rows.stray);
}

}  // namespace
