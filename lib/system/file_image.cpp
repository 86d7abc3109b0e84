#include "file_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "pending_file.h"
#include "platform.h"

namespace {

struct file_closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using owned_stream = std::unique_ptr<std::FILE, file_closer>;

// A pipe or a process substitution has no end to seek to: read it to its end
// instead, keeping at most `limit` bytes when the limit is positive. Without a
// limit, a stream longer than a font can be fails. The stream goes into
// blocks that are joined at its end, never into a buffer that doubles: a
// stream refused costs the limit and a block, not twice the limit.
file_image read_to_end(std::FILE* stream, std::int32_t limit, font_failure& why)
{
    constexpr std::size_t first_block = std::size_t{64} << 10;
    constexpr std::size_t largest_block = std::size_t{8} << 20;
    const std::size_t keep = limit > 0 ? static_cast<std::size_t>(limit) : max_font_file_size + 1;
    std::vector<file_image> blocks;
    std::size_t filled = 0;
    while (filled < keep && !std::feof(stream)) {
        const std::size_t size = std::min({keep - filled, largest_block, std::max(first_block, filled)});
        file_image block(size);
        const std::size_t got = std::fread(block.data(), 1, size, stream);
        if (std::ferror(stream))
            return {};
        block.resize(got);
        filled += got;
        if (got > 0)
            blocks.push_back(std::move(block));
    }
    if (limit <= 0 && filled > max_font_file_size) {
        why = font_failure::file_too_large;
        return {};
    }
    if (blocks.size() == 1)
        return std::move(blocks.front());
    file_image image(filled);
    std::size_t at = 0;
    for (file_image& block : blocks) {
        std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        at += block.size();
        block = {};
    }
    return image;
}

file_image load_stream(owned_stream file, std::int32_t limit, std::int32_t* size, font_failure& why)
{
    if (!file)
        return {};
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        std::clearerr(file.get());
        file_image image = read_to_end(file.get(), limit, why);
        *size = static_cast<std::int32_t>(image.size());
        return image;
    }
    const long length = std::ftell(file.get());
    if (length <= 0)
        return {};
    if (static_cast<unsigned long>(length) > max_font_file_size && (limit <= 0 || limit > length)) {
        why = font_failure::file_too_large;
        return {};
    }
    if (std::fseek(file.get(), 0, SEEK_SET) != 0)
        return {};

    const auto count = (limit > 0 && limit <= length) ? limit : static_cast<std::int32_t>(length);
    file_image image(static_cast<std::size_t>(count));
    if (std::fread(image.data(), image.size(), 1, file.get()) != 1)
        return {};
    *size = count;
    return image;
}

// Runs a load, telling why it failed: a failed allocation included, which
// leaves no half-read image behind. `name`, where there is one, is looked at
// for the reason of a file that cannot be read.
template <typename load>
file_image told(const char* name, font_error* why, load&& run)
{
    font_failure failure = font_failure::file_unreadable;
    file_image image;
    try {
        image = run(failure);
    } catch (const std::bad_alloc&) {
        failure = font_failure::out_of_memory;
    }
    if (why == nullptr)
        return image;
    *why = {};
    if (!image.empty())
        return image;
    why->failure = failure;
    // Before the failure told: a directory may seem endless.
    if (name != nullptr && is_directory(name))
        *why = {font_failure::file_unreadable, std::strerror(EISDIR)};
    else if (failure == font_failure::file_too_large)
        *why = too_large_file();
    else if (failure == font_failure::file_unreadable && errno != 0)
        why->detail = std::strerror(errno);
    else if (failure == font_failure::file_unreadable && name != nullptr)
        // An empty pipe, say.
        why->detail = kind_of_file(name) == file_kind::other ? "not a regular file, or nothing to read in it"
                                                              : "it is empty";
    return image;
}

// The file that `open` opens, whole; nothing without a place for its size.
template <typename Open>
file_image load_opened(const char* name, Open open, std::int32_t limit, std::int32_t* size, font_error* why)
{
    if (size == nullptr)
        return told(name, why, [](font_failure&) { return file_image{}; });
    *size = 0;
    return told(name, why,
                [&](font_failure& failure) { return load_stream(owned_stream(open()), limit, size, failure); });
}

}  // namespace

font_error too_large_file()
{
    return {font_failure::file_too_large, std::to_string(max_font_file_size >> 20)};
}

file_image load_file(const char* name, std::int32_t limit, std::int32_t* size, font_error* why)
{
    return load_opened(name, [name] { return open_file(name, "rb"); }, limit, size, why);
}

file_image load_regular_file(const char* name, std::int32_t limit, std::int32_t* size, font_error* why)
{
    return load_opened(name, [name] { return open_regular_file(name); }, limit, size, why);
}

file_image load_standard_input(font_error* why)
{
    return told(nullptr, why, [](font_failure& failure) { return read_to_end(stdin, 0, failure); });
}

std::int32_t save_file(const char* name, std::span<const std::uint8_t> bytes)
{
    if (bytes.data() == nullptr || bytes.empty() ||
        bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return -1;
    pending_file file;
    if (!open_pending_file(file, name) || !write_pending_file(file, bytes) ||
        !close_pending_file(file) || !commit_pending_file(file))
        return -1;
    return static_cast<std::int32_t>(bytes.size());
}
