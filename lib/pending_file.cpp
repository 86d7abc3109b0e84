#include "pending_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directory_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int creation_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<int>(0666 & ~mask);
}

// The rename itself is durable only once the directory entry is on disk.
void sync_directory(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

pending_file::~pending_file()
{
    if (stream != nullptr)
        std::fclose(stream);
    if (!committed && !temp.empty())
        unlink(temp.c_str());
}

bool open_pending_file(pending_file& file, const char* target)
{
    if (target == nullptr || *target == '\0')
        return false;
    file.target = target;
    struct stat st {};
    if (stat(target, &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        file.mode = static_cast<int>(st.st_mode & 07777);
    } else {
        file.mode = creation_mode();
    }

    std::string name = directory_of(file.target) + "/." + base_of(file.target) + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    file.temp = name;
    if (fchmod(fd, static_cast<mode_t>(file.mode)) != 0) {
        close(fd);
        return false;
    }
    file.stream = fdopen(fd, "wb");
    if (file.stream == nullptr) {
        close(fd);
        return false;
    }
    return true;
}

bool write_pending_file(pending_file& file, std::span<const std::uint8_t> bytes)
{
    if (file.stream == nullptr)
        return false;
    if (bytes.empty())
        return true;
    return std::fwrite(bytes.data(), bytes.size(), 1, file.stream) == 1;
}

bool close_pending_file(pending_file& file)
{
    if (file.stream == nullptr)
        return false;
    bool ok = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    ok = ok && fsync(fileno(file.stream)) == 0;
    const bool close_ok = std::fclose(file.stream) == 0;
    file.stream = nullptr;
    file.closed = ok && close_ok;
    return file.closed;
}

bool commit_pending_file(pending_file& file)
{
    if (!file.closed || file.committed)
        return false;
    if (std::rename(file.temp.c_str(), file.target.c_str()) != 0)
        return false;
    file.committed = true;
    sync_directory(directory_of(file.target));
    return true;
}
