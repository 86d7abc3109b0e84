// POSIX systems: signals, flock, rename and the file's attributes.
#include "platform.h"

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

#include "platform_side_files.h"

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
    for (auto& slot : watched_temp_files) {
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
}

bool random_bytes(std::span<unsigned char> bytes)
{
    return getentropy(bytes.data(), bytes.size()) == 0;
}

void catch_exit_signals()
{
    // Once, when the first temporary file is watched: a run that writes no
    // file ends on a signal as it would anyway, and pays nothing for it.
    static bool caught = false;
    if (caught)
        return;
    caught = true;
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

std::string file_identity(const char* name)
{
    struct stat st {};
    if ((name == nullptr ? fstat(STDIN_FILENO, &st) : stat(name, &st)) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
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

file_turn::~file_turn()
{
    if (handle < 0)
        return;
    {
        // The name goes before the lock: a run that gets the lock then finds
        // the name gone and makes a turn of its own. No signal comes between
        // the two to remove a name that another run holds by then.
        const exit_signal_guard held_back;
        if (held)
            unlink(name.c_str());
        unwatch_temp_file(watch_slot);
        close(static_cast<int>(handle));
    }
}

namespace {

// A write lock on the whole file, which only a descriptor open for writing
// can take; given up when the file is closed.
bool lock_for_writing(int fd)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    if (fcntl(fd, F_OFD_SETLK, &whole) == 0)
        return true;
    // A kernel or file system without locks of the open file: the process's
    // own, which no other descriptor of this file in the run could drop.
    if (errno != EINVAL)
        return false;
#endif
    return fcntl(fd, F_SETLK, &whole) == 0;
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

lock_state take_file_turn(const std::string& target, file_turn& turn)
{
    const std::string dir_name = directory_of(target);
    // Named before the file is made: no allocation can fail with the file made.
    turn.name = dir_name + "/." + base_of(target) + "." + turn_marker;
    const std::string& name = turn.name;
    struct stat dir {};
    if (stat(dir_name.c_str(), &dir) != 0)
        return lock_state::unavailable;
    // Writable by those who may write the directory, readable by nobody: no
    // one else can open it to lock it.
    const mode_t bits = (dir.st_mode & 0222) != 0 ? dir.st_mode & 0222 : 0200;
    // A turn given up between our looks is asked for again at once. No
    // signal comes between making the file and watching it.
    const exit_signal_guard held_back;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
        const bool made = fd >= 0;
        if (made) {
            fchmod(fd, bits);
            // Its group is the directory's, whose members may write there.
            if (fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0)
                errno = 0;
        } else {
            if (errno != EEXIST)
                return lock_state::unavailable;
            fd = open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                if (errno == ENOENT)
                    continue;
                return lock_state::unavailable;
            }
        }
        struct stat held {};
        struct stat named {};
        // A turn this run made and cannot hold goes again, unless another
        // run has it by now.
        const auto unavailable = [&] {
            if (made && lstat(name.c_str(), &named) == 0 && same_file(held, named))
                unlink(name.c_str());
            close(fd);
            return lock_state::unavailable;
        };
        // Only an empty file is a turn: a file of a user's under the name is
        // neither locked nor ever removed. One that a file system without
        // modes (FAT) shows as readable stays so.
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_size != 0)
            return unavailable();
        if (!lock_for_writing(fd)) {
            if (errno != EAGAIN && errno != EACCES)
                return unavailable();
            close(fd);
            return lock_state::busy;
        }
        // The run that held it may have given it up, and removed its name,
        // between our open and our lock.
        if (lstat(name.c_str(), &named) != 0 || !same_file(held, named)) {
            close(fd);
            continue;
        }
        // A signal that ends the run removes the name with the temporary files.
        turn.handle = fd;
        turn.held = true;
        turn.watch_slot = watch_temp_file(turn.name.c_str());
        return lock_state::held;
    }
    return lock_state::busy;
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
