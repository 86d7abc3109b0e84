#pragma once

// PNG files read back for the tests, with the PNG library's own reader.

#include <cstdint>
#include <string>
#include <vector>

struct decoded_png {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int bit_depth = 0;   // as the header declares them
    int color_type = 0;
    std::vector<std::uint8_t> grey;  // a byte a pixel; only for pictures in grey
    bool all_grey = true;            // false when a pixel's red, green and blue differ

    std::uint8_t at(int x, int y) const
    {
        return grey.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
    }
};

decoded_png decode_png(const std::vector<std::uint8_t>& file);
