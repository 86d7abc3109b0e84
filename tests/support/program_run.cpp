/*
 * Starts a program with fork and execv, collects its output and status, and builds the scratch
 * directories, pipes and file helpers that tests put around such runs. The captured runs all go
 * through run_child: the child sets up its descriptors, directory and limit before execv, while
 * the parent drains the pipes and then reaps it. The runs under setpriv and strace only build a
 * longer argument list and go the same way. Background starts skip the pipes and return a pid,
 * which the caller must hand to wait_for. Failures to set up a run in the parent throw, whereas
 * those in the child show as exit statuses 201 to 203.
 */
#include "program_run.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <iterator>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "file_size_limit.h"

namespace {

// The argument vector of execv, pointing into `program` and `args`.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args)
{
    // The result holds bare pointers, so both arguments must outlive it and stay unchanged until
    // execv. The casts are there because execv takes char* although it does not write to the
    // strings.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Standard error is captured only when `err` is given: elsewhere it stays the
// test's, so that sanitizer reports show.
run_result run_child(const std::string& program, const std::vector<std::string>& args, const run_options& options,
                     const std::string& input, std::string* err_text)
{
    int out[2];
    int err[2] = {-1, -1};
    if (pipe(out) != 0 || (err_text != nullptr && pipe(err) != 0))
        throw std::runtime_error("pipe");
    // Built before the fork, so that the child has nothing to allocate between fork and execv.
    std::vector<char*> argv = argv_of(program, args);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Descriptor 1 now refers to the pipe, so the child needs neither original end.
        close(out[0]);
        close(out[1]);
        if (err_text != nullptr) {
            dup2(err[1], STDERR_FILENO);
            close(err[0]);
            close(err[1]);
        }
        // Opened before the chdir below, so a relative input path is taken from the caller's
        // directory. The program path is resolved after it, so a relative one is taken from
        // options.cwd.
        const int null_in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        if (null_in >= 0)
            dup2(null_in, STDIN_FILENO);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
            _exit(201);
        if (options.file_size_limit >= 0) {
            // An ignored signal stays ignored across execv, so the default action is restored here
            // in case the test process ignores SIGXFSZ.
            std::signal(SIGXFSZ, SIG_DFL);
            if (!limit_file_size(options.file_size_limit))
                _exit(202);
        }
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the test process's exit
        // handlers or flushing its copied stdio buffers a second time.
        _exit(203);
    }
    // While the parent held a write end, read would never report the end of the output and the
    // loop below would not finish.
    close(out[1]);
    if (err_text != nullptr)
        close(err[1]);
    run_result result;
    // Both pipes drained together, so that neither fills and stalls the child.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err_text != nullptr ? err[0] : -1, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, err_text};
    char chunk[65536];
    int open_pipes = err_text != nullptr ? 2 : 1;
    while (open_pipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            // A closed pipe wakes poll with POLLHUP rather than POLLIN, which is why any revents
            // leads here; read then returns 0 once the remaining bytes are taken.
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            close(fds[i].fd);
            // poll skips negative descriptors, so a finished pipe, or the error pipe that was
            // never asked for, keeps its slot without being reported.
            fds[i].fd = -1;
            --open_pipes;
        }
    }
    int status = 0;
    // Reaped only after the pipes are drained: waiting first could hang on a child blocked writing
    // to a full pipe.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 255 gives 255; death by SIGKILL, signal 9, gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const run_options& options)
{
    return run_child(program, args, options, "", nullptr);
}

// Unlike run_program, this captures standard error too, so a sanitizer report of the child lands
// in err instead of the test's own output.
full_run_result run_program_in(const std::filesystem::path& cwd, const std::string& program,
                               const std::vector<std::string>& args, const std::string& input)
{
    run_options options;
    options.cwd = cwd;
    full_run_result result;
    const run_result run = run_child(program, args, options, input, &result.err);
    result.status = run.status;
    result.out = run.out;
    return result;
}

// Both checks are non-fatal, so a wrong output does not hide a wrong status.
void expect_run(const run_result& actual, const run_result& expected, const std::string& what)
{
    EXPECT_EQ(actual.out, expected.out) << what;
    EXPECT_EQ(actual.status, expected.status) << what;
}

converter_dir::converter_dir()
{
    bytes blank = read_sample("mincho16.btron");
    // The first 136 bytes stay as in the sample and everything after them becomes zero, so the
    // sample must be at least that long.
    std::fill(blank.begin() + 136, blank.end(), 0);
    write_file(dir / zenkaku_system_font, blank);
    write_file(dir / hankaku_system_font, read_sample("eisu8x16.btron"));
    write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
    for (const char* name : {"jpnzn16x.qlt", "jpnhn16x.qlt", "jpnhn19x.qlt"})
        write_file(dir / name, bytes{'o', 'l', 'd'});
}

run_result run_in(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args,
                  std::int64_t file_size_limit)
{
    run_options options;
    options.cwd = dir.path;
    options.file_size_limit = file_size_limit;
    return run_program(program, args, options);
}

pid_t start_in(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args)
{
    return start_logged_in(dir, program, args, "");
}

// An empty `err` leaves standard error as the test's own. The parent returns right after the fork,
// possibly before the program has started, so setup failures show only through wait_for.
pid_t start_logged_in(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args,
                      const std::string& err)
{
    std::vector<char*> argv = argv_of(program, args);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (!err.empty()) {
            // Opened before the chdir, so a relative log path is taken from the caller's
            // directory. O_CLOEXEC closes this descriptor at execv, while the duplicate on
            // descriptor 2 does not inherit the flag and stays open.
            const int log = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (log < 0 || dup2(log, STDERR_FILENO) < 0)
                _exit(202);
        }
        if (chdir(dir.path.c_str()) != 0)
            _exit(201);
        execv(program.c_str(), argv.data());
        _exit(203);
    }
    return pid;
}

// Reaps the child, so it can be called once per pid. A signal that interrupts the wait only
// restarts it.
int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

run_result run_as_nobody(const scratch_dir& dir, const std::string& program, const std::vector<std::string>& args,
                         const std::string& groups)
{
    const std::string setpriv = "/usr/bin/setpriv";
    const std::string id = std::to_string(nobody_id);
    std::vector<std::string> prefix = {"--reuid=" + id, "--regid=" + id};
    prefix.push_back(groups.empty() ? "--clear-groups" : "--groups=" + groups);
    // The default result carries status -1, which no real run gives, so callers can tell "not
    // possible here" from a failed program.
    if (geteuid() != 0 || access(setpriv.c_str(), X_OK) != 0)
        return {};
    std::vector<std::string> probe = prefix;
    // sh takes the argument after the command string as $0, so the path reaches the test without
    // being pasted into shell text. Running it under the same ids also finds directories that this
    // user cannot pass through.
    probe.insert(probe.end(), {"/bin/sh", "-c", "test -x \"$0\"", program});
    if (run_in(dir, setpriv, probe).status != 0)
        return {};
    prefix.push_back(program);
    prefix.insert(prefix.end(), args.begin(), args.end());
    return run_in(dir, setpriv, prefix);
}

run_result run_injected(const scratch_dir& dir, const std::vector<std::string>& injects, const std::string& program,
                        const std::vector<std::string>& args)
{
    const std::string strace = "/usr/bin/strace";
    if (access(strace.c_str(), X_OK) != 0)
        return {};
    // LeakSanitizer cannot work under a tracer.
    std::vector<std::string> all = {"-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
    std::string traced;
    for (const std::string& inject : injects) {
        // Takes the syscall name before the first colon: "fsync:error=EIO:when=2" and
        // "rename:error=EIO:when=1" together give "trace=fsync,rename", so that strace traces just
        // the calls it tampers with.
        traced += (traced.empty() ? "" : ",") + inject.substr(0, inject.find(':'));
        all.insert(all.end(), {"-e", "inject=" + inject});
    }
    all.insert(all.end(), {"-e", "trace=" + traced, program});
    all.insert(all.end(), args.begin(), args.end());
    return run_in(dir, strace, all);
}

scratch_dir::scratch_dir(scratch_place place)
{
    // Falls back to the ordinary temporary directory where /dev/shm is missing or not writable.
    const bool memory = place == scratch_place::memory && access("/dev/shm", W_OK) == 0;
    const std::filesystem::path base = memory ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fonttest.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so `pattern` holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    // With symbolic links resolved, the path matches what a process inside the directory gets as
    // its working directory.
    path = std::filesystem::canonical(pattern);
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    // A test may have taken the owner's rights from the directory, without which its entries could
    // not be removed. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path, ignored);
}

feeding_pipe::feeding_pipe(const bytes& content)
{
    int ends[2];
    // Were the write end passed to a child, the reader would hold its own pipe open and never see
    // the end. The read end stays inheritable, so that /dev/fd/N works in the child.
    if (pipe(ends) != 0 || fcntl(ends[1], F_SETFD, FD_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    read_end = ends[0];
    name = "/dev/fd/" + std::to_string(read_end);
    // `content` is copied into the thread, which may still be writing after the caller's bytes are
    // gone.
    writer = std::thread([write_end = ends[1], content] {
        // A reader that stops early gives EPIPE here, not a signal to the test.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = write(write_end, content.data() + done, content.size() - done);
            if (n <= 0 && errno != EINTR)
                break;  // the reader went away
            // A write may take only part of the data; the next one continues from there.
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        close(write_end);
    });
}

feeding_pipe::~feeding_pipe()
{
    // A reader that stopped early must not leave the writer blocked.
    close(read_end);
    // The writer gets EPIPE only when no process holds the read end, so children that inherited it
    // must have ended by now or this join can wait on them.
    writer.join();
}

int mode_of(const std::filesystem::path& path)
{
    struct stat st {};
    // stat follows symbolic links, so this gives the mode of the target, and -1 for a dangling
    // link.
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool set_mode(const std::filesystem::path& path, int mode)
{
    return chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bytes read_file(const std::filesystem::path& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    bytes content;
    std::uint8_t chunk[65536];
    // Reads until the end instead of asking for a size, so pipes work as well as regular files.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;)
        content.insert(content.end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; this tells them apart, so a partial read is
    // not returned as the whole file.
    if (std::ferror(in.get()) != 0)
        throw std::runtime_error("cannot read " + path.string());
    return content;
}

void write_file(const std::filesystem::path& path, const bytes& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> list_dir(const std::filesystem::path& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, bytes> snapshot(const std::filesystem::path& dir)
{
    std::map<std::string, bytes> entries;
    for (const std::string& name : list_dir(dir)) {
        // These tests follow links: a link to a regular file appears under its plain name with the
        // target's bytes, and a dangling one as "name|". Opening a FIFO to read it could block, so
        // such entries stay unread.
        if (std::filesystem::is_directory(dir / name))
            entries[name + "/"] = {};
        else if (!std::filesystem::is_regular_file(dir / name))
            entries[name + "|"] = {};
        else
            entries[name] = read_file(dir / name);
    }
    return entries;
}

std::int64_t first_difference(const bytes& a, const bytes& b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return -1;
    // When one is a prefix of the other, this is the shorter length: {1, 2, 3} against {1, 2}
    // gives 2.
    return ia - a.begin();
}

std::string sample_path(const std::string& name)
{
    return std::string(SAMPLES_DIR) + "/" + name;
}

bytes read_sample(const std::string& name)
{
    return read_file(sample_path(name));
}

std::map<std::uint32_t, std::string> dumped_glyphs(const std::string& inspector, const std::filesystem::path& font)
{
    const std::string text = run_program(inspector, {font.string(), "-d"}).out;
    // Skips whatever precedes the first line starting with '>'; the + 1 below steps over the
    // newline. Without such a line the map stays empty, and if a code occurs twice the later block
    // is kept.
    const std::size_t first = text.find("\n>");
    std::map<std::uint32_t, std::string> glyphs;
    if (first != std::string::npos)
        for (const glyph_block& block : split_glyphs(std::string_view(text).substr(first + 1)))
            glyphs[block.code] = block.text;
    return glyphs;
}

// Cuts out the word after the first "; --cell ": "; --cell 12x16 holds" gives "12x16". With no
// space after it, the rest of the text is returned.
std::string hinted_cell(const std::string& err)
{
    const std::string before = "; --cell ";
    const std::size_t at = err.find(before);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + before.size();
    const std::size_t end = err.find(' ', from);
    return err.substr(from, end == std::string::npos ? std::string::npos : end - from);
}
