#ifdef _WIN32
#define _CRT_RAND_S  // rand_s: the system's random numbers
#endif
#include "platform.h"

#include <atomic>
#include <utility>

// The watched temporary files, read by a signal handler: lock-free slots that
// the handler may look at whenever it runs.
namespace {

constexpr int watch_slots = 8;
std::atomic<const char*> watched[watch_slots];
static_assert(std::atomic<const char*>::is_always_lock_free);

// Every file a run keeps beside a target carries a marker of these programs
// that no person would put into a name: ".NAME.~bft-new-XXXXXX" is a
// temporary file that becomes the target, ".NAME.~bft-old-XXXXXX" an old
// target kept while a group of renames runs. Only names of exactly that shape
// are ever taken for leftovers.
constexpr char new_marker[] = "~bft-new-";
constexpr char old_marker[] = "~bft-old-";
constexpr std::size_t random_length = 6;

// Which marker `name` carries after `prefix` (".NAME."), followed by exactly
// six letters or digits; null when the name has another shape.
template <typename text>
const char* side_file_marker(const text& name, const text& prefix)
{
    constexpr std::size_t marker_length = sizeof new_marker - 1;
    if (name.size() != prefix.size() + marker_length + random_length || name.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    const char* found = nullptr;
    for (const char* marker : {new_marker, old_marker}) {
        bool same = true;
        for (std::size_t i = 0; i < marker_length; ++i)
            same = same && name[prefix.size() + i] == static_cast<typename text::value_type>(marker[i]);
        if (same)
            found = marker;
    }
    if (found == nullptr)
        return nullptr;
    for (std::size_t i = prefix.size() + marker_length; i < name.size(); ++i) {
        const auto c = name[i];
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum)
            return nullptr;
    }
    return found;
}

}  // namespace

int watch_temp_file(const char* name)
{
    for (int i = 0; i < watch_slots; ++i) {
        const char* empty = nullptr;
        if (watched[i].compare_exchange_strong(empty, name))
            return i;
    }
    return -1;
}

void unwatch_temp_file(int slot)
{
    if (slot >= 0 && slot < watch_slots)
        watched[slot].store(nullptr);
}

directory_lock::directory_lock(directory_lock&& other) noexcept
    : handle(other.handle), identity(std::move(other.identity)), folder(std::move(other.folder)), held(other.held)
{
    other.handle = -1;
    other.held = false;
}

directory_lock& directory_lock::operator=(directory_lock&& other) noexcept
{
    std::swap(handle, other.handle);
    std::swap(identity, other.identity);
    std::swap(folder, other.folder);
    std::swap(held, other.held);
    return *this;
}

#ifdef _WIN32

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <windows.h>
#include <aclapi.h>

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

// Six letters or digits from the system's random numbers, as mkstemp uses.
std::string random_suffix()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        unsigned int value = 0;
        rand_s(&value);
        suffix += letters[value % (sizeof letters - 1)];
    }
    return suffix;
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

directory_lock::~directory_lock()
{
    if (handle == -1)
        return;
    const auto mutex = reinterpret_cast<HANDLE>(handle);
    if (held)
        ReleaseMutex(mutex);
    CloseHandle(mutex);
}

bool open_directory_lock(const std::string& file, directory_lock& lock)
{
    std::string dir = split_name(file).first;
    if (dir.empty())
        dir.push_back('.');
    const HANDLE handle = CreateFileW(wide_name(dir).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known)
        return false;
    const std::string identity = std::to_string(info.dwVolumeSerialNumber) + "-" +
                                 std::to_string(info.nFileIndexHigh) + "-" + std::to_string(info.nFileIndexLow);
    // A named mutex stands for the directory: Windows gives it up when the
    // process ends, however it ends. Shared by every session where this user
    // may, by the user's own session otherwise.
    HANDLE mutex = nullptr;
    for (const char* space : {"Global\\", "Local\\"}) {
        const std::string name = std::string(space) + "bitmap-font-tools-" + identity;
        mutex = CreateMutexW(nullptr, FALSE, wide_name(name).c_str());
        if (mutex != nullptr)
            break;
    }
    if (mutex == nullptr)
        return false;
    directory_lock opened;
    opened.handle = reinterpret_cast<std::intptr_t>(mutex);
    opened.identity = identity;
    opened.folder = dir;
    lock = std::move(opened);
    return true;
}

lock_state take_directory_lock(directory_lock& lock, std::chrono::steady_clock::time_point deadline)
{
    if (lock.handle == -1)
        return lock_state::unavailable;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const DWORD wait = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    const DWORD result = WaitForSingleObject(reinterpret_cast<HANDLE>(lock.handle), wait);
    lock.held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return lock.held ? lock_state::held : result == WAIT_TIMEOUT ? lock_state::busy : lock_state::unavailable;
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

#else

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace {

std::string directory_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t creation_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Six letters or digits from the system's random numbers, as mkstemp uses.
std::string random_suffix()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (getentropy(random, sizeof random) != 0)
        return {};
    std::string suffix;
    for (const unsigned char r : random)
        suffix += letters[r % (sizeof letters - 1)];
    return suffix;
}

// Every signal that a handler may catch and whose default action ends the
// program (SIGXFSZ aside, which start_program ignores).
constexpr int named_exit_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
    SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

sigset_t exit_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : named_exit_signals)
        sigaddset(&set, signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        sigaddset(&set, signal_number);
#endif
    return set;
}

void remove_watched_and_exit(int signal_number)
{
    for (auto& slot : watched) {
        const char* name = slot.load();
        if (name != nullptr)
            unlink(name);
    }
    // The handler was reset on entry; once it returns, the signal ends the
    // program with the status it would have had.
    raise(signal_number);
}

// The kernel's rule for links in sticky world-writable directories: followed
// only when the link belongs to this user or to the directory's owner.
bool may_follow_link(const std::string& link, const struct stat& link_stat)
{
    struct stat dir {};
    if (stat(directory_of(link).c_str(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || link_stat.st_uid == geteuid() || link_stat.st_uid == dir.st_uid;
}

[[maybe_unused]] bool refused(int error)  // used where extended attributes are copied
{
    return error == EPERM || error == EACCES;
}

// A file system that has no place for a mode, an owner or an attribute (FAT,
// and FUSE file systems that leave the call out) gets the file without it.
bool cannot_keep(int error)
{
    return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Gives the new file the old one's owner and group as far as this user may:
// the group alone when the owner may not be given away, neither when this
// user belongs to no such group.
bool copy_owner(int fd, const struct stat& old)
{
    if (old.st_uid == geteuid() && old.st_gid == getegid())
        return true;
    if (fchown(fd, old.st_uid, old.st_gid) == 0)
        return true;
    if (errno != EINVAL && !cannot_keep(errno))
        return false;
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)
        return true;
    return errno == EINVAL || cannot_keep(errno);
}

// Extended attributes, access control lists among them. One that this user
// may not read or set is left out; any other failure fails the copy.
bool copy_attributes(int fd, const std::string& old)
{
#ifdef __linux__
    std::vector<char> names;
    for (;;) {
        const ssize_t size = listxattr(old.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP || refused(errno);
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : listxattr(old.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return false;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::char_traits<char>::length(&names[at]) + 1) {
        const char* name = &names[at];
        ssize_t got = -1;
        for (;;) {
            const ssize_t size = getxattr(old.c_str(), name, nullptr, 0);
            if (size < 0)
                break;
            value.resize(static_cast<std::size_t>(size));
            got = size == 0 ? 0 : getxattr(old.c_str(), name, value.data(), value.size());
            if (got >= 0 || errno != ERANGE)
                break;
        }
        if (got < 0) {
            if (errno == ENODATA || refused(errno))
                continue;
            return false;
        }
        if (fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) != 0 && !refused(errno) &&
            !cannot_keep(errno))
            return false;
    }
#else
    (void)fd;
    (void)old;
#endif
    return true;
}

// Nesting depth of exit_signal_guard and the mask that the outermost replaced.
int guard_depth = 0;
sigset_t unguarded_mask;

}  // namespace

void start_program(int&, char**&)
{
    // A write past `ulimit -f` then fails with EFBIG, and the run fails as
    // for any other write error.
    std::signal(SIGXFSZ, SIG_IGN);
    const sigset_t signals = exit_signal_set();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction old {};
        // A signal ignored by whoever started the program stays ignored, and
        // one that a handler already took (a sanitizer's) stays its own.
        if (sigismember(&signals, signal_number) != 1 || sigaction(signal_number, nullptr, &old) != 0 ||
            (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = remove_watched_and_exit;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

std::FILE* open_file(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}

std::FILE* open_regular_file(const char* name)
{
    if (file_behind(name).empty())
        return nullptr;
    // Opening a FIFO for reading would wait for a writer: open without
    // waiting, look, and only then read as usual.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* stream = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        stream = fdopen(fd, "rb");
    if (stream == nullptr)
        close(fd);
    return stream;
}

file_kind kind_of_file(const char* name)
{
    struct stat st {};
    if (stat(name, &st) != 0)
        return errno == ENOENT ? file_kind::missing : file_kind::other;
    return S_ISREG(st.st_mode) ? file_kind::regular : file_kind::other;
}

bool is_directory(const char* name)
{
    struct stat st {};
    return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string file_behind(const char* name)
{
    // As many links in a row as the kernel follows.
    constexpr int most_links = 40;
    std::string path = name;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;  // a missing final target is the file to create
        if (links == most_links || !may_follow_link(path, st))
            return {};
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return {};
        target.resize(static_cast<std::size_t>(length));
        path = target[0] == '/' ? target : directory_of(path) + "/" + target;
    }
}

bool may_replace_file(const char* name)
{
    struct stat st {};
    if (stat(name, &st) != 0)
        return errno == ENOENT;
    // Read-only for everyone is the file's own rule, which root keeps too.
    return (st.st_mode & 0222) != 0 && access(name, W_OK) == 0;
}

std::FILE* create_temp_file(const std::string& target, std::string& temp)
{
    struct stat st {};
    const bool existing = stat(target.c_str(), &st) == 0;
    const mode_t mode = existing ? st.st_mode & 07777 : creation_mode();
    std::string name = directory_of(target) + "/." + base_of(target) + "." + new_marker + "XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // Held while the file is written: a run that finds it is told that its
    // writer lives (see remove_left_file). A file system without locks
    // leaves that to the directory's lock.
    flock(fd, LOCK_EX | LOCK_NB);
    std::FILE* stream = nullptr;
    try {
        // The mode comes last: a change of owner may clear some of its bits.
        const bool made = !existing || (copy_owner(fd, st) && copy_attributes(fd, target));
        stream = made && (fchmod(fd, mode) == 0 || cannot_keep(errno)) ? fdopen(fd, "wb") : nullptr;
    } catch (...) {
        close(fd);
        unlink(name.c_str());
        throw;
    }
    if (stream == nullptr) {
        close(fd);
        unlink(name.c_str());
        return nullptr;
    }
    temp = std::move(name);
    return stream;
}

bool sync_file(std::FILE* stream)
{
    return fsync(fileno(stream)) == 0;
}

bool rename_file(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void sync_directory_of(const std::string& name)
{
    const int dir = open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

bool keep_old_file(const std::string& target, std::string& kept)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = random_suffix();
        if (suffix.empty())
            return false;
        std::string name = directory_of(target) + "/." + base_of(target) + "." + old_marker + suffix;
        if (link(target.c_str(), name.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            if (errno != EMLINK && !cannot_keep(errno))
                return false;
            // No hard links here (or none this user may make): the old file
            // moves aside instead, and is missing under its name for as
            // long as the next rename takes.
            struct stat st {};
            if (lstat(name.c_str(), &st) == 0 || std::rename(target.c_str(), name.c_str()) != 0)
                return false;
        }
        kept = std::move(name);
        return true;
    }
    return false;
}

void remove_file(const std::string& name)
{
    unlink(name.c_str());
}

exit_signal_guard::exit_signal_guard()
{
    if (guard_depth++ > 0)
        return;
    const sigset_t held = exit_signal_set();
    sigprocmask(SIG_BLOCK, &held, &unguarded_mask);
}

exit_signal_guard::~exit_signal_guard()
{
    if (--guard_depth == 0)
        sigprocmask(SIG_SETMASK, &unguarded_mask, nullptr);
}

directory_lock::~directory_lock()
{
    // Closing the directory gives up the lock.
    if (handle >= 0)
        close(static_cast<int>(handle));
}

bool open_directory_lock(const std::string& file, directory_lock& lock)
{
    const int fd = open(directory_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    directory_lock opened;
    opened.handle = fd;
    opened.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    opened.folder = directory_of(file);
    lock = std::move(opened);
    return true;
}

lock_state take_directory_lock(directory_lock& lock, std::chrono::steady_clock::time_point deadline)
{
    if (lock.handle < 0)
        return lock_state::unavailable;
    // Asked again at short steps: no timer signal comes into the run.
    for (;;) {
        if (flock(static_cast<int>(lock.handle), LOCK_EX | LOCK_NB) == 0) {
            lock.held = true;
            return lock_state::held;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return lock_state::unavailable;
        if (std::chrono::steady_clock::now() >= deadline)
            return lock_state::busy;
        usleep(20000);
    }
}

std::vector<left_file> find_left_files(const std::string& target)
{
    const std::string dir_name = directory_of(target);
    std::vector<left_file> left;
    DIR* dir = opendir(dir_name.c_str());
    if (dir == nullptr)
        return left;
    const std::string prefix = "." + base_of(target) + ".";
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const char* marker = side_file_marker(name, prefix);
        struct stat st {};
        const std::string path = dir_name + "/" + name;
        if (marker != nullptr && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            left.push_back({path, marker == old_marker});
    }
    closedir(dir);
    return left;
}

void remove_left_file(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {};
    struct stat named {};
    // Still this user's file under that name, and no writer holds its lock.
    const bool ours = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
                      lstat(name.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                      named.st_ino == held.st_ino;
    if (ours && (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK))
        unlink(name.c_str());
    close(fd);
}

#endif
