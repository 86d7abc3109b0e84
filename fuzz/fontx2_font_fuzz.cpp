// One input is one FONTX2 file image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "font_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reports and dumps are run, not read.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The whole plane costs a hundred times a sample. The first input gets
    // it, so that replaying one saved input always does, and every 64th.
    static unsigned runs = 0;
    font_checks::check_fontx2_font(std::span(data, size), runs++ % 64 == 0, font_checks::breach_policy::abort);
    return 0;
}
