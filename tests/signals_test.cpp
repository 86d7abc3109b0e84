// Signals that end a converter part way: an interrupt, a hang-up or a
// termination removes the temporary files and ends the run as the signal
// does; a write past the file-size limit fails like any other write.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

struct converter_run {
    const char* what;
    std::string program;
    std::vector<std::string> args;
};

const converter_run converter_runs[] = {
    {"glyphgraft", glyphgraft_path, {"font.fnt"}},
    {"glyphharvest z", glyphharvest_path, {"z"}},
    {"glyphharvest h", glyphharvest_path, {"h"}},
    {"glyphport", glyphport_path, {"font.fnt", "jpnzn16x.qlt"}},
};

// Every signal that can be caught and whose default ends the program, but
// the crashes, whose handler a sanitizer takes.
const int exit_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
                            SIGVTALRM, SIGPROF, SIGPIPE, SIGABRT, SIGPOLL, SIGPWR, SIGRTMIN + 3};

// The signal arrives as the temporary file is written or synced (for h, the
// first of the two), and as the files are renamed into place: that signal is
// held until the renames are done, so the run ends with the new files.
TEST(ExitSignals, RemoveTemporaryFilesAndEndTheRunAsTheSignalDoes)
{
    struct moment {
        const char* syscall;
        bool done;  // the files are new afterwards
    };
    const moment moments[] = {{"write", false}, {"fsync", false}, {"rename", true}};
    int runs = 0;
    for (const converter_run& c : converter_runs) {
        converter_dir done;
        expect_run(run_in(done.dir, c.program, c.args), converter_success, c.what);
        const auto after = snapshot(done.dir.path);
        for (const int signal_number : exit_signals) {
            for (const moment& m : moments) {
                converter_dir d;
                const auto before = snapshot(d.dir.path);
                const std::string inject =
                    std::string(m.syscall) + ":signal=" + std::to_string(signal_number) + ":when=1";
                const run_result r = run_injected(d.dir, {inject}, c.program, c.args);
                if (r.status == -1)
                    GTEST_SKIP() << "strace is not installed";
                const std::string what = std::string(c.what) + ", " + inject;
                EXPECT_EQ(r.status, 128 + signal_number) << what;
                EXPECT_EQ(r.out, "") << what;
                EXPECT_EQ(snapshot(d.dir.path), m.done ? after : before) << what;
                ++runs;
            }
        }
    }
    std::printf("%d runs ended by a signal\n", runs);
}

// The shell's `ulimit -f`: the default action of SIGXFSZ would end the run
// with a temporary file of the limit's size left behind.
TEST(FileSizeLimit, FailsTheRunAndLeavesEveryFileAsItWas)
{
    for (const converter_run& c : converter_runs) {
        for (const std::int64_t limit : {0, 4096}) {
            converter_dir d;
            const auto before = snapshot(d.dir.path);
            const std::string what = std::string(c.what) + ", limit " + std::to_string(limit);
            const run_result r = run_in(d.dir, c.program, c.args, limit);
            EXPECT_EQ(r.status, c.program == glyphport_path ? 1 : converter_failure.status) << what;
            EXPECT_EQ(snapshot(d.dir.path), before) << what;
        }
    }
}

}  // namespace
