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

}  // namespace

const std::array<std::array<char, 9>, 256> pattern_strings = make_pattern_strings();

void print_glyph(std::uint32_t code, std::span<const std::uint8_t> pattern, std::int32_t row_bytes)
{
    // The whole glyph is built first and written in one piece.
    char text[16 + glyph_dump_limit * 9];
    std::size_t n = 0;
    text[n++] = '>';
    int digits = 4;
    while (digits < 8 && (code >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        text[n++] = "0123456789abcdef"[(code >> (4 * d)) & 0xF];
    text[n++] = '\n';

    const std::size_t count = pattern.size() < glyph_dump_limit ? pattern.size() : glyph_dump_limit;
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(text + n, pattern_strings[pattern[i]].data(), 8);
        n += 8;
        if (row_bytes > 0 && (i + 1) % static_cast<std::size_t>(row_bytes) == 0)
            text[n++] = '\n';
    }
    std::fwrite(text, 1, n, stdout);
}
