#include "glyph_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool glyph_image_fits(const glyph_image& image)
{
    if (image.width < 0 || image.rows < 0)
        return false;
    if (image.width == 0 || image.rows == 0)
        return true;
    const auto row_bytes = static_cast<std::int64_t>(dot_row_bytes(image.width, image.gray));
    const std::int64_t step = image.pitch < 0 ? -image.pitch : image.pitch;
    if (step < row_bytes)
        return false;
    const std::int64_t last = image.first + (image.rows - 1) * image.pitch;
    const std::int64_t low = image.pitch < 0 ? last : image.first;
    const std::int64_t high = (image.pitch < 0 ? image.first : last) + row_bytes;
    return low >= 0 && high <= static_cast<std::int64_t>(image.bytes.size());
}

namespace {

// True when row y of a one-bit image holds a dot (the bits past its width are none).
bool row_inked(const glyph_image& image, int y)
{
    const std::uint8_t* row = image.bytes.data() + image.first + y * image.pitch;
    const std::size_t bytes = dot_row_bytes(image.width, false);
    if (bytes == 0)
        return false;
    std::uint8_t any = row[bytes - 1] & last_byte_dots(image.width);
    for (std::size_t b = 0; b + 1 < bytes; ++b)
        any |= row[b];
    return any != 0;
}

// One dot of the image at (x, y) of the cell; true when it fell outside.
bool place_dot(std::span<std::uint8_t> cell, std::size_t row_bytes, int cell_width, int cell_height, std::int64_t x,
               std::int64_t y)
{
    if (x < 0 || x >= cell_width || y < 0 || y >= cell_height)
        return true;
    cell[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x >> 3)] |=
        static_cast<std::uint8_t>(0x80 >> (x & 7));
    return false;
}

// A one-bit image's rows ORed into the cell's rows from `to`, padding bits
// cleared; N is its bytes a row where that is small enough to unroll, 0 where
// only the width knows.
template <std::size_t N>
void or_rows(const glyph_image& image, std::uint8_t* to, std::size_t row_bytes)
{
    const std::size_t bytes = N > 0 ? N : dot_row_bytes(image.width, false);
    const std::uint8_t last_mask = last_byte_dots(image.width);
    const std::uint8_t* row = image.bytes.data() + image.first;
    if (N > 0 && N <= sizeof(std::uint32_t) && last_mask == 0xFF) {
        // Rows of whole bytes: each one word's load and store.
        for (int y = 0; y < image.rows; ++y, row += image.pitch, to += row_bytes) {
            std::uint32_t from_word = 0;
            std::uint32_t to_word = 0;
            std::memcpy(&from_word, row, N);
            std::memcpy(&to_word, to, N);
            to_word |= from_word;
            std::memcpy(to, &to_word, N);
        }
        return;
    }
    for (int y = 0; y < image.rows; ++y, row += image.pitch, to += row_bytes) {
        for (std::size_t b = 0; b + 1 < bytes; ++b)
            to[b] |= row[b];
        to[bytes - 1] |= static_cast<std::uint8_t>(row[bytes - 1] & last_mask);
    }
}

// Eight bytes of dots as a word whose top bit is the first byte's first dot.
std::uint64_t dots_word(const std::uint8_t* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

void or_dots_word(std::uint8_t* bytes, std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    std::uint64_t was = 0;
    std::memcpy(&was, bytes, sizeof was);
    was |= word;
    std::memcpy(bytes, &was, sizeof was);
}

// A one-bit image's rows ORed into the cell's rows from `to`, each moved
// `shift` dots (1 to 7) right: every byte gives its dots to two of the
// cell's, eight bytes a turn where the row has them, padding bits cleared.
// The image lies inside the row, so a dot it moves into the byte past its
// last lands inside the cell too.
void or_shifted_rows(const glyph_image& image, std::uint8_t* to, std::size_t row_bytes, int shift)
{
    const std::size_t bytes = dot_row_bytes(image.width, false);
    const std::uint8_t last_mask = last_byte_dots(image.width);
    const std::uint8_t* row = image.bytes.data() + image.first;
    for (int y = 0; y < image.rows; ++y, row += image.pitch, to += row_bytes) {
        std::size_t b = 0;
        std::uint64_t moved = 0;  // the dots past the last word, at its top
        // Whole words of the row but its last byte, which holds its padding.
        for (; b + sizeof moved < bytes; b += sizeof moved) {
            const std::uint64_t dots = dots_word(row + b);
            or_dots_word(to + b, moved | (dots >> shift));
            moved = dots << (64 - shift);
        }
        unsigned carry = static_cast<unsigned>(moved >> 56);
        for (; b < bytes; ++b) {
            const unsigned dots = b + 1 < bytes ? row[b] : row[b] & last_mask;
            to[b] |= static_cast<std::uint8_t>(carry | (dots >> shift));
            carry = (dots << (8 - shift)) & 0xFFu;
        }
        if (carry != 0)
            to[bytes] |= static_cast<std::uint8_t>(carry);
    }
}

// The same for rows of N bytes (1 to 3), nearly every glyph of a small
// font: each row made one word, moved and ORed back a byte at a time.
template <std::size_t N>
void or_shifted_short_rows(const glyph_image& image, std::uint8_t* to, std::size_t row_bytes, int shift)
{
    const std::uint8_t last_mask = last_byte_dots(image.width);
    const std::uint8_t* row = image.bytes.data() + image.first;
    for (int y = 0; y < image.rows; ++y, row += image.pitch, to += row_bytes) {
        std::uint32_t dots = 0;
        for (std::size_t b = 0; b < N; ++b)
            dots |= std::uint32_t{b + 1 < N ? row[b] : static_cast<std::uint8_t>(row[b] & last_mask)} << (24 - 8 * b);
        dots >>= shift;
        for (std::size_t b = 0; b < N; ++b)
            to[b] |= static_cast<std::uint8_t>(dots >> (24 - 8 * b));
        if (const auto carry = static_cast<std::uint8_t>(dots >> (24 - 8 * N)); carry != 0)
            to[N] |= carry;
    }
}

}  // namespace

bool or_glyph_into_cell(const glyph_image& image, int left, int top, std::span<std::uint8_t> cell, int cell_width,
                 int cell_height)
{
    const auto row_bytes = static_cast<std::size_t>(bytes_of_row(cell_width));
    if (!image.gray && left >= 0 && std::int64_t{left} + image.width <= cell_width) {
        // A glyph that lies within the cell's width (every FONTX2 and BTRON
        // glyph in its own cell, nearly every bitmap font's from the left
        // edge, and most drawn glyphs at their bearing): its rows inside the
        // cell as they are, or moved by whole bytes and dots, padding bits
        // cleared; those above or below it are clipped where they hold a dot.
        const int first = std::clamp(-top, 0, image.rows);
        const int end = std::clamp(cell_height - top, first, image.rows);
        bool clipped = false;
        for (int y = 0; y < first && !clipped; ++y)
            clipped = row_inked(image, y);
        for (int y = end; y < image.rows && !clipped; ++y)
            clipped = row_inked(image, y);
        if (end == first)
            return clipped;
        glyph_image inside = image;
        inside.first = image.first + first * image.pitch;
        inside.rows = end - first;
        std::uint8_t* const to =
            cell.data() + static_cast<std::size_t>(top + first) * row_bytes + static_cast<std::size_t>(left >> 3);
        if ((left & 7) != 0) {
            switch (dot_row_bytes(inside.width, false)) {
            case 1: or_shifted_short_rows<1>(inside, to, row_bytes, left & 7); break;
            case 2: or_shifted_short_rows<2>(inside, to, row_bytes, left & 7); break;
            case 3: or_shifted_short_rows<3>(inside, to, row_bytes, left & 7); break;
            default: or_shifted_rows(inside, to, row_bytes, left & 7); break;
            }
            return clipped;
        }
        if (inside.width == cell_width && inside.width % 8 == 0 && inside.pitch == static_cast<std::int64_t>(row_bytes)) {
            // Rows of whole bytes as the cell's, one after another (a packed
            // copy of a glyph as wide as its cell): one run of bytes.
            const std::uint8_t* const from = inside.bytes.data() + inside.first;
            const std::size_t size = static_cast<std::size_t>(inside.rows) * row_bytes;
            for (std::size_t i = 0; i < size; ++i)
                to[i] |= from[i];
            return clipped;
        }
        switch (dot_row_bytes(inside.width, false)) {
        case 0: break;
        case 1: or_rows<1>(inside, to, row_bytes); break;
        case 2: or_rows<2>(inside, to, row_bytes); break;
        case 3: or_rows<3>(inside, to, row_bytes); break;
        default: or_rows<0>(inside, to, row_bytes); break;
        }
        return clipped;
    }
    bool clipped = false;
    for (int y = 0; y < image.rows; ++y) {
        const std::uint8_t* row = image.bytes.data() + image.first + y * image.pitch;
        const std::int64_t cy = std::int64_t{top} + y;
        if (image.gray) {
            for (int x = 0; x < image.width; ++x)
                if (row[x] >= image.gray_level)
                    clipped |= place_dot(cell, row_bytes, cell_width, cell_height, std::int64_t{left} + x, cy);
            continue;
        }
        // A byte at a time where its first dot lands inside the cell (nearly
        // every byte of every font), its dots past the right edge clipped; dot
        // by dot where it starts left of the cell.
        const bool row_inside = cy >= 0 && cy < cell_height;
        for (int b = 0; 8 * b < image.width; ++b) {
            const int dots = image.width - 8 * b < 8 ? image.width - 8 * b : 8;
            const auto byte = static_cast<std::uint8_t>(row[b] & (0xFF00 >> dots));
            if (byte == 0)
                continue;
            const std::int64_t x = std::int64_t{left} + 8 * b;
            if (!row_inside || x >= cell_width) {
                clipped = true;
                continue;
            }
            if (x >= 0) {
                const std::int64_t room = cell_width - x;
                const auto kept = static_cast<std::uint8_t>(room >= 8 ? byte : byte & (0xFF00 >> room));
                clipped |= kept != byte;
                std::uint8_t* to = cell.data() + static_cast<std::size_t>(cy) * row_bytes + static_cast<std::size_t>(x >> 3);
                const int shift = static_cast<int>(x & 7);
                to[0] |= static_cast<std::uint8_t>(kept >> shift);
                // Dots past the first cell byte lie inside the row: `kept` holds none past the edge.
                const auto spill = static_cast<std::uint8_t>(shift != 0 ? kept << (8 - shift) : 0);
                if (spill != 0)
                    to[1] |= spill;
                continue;
            }
            for (int bit = 0; bit < dots; ++bit)
                if ((byte & (0x80 >> bit)) != 0)
                    clipped |= place_dot(cell, row_bytes, cell_width, cell_height, x + bit, cy);
        }
    }
    return clipped;
}
