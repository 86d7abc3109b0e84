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

// Lines of a fixed width, so that the compiler can unroll them: the common
// 8- and 16-dot glyphs take a few instructions a row.
template <int width>
char* render_lines(char* out, const std::uint8_t* line, std::int64_t lines, std::int64_t pitch,
                    const std::array<std::uint64_t, 256>& words)
{
    for (std::int64_t y = 0; y < lines; ++y, line += pitch) {
        for (int x = 0; x < width; ++x, out += 8)
            std::memcpy(out, &words[line[x]], 8);
        *out++ = '\n';
    }
    return out;
}

}  // namespace

int print_glyph(std::span<const std::uint8_t> image, const glyph_place& place, std::int32_t code)
{
    if (pattern_bytes(place) > glyph_dump_limit || !glyph_inside(image, place))
        return -1;
    static const std::array<std::uint64_t, 256> words = make_pattern_words();
    // The whole glyph is built first and written in one piece.
    char text[16 + glyph_dump_limit * 9];
    char* out = text;
    *out++ = '>';
    const auto value = static_cast<std::uint32_t>(code);
    int digits = 4;
    while (digits < 8 && (value >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        *out++ = "0123456789abcdef"[(value >> (4 * d)) & 0xF];
    *out++ = '\n';

    // Held apart from `place`, which the character stores below might alias.
    const std::int64_t lines = place.lines;
    const std::int64_t line_bytes = place.line_bytes;
    const std::int64_t pitch = place.pitch;
    // A glyph of no bytes may have its place anywhere, even outside the image.
    const std::uint8_t* line = pattern_bytes(place) > 0 ? image.data() + place.first : image.data();
    if (line_bytes == 1) {
        out = render_lines<1>(out, line, lines, pitch, words);
    } else if (line_bytes == 2) {
        out = render_lines<2>(out, line, lines, pitch, words);
    } else {
        for (std::int64_t y = 0; y < lines; ++y, line += pitch) {
            for (std::int64_t x = 0; x < line_bytes; ++x, out += 8)
                std::memcpy(out, &words[line[x]], 8);
            *out++ = '\n';
        }
    }
    std::fwrite(text, 1, static_cast<std::size_t>(out - text), stdout);
    return 0;
}
