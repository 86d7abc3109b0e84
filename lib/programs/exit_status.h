#pragma once

// The status of every failed run, and of every run of the inspectors.
inline constexpr int status_failed = 255;

#include <cstdio>

// What the converters print before they end with status_failed.
inline int report_failed(int status)
{
    if (status == status_failed)
        std::printf("failed.\n");
    return status;
}
