/*
 * Loads a file or stream into memory and saves an image back. The loaders by name hand an opened
 * stream to load_stream, which reads by length where it can seek and falls back on read_to_end
 * where it cannot. An empty image stands for failure, and for an empty file too.
 */
#include "file_image.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "pending_file.h"
#include "platform.h"

namespace {

struct file_closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using owned_stream = std::unique_ptr<std::FILE, file_closer>;

// A pipe or a process substitution has no end to seek to: read it to its end
// instead, keeping at most `limit` bytes when the limit is positive. Without a
// limit, a stream longer than an image size can count fails.
file_image read_to_end(std::FILE* stream, std::int32_t limit)
{
    constexpr std::size_t largest = std::numeric_limits<std::int32_t>::max();
    // Without a limit, one byte more than the largest size is let in, which tells a stream that is
    // too long from one that just fits.
    const std::size_t keep = limit > 0 ? static_cast<std::size_t>(limit) : largest + 1;
    file_image image;
    std::size_t filled = 0;
    while (filled < keep && !std::feof(stream)) {
        // The buffer starts at 64 KiB and doubles when full, to 128 and 256 KiB, but not past
        // keep.
        if (filled == image.size())
            image.resize(std::min(keep, std::max<std::size_t>(2 * filled, 64 * 1024)));
        filled += std::fread(image.data() + filled, 1, image.size() - filled, stream);
        if (std::ferror(stream))
            return {};
    }
    if (filled == 0 || filled > largest)
        return {};
    image.resize(filled);
    return image;
}

file_image load_stream(owned_stream file, std::int32_t limit, std::int32_t* size)
{
    if (!file)
        return {};
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        // The failed seek may leave the error flag set, which read_to_end would take for a read
        // error.
        std::clearerr(file.get());
        file_image image = read_to_end(file.get(), limit);
        *size = static_cast<std::int32_t>(image.size());
        return image;
    }
    const long length = std::ftell(file.get());
    if (length <= 0 || length > std::numeric_limits<std::int32_t>::max())
        return {};
    if (std::fseek(file.get(), 0, SEEK_SET) != 0)
        return {};

    // A limit of 100 on a 40-byte file reads 40.
    const auto count = (limit > 0 && limit <= length) ? limit : static_cast<std::int32_t>(length);
    file_image image(static_cast<std::size_t>(count));
    // Asked for as one item, so a short read counts as failure.
    if (std::fread(image.data(), image.size(), 1, file.get()) != 1)
        return {};
    *size = count;
    return image;
}

}  // namespace

file_image load_file(const char* name, std::int32_t limit, std::int32_t* size)
{
    if (size == nullptr)
        return {};
    *size = 0;
    return load_stream(owned_stream(open_file(name, "rb")), limit, size);
}

file_image load_regular_file(const char* name, std::int32_t limit, std::int32_t* size)
{
    if (size == nullptr)
        return {};
    *size = 0;
    return load_stream(owned_stream(open_regular_file(name)), limit, size);
}

file_image load_standard_input()
{
    return read_to_end(stdin, 0);
}

std::int32_t save_file(const char* name, std::span<const std::uint8_t> bytes)
{
    if (bytes.data() == nullptr || bytes.empty() ||
        bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return -1;
    pending_file file;
    // Each step runs only after the one before succeeded, so a file that was not fully written and
    // closed is not committed.
    if (!open_pending_file(file, name) || !write_pending_file(file, bytes) ||
        !close_pending_file(file) || !commit_pending_file(file))
        return -1;
    return static_cast<std::int32_t>(bytes.size());
}
