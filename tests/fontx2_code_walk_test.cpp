// A dump walks the CodeTable once for the whole plane; for every code it
// must find exactly what a lookup of that code alone finds, whatever the
// table looks like.
#include <cstdint>
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "capture_stdout.h"
#include "font_builders.h"
#include "fontx2_font.h"

namespace {

using entries = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// Captures one dump of the whole font, then one display call per code in rising order, and
// compares the two texts. A slot miscounted by the dump shows up as different glyph rows under a
// heading, and a code found by one side alone as an extra or missing block.
void expect_same_lookups(bytes image, const char* label)
{
    const std::string walked = capture_stdout([&] { dump_fontx2_font(image); });
    const std::string looked_up = capture_stdout([&] {
        if (is_fontx2_zenkaku(image) == 0) {
            for (int code = 0; code < 256; ++code)
                disp_fontx2_font_char(image, code);
            return;
        }
        // Rows and cells from 0x21 to 0x7E make 94 x 94 = 8836 JIS codes, with the row in the high
        // byte.
        for (int row = 0x21; row <= 0x7E; ++row)
            for (int cell = 0x21; cell <= 0x7E; ++cell)
                disp_fontx2_font_char(image, (row << 8) | cell);
    });
    ASSERT_EQ(walked, looked_up) << label;
}

TEST(FontX2CodeWalk, MatchesTheWalkForTablesOfEveryShape)
{
    const std::pair<const char*, entries> tables[] = {
        {"ascending with 0x7F slots", {{0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x889F, 0x88FC}, {0xEA40, 0xEAA4}}},
        {"split lead bytes", {{0x8140, 0x817E}, {0x8180, 0x81AC}, {0x81B8, 0x81BF}}},
        {"descending", {{0x8340, 0x83D6}, {0x8140, 0x81FC}}},
        {"overlapping", {{0x8140, 0x8200}, {0x81F0, 0x8260}, {0x8150, 0x8150}}},
        {"end below start", {{0x8240, 0x8140}, {0x8140, 0x81FC}, {0x9000, 0x8000}, {0x824F, 0x82F1}}},
        {"outside the plane", {{0x0000, 0x00FF}, {0xF040, 0xFCFC}}},
        {"whole range", {{0x0000, 0xFFFF}}},
        {"empty", {}},
    };
    for (const auto& [label, table] : tables)
        expect_same_lookups(fontx2_zenkaku(16, 16, table), label);
}

TEST(FontX2CodeWalk, MatchesTheWalkForTruncatedAndOddImages)
{
    const bytes full = fontx2_zenkaku(16, 16, {{0x8140, 0x81FC}, {0x824F, 0x82F1}});
    // The table ends at 18 + 2 * 4 = 26. The cuts leave nothing, a header without its count byte,
    // a partly cut first entry, a table without glyphs, slot 100 with 5 of its 32 bytes, and a
    // last glyph that lacks one byte.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{17}, std::size_t{20}, std::size_t{26},
                                  std::size_t{26 + 32 * 100 + 5}, full.size() - 1})
        expect_same_lookups(bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)), "truncated");
    bytes hankaku = fontx2_hankaku(8, 16);
    expect_same_lookups(hankaku, "hankaku");
    bytes wide = fontx2_zenkaku(12, 24, {{0x8140, 0x81FC}});
    expect_same_lookups(wide, "12 x 24");
}

TEST(FontX2CodeWalk, MatchesTheWalkForRandomTables)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(20261222);
    for (int round = 0; round < 40; ++round) {
        entries table;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            const auto start = static_cast<std::uint16_t>(0x8100 + random() % 0x7000);
            const auto length = static_cast<std::uint16_t>(random() % 400);
            // A reversed entry ends below its start and holds no code, unless the length came out
            // as 0, which leaves a range of one code.
            const bool reversed = random() % 8 == 0;
            table.emplace_back(start, reversed ? static_cast<std::uint16_t>(start - length)
                                               : static_cast<std::uint16_t>(std::min(0xFFFF, start + length)));
        }
        // About half the rounds run on ascending tables, which may still overlap; the others keep
        // the order drawn.
        if (random() % 2 == 0)
            std::sort(table.begin(), table.end());
        expect_same_lookups(fontx2_zenkaku(16, 16, table), "random");
    }
}

}  // namespace
