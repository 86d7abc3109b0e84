#include "glyph_dump.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::array<std::array<char, 9>, 256> make_pattern_strings()
{
    std::array<std::array<char, 9>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            table[byte][bit] = (byte & (0x80 >> bit)) != 0 ? '*' : ' ';
        table[byte][8] = '\0';
    }
    return table;
}

// The same characters as whole 8-byte words, so a byte renders in one store.
std::array<std::uint64_t, 256> make_pattern_words()
{
    std::array<std::uint64_t, 256> words{};
    for (int byte = 0; byte < 256; ++byte)
        std::memcpy(&words[byte], pattern_strings[byte].data(), 8);
    return words;
}

}  // namespace

const std::array<std::array<char, 9>, 256> pattern_strings = make_pattern_strings();

namespace {

// Rows of a fixed width, so that the compiler can unroll them: the common
// 8- and 16-dot glyphs take a few instructions a row.
template <int width>
char* render_rows(char* out, const std::uint8_t* row, std::int64_t height, std::int64_t pitch,
                  const std::array<std::uint64_t, 256>& words)
{
    for (std::int64_t y = 0; y < height; ++y, row += pitch) {
        for (int x = 0; x < width; ++x, out += 8)
            std::memcpy(out, &words[row[x]], 8);
        *out++ = '\n';
    }
    return out;
}

}  // namespace

void print_glyph(std::uint32_t code, const std::uint8_t* first, std::int64_t height, std::int64_t width,
                 std::int64_t pitch)
{
    static const std::array<std::uint64_t, 256> words = make_pattern_words();
    // The whole glyph is built first and written in one piece.
    char text[16 + glyph_dump_limit * 9];
    char* out = text;
    *out++ = '>';
    int digits = 4;
    while (digits < 8 && (code >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        *out++ = "0123456789abcdef"[(code >> (4 * d)) & 0xF];
    *out++ = '\n';

    if (width == 1) {
        out = render_rows<1>(out, first, height, pitch, words);
    } else if (width == 2) {
        out = render_rows<2>(out, first, height, pitch, words);
    } else {
        for (std::int64_t y = 0; y < height; ++y, first += pitch) {
            for (std::int64_t x = 0; x < width; ++x, out += 8)
                std::memcpy(out, &words[first[x]], 8);
            *out++ = '\n';
        }
    }
    std::fwrite(text, 1, static_cast<std::size_t>(out - text), stdout);
}
