#pragma once

#include <cstdint>
#include <vector>

// A picture in 8-bit grey: rows top to bottom, one byte a pixel, 0 black and
// 255 white.
struct grey_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height
};
