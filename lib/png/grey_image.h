#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "pixel_rows.h"

// A picture in 8-bit grey: rows top to bottom, one byte a pixel, 0 black and
// 255 white.
struct grey_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height
};

// A picture made a band of rows at a time, so that it is never whole in
// memory: `draw` fills a band as wide as the picture and band_height rows
// high (fewer at the bottom) with the rows from `top` on, in whatever depth
// and values the band holds, every pixel of it.
struct grey_bands {
    int width = 0;
    int height = 0;
    int band_height = 1;
    std::array<bool, 256> greys{};  // every grey the picture shows
    std::function<void(int top, pixel_rows& band)> draw;
};

// The picture drawn whole in 8-bit grey, as a band of all its rows.
inline grey_image whole_picture(const grey_bands& picture)
{
    grey_image whole;
    whole.width = picture.width;
    whole.height = picture.height;
    whole.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    pixel_rows rows = grey_rows(whole.width, whole.height, whole.pixels);
    picture.draw(0, rows);
    return whole;
}
