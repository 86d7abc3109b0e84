// Replays every seed of each fuzz target (fuzz/corpus/<target>/) through the
// checks that target runs, so that the suite keeps them passing without a
// fuzzer. An input that once broke a check joins the seeds of its target.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "capture_stdout.h"
#include "font_checks.h"
#include "program_checks.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path fuzz_dir = fs::path(FUZZ_DIR);

std::vector<fs::path> saved_inputs(const std::string& target)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fuzz_dir / "corpus" / target))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

int replay(const std::string& target, const std::function<void(std::span<const std::uint8_t>)>& check)
{
    int count = 0;
    for (const fs::path& file : saved_inputs(target)) {
        const bytes data = read_file(file);
        try {
            // The reports and dumps are run, not read.
            const stdout_redirect quiet("/dev/null");
            check(data);
        } catch (const std::exception& e) {
            ADD_FAILURE() << file << ": " << e.what();
        }
        ++count;
    }
    return count;
}

TEST(FuzzInputs, Fontx2FontInputsStillPass)
{
    // The whole plane, as the fuzzer gives a replayed input.
    EXPECT_GT(replay("fontx2_font", [](auto data) { font_checks::check_fontx2_font(data, true, font_checks::breach_policy::report); }), 0);
}

TEST(FuzzInputs, BtronFontInputsStillPass)
{
    EXPECT_GT(replay("btron_font", [](auto data) { font_checks::check_btron_font(data, true, font_checks::breach_policy::report); }), 0);
}

TEST(FuzzInputs, ProgramInputsStillPass)
{
    const scratch_dir dir(scratch_place::memory);
    const int count = replay("programs", [&](auto data) {
        const cwd_guard here(dir.path);
        font_checks::check_program(font_checks::program_case_from(data), dir.path, font_checks::breach_policy::report);
    });
    EXPECT_GT(count, 0);
}

}  // namespace
