// What an endless input or a shortage of memory does to each program: a
// stream is read up to a size no font reaches and then refused, and a failed
// allocation ends the run in the program's usual form of failure, its
// temporary files removed.
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "programs.h"
#include "program_run.h"

// GCC takes the replaced pair below for a mismatch where it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Allocations fail from a chosen one on, in a forked child only: the
// count is armed there.
namespace {
std::atomic<long> allocations_left{-1};
}  // namespace

void* operator new(std::size_t size)
{
    if (allocations_left.load() >= 0 && allocations_left.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* block = std::malloc(size > 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// Runs a shell command line under `ulimit -v` of `kib`, standard error
// captured.
full_run_result limited_shell(const scratch_dir& dir, long kib, const std::string& command)
{
    return run_program_in(dir.path, "/bin/sh", {"-c", "ulimit -v " + std::to_string(kib) + "; " + command});
}

// Every program on an endless pipe, under a limit that a buffer of the whole
// stream would pass: the read stops at 256 MiB and the run fails as each
// program fails on a file it cannot load, with one line on standard error.
TEST(EndlessInput, IsRefusedAtTheLargestFontSize)
{
    if (address_sanitizer)
        GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
    struct endless_case {
        std::string program;
        std::string args;
        std::string out;
        int status;
        std::string err;
    };
    const endless_case cases[] = {
        {glyphport_path, "- out.fnt < /dev/zero", "", 1, "glyphport: -: the input is larger than 256 MiB\n"},
        {glyphport_path, "- out.fnt", "", 1, "glyphport: -: the input is larger than 256 MiB\n"},
        {cellscope_path, "/dev/stdin", "fontdata load failure\n", 255,
         "cellscope: /dev/stdin: the input is larger than 256 MiB\n"},
        {gridscope_path, "/dev/stdin", "fontdata load failure\n", 255,
         "gridscope: /dev/stdin: the input is larger than 256 MiB\n"},
        {glyphgraft_path, "/dev/stdin", "failed.\n", 255,
         "glyphgraft: /dev/stdin: the input is larger than 256 MiB\n"},
    };
    for (const endless_case& c : cases) {
        scratch_dir dir;
        const std::string command = "cat /dev/zero | '" + c.program + "' " + c.args;
        const full_run_result r = limited_shell(dir, 1000000, command);
        EXPECT_EQ(r.out, c.out) << command;
        EXPECT_EQ(r.status, c.status) << command;
        EXPECT_EQ(r.err, c.err) << command;
        EXPECT_TRUE(list_dir(dir.path).empty()) << command;
    }
}

// The most memory a shell command line took at once (of the shell and every
// program it ran), in KiB, and its status; standard error goes to `err`
// in the folder.
struct measured_run {
    int status = -1;
    long peak_kib = 0;
};

measured_run measure_shell(const scratch_dir& dir, const std::string& command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path.c_str()) != 0)
            _exit(201);
        execl("/bin/sh", "sh", "-c", (command + " 2>err").c_str(), static_cast<char*>(nullptr));
        _exit(203);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

// What a run costs grows with what its input holds, not with its size: a
// long text of few characters, a stream refused at the limit, a compact
// sheet of many pixels (drawn a band at a time, as the plane's sheet is),
// and a preview's text, walked as the bytes it was read into.
TEST(MemoryPeak, FollowsWhatTheInputHolds)
{
    if (address_sanitizer)
        GTEST_SKIP() << "the sanitizers' shadow memory is counted with the run's";
    struct peak_case {
        const char* what;
        std::string command;
        int status;
        long most_kib;
    };
    const std::string glyphport = "'" + glyphport_path + "'";
    const peak_case cases[] = {
        {"a text file of 64 MiB of one letter",
         "yes あ | head -c 67108864 > text.txt && " + glyphport + " --text-file text.txt font.fnt out.fnt",
         0, 32 << 10},
        {"a compact sheet of 72 million pixels", glyphport + " --compact --scale 6 font.fnt out.png", 0, 40 << 10},
        {"an endless standard input", "cat /dev/zero | " + glyphport + " - out.fnt", 1, (256 + 24) << 10},
        {"a preview file of 64 MiB of short lines, too many to draw",
         "yes 'OK 25.0' | head -c 67108864 > text.txt && " + glyphport + " --preview-file text.txt font.fnt out.png",
         1, (64 + 24) << 10},
    };
    for (const peak_case& c : cases) {
        scratch_dir dir;
        write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
        const measured_run r = measure_shell(dir, c.command);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << std::string(read_file(dir / "err").begin(), read_file(dir / "err").end());
        EXPECT_LE(r.peak_kib, c.most_kib) << c.what;
        std::printf("%s: %ld KiB at most\n", c.what, r.peak_kib);
    }
}

// Refusing an endless stream costs the limit and a little: under a limit
// just above 256 MiB it is refused as too large, not for want of memory.
TEST(EndlessInput, IsRefusedWithinTheLimitAndALittle)
{
    if (address_sanitizer)
        GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
    scratch_dir dir;
    const full_run_result r = limited_shell(dir, 300000, "cat /dev/zero | '" + glyphport_path + "' - out.fnt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphport: -: the input is larger than 256 MiB\n");
    EXPECT_TRUE(list_dir(dir.path).empty());
}

TEST(OutOfMemory, IsToldAsTheProgramsFailure)
{
    if (address_sanitizer)
        GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
    scratch_dir dir;
    const full_run_result r = limited_shell(dir, 200000, "'" + glyphport_path + "' - out.fnt < /dev/zero");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphport: -: out of memory\n");
    EXPECT_TRUE(list_dir(dir.path).empty());
}

struct converter_case {
    const char* what;
    int (*main)(int, char**);
    std::vector<std::string> args;
};

// Runs a converter in a forked child in which allocation `failing` (counted
// from the start of the run) and every later one fail; its exit status.
int run_failing_at(const scratch_dir& dir, const converter_case& c, long failing)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_out = open("/dev/null", O_WRONLY);
        if (chdir(dir.path.c_str()) != 0 || null_out < 0 || dup2(null_out, STDOUT_FILENO) < 0 ||
            dup2(null_out, STDERR_FILENO) < 0)
            _exit(201);
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        allocations_left = failing;
        const int status = c.main(static_cast<int>(args.size()), argv.data());
        allocations_left = -1;
        std::fflush(stdout);
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A failed allocation at each point of a converter's run: it fails (255),
// every file stays as it was and no temporary file remains; from some point
// on the run has allocated all it needs and succeeds.
TEST(OutOfMemory, AtEveryAllocationOfAConverterChangesNothing)
{
    const converter_case cases[] = {
        {"glyphgraft", glyphgraft_main, {"glyphgraft", "font.fnt"}},
        {"glyphharvest z", glyphharvest_main, {"glyphharvest", "z"}},
        {"glyphharvest h", glyphharvest_main, {"glyphharvest", "h"}},
    };
    for (const converter_case& c : cases) {
        const converter_dir files;
        const scratch_dir& dir = files.dir;
        const auto before = snapshot(dir.path);
        long failing = 0;
        for (;; ++failing) {
            const int status = run_failing_at(dir, c, failing);
            if (status == 0)
                break;
            ASSERT_EQ(status, 255) << c.what << ", allocation " << failing;
            ASSERT_EQ(snapshot(dir.path), before) << c.what << ", allocation " << failing;
        }
        EXPECT_GT(failing, 0) << c.what;
        std::printf("%s: %ld allocations failed in turn\n", c.what, failing);
    }
}

}  // namespace
