// Each converter killed at random moments of its run: afterwards every file
// is the old one or the new one, never a mix of the two, and no temporary
// file remains. After SIGKILL, which no program can catch, a temporary file
// may remain; the next run of the same program removes it.
//
// CRASH_RUNS sets the kills for each converter and signal (default 20);
// scripts/crash_run.sh runs the long form.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

int runs_per_case()
{
    const char* value = std::getenv("CRASH_RUNS");
    const int runs = value != nullptr ? std::atoi(value) : 20;
    return runs > 0 ? runs : 20;
}

struct converter {
    const char* what;
    std::string program;
    std::string arg;
    std::vector<std::string> outputs;  // the files it replaces
};

const converter converters[] = {
    {"glyphgraft", glyphgraft_path, "font.fnt", {zenkaku_system_font}},
    {"glyphharvest z", glyphharvest_path, "z", {"jpnzn16x.qlt"}},
    {"glyphharvest h", glyphharvest_path, "h", {"jpnhn16x.qlt", "jpnhn19x.qlt"}},
};

// The files of a run's directory before it: a blank full-width system font
// (so that a graft changes it), the half-width sample, a FONTX2 font and old
// outputs.
std::map<std::string, bytes> old_files()
{
    bytes blank = read_sample("mincho16.btron");
    std::fill(blank.begin() + 136, blank.end(), 0);
    return {
        {zenkaku_system_font, blank},
        {hankaku_system_font, read_sample("eisu8x16.btron")},
        {"font.fnt", read_sample("shnmk16min.fnt")},
        {"jpnzn16x.qlt", bytes{'o', 'l', 'd'}},
        {"jpnhn16x.qlt", bytes{'o', 'l', 'd'}},
        {"jpnhn19x.qlt", bytes{'o', 'l', 'd'}},
    };
}

void lay_out(const scratch_dir& dir, const std::map<std::string, bytes>& files)
{
    for (const auto& [name, content] : files)
        write_file(dir / name, content);
}

pid_t start(const scratch_dir& dir, const converter& c)
{
    return start_in(dir, c.program, {c.arg});
}

struct tally {
    int killed = 0;       // runs the signal ended
    int finished = 0;     // runs that were done before the signal came
    int old_files = 0;    // runs after which every output was old
    int new_files = 0;    // ... or new
    int mixed = 0;        // some old, some new (only SIGKILL may leave that)
    int torn = 0;         // an output neither old nor new: never
    int leftovers = 0;    // runs that left a temporary file
    int removed = 0;      // ... which the next run removed
};

TEST(CrashRun, EveryFileIsOldOrNewAndNoTemporaryRemains)
{
    const int runs = runs_per_case();
    const auto before = old_files();
    std::mt19937 random(20261223);
    for (const converter& c : converters) {
        // The new files, and how long a whole run takes.
        scratch_dir done;
        lay_out(done, before);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(wait_for(start(done, c)), 0) << c.what;
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
        const auto after = snapshot(done.path);

        for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            tally t;
            scratch_dir dir;
            // Up to a little past the end of a whole run.
            std::uniform_int_distribution<long> moment(0, took.count() * 5 / 4);
            for (int run = 0; run < runs; ++run) {
                lay_out(dir, before);
                const pid_t pid = start(dir, c);
                std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
                kill(pid, signal_number);
                const int status = wait_for(pid);
                (status == 128 + signal_number ? t.killed : t.finished) += 1;
                const std::string what = std::string(c.what) + ", signal " + std::to_string(signal_number) +
                                         ", run " + std::to_string(run);
                ASSERT_TRUE(status == 0 || status == 128 + signal_number) << what << ": status " << status;

                const auto files = snapshot(dir.path);
                int old_count = 0;
                int new_count = 0;
                for (const std::string& name : c.outputs) {
                    const auto found = files.find(name);
                    ASSERT_NE(found, files.end()) << what << ": " << name << " is missing";
                    old_count += found->second == before.at(name);
                    new_count += found->second == after.at(name);
                }
                const int outputs = static_cast<int>(c.outputs.size());
                t.torn += old_count + new_count < outputs;
                t.old_files += old_count == outputs;
                t.new_files += new_count == outputs;
                t.mixed += old_count > 0 && new_count > 0;
                EXPECT_EQ(old_count + new_count, outputs) << what << ": an output is torn";

                const bool leftover = files.size() != before.size();
                t.leftovers += leftover;
                if (signal_number != SIGKILL) {
                    EXPECT_FALSE(leftover) << what << ": a temporary file remains";
                    EXPECT_EQ(t.mixed, 0) << what << ": old and new files mixed";
                } else if (leftover) {
                    // The next run, alone in the directory, clears what was left.
                    ASSERT_EQ(wait_for(start(dir, c)), 0) << what;
                    EXPECT_EQ(snapshot(dir.path), after) << what << ": the next run left a temporary file";
                    t.removed += snapshot(dir.path) == after;
                }
            }
            std::printf("%s, signal %2d: %d runs, %d killed, %d done first; old %d, new %d, mixed %d, torn %d; "
                        "left a temporary file %d, removed by the next run %d\n",
                        c.what, signal_number, runs, t.killed, t.finished, t.old_files, t.new_files, t.mixed, t.torn,
                        t.leftovers, t.removed);
        }
    }
}

}  // namespace
