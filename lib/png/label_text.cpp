#include "label_text.h"

#include <algorithm>
#include <array>

namespace {

// Rows top first, the leftmost dot in bit 2. B and D are drawn lower-case so
// that they cannot be taken for 8 and 0.
constexpr std::array<std::array<std::uint8_t, hex_digit_height>, 16> digit_rows = {{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 1, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
    {2, 5, 7, 5, 5},  // A
    {4, 4, 7, 5, 7},  // b
    {7, 4, 4, 4, 7},  // C
    {1, 1, 7, 5, 7},  // d
    {7, 4, 7, 4, 7},  // E
    {7, 4, 7, 4, 4},  // F
}};

}  // namespace

void draw_hex_text(pixel_rows& rows, int x, int y, std::uint32_t value, int digits, int zoom, std::uint8_t ink)
{
    digits = std::clamp(digits, 0, 8);  // the digits a 32-bit value has
    for (int place = 0; place < digits; ++place) {
        const auto digit = (value >> (4 * (digits - 1 - place))) & 0xF;
        const int left = x + place * (hex_digit_width + 1) * zoom;
        for (int row = 0; row < hex_digit_height; ++row)
            for (int dot = 0; dot < hex_digit_width; ++dot)
                if ((digit_rows[digit][static_cast<std::size_t>(row)] >> (hex_digit_width - 1 - dot)) & 1)
                    for (int line = 0; line < zoom; ++line)
                        fill_run(rows, y + row * zoom + line, left + dot * zoom, zoom, ink);
    }
}

int hex_digits_of(std::uint32_t value)
{
    int digits = 1;
    while (value >>= 4)
        ++digits;
    return digits;
}
