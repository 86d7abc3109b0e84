// A CodeTable lookup must find what a walk of the table as stored finds, the
// first entry that holds the code, whatever the table looks like and in
// whatever order the codes are asked for.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fontx2_view.h"

namespace {

using entries = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// A Zenkaku font of one-byte glyphs holding `table`.
std::vector<std::uint8_t> zenkaku_font(const entries& table)
{
    std::vector<std::uint8_t> image = {'F', 'O', 'N', 'T', 'X', '2', 'I', 'N', 'D', 'E', 'X', ' ', ' ', ' ', 8, 1, 1};
    image.push_back(static_cast<std::uint8_t>(table.size()));
    std::size_t slots = 0;
    for (const auto& [start, end] : table) {
        image.insert(image.end(), {static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(start >> 8),
                                   static_cast<std::uint8_t>(end), static_cast<std::uint8_t>(end >> 8)});
        slots += end >= start ? end - start + 1u : 0u;
    }
    image.resize(image.size() + slots);
    return image;
}

// The CodeTable walked as stored: the first entry that holds the code
// decides, and every entry before it counts all its slots.
std::int64_t plain_walk_slot(const entries& table, std::int32_t code)
{
    std::int64_t slot = 0;
    for (const auto& [start, end] : table) {
        if (end < start)
            continue;
        if (start <= code && code <= end)
            return slot + (code - start);
        slot += end - start + 1;
    }
    return -1;
}

// Every 16-bit code, asked for rising (as a dump asks), entry by entry (as
// the graft asks; the first million codes of that walk) and at random, with
// one cursor throughout.
void expect_plain_walk_slots(const entries& table, const std::string& label, std::mt19937& random)
{
    const std::vector<std::uint8_t> image = zenkaku_font(table);
    const fontx2_view font = read_fontx2(image);
    std::vector<std::int64_t> walked(0x10000);
    for (std::int32_t code = 0; code < 0x10000; ++code)
        walked[static_cast<std::size_t>(code)] = plain_walk_slot(table, code);
    fontx2_cursor cursor;
    const auto same = [&](std::int32_t code) {
        const std::int64_t slot = fontx2_code_slot(font, code, cursor);
        if (slot == walked[static_cast<std::size_t>(code)])
            return true;
        ADD_FAILURE() << label << ": code " << std::hex << code << " gives slot " << std::dec << slot
                      << ", the walk " << walked[static_cast<std::size_t>(code)];
        return false;
    };
    std::vector<std::int32_t> codes(0x10000);
    std::iota(codes.begin(), codes.end(), 0);
    for (const std::int32_t code : codes)
        if (!same(code))
            return;
    // A view read for one lookup walks the entries instead, to the same slots.
    const fontx2_view unindexed = read_fontx2(image, fontx2_lookups::one);
    for (const std::int32_t code : codes) {
        fontx2_cursor once;
        if (fontx2_code_slot(unindexed, code, once) != walked[static_cast<std::size_t>(code)]) {
            ADD_FAILURE() << label << ": code " << std::hex << code << " walked without the index";
            return;
        }
    }
    std::int64_t asked = 0;
    for (const auto& [start, end] : table)
        for (std::int32_t code = start; code <= end && asked < (1 << 20); ++code, ++asked)
            if (!same(code))
                return;
    std::shuffle(codes.begin(), codes.end(), random);
    for (const std::int32_t code : codes)
        if (!same(code))
            return;
}

TEST(Fontx2CodeIndex, FindsWhatThePlainWalkFinds)
{
    std::mt19937 random(20261223);
    entries same_range(255, {0x0001, 0xFFFF});
    entries falling;
    for (int i = 0; i < 255; ++i)
        falling.emplace_back(static_cast<std::uint16_t>(0xFF00 - 0x100 * i),
                             static_cast<std::uint16_t>(0xFFFF - 0xF0 * i));
    const std::pair<const char*, entries> tables[] = {
        {"empty", {}},
        {"ascending", {{0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x889F, 0x88FC}, {0xEA40, 0xEAA4}}},
        {"adjacent", {{0x8140, 0x817E}, {0x817F, 0x81AC}, {0x81AD, 0x81AD}}},
        {"descending", {{0x8340, 0x83D6}, {0x8140, 0x81FC}, {0x0000, 0x0010}}},
        {"overlapping", {{0x8140, 0x8200}, {0x81F0, 0x8260}, {0x8150, 0x8150}, {0x8100, 0x8300}}},
        {"end below start", {{0x8240, 0x8140}, {0x8140, 0x81FC}, {0x9000, 0x8000}, {0x824F, 0x82F1}}},
        {"whole range", {{0x0000, 0xFFFF}, {0x8140, 0x81FC}}},
        {"255 equal entries", same_range},
        {"255 falling, overlapping entries", falling},
    };
    for (const auto& [label, table] : tables)
        expect_plain_walk_slots(table, label, random);

    // Random ranges anywhere, short and long, some reversed, some repeated.
    for (int round = 0; round < 30; ++round) {
        entries table;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            if (!table.empty() && random() % 10 == 0) {
                table.push_back(table[random() % table.size()]);
                continue;
            }
            const auto start = static_cast<std::uint16_t>(random() % 0x10000);
            const std::uint32_t length = random() % 4 == 0 ? random() % 0x4000 : random() % 64;
            const auto end = static_cast<std::uint16_t>(std::min<std::uint32_t>(0xFFFF, start + length));
            table.emplace_back(start, random() % 8 == 0 ? static_cast<std::uint16_t>(start - length) : end);
        }
        expect_plain_walk_slots(table, "random, round " + std::to_string(round), random);
    }
}

}  // namespace
