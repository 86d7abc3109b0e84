// A text read in pieces gives what it gives whole, wherever the pieces are
// cut: inside a sequence of two, three or four bytes, or right after a lead.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text_characters.h"

namespace {

// Runs one table of samples through the text reader in three ways: whole, in two pieces at every
// cut, and one byte per call. Each result is held to the same expected values, so state carried
// between calls must not alter them.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TextCharacters, PiecesCutAnywhereGiveTheWholeTextsCharacters)
{
    struct sample {
        const char* what;
        std::string text;
        std::vector<std::int32_t> characters;
        // Counts from 0 to the start of the faulty sequence, not to the byte that breaks it; -1
        // means no fault.
        std::int64_t bad_offset;
    };
    // Some literals are split after a hex escape, which would otherwise take the following b or a
    // as another digit.
    const sample samples[] = {
        {"repeats kept once, controls and BOM left out", "b\xC3\xA9\n\xE6\xB8\xA9\xEF\xBB\xBF" "b\xC3\xA9\xF0\x9F\x98\x80",
         {0x62, 0xE9, 0x6E29, 0x1F600}, -1},
        {"a lead with no end", "ab\xE6\xB8", {}, 2},
        {"a lead cut by a plain byte", "a\xF0\x9F" "a", {}, 1},
        {"a continuation byte alone", "\xE6\xB8\xA9\x80", {}, 3},
        {"an overlong form", "a\xE0\x80\xAF", {}, 1},
        {"a surrogate", "ab\xED\xA0\x80", {}, 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {}, 0},
        {"nothing but line ends", "\r\n\n", {}, -1},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.what);
        const text_characters whole = characters_of_text(bytes_of(s.text));
        EXPECT_EQ(whole.characters, s.characters);
        EXPECT_EQ(whole.bad_offset, s.bad_offset);
        const auto bytes = bytes_of(s.text);
        // Both ends are included, so either piece may be empty.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            text_reader reader;
            read_text(reader, bytes.first(cut));
            // An empty read must leave a half-read sequence pending.
            read_text(reader, {});
            read_text(reader, bytes.subspan(cut));
            const text_characters pieces = text_read(reader);
            EXPECT_EQ(pieces.characters, s.characters) << "cut at " << cut;
            EXPECT_EQ(pieces.bad_offset, s.bad_offset) << "cut at " << cut;
        }
        // Splits F0 9F 98 80 at three places, where a single cut splits it once.
        text_reader bytewise;
        for (std::size_t at = 0; at < bytes.size(); ++at)
            read_text(bytewise, bytes.subspan(at, 1));
        const text_characters one_by_one = text_read(bytewise);
        EXPECT_EQ(one_by_one.characters, s.characters);
        EXPECT_EQ(one_by_one.bad_offset, s.bad_offset);
    }
}

}  // namespace
