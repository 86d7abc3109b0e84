#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image_bytes.h"

// A row of `dots` dots, one bit a dot with the leftmost in the top bit, takes
// whole bytes, as every format here stores it: 12 dots take 2 bytes, the last
// 4 bits padding.
inline constexpr std::int32_t bytes_of_row(std::int32_t dots)
{
    return (dots + 7) / 8;
}

// The bits of such a row's last byte that are dots; the rest is padding.
inline constexpr std::uint8_t last_byte_dots(std::int32_t dots)
{
    const std::int32_t tail = dots % 8;
    return static_cast<std::uint8_t>(tail == 0 ? 0xFF : 0xFF00 >> tail);
}

// Where a glyph lies in a font image: `lines` lines of `line_bytes` bytes,
// `pitch` bytes apart from the byte at offset `first` on. A FONTX2 glyph is
// the case pitch == line_bytes; a BTRON cell's pitch is its bitmap's row.
// A lookup that finds no glyph gives std::nullopt.
struct glyph_place {
    std::int64_t first = 0;
    std::int64_t lines = 0;
    std::int64_t line_bytes = 0;
    std::int64_t pitch = 0;
};

// The bytes of the packed pattern: lines x line_bytes.
inline std::int64_t pattern_bytes(const glyph_place& place)
{
    return place.lines * place.line_bytes;
}

// True when every byte of the glyph lies inside the image; a glyph of no
// bytes lies anywhere.
inline bool glyph_inside(std::span<const std::uint8_t> image, const glyph_place& place)
{
    if (place.lines <= 0 || place.line_bytes <= 0)
        return true;
    return place.pitch >= 0 &&
           image_range(image, place.first, (place.lines - 1) * place.pitch + place.line_bytes);
}

// Moves the glyph between the image and the caller's packed pattern (CHAR_STORE
// into the image, CHAR_LOAD out of it) and returns the bytes moved. -1, with
// nothing moved, when a byte is due and the direction is neither, when the
// buffer is shorter than the pattern or the glyph leaves the image.
std::int32_t copy_glyph(std::span<std::uint8_t> image, const glyph_place& place, std::span<std::uint8_t> buffer,
                        int direction);
