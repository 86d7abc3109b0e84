// FONTX2 files written from glyph sets, read back by the library's lookups:
// the CodeTable's runs and the gaps closed only when it would overflow.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fontx2_font.h"
#include "fontx2_write.h"

namespace {

// A 16 x 2 set whose glyph n is filled with n + 1.
glyph_set numbered_set(glyph_coding coding, const std::vector<std::int32_t>& codes)
{
    glyph_set set;
    set.coding = coding;
    set.cell_width = 16;
    set.cell_height = 2;
    set.codes = codes;
    for (std::size_t i = 0; i < codes.size(); ++i)
        set.bits.insert(set.bits.end(), 4, static_cast<std::uint8_t>(i + 1));
    return set;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> code_table(std::vector<std::uint8_t>& image)
{
    std::vector<std::pair<std::uint16_t, std::uint16_t>> table;
    for (int i = 0; i < get_fontx2_block_count(image); ++i) {
        std::uint16_t start = 0;
        std::uint16_t end = 0;
        get_fontx2_block(image, static_cast<std::uint8_t>(i), &start, &end);
        table.emplace_back(start, end);
    }
    return table;
}

// The fill byte of the glyph a lookup finds, -1 where it finds none.
int glyph_fill(std::vector<std::uint8_t>& image, std::int32_t jis)
{
    std::vector<std::uint8_t> glyph(4);
    if (copy_fontx2_font_char(image, jis, glyph, CHAR_LOAD) != 4)
        return -1;
    return glyph[0];
}

TEST(fontx2_write, runs_of_consecutive_shift_jis_codes_hold_exactly_the_glyphs)
{
    // 0x215F and 0x2160 are Shift_JIS 0x817E and 0x8180: not consecutive.
    const glyph_set set = numbered_set(glyph_coding::jis0208, {0x2121, 0x2122, 0x215F, 0x2160, 0x3021});
    fontx2_output out = fontx2_file(set, "ABCDEFGH");
    EXPECT_EQ(out.filled, 0u);
    EXPECT_EQ(code_table(out.bytes), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                                         {0x8140, 0x8141}, {0x817E, 0x817E}, {0x8180, 0x8180}, {0x889F, 0x889F}}));
    EXPECT_EQ(get_fontx2_declared_size(out.bytes), static_cast<std::int64_t>(out.bytes.size()));
    EXPECT_EQ(std::string(out.bytes.begin() + 6, out.bytes.begin() + 17), "ABCDEFGH\x10\x02\x01");
    for (std::size_t i = 0; i < set.codes.size(); ++i)
        EXPECT_EQ(glyph_fill(out.bytes, set.codes[i]), static_cast<int>(i + 1)) << std::hex << set.codes[i];
    EXPECT_EQ(glyph_fill(out.bytes, 0x2123), -1);  // no blank glyph where the set has none
}

TEST(fontx2_write, closes_the_narrowest_gaps_only_when_the_table_would_overflow)
{
    // 256 single codes two apart, one gap of three among them: 256 runs,
    // one more than a CodeTable holds.
    std::vector<std::int32_t> codes;
    for (std::int32_t code = 0x4E00; codes.size() < 256; code += (codes.size() == 100 ? 3 : 2))
        codes.push_back(code);
    fontx2_output out = fontx2_file(numbered_set(glyph_coding::unicode, codes), "        ");
    const auto table = code_table(out.bytes);
    ASSERT_EQ(table.size(), 255u);
    EXPECT_EQ(out.filled, 1u);
    // The first of the equally narrow gaps is closed, with a blank glyph.
    EXPECT_EQ(table[0], (std::pair<std::uint16_t, std::uint16_t>{0x4E00, 0x4E02}));
    EXPECT_EQ(table[1], (std::pair<std::uint16_t, std::uint16_t>{0x4E04, 0x4E04}));
    const std::size_t glyphs = 18 + 4 * 255;
    ASSERT_EQ(out.bytes.size(), glyphs + 257 * 4);
    EXPECT_EQ(get_fontx2_declared_size(out.bytes), static_cast<std::int64_t>(out.bytes.size()));
    const std::vector<int> first_fills = {out.bytes[glyphs], out.bytes[glyphs + 4], out.bytes[glyphs + 8],
                                          out.bytes[glyphs + 12]};
    EXPECT_EQ(first_fills, (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(out.bytes.back(), 0);  // glyph 256 fills 0x00 after wrapping the byte
}

TEST(fontx2_write, hankaku_holds_256_glyphs_and_unicode_tables_keep_their_codes)
{
    const glyph_set half = numbered_set(glyph_coding::single_byte, {0x00, 0x41, 0xFF});
    fontx2_output hankaku = fontx2_file(half, "HALF    ");
    ASSERT_EQ(hankaku.bytes.size(), 17u + 256 * 4);
    EXPECT_EQ(hankaku.bytes[16], 0);
    EXPECT_EQ(glyph_fill(hankaku.bytes, 0x41), 2);
    EXPECT_EQ(glyph_fill(hankaku.bytes, 0xFF), 3);
    EXPECT_EQ(glyph_fill(hankaku.bytes, 0x42), 0);

    const glyph_set unicode = numbered_set(glyph_coding::unicode, {0x3000, 0x3001, 0x4E00, 0x1F600});
    fontx2_output zenkaku = fontx2_file(unicode, "UNICODE ");
    EXPECT_EQ(code_table(zenkaku.bytes),
              (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x3000, 0x3001}, {0x4E00, 0x4E00}}));
    EXPECT_EQ(zenkaku.dropped, 1u);  // beyond the 16 bits of a table code
}

TEST(fontx2_write, font_names_are_made_ascii_and_padded)
{
    EXPECT_EQ(fontx2_name_of("Shinonome Gothic"), "Shinonom");
    EXPECT_EQ(fontx2_name_of("IPA\xe3\x82\xb4"), "IPA     ");
    EXPECT_EQ(fontx2_name_of(""), "        ");
}

}  // namespace
