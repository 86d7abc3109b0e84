#pragma once
// Fonts stored compressed: gzip (PCF.gz as Linux systems install them),
// compress's LZW (.Z), or one inside the other. Every layer is inflated once,
// whole, in memory: FreeType's own decompression would inflate it again from
// its start at every backward seek.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "font_error.h"

bool is_compressed(std::span<const std::uint8_t> file);

// Bytes that no one zeroed first: a decompressed file, or why there is none.
struct inflated_file {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    font_error error;
    std::span<const std::uint8_t> view() const { return {bytes.get(), size}; }
};

// The font under every layer of compression, each layer at most `limit`
// bytes; empty with its error set when a layer is damaged or larger, or when
// the layers go deeper than any font is packed.
inflated_file decompress(std::span<const std::uint8_t> file, std::size_t limit);
