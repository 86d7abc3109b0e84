/*
 * Copies a glyph pattern between an image, where its lines lie a pitch apart, and a buffer that
 * holds them end to end. copy_glyph settles the size, direction and bounds before it moves a byte,
 * so a refused call leaves both sides unchanged. The line copiers below it check nothing and rely
 * on that.
 */
#include "glyph_place.h"

#include <cstring>

#include "char_transfer.h"
#include "image_bytes.h"

bool glyph_inside(std::span<const std::uint8_t> image, const glyph_place& place)
{
    if (place.lines <= 0 || place.line_bytes <= 0)
        return true;
    // The last line needs only its own bytes, not a whole pitch: 16 lines of 2 bytes at pitch 4
    // take 15 * 4 + 2 = 62 bytes.
    return place.pitch >= 0 &&
           image_range(image, place.first, (place.lines - 1) * place.pitch + place.line_bytes);
}

namespace {

// The one- and two-byte lines of the system fonts' cells without a call each.
template <int width>
void copy_fixed_lines(std::uint8_t* to, std::int64_t to_pitch, const std::uint8_t* from, std::int64_t from_pitch,
                      std::int64_t lines)
{
    for (std::int64_t y = 0; y < lines; ++y, to += to_pitch, from += from_pitch)
        for (int x = 0; x < width; ++x)
            to[x] = from[x];
}

void copy_lines(std::uint8_t* to, std::int64_t to_pitch, const std::uint8_t* from, std::int64_t from_pitch,
                std::int64_t lines, std::int64_t width)
{
    // Without gaps on either side the lines form one block, so a single copy does.
    if (to_pitch == width && from_pitch == width) {
        std::memcpy(to, from, static_cast<std::size_t>(lines * width));
    } else if (width == 1) {
        copy_fixed_lines<1>(to, to_pitch, from, from_pitch, lines);
    } else if (width == 2) {
        copy_fixed_lines<2>(to, to_pitch, from, from_pitch, lines);
    } else {
        for (std::int64_t y = 0; y < lines; ++y, to += to_pitch, from += from_pitch)
            std::memcpy(to, from, static_cast<std::size_t>(width));
    }
}

}  // namespace

std::int32_t copy_glyph(std::span<std::uint8_t> image, const glyph_place& place, std::span<std::uint8_t> buffer,
                        int direction)
{
    const std::int64_t size = glyph_bytes(place);
    // An empty pattern succeeds with 0 whatever the direction; -1 is kept for a refused copy.
    if (size <= 0)
        return 0;
    if (direction != CHAR_STORE && direction != CHAR_LOAD)
        return -1;
    if (static_cast<std::int64_t>(buffer.size()) < size || !glyph_inside(image, place))
        return -1;
    // Checked above: every line lies inside the image, the pattern inside the buffer.
    std::uint8_t* glyph = image.data() + place.first;
    if (direction == CHAR_STORE)
        copy_lines(glyph, place.pitch, buffer.data(), place.line_bytes, place.lines, place.line_bytes);
    else
        copy_lines(buffer.data(), place.line_bytes, glyph, place.pitch, place.lines, place.line_bytes);
    return static_cast<std::int32_t>(size);
}
