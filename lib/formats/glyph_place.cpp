#include "glyph_place.h"

#include <cstring>

#include "char_transfer.h"
#include "image_bytes.h"

namespace {

// Lines `pitch` apart in the image to or from the packed pattern; the one- and
// two-byte lines of the system fonts' cells take a fixed-size move each.
template <int width, bool store>
void copy_fixed_lines(std::uint8_t* glyph, std::int64_t pitch, std::uint8_t* pattern, std::int64_t lines)
{
    for (std::int64_t y = 0; y < lines; ++y, glyph += pitch, pattern += width) {
        if constexpr (store)
            std::memcpy(glyph, pattern, width);
        else
            std::memcpy(pattern, glyph, width);
    }
}

template <bool store>
void copy_lines(std::uint8_t* glyph, std::int64_t pitch, std::uint8_t* pattern, std::int64_t lines,
                std::int64_t width)
{
    if (pitch == width) {
        const auto size = static_cast<std::size_t>(lines * width);
        store ? std::memcpy(glyph, pattern, size) : std::memcpy(pattern, glyph, size);
    } else if (width == 1) {
        copy_fixed_lines<1, store>(glyph, pitch, pattern, lines);
    } else if (width == 2) {
        copy_fixed_lines<2, store>(glyph, pitch, pattern, lines);
    } else {
        const auto size = static_cast<std::size_t>(width);
        for (std::int64_t y = 0; y < lines; ++y, glyph += pitch, pattern += width)
            store ? std::memcpy(glyph, pattern, size) : std::memcpy(pattern, glyph, size);
    }
}

}  // namespace

std::int32_t copy_glyph(std::span<std::uint8_t> image, const glyph_place& place, std::span<std::uint8_t> buffer,
                        int direction)
{
    const std::int64_t size = pattern_bytes(place);
    if (size <= 0)
        return 0;
    if (direction != CHAR_STORE && direction != CHAR_LOAD)
        return -1;
    if (static_cast<std::int64_t>(buffer.size()) < size || !glyph_inside(image, place))
        return -1;
    // Checked above: every line lies inside the image, the pattern inside the buffer.
    std::uint8_t* glyph = image.data() + place.first;
    if (direction == CHAR_STORE)
        copy_lines<true>(glyph, place.pitch, buffer.data(), place.lines, place.line_bytes);
    else
        copy_lines<false>(glyph, place.pitch, buffer.data(), place.lines, place.line_bytes);
    return static_cast<std::int32_t>(size);
}
