// Windows: wide file names, the console's handlers, MoveFileEx.
#define _CRT_RAND_S  // rand_s: the system's random numbers
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <windows.h>
#include <aclapi.h>

#include "platform_side_files.h"

namespace {

std::wstring wide_name(const std::string& name)
{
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
    name.pop_back();
    return name;
}


// The directory part of a name (empty, or ending in its separator) and the
// file name within it.
std::pair<std::string, std::string> split_name(const std::string& name)
{
    const auto slash = name.find_last_of("/\\");
    if (slash == std::string::npos)
        return {"", name};
    return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

std::string sibling_name(const std::string& target, const char* marker)
{
    const auto [dir, base] = split_name(target);
    return dir + "." + base + "." + marker + random_suffix();
}

// Whether the file's owner is the user this process runs as; false when
// either cannot be told.
bool owned_by_this_user(const std::wstring& name)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool same = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != 0) {
        DWORD length = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &length);
        std::vector<unsigned char> user(length);
        if (length > 0 && GetTokenInformation(token, TokenUser, user.data(), length, &length) != 0)
            same = EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner) != 0;
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return same;
}

}  // namespace

void start_program(int& argc, char**& argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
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
    for (auto& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

bool random_bytes(std::span<unsigned char> bytes)
{
    for (unsigned char& byte : bytes) {
        unsigned int value = 0;
        if (rand_s(&value) != 0)
            return false;
        byte = static_cast<unsigned char>(value);
    }
    return true;
}

// No handler to set: a console interrupt leaves the temporary files behind,
// as a kill does (see exit_signal_guard).
void catch_exit_signals() {}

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
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND ? file_kind::missing
                                                                                                 : file_kind::other;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? file_kind::other
                                                                                 : file_kind::regular;
}

std::string file_identity(const char* name)
{
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (name != nullptr)
        handle = CreateFileW(wide_name(name).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    if (name != nullptr)
        CloseHandle(handle);
    if (!known)
        return {};
    return std::to_string(info.dwVolumeSerialNumber) + "-" + std::to_string(info.nFileIndexHigh) + "-" +
           std::to_string(info.nFileIndexLow);
}

bool is_directory(const char* name)
{
    const DWORD attributes = GetFileAttributesW(wide_name(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

std::FILE* open_regular_file(const char* name)
{
    return kind_of_file(name) == file_kind::regular ? open_file(name, "rb") : nullptr;
}

std::FILE* create_temp_file(const std::string& target, std::string& temp)
{
    // Random, so that no other user can take the names in advance.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = sibling_name(target, new_marker);
        const int fd = _wopen(wide_name(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        std::FILE* stream = _fdopen(fd, "wb");
        if (stream == nullptr) {
            _close(fd);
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
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

bool rename_file(const std::string& from, const std::string& to)
{
    return MoveFileExW(wide_name(from).c_str(), wide_name(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// MOVEFILE_WRITE_THROUGH has made each rename durable already.
void sync_directory_of(const std::string&) {}

bool keep_old_file(const std::string& target, std::string& kept)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = sibling_name(target, old_marker);
        if (kind_of_file(name.c_str()) != file_kind::missing)
            continue;
        if (CreateHardLinkW(wide_name(name).c_str(), wide_name(target).c_str(), nullptr) == 0 &&
            MoveFileExW(wide_name(target).c_str(), wide_name(name).c_str(), MOVEFILE_WRITE_THROUGH) == 0)
            return false;
        kept = std::move(name);
        return true;
    }
    return false;
}

void remove_file(const std::string& name)
{
    _wremove(wide_name(name).c_str());
}

// A console interrupt arrives on a thread of its own; the temporary files of
// such a run stay behind, as after a kill.
exit_signal_guard::exit_signal_guard() {}
exit_signal_guard::~exit_signal_guard() {}

file_turn::~file_turn()
{
    // Closing the turn's file deletes it.
    if (handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle));
}

lock_state take_file_turn(const std::string& target, file_turn& turn)
{
    const auto [dir, base] = split_name(target);
    // Named before the file is made: no allocation can fail with the file made.
    turn.name = dir + "." + base + "." + turn_marker;
    const std::wstring name = wide_name(turn.name);
    // Shared with no one and deleted when closed, by Windows whenever the
    // process ends: the file is the turn, and only a user who may create
    // files in the directory can hold it.
    const auto create = [&name] {
        return CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    };
    HANDLE handle = create();
    DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    // A turn file that outlived its run (the power failed while it was held)
    // is empty and open to no one: a held one cannot be deleted, as its run
    // shares it with no one, so deleting it takes only a turn given up.
    WIN32_FILE_ATTRIBUTE_DATA left{};
    if (error == ERROR_FILE_EXISTS && GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &left) != 0 &&
        (left.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        left.nFileSizeHigh == 0 && left.nFileSizeLow == 0 && DeleteFileW(name.c_str()) != 0) {
        handle = create();
        error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (handle != INVALID_HANDLE_VALUE) {
        turn.handle = reinterpret_cast<std::intptr_t>(handle);
        turn.held = true;
        return lock_state::held;
    }
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_SHARING_VIOLATION)
        return lock_state::busy;
    // A turn given up but not deleted yet refuses access.
    if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES)
        return lock_state::busy;
    return lock_state::unavailable;
}

std::vector<left_file> find_left_files(const std::string& target)
{
    const auto [dir, base] = split_name(target);
    const std::wstring wide_dir = wide_name(dir);
    const std::wstring prefix = wide_name("." + base + ".");
    std::vector<left_file> left;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((wide_dir + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return left;
    do {
        const std::wstring name = found.cFileName;
        const char* marker = side_file_marker(name, prefix);
        const DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        if (marker != nullptr && (found.dwFileAttributes & not_plain) == 0 && owned_by_this_user(wide_dir + name))
            left.push_back({dir + utf8_name(name.c_str()), marker == old_marker});
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return left;
}

// A file that its writer still holds open cannot be deleted.
void remove_left_file(const std::string& name)
{
    _wremove(wide_name(name).c_str());
}
