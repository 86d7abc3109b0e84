#pragma once
// Rows of a picture as a PNG stores them, and the drawing done in them: a
// sheet is drawn straight into the rows the encoder takes, at their depth,
// with no picture in 8-bit grey to pack on the way.

#include <array>
#include <cstdint>
#include <span>

// `height` rows of `width` pixels, `depth` bits a pixel (1, 2, 4 or 8), the
// leftmost pixel in a byte's high bits, each row row_bytes long from a byte of
// its own. A pixel holds its grey's value, a sample or a palette index.
struct pixel_rows {
    int width = 0;
    int height = 0;
    int depth = 8;
    std::size_t row_bytes = 0;
    std::span<std::uint8_t> bytes;  // height x row_bytes
    std::array<std::int16_t, 256> value_of{};  // grey -> value; -1 for a grey the picture did not declare
    bool stray = false;  // set where a grey not declared was drawn, which is then left out
};

// Bytes of a row of `width` pixels at `depth` bits.
inline std::size_t packed_row_bytes(int width, int depth)
{
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;
}

// Rows of 8-bit grey, each pixel its grey, over `pixels` (width x height).
pixel_rows grey_rows(int width, int height, std::span<std::uint8_t> pixels);

// Every pixel of the rows in `grey`.
void fill_rows(pixel_rows& rows, std::uint8_t grey);

// `count` pixels of row y from x on in `grey`; what lies outside the rows is
// left out.
void fill_run(pixel_rows& rows, int y, std::int64_t x, std::int64_t count, std::uint8_t grey);

// The pixels of row `from` from x on, `count` of them, into row `to`.
void copy_run(pixel_rows& rows, int from, int to, std::int64_t x, std::int64_t count);

// Draws rows of glyph dots into rows of one depth and values, each dot
// `scale` pixels wide of `ink` or `paper`; the pixels of a group of dots are
// looked up at once.
struct dot_painter {
    dot_painter(const pixel_rows& rows, int scale, std::uint8_t ink, std::uint8_t paper);
    // `width` dots (bits, the leftmost the high bit of the first byte) into
    // row y from x on, which must hold them; nothing where it does not. A dot's
    // rows below are copy_run's.
    void paint(pixel_rows& rows, int y, std::int64_t x, std::span<const std::uint8_t> dots, int width) const;

    int scale = 1;
    int dot_bits = 0;  // bits a dot takes
    int group = 0;     // dots looked up at once; 0 when a dot takes more than 32 bits
    std::int16_t ink = -1;  // values
    std::int16_t paper = -1;
    std::array<std::uint32_t, 256> bits_of{};  // a group's dots -> its pixels' bits
};

// The pixels of a row of 8-bit greys into row y, width of them.
void pack_greys(pixel_rows& rows, int y, const std::uint8_t* greys);
