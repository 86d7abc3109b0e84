#pragma once

// Every BTRON operation on one image, checked against a model of the grid
// bitmap: header queries, the cell of each code, transfers both ways, the
// glyph dump and the report.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "btron_font.h"
#include "check_support.h"
#include "transfer_checks.h"

namespace fuzz_checks {

inline std::int64_t btron_image_header(std::span<const std::uint8_t> image)
{
    return read_s32(image, 116);
}

// Row and cell bytes apart, each from the low 16 bits.
inline std::int64_t btron_cell_number(std::int64_t code, std::int64_t top)
{
    return (((code >> 8) & 0xFF) - ((top >> 8) & 0xFF)) * 94 + ((code & 0xFF) - (top & 0xFF));
}

// The grid of an image as its headers give it, read once for many codes.
struct btron_grid {
    std::int64_t size = 0;
    std::int64_t top = 0;
    std::int64_t bottom = -1;
    std::int64_t header = 0;
    std::int64_t h = 0;
    std::int64_t b = 0;
    std::int64_t r = 0;
    std::int64_t d = 0;
    bool usable = false;

    explicit btron_grid(std::span<const std::uint8_t> image)
    {
        size = static_cast<std::int64_t>(image.size());
        header = btron_image_header(image);
        if (size < 128 || header < 0 || header + 8 > size)
            return;
        top = read_u16(image, 100);
        bottom = read_u16(image, 102);
        h = read_u8(image, header);
        b = read_u8(image, header + 1) / 8;
        r = read_s16(image, header + 2);
        d = read_s16(image, header + 6);
        usable = b >= 1 && r >= b;
    }

    // The cell of a JIS code: cells run across a band of N = R / B cells,
    // bands of H lines follow each other, and every line must be inside.
    glyph_place cell(std::int32_t code) const
    {
        glyph_place place;
        if (!usable || code < top || code > bottom)
            return place;
        const std::int64_t k = btron_cell_number(code, top);
        if (k < 0)
            return place;
        const std::int64_t first = header + d + (k % (r / b)) * b + (k / (r / b)) * h * r;
        if (h > 0 && (first < 0 || first + (h - 1) * r + b > size))
            return place;
        place.found = true;
        place.first = first;
        place.lines = h;
        place.line_bytes = b;
        place.pitch = r;
        return place;
    }
};

inline glyph_place btron_cell(std::span<const std::uint8_t> image, std::int32_t code)
{
    return btron_grid(image).cell(code);
}

inline void check_btron_header(std::span<const std::uint8_t> image)
{
    const std::int64_t header = btron_image_header(image);
    std::uint8_t width = 0x55;
    std::uint8_t height = 0x55;
    get_btron_image_size(image, &width, &height);
    FUZZ_CHECK(width == read_u8(image, header + 1) && height == read_u8(image, header));
    get_btron_image_size(image, nullptr, nullptr);
    FUZZ_CHECK(get_btron_image_format(image) == static_cast<int>(read_u8(image, 110)));
}

// The codes a run tries: the whole plane, or the ends of the font's range
// and their neighbours, the first cells of later rows, and a sample drawn
// from the input; always a few that no font of the plane holds.
inline std::vector<std::int32_t> btron_probe_codes(std::span<const std::uint8_t> image, bool whole_plane)
{
    std::vector<std::int32_t> codes = {0, 1, -1, 0x2121, 0x7E7E, 0x7F7F, 0xFFFF, 0x10000, INT_MIN, INT_MAX};
    if (whole_plane) {
        for (std::int32_t row = 0x21; row <= 0x7E; ++row)
            for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell)
                codes.push_back(row << 8 | cell);
        return codes;
    }
    const auto top = static_cast<std::int32_t>(read_u16(image, 100));
    const auto bottom = static_cast<std::int32_t>(read_u16(image, 102));
    for (const std::int32_t code : {top, top + 1, top - 1, bottom, bottom - 1, bottom + 1, top + 0x5D, top + 0x5E,
                                    top + 0x100, (top & 0xFF00) + 0x121, top + 0x10000})
        codes.push_back(code);
    input_stream stream(image);
    const std::int64_t span = bottom >= top ? std::int64_t{bottom} - top + 1 : 1;
    for (int i = 0; i < 16; ++i)
        codes.push_back(static_cast<std::int32_t>(top + stream.next() % span));
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t n = stream.next();
        codes.push_back(static_cast<std::int32_t>((0x21 + n % 94) << 8 | (0x21 + (n >> 8) % 94)));
    }
    return codes;
}

inline void check_btron_font(std::span<const std::uint8_t> data, bool whole_plane)
{
    std::vector<std::uint8_t> image(data.begin(), data.end());
    check_btron_header(image);
    disp_btron_font_info(image);

    const std::int64_t top = read_u16(image, 100);
    const std::vector<std::int32_t> codes = btron_probe_codes(image, whole_plane);
    transfer_checker checker{image, data, !whole_plane};
    int turn = 0;
    for (const std::int32_t code : codes) {
        if (code >= top)
            FUZZ_CHECK(btron_char_index(code, static_cast<std::int32_t>(top)) == btron_cell_number(code, top));
        const glyph_place place = btron_cell(image, code);
        checker.check(copy_btron_font_char, code, place, transfer_kind::load);
        checker.check(copy_btron_font_char, code, place, transfer_kind::store);
        checker.check(copy_btron_font_char, code, place, static_cast<transfer_kind>(2 + turn++ % (transfer_kinds - 2)));
        const int shown = disp_btron_font_char(image, code);
        FUZZ_CHECK(shown == (place.found && place.size() <= 256 ? 0 : -1));
    }
    FUZZ_CHECK(std::equal(image.begin(), image.end(), data.begin(), data.end()));
}

}  // namespace fuzz_checks
