// Replays every saved fuzz input through the checks its fuzz target runs:
// the inputs that once broke something (fuzz/crashers/<target>/) and the
// seeds (fuzz/corpus/<target>/), so that the suite keeps them all passing
// without a fuzzer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "../fuzz/btron_checks.h"
#include "../fuzz/fontx2_checks.h"
#include "../fuzz/program_checks.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Each test passes a target's name and its check to replay(), which reads the files found by
// saved_inputs() and runs the check on each with standard output silenced. A std::exception from a
// check becomes a test failure naming the file, and the replay goes on to the next one. The tests
// require a count above zero, so a wrong path cannot pass with nothing checked.
const fs::path fuzz_dir = fs::path(FUZZ_DIR);

std::vector<fs::path> saved_inputs(const std::string& target)
{
    std::vector<fs::path> files;
    for (const char* kind : {"crashers", "corpus"}) {
        const fs::path dir = fuzz_dir / kind / target;
        // A target may lack either folder; directory_iterator would throw on a missing one.
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// The reports and dumps are run, not read.
struct quiet_stdout {
    int saved;
    quiet_stdout()
    {
        // Text already buffered must go out first, or it would end up in /dev/null.
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~quiet_stdout()
    {
        // Flushed while descriptor 1 still points at /dev/null, or the check's buffered output
        // would appear after the restore.
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    quiet_stdout(const quiet_stdout&) = delete;
    quiet_stdout& operator=(const quiet_stdout&) = delete;
};

int replay(const std::string& target, const std::function<void(std::span<const std::uint8_t>)>& check)
{
    fuzz_checks::throw_on_breach = true;
    int count = 0;
    for (const fs::path& file : saved_inputs(target)) {
        const bytes data = read_file(file);
        try {
            // Unwinding destroys this before the handler runs, so the failure is reported on the
            // real standard output.
            const quiet_stdout quiet;
            check(data);
        } catch (const std::exception& e) {
            ADD_FAILURE() << file << ": " << e.what();
        }
        // Failed inputs count too.
        ++count;
    }
    return count;
}

TEST(FuzzInputs, Fontx2FontInputsStillPass)
{
    // The whole plane, as the fuzzer gives a replayed input.
    EXPECT_GT(replay("fontx2_font", [](auto data) { fuzz_checks::check_fontx2_font(data, true); }), 0);
}

TEST(FuzzInputs, BtronFontInputsStillPass)
{
    EXPECT_GT(replay("btron_font", [](auto data) { fuzz_checks::check_btron_font(data, true); }), 0);
}

TEST(FuzzInputs, ProgramInputsStillPass)
{
    const scratch_dir dir;
    const fs::path work = fs::canonical(dir.path);
    const fs::path home = fs::current_path();
    const int count = replay("programs", [&](auto data) {
        fs::current_path(work);
        try {
            fuzz_checks::check_program(fuzz_checks::program_case_from(data), work);
        } catch (...) {
            // The working directory belongs to the whole process, so it is put back before the
            // exception reaches replay(); otherwise later relative paths would resolve in the
            // scratch directory.
            fs::current_path(home);
            throw;
        }
        fs::current_path(home);
    });
    EXPECT_GT(count, 0);
}

}  // namespace
