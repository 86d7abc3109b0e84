#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "font_error.h"

// An allocator whose elements made without a value are left unfilled: a
// file's buffer is read into before any byte of it is looked at, so zeroing
// it first would only cost a pass over the whole file.
template <typename T>
struct unfilled_allocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = unfilled_allocator<U>;
    };
    unfilled_allocator() = default;
    template <typename U>
    unfilled_allocator(const unfilled_allocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// A whole file exactly as stored. A failed load gives an empty image: an
// empty file is no font, so the two never need telling apart.
using file_image = std::vector<std::uint8_t, unfilled_allocator<std::uint8_t>>;

// The largest font any program reads (larger than any real font), and the
// most a compressed one may decompress to: an endless stream stops here.
inline constexpr std::size_t max_font_file_size = std::size_t{1} << 28;

// The failure of a file or stream larger than max_font_file_size.
font_error too_large_file();

// Reads the named file whole, or its first `limit` bytes when 0 < limit <
// length. A pipe, which has no length to seek to, is read to its end (its
// first `limit` bytes when the limit is positive). Stores the image size (0 on failure) through `size`, which is
// required: a null `size` gives an empty image and opens nothing. Without a
// limit, a file or stream longer than max_font_file_size fails; `why`, when
// given, tells why a load failed: file_unreadable with the system's reason
// where errno holds one (clear it before the load), else that it is empty or
// no regular file; file_too_large; or out_of_memory.
file_image load_file(const char* name, std::int32_t limit, std::int32_t* size, font_error* why = nullptr);

// load_file for a file that must be a regular one or a link to one, as a
// system font must: a FIFO, a device or a directory fails at once, unread.
file_image load_regular_file(const char* name, std::int32_t limit, std::int32_t* size,
                             font_error* why = nullptr);

// Reads standard input to its end (it cannot be measured first); empty on a
// read error, when there is nothing to read, or past max_font_file_size.
file_image load_standard_input(font_error* why = nullptr);

// Replaces the named file with `bytes`: a temporary file beside it is written,
// synced and renamed over it, so on any failure the file stays as it was.
// Returns the number of bytes written, or -1 (also for an empty buffer).
std::int32_t save_file(const char* name, std::span<const std::uint8_t> bytes);
