/*
 * Implements the file and start-up calls of platform.h twice, once for Windows and once for POSIX,
 * with one half compiled. The calls for replacing a file build on each other: create_temp_file
 * makes a file beside the target, sync_file forces its data out, and replace_file renames it into
 * place. On Windows, names pass through wide_name before they reach the system.
 */
#include "platform.h"

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <vector>
#include <windows.h>

namespace {

std::wstring wide_name(const std::string& name)
{
    // The strict flag makes invalid UTF-8 fail instead of being patched up, which is what lets
    // code page 932 have its turn. The bytes 82 A0 cannot start a UTF-8 character, so they are
    // read as Shift_JIS. A name that neither accepts comes back empty, as an empty name does.
    for (const UINT code_page : {static_cast<UINT>(CP_UTF8), 932u}) {
        const int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name.data(),
                                               static_cast<int>(name.size()), nullptr, 0);
        if (length > 0 || name.empty()) {
            std::wstring wide(static_cast<std::size_t>(length), L'\0');
            MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()),
                                wide.data(), length);
            return wide;
        }
    }
    return {};
}

std::string utf8_name(const wchar_t* wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string name(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, name.data(), length, nullptr, nullptr);
    // Given a length of -1, the conversion counts and writes the terminating NUL too; it is
    // dropped here.
    name.pop_back();
    return name;
}

}  // namespace

void start_program(int& argc, char**& argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return;
    // Kept for the whole run: main's argv points into them.
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    for (int i = 0; i < count; ++i)
        args.push_back(utf8_name(wide[i]));
    LocalFree(wide);
    // Pointers are taken only once all strings are stored: a growing vector moves its strings, and
    // short ones keep their characters inside the object. The null after the last one ends argv as
    // C programs expect.
    for (auto& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

std::FILE* open_file(const char* name, const char* mode)
{
    const std::wstring wide = wide_name(name);
    const std::wstring wide_mode = wide_name(mode);
    if (wide.empty())
        return nullptr;
    return _wfopen(wide.c_str(), wide_mode.c_str());
}

file_kind kind_of_file(const char* name)
{
    const DWORD attributes = GetFileAttributesW(wide_name(name).c_str());
    // Only a name known to be absent is missing. Other failures, such as denied access, count as
    // other, so open_pending_file refuses the target.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND ? file_kind::missing
                                                                                                 : file_kind::other;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? file_kind::other
                                                                                 : file_kind::regular;
}

std::string file_behind(const char* name)
{
    return name;
}

bool may_replace_file(const char* name)
{
    const DWORD attributes = GetFileAttributesW(wide_name(name).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

std::FILE* create_temp_file(const std::string& target, std::string& temp)
{
    const auto slash = target.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // _O_EXCL makes the open fail on a name already taken, so an existing file is not overwritten;
    // the next attempt uses another number.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = dir + "." + base + "." + std::to_string(GetCurrentProcessId()) + "." +
                                 std::to_string(GetTickCount() + attempt);
        const int fd = _wopen(wide_name(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0)
            continue;
        std::FILE* stream = _fdopen(fd, "wb");
        if (stream == nullptr) {
            _close(fd);
            // The caller has not been given the name yet, so nobody else could remove the file.
            _wremove(wide_name(name).c_str());
            return nullptr;
        }
        temp = name;
        return stream;
    }
    return nullptr;
}

bool sync_file(std::FILE* stream)
{
    // This flushes the system's buffers, not the stream's own, so fflush has to come first, as in
    // close_pending_file.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

bool replace_file(const std::string& temp, const std::string& target)
{
    return MoveFileExW(wide_name(temp).c_str(), wide_name(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove_file(const std::string& name)
{
    _wremove(wide_name(name).c_str());
}

#else

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directory_of(const std::string& path)
{
    // "a/b" gives "a", "b" gives "." and "/b" gives "/", where cutting at the slash would leave an
    // empty path.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t creation_mode()
{
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void start_program(int&, char**&) {}

std::FILE* open_file(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}

file_kind kind_of_file(const char* name)
{
    struct stat st {};
    if (stat(name, &st) != 0)
        return errno == ENOENT ? file_kind::missing : file_kind::other;
    return S_ISREG(st.st_mode) ? file_kind::regular : file_kind::other;
}

std::string file_behind(const char* name)
{
    struct stat st {};
    // lstat looks at the link itself, where stat would already describe the file it leads to.
    if (lstat(name, &st) != 0 || !S_ISLNK(st.st_mode))
        return name;
    char* resolved = realpath(name, nullptr);
    if (resolved == nullptr)
        return name;  // a dangling link: the link itself is what gets written
    std::string target = resolved;
    std::free(resolved);
    return target;
}

bool may_replace_file(const char* name)
{
    // ENOENT passes because a target that does not exist yet has nothing to protect.
    return access(name, W_OK) == 0 || errno == ENOENT;
}

std::FILE* create_temp_file(const std::string& target, std::string& temp)
{
    struct stat st {};
    mode_t mode = creation_mode();
    if (stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    const auto slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The file shares the target's directory, hence its file system, as rename cannot cross to
    // another. For "fonts/a" the template is "fonts/.a.XXXXXX", whose X's mkstemp replaces in
    // place.
    std::string name = directory_of(target) + "/." + base + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // mkstemp creates the file for its owner alone, so the wanted bits are set explicitly. fchmod
    // ignores the umask, which is why creation_mode has applied it already.
    std::FILE* stream = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        close(fd);
        unlink(name.c_str());
        return nullptr;
    }
    temp = name;
    return stream;
}

bool sync_file(std::FILE* stream)
{
    // fsync sees only what has left the stream's buffer, so the caller flushes first.
    return fsync(fileno(stream)) == 0;
}

bool replace_file(const std::string& temp, const std::string& target)
{
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    // The new name is durable only once the directory is.
    const int dir = open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY);
    // The result of this sync does not matter to the caller: the target has already been replaced,
    // and reporting failure would suggest that the old file is still there.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void remove_file(const std::string& name)
{
    unlink(name.c_str());
}

#endif
