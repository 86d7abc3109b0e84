#include <climits>
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "hankaku_table.h"

namespace {

bool has_full_width_form(int code)
{
    return (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF);
}

TEST(HankakuToJis, MapsEachCodeToItsFullWidthForm)
{
    struct sample {
        int code;
        std::uint16_t jis;
    };
    const sample samples[] = {
        // Where JIS X 0201 is not ASCII, or the nearest-looking JIS X 0208 form is not the one.
        {0x20, 0x2121}, {0x21, 0x212A}, {0x22, 0x2149}, {0x27, 0x2147}, {0x2D, 0x215D}, {0x40, 0x2177},
        {0x5C, 0x216F}, {0x5F, 0x2132}, {0x60, 0x2146}, {0x7E, 0x2131},
        // Half-width katakana: small letters to small letters, marks as characters of their own.
        {0xA1, 0x2123}, {0xA5, 0x2126}, {0xA6, 0x2572}, {0xA7, 0x2521}, {0xAB, 0x2529}, {0xAC, 0x2563},
        {0xAE, 0x2567}, {0xAF, 0x2543}, {0xB0, 0x213C}, {0xB1, 0x2522}, {0xC2, 0x2544}, {0xDD, 0x2573},
        {0xDE, 0x212B}, {0xDF, 0x212C},
    };
    for (const auto& s : samples)
        EXPECT_EQ(hankaku_to_jis(s.code), s.jis) << std::hex << s.code;
}

TEST(HankakuToJis, GivesZeroForCodesWithoutAFullWidthForm)
{
    for (const int code : {0x00, 0x1F, 0x7F, 0x80, 0x9F, 0xA0, 0xE0, 0xFF})
        EXPECT_EQ(hankaku_to_jis(code), 0) << std::hex << code;
    // Outside the table: nothing is read there.
    for (const int code : {-1, 256, 0x1041, INT_MIN, INT_MAX})
        EXPECT_EQ(hankaku_to_jis(code), 0) << code;
}

TEST(HankakuToJis, GivesDistinctCodesOfThePlaneForExactlyThe158PrintableCodes)
{
    std::set<std::uint16_t> seen;
    for (int code = 0; code < 256; ++code) {
        const std::uint16_t jis = hankaku_to_jis(code);
        ASSERT_EQ(jis != 0, has_full_width_form(code)) << std::hex << code;
        if (jis == 0)
            continue;
        EXPECT_GE(jis >> 8, 0x21) << std::hex << code;
        EXPECT_LE(jis >> 8, 0x7E) << std::hex << code;
        EXPECT_GE(jis & 0xFF, 0x21) << std::hex << code;
        EXPECT_LE(jis & 0xFF, 0x7E) << std::hex << code;
        EXPECT_TRUE(seen.insert(jis).second) << "second code for " << std::hex << jis;
    }
    EXPECT_EQ(seen.size(), 158u);
}

TEST(HankakuToJis, MapsDigitsAndLatinLettersToRow23AtTheSameLowByte)
{
    for (int code = 0; code < 256; ++code) {
        const bool alnum = (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A) ||
                           (code >= 0x61 && code <= 0x7A);
        if (alnum) {
            EXPECT_EQ(hankaku_to_jis(code), 0x2300 + code) << std::hex << code;
        }
    }
}

TEST(HankakuToJis, KeepsTheKanaOrderOfTheFullSizeKatakana)
{
    // 0xB1 (a) to 0xDD (n) run in the gojuon order of row 0x25, skipping the
    // voiced and small forms, so each entry lies above the one before.
    for (int code = 0xB2; code <= 0xDD; ++code) {
        EXPECT_EQ(hankaku_to_jis(code) >> 8, 0x25) << std::hex << code;
        EXPECT_GT(hankaku_to_jis(code), hankaku_to_jis(code - 1)) << std::hex << code;
    }
}

}  // namespace
