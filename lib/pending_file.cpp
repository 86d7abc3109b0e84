#include "pending_file.h"

#include "platform.h"

pending_file::~pending_file()
{
    if (stream != nullptr)
        std::fclose(stream);
    if (!committed && !temp.empty())
        remove_file(temp);
}

bool open_pending_file(pending_file& file, const char* target)
{
    if (target == nullptr || *target == '\0' || file.stream != nullptr)
        return false;
    // A directory or device of that name is never replaced, nor a file that
    // could not have been written in place.
    if (kind_of_file(target) == file_kind::other || !may_replace_file(target))
        return false;
    // A link to the font is kept, and the font it points to replaced.
    file.target = file_behind(target);
    file.stream = create_temp_file(file.target, file.temp);
    if (file.stream == nullptr)
        return false;
    // Records are small; the file goes out in a few large writes.
    constexpr std::size_t buffer_size = 1 << 16;
    file.buffer = std::make_unique<char[]>(buffer_size);
    std::setvbuf(file.stream, file.buffer.get(), _IOFBF, buffer_size);
    return true;
}

bool write_pending_file(pending_file& file, std::span<const std::uint8_t> bytes)
{
    if (file.stream == nullptr)
        return false;
    return bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file.stream) == 1;
}

bool close_pending_file(pending_file& file)
{
    if (file.stream == nullptr)
        return false;
    const bool written = std::fflush(file.stream) == 0 && std::ferror(file.stream) == 0 && sync_file(file.stream);
    const bool closed = std::fclose(file.stream) == 0;
    file.stream = nullptr;
    file.closed = written && closed;
    return file.closed;
}

bool commit_pending_file(pending_file& file)
{
    if (!file.closed || file.committed || !replace_file(file.temp, file.target))
        return false;
    file.committed = true;
    return true;
}
