#pragma once

#include <cstdint>
#include <vector>

#include "grey_image.h"

// The PNG file of a grey picture in the fewest bits a pixel that hold its
// greys: 1-, 2-, 4- or 8-bit grey when every grey is one of that depth's
// levels, else a palette of 2, 4 or 16 entries when that is smaller, else
// 8-bit grey; compressed as tightly as the PNG library goes. The same
// picture gives the same bytes on every run. Empty on failure, or when the
// picture is empty or its pixels do not match its size.
std::vector<std::uint8_t> encode_png(const grey_image& image);
