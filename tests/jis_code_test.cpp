/*
 * Checks the conversions between Shift_JIS and JIS codes against fixed samples and against each
 * other. Both functions give 0 for a code they cannot convert, and the tests over whole ranges
 * rely on that to tell gaps from codes. Those two walk the same 94 x 94 plane from either side.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "jis_code.h"

namespace {

TEST(SjisToJis, ConvertsTheCornersOfEachByteRange)
{
    struct sample {
        std::uint32_t sjis;
        std::uint16_t jis;
    };
    // One lead byte covers two rows: 0x819E ends row 0x21 and 0x819F starts row 0x22. Trail byte
    // 0x7F is skipped, so 0x817E and 0x8180 are neighbours, 0x215F and 0x2160.
    const sample samples[] = {
        {0x8140, 0x2121}, {0x817E, 0x215F}, {0x8180, 0x2160}, {0x819E, 0x217E}, {0x819F, 0x2221},
        {0x81FC, 0x227E}, {0x889F, 0x3021}, {0x9FFC, 0x5E7E}, {0xE040, 0x5F21}, {0xEAA4, 0x7426},
        {0xEFFC, 0x7E7E}, {0xF040, 0x7F21}, {0xFC4B, 0x972C},
        // Only the low 16 bits count.
        {0x18140, 0x2121},
    };
    for (const auto& s : samples)
        EXPECT_EQ(sjis_to_jis(s.sjis), s.jis) << std::hex << s.sjis;
}

TEST(SjisToJis, GivesZeroOutsideTheLeadAndTrailRanges)
{
    for (const std::uint32_t code : {0x0000u, 0x8040u, 0xA040u, 0xDF40u, 0xFD40u, 0x813Fu, 0x817Fu, 0x81FDu, 0x4141u})
        EXPECT_EQ(sjis_to_jis(code), 0) << std::hex << code;
}

TEST(JisToSjis, GivesZeroOutsideThePlane)
{
    for (const std::uint32_t code : {0x0000u, 0x2120u, 0x217Fu, 0x2021u, 0x7F21u, 0x7E7Fu})
        EXPECT_EQ(jis_to_sjis(code), 0) << std::hex << code;
}

TEST(JisCode, EveryCodeOfThePlaneGoesToShiftJisAndBack)
{
    for (std::uint32_t row = 0x21; row <= 0x7E; ++row) {
        for (std::uint32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const std::uint32_t jis = (row << 8) | cell;
            const std::uint16_t sjis = jis_to_sjis(jis);
            // Lead bytes from 0xF0 up belong to rows past 0x7E, as 0xF040 gives 0x7F21.
            ASSERT_LT(sjis >> 8, 0xF0u) << std::hex << jis;
            ASSERT_NE(sjis & 0xFF, 0x7Fu) << std::hex << jis;
            ASSERT_EQ(sjis_to_jis(sjis), jis) << std::hex << jis;
        }
    }
}

TEST(JisCode, EveryValidShiftJisCodeBelowF0GoesToJisAndBack)
{
    int valid = 0;
    for (std::uint32_t sjis = 0x8100; sjis <= 0xEFFF; ++sjis) {
        const std::uint16_t jis = sjis_to_jis(sjis);
        if (jis == 0)
            continue;
        ++valid;
        ASSERT_EQ(jis_to_sjis(jis), sjis) << std::hex << sjis;
    }
    // Without the count, a converter that gave 0 for everything would pass the loop.
    EXPECT_EQ(valid, 94 * 94);
}

}  // namespace
