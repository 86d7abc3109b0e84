#pragma once

#include <cstdint>
#include <span>

// The one little-endian reader and writer of font images. A read past either
// end gives zero, which is what the reports print for a field the image does
// not hold; whatever moves bytes asks `image_range` first.

inline std::uint8_t byte_at(std::span<const std::uint8_t> image, std::int64_t offset)
{
    if (offset < 0 || offset >= static_cast<std::int64_t>(image.size()))
        return 0;
    return image[static_cast<std::size_t>(offset)];
}

inline std::uint16_t u16_at(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return static_cast<std::uint16_t>(byte_at(image, offset) | (byte_at(image, offset + 1) << 8));
}

inline std::int16_t s16_at(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return static_cast<std::int16_t>(u16_at(image, offset));
}

inline std::int32_t s32_at(std::span<const std::uint8_t> image, std::int64_t offset)
{
    const std::uint32_t value = static_cast<std::uint32_t>(u16_at(image, offset)) |
                                (static_cast<std::uint32_t>(u16_at(image, offset + 2)) << 16);
    return static_cast<std::int32_t>(value);
}

// Stores a 16-bit field; the caller has sized the record to hold it.
inline void put_u16(std::span<std::uint8_t> record, std::size_t offset, std::uint16_t value)
{
    record[offset] = static_cast<std::uint8_t>(value & 0xFF);
    record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// True when `length` bytes from `offset` lie inside the image. Offsets come
// from header fields, so they are 64-bit and may be negative.
inline bool image_range(std::span<const std::uint8_t> image, std::int64_t offset, std::int64_t length)
{
    return offset >= 0 && length >= 0 && offset <= static_cast<std::int64_t>(image.size()) &&
           length <= static_cast<std::int64_t>(image.size()) - offset;
}
