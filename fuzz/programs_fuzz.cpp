// One input is one run of one of the four programs on the files it holds;
// see program_case_from for the layout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>

#include "program_checks.h"
#include "program_run.h"

namespace {

std::optional<scratch_dir> scratch;
int home = -1;  // the directory the fuzzer keeps its corpus and findings relative to

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    // Every successful conversion syncs its files: a RAM-backed directory
    // keeps that cheap unless TMPDIR asks for another place.
    const char* tmpdir = std::getenv("TMPDIR");
    scratch.emplace(tmpdir != nullptr && *tmpdir != '\0' ? scratch_place::temp : scratch_place::memory);
    home = open(".", O_RDONLY | O_DIRECTORY);
    if (home < 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The programs work in the current directory; the fuzzer's own paths are
    // relative to the one it was started in.
    std::filesystem::current_path(scratch->path);
    font_checks::check_program(font_checks::program_case_from(std::span(data, size)), scratch->path,
                              font_checks::breach_policy::abort);
    if (fchdir(home) != 0)
        std::abort();
    return 0;
}
