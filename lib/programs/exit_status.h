#pragma once

// The status of a failed run of cellscope, gridscope, glyphgraft and
// glyphharvest, and of every run of the inspectors. glyphport ends as Unix
// programs do instead: 1 for a failed run, 2 for a wrong command line.
inline constexpr int status_failed = 255;

#include <cstdio>

// What the converters print before they end with status_failed.
inline int report_failed(int status)
{
    if (status == status_failed)
        std::printf("failed.\n");
    return status;
}
