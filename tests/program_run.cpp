/*
 * Runs programs for the tests as child processes and provides scratch directories and file
 * helpers. run_program forks, prepares the child's streams, directory and file size limit, then
 * reads its output to the end before collecting the status. Trouble in the parent is thrown, while
 * a child that cannot be prepared or started ends with status 201, 202 or 203. Standard error is
 * not caught and goes where the test's own goes.
 */
#include "program_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const run_options& options)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    // The pointers refer to the caller's strings, which outlive the call; execv wants non-const
    // pointers and a null at the end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // A program that reads standard input sees its end at once instead of waiting on the
        // terminal.
        const int null_in = open("/dev/null", O_RDONLY);
        if (null_in >= 0)
            dup2(null_in, STDIN_FILENO);
        // _exit leaves without running the test program's exit handlers or flushing the output
        // buffers copied by fork.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
            _exit(201);
        if (options.file_size_limit >= 0) {
            // An ignored signal stays ignored across execv, so a write past the limit fails with
            // an error the program can report instead of killing it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                               static_cast<rlim_t>(options.file_size_limit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(202);
        }
        execv(program.c_str(), argv.data());
        _exit(203);
    }
    // While the parent held this end open, the read loop would never see the end of the output.
    close(out[1]);
    run_result result;
    char chunk[65536];
    // The pipe is drained before waitpid, because a child that fills it blocks until someone
    // reads.
    for (;;) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.out.append(chunk, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal is told as a shell does: signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

scratch_dir::scratch_dir()
{
    // mkdtemp writes the final name over the X's, so it needs a string it can change.
    std::string pattern = (std::filesystem::temp_directory_path() / "fonttest.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    path = pattern;
}

scratch_dir::~scratch_dir()
{
    // A directory without write permission cannot be emptied, so the owner's rights are restored
    // first. Errors are dropped because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path, ignored);
}

bytes read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    // Directory order is unspecified; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}
