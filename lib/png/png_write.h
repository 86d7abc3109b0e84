#pragma once

#include <cstdint>
#include <vector>

#include "byte_sink.h"
#include "grey_image.h"

// PNG files of grey pictures in the fewest bits a pixel that hold their
// greys: 1-, 2-, 4- or 8-bit grey when every grey is one of that depth's
// levels, else a palette of 2, 4 or 16 entries when that is smaller, else
// 8-bit grey. Deflate level 6 with the filtered strategy: on glyph sheets
// level 9 takes 6 to 9 times as long for files 5 to 6 % smaller (see
// bench/README.md). The same picture gives the same bytes on every run.

// Encodes the picture through `sink` as its bands are drawn. False on
// failure: a grey not among those declared, an empty picture, libpng's
// error, or the sink's; std::bad_alloc when memory ran out, libpng's or the
// sink's.
bool write_png(const grey_bands& picture, const byte_sink& sink);

// The PNG file of a whole picture; empty on failure, or when the picture is
// empty or its pixels do not match its size.
std::vector<std::uint8_t> encode_png(const grey_image& image);
