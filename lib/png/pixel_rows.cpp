/*
 * Draws runs, copies and glyph dots into rows whose pixels are packed at `depth` bits, the
 * leftmost in the high bits. A grey is first turned into its stored value through value_of; a
 * negative value means the picture did not declare it, and drawing it sets `stray` instead of
 * pixels. Runs and copies are clipped to the rows and go through put_bits, while dot_painter
 * expands glyph rows by a table into a bit_writer and refuses a row that does not fit. Both ways
 * keep the neighbouring pixels that share a byte with what is drawn.
 */
#include "pixel_rows.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint8_t* row_of(pixel_rows& rows, int y)
{
    // Does not check y; the callers do so before they ask for a row.
    return rows.bytes.data() + static_cast<std::size_t>(y) * rows.row_bytes;
}

// A value in each pixel of `bits` bits (8 or 32) at `depth` bits a pixel.
std::uint32_t repeated(std::int16_t value, int depth, int bits)
{
    // Value 2 at depth 2 gives 10101010, or 0xAA, for 8 bits. The value must not be negative or
    // wider than the depth, or it would spill into its neighbours.
    std::uint32_t pattern = 0;
    for (int at = 0; at < bits; at += depth)
        pattern = pattern << depth | static_cast<std::uint32_t>(value);
    return pattern;
}

// Whether dot `dot` of a row of dots, the first in the high bit, is inked.
bool dot_inked(std::span<const std::uint8_t> dots, int dot)
{
    return ((dots[static_cast<std::size_t>(dot / 8)] >> (7 - dot % 8)) & 1) != 0;
}

// The value of a grey, noting a grey the picture did not declare.
bool declared_value(pixel_rows& rows, std::uint8_t grey, std::int16_t& value)
{
    // Zero is a valid value, so the sign alone tells. `stray` is set but not cleared here, so one
    // such grey marks the rows for good.
    value = rows.value_of[grey];
    if (value < 0)
        rows.stray = true;
    return value >= 0;
}

// The bits [from, to) of a row out of `source`, whose bytes lie as the row's
// do; bits outside them are kept.
template <typename Source>
void put_bits(std::uint8_t* row, std::size_t from, std::size_t to, Source source)
{
    // Needs from < to, as `to - 1` is taken unsigned. For bits 3 to 12, `to` being 13, the bytes
    // are 0 and 1, head is 0x1F and tail is 0xF8: five bits of each.
    const std::size_t first = from / 8;
    const std::size_t last = (to - 1) / 8;
    const auto head = static_cast<std::uint8_t>(0xFF >> (from % 8));
    const auto tail = static_cast<std::uint8_t>(0xFF << (7 - (to - 1) % 8));
    const auto merge = [&](std::size_t i, std::uint8_t mask) {
        row[i] = static_cast<std::uint8_t>((row[i] & ~mask) | (source.byte(i) & mask));
    };
    if (first == last) {
        // Both ends lie in one byte, so a bit has to pass both masks: bits 2 to 4 give 0x3F & 0xF8
        // = 0x38.
        merge(first, head & tail);
        return;
    }
    merge(first, head);
    source.whole(row + first + 1, first + 1, last - first - 1);
    merge(last, tail);
}

// The index is not needed, because a whole number of pixels fills a byte and the pattern is the
// same in each.
struct pattern_source {
    std::uint8_t pattern;
    std::uint8_t byte(std::size_t) const { return pattern; }
    void whole(std::uint8_t* out, std::size_t, std::size_t count) const { std::memset(out, pattern, count); }
};

// Takes the byte at the same index, so pixels keep their place in the byte and need no shifting.
// The memcpy needs two different rows, which copy_run sees to.
struct row_source {
    const std::uint8_t* row;
    std::uint8_t byte(std::size_t i) const { return row[i]; }
    void whole(std::uint8_t* out, std::size_t i, std::size_t count) const { std::memcpy(out, row + i, count); }
};

// Bits written high first from a bit of a row on, the bits before it in its
// byte kept.
struct bit_writer {
    std::uint8_t* out;
    std::uint64_t pending = 0;  // the low `count` bits are not written yet
    int count = 0;

    bit_writer(std::uint8_t* row, std::size_t bit) : out(row + bit / 8), count(static_cast<int>(bit % 8))
    {
        // The bits already before the start are loaded as if they had been put, so the first write
        // puts them back unchanged. Starting at bit 13, the top five bits of byte 1 are taken.
        pending = count > 0 ? *out >> (8 - count) : 0;
    }
    // Up to 32 bits; they go out 32 at a time.
    void put(std::uint32_t bits, int n)
    {
        // `bits` must have nothing set above its low n bits, or it would alter those put before.
        // Fewer than 32 bits wait between calls, so with 32 more they fit in the 64.
        pending = pending << n | bits;
        count += n;
        if (count >= 32) {
            count -= 32;
            // With 20 bits waiting, 16 more make 36: the oldest 32 go out, high byte first
            // whatever the machine's byte order, and 4 stay.
            const auto word = static_cast<std::uint32_t>(pending >> count);
            out[0] = static_cast<std::uint8_t>(word >> 24);
            out[1] = static_cast<std::uint8_t>(word >> 16);
            out[2] = static_cast<std::uint8_t>(word >> 8);
            out[3] = static_cast<std::uint8_t>(word);
            out += 4;
        }
    }
    void finish()
    {
        // Up to 31 bits can still be waiting, so a row is incomplete until this is called. The
        // last byte is touched only if bits are left for it, and its remaining low bits are kept.
        while (count >= 8) {
            count -= 8;
            *out++ = static_cast<std::uint8_t>(pending >> count);
        }
        if (count > 0) {
            const auto kept = static_cast<std::uint8_t>(0xFF >> count);
            *out = static_cast<std::uint8_t>((pending << (8 - count)) | (*out & kept));
        }
    }
};

// Bytes of dots, `group` dots a look-up.
template <int group>
void put_groups(bit_writer& out, std::span<const std::uint8_t> dots, const std::array<std::uint32_t, 256>& bits_of,
                int dot_bits)
{
    // The leftmost dots come first: with groups of 4, byte 0xA5 looks up 0xA and then 5.
    constexpr int mask = (1 << group) - 1;
    for (const std::uint8_t byte : dots)
        for (int shift = 8 - group; shift >= 0; shift -= group)
            out.put(bits_of[static_cast<std::size_t>((byte >> shift) & mask)], group * dot_bits);
}

}  // namespace

// Each grey is its own value, so none counts as undeclared. The rows refer to `pixels` without
// owning it; it has to outlive them and hold width x height bytes.
pixel_rows grey_rows(int width, int height, std::span<std::uint8_t> pixels)
{
    pixel_rows rows;
    rows.width = width;
    rows.height = height;
    rows.depth = 8;
    rows.row_bytes = static_cast<std::size_t>(width);
    rows.bytes = pixels;
    for (int grey = 0; grey < 256; ++grey)
        rows.value_of[static_cast<std::size_t>(grey)] = static_cast<std::int16_t>(grey);
    return rows;
}

void fill_rows(pixel_rows& rows, std::uint8_t grey)
{
    std::int16_t value = 0;
    // Fills whole rows of bytes, including any unused bits at their ends.
    if (declared_value(rows, grey, value))
        std::memset(rows.bytes.data(), static_cast<int>(repeated(value, rows.depth, 8)),
                    rows.row_bytes * static_cast<std::size_t>(rows.height));
}

void fill_run(pixel_rows& rows, int y, std::int64_t x, std::int64_t count, std::uint8_t grey)
{
    const std::int64_t from = std::max<std::int64_t>(x, 0);
    const std::int64_t to = std::min<std::int64_t>(x + count, rows.width);
    std::int16_t value = 0;
    // The grey is looked up last, so a run that lies wholly outside the rows does not mark them
    // stray.
    if (y < 0 || y >= rows.height || from >= to || !declared_value(rows, grey, value))
        return;
    const auto depth = static_cast<std::size_t>(rows.depth);
    put_bits(row_of(rows, y), static_cast<std::size_t>(from) * depth, static_cast<std::size_t>(to) * depth,
             pattern_source{static_cast<std::uint8_t>(repeated(value, rows.depth, 8))});
}

void copy_run(pixel_rows& rows, int from, int to, std::int64_t x, std::int64_t count)
{
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t right = std::min<std::int64_t>(x + count, rows.width);
    // Copying a row onto itself would change nothing and would make the memcpy overlap.
    if (from < 0 || from >= rows.height || to < 0 || to >= rows.height || from == to || left >= right)
        return;
    const auto depth = static_cast<std::size_t>(rows.depth);
    put_bits(row_of(rows, to), static_cast<std::size_t>(left) * depth, static_cast<std::size_t>(right) * depth,
             row_source{row_of(rows, from)});
}

dot_painter::dot_painter(const pixel_rows& rows, int dot_scale, std::uint8_t ink_grey, std::uint8_t paper_grey)
    : scale(dot_scale), dot_bits(dot_scale * rows.depth), ink(rows.value_of[ink_grey]),
      paper(rows.value_of[paper_grey])
{
    // The largest group whose pixels fit one 32-bit put. Scale 2 at depth 2 takes 4 bits a dot, so
    // 8 dots go at once; scale 3 at depth 4 takes 12, so 2 do. A dot of more than 32 bits fits no
    // group.
    for (const int dots : {8, 4, 2, 1})
        if (dots * dot_bits <= 32) {
            group = dots;
            break;
        }
    const std::uint64_t dot_mask = (std::uint64_t{1} << std::min(dot_bits, 32)) - 1;
    // An undeclared grey counts as 0 here, since -1 would set every bit; paint returns before such
    // a grey could show.
    const std::uint64_t ink_bits = repeated(std::max<std::int16_t>(ink, 0), rows.depth, 32) & dot_mask;
    const std::uint64_t paper_bits = repeated(std::max<std::int16_t>(paper, 0), rows.depth, 32) & dot_mask;
    // The high bit of the index is the leftmost dot. At 8 bits a dot in groups of 4, with ink 0
    // and paper 255, entry 1000 in binary is 0x00FFFFFF.
    for (int dots = 0; group > 0 && dots < 1 << group; ++dots) {
        std::uint64_t bits = 0;
        for (int at = group - 1; at >= 0; --at)
            bits = bits << dot_bits | ((dots >> at) & 1 ? ink_bits : paper_bits);
        bits_of[static_cast<std::size_t>(dots)] = static_cast<std::uint32_t>(bits);
    }
}

void dot_painter::paint(pixel_rows& rows, int y, std::int64_t x, std::span<const std::uint8_t> dots, int width) const
{
    // Nothing is clipped sideways: a row of dots that would pass either edge, or that has too few
    // bytes for its width, is not drawn at all.
    if (y < 0 || y >= rows.height || x < 0 || width < 1 || x + std::int64_t{width} * scale > rows.width ||
        dots.size() < static_cast<std::size_t>(width + 7) / 8)
        return;
    if (paper < 0 || ink < 0) {
        // A grey not declared is drawn only where a dot shows it.
        bool shown = paper < 0 && ink < 0;
        // With the ink undeclared an inked dot shows it, and with the paper undeclared a blank one
        // does; the rest of the row is then left undrawn as well.
        for (int dot = 0; dot < width && !shown; ++dot)
            shown = dot_inked(dots, dot) == (ink < 0);
        if (shown) {
            rows.stray = true;
            return;
        }
    }
    bit_writer out(row_of(rows, y), static_cast<std::size_t>(x) * static_cast<std::size_t>(rows.depth));
    if (group > 0) {
        // The bytes of whole groups, then the dots left over one at a time.
        const auto whole = static_cast<std::size_t>(width / 8);
        // The group size becomes a template argument, so the inner loop has a fixed count.
        switch (group) {
        case 8:
            put_groups<8>(out, dots.first(whole), bits_of, dot_bits);
            break;
        case 4:
            put_groups<4>(out, dots.first(whole), bits_of, dot_bits);
            break;
        case 2:
            put_groups<2>(out, dots.first(whole), bits_of, dot_bits);
            break;
        default:
            put_groups<1>(out, dots.first(whole), bits_of, dot_bits);
            break;
        }
        // One dot's bits are cut from the entries of all ink and all paper. A width of 12 puts one
        // whole byte and then 4 single dots, so unused bits of the last byte are not drawn.
        const std::uint32_t ink_bits = bits_of[(std::size_t{1} << group) - 1] >> ((group - 1) * dot_bits);
        const std::uint32_t paper_bits = bits_of[0] >> ((group - 1) * dot_bits);
        for (int dot = width / 8 * 8; dot < width; ++dot)
            out.put(dot_inked(dots, dot) ? ink_bits : paper_bits, dot_bits);
    } else {
        // A dot of more than 32 bits: its pixels 32 bits at a time.
        const std::uint32_t ink_bits = repeated(std::max<std::int16_t>(ink, 0), rows.depth, 32);
        const std::uint32_t paper_bits = repeated(std::max<std::int16_t>(paper, 0), rows.depth, 32);
        for (int dot = 0; dot < width; ++dot) {
            const std::uint32_t bits = dot_inked(dots, dot) ? ink_bits : paper_bits;
            // A dot of 80 bits goes out as 32, 32 and 16. The pieces join without a seam because
            // 32 bits hold a whole number of pixels.
            for (int left = dot_bits; left > 0; left -= 32) {
                const int n = std::min(left, 32);
                out.put(bits >> (32 - n), n);
            }
        }
    }
    out.finish();
}

void pack_greys(pixel_rows& rows, int y, const std::uint8_t* greys)
{
    if (y < 0 || y >= rows.height)
        return;
    const int depth = rows.depth;
    const int per_byte = 8 / depth;
    std::uint8_t* out = row_of(rows, y);
    // The values are ORed in below, so the row has to start at zero; after an undeclared grey the
    // rest of it stays zero.
    std::memset(out, 0, rows.row_bytes);
    for (int x = 0; x < rows.width; ++x) {
        const int value = rows.value_of[greys[x]];
        if (value < 0) {
            rows.stray = true;
            return;
        }
        // At depth 2, pixel 5 goes to byte 1, shifted left by 8 - 2 * 2 = 4.
        out[x / per_byte] |= static_cast<std::uint8_t>(value << (8 - depth * (x % per_byte + 1)));
    }
}
