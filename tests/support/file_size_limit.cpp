/*
 * Lowers, restores or raises RLIMIT_FSIZE for the calling process. The guard changes only the soft
 * limit, which lets its destructor put the saved one back, while the function for a child lowers
 * the hard limit too.
 */
#include "file_size_limit.h"

#include <algorithm>
#include <csignal>

#include "font_checks.h"

file_size_limit::file_size_limit(std::int64_t bytes)
{
    if (bytes < 0)
        return;
    std::signal(SIGXFSZ, SIG_IGN);
    FONT_CHECK(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit lowered = saved;
    // Takes the smaller value, so a nested guard can only tighten the limit.
    lowered.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(bytes), saved.rlim_cur);
    FONT_CHECK(setrlimit(RLIMIT_FSIZE, &lowered) == 0);
    active = true;
}

file_size_limit::~file_size_limit()
{
    if (active)
        setrlimit(RLIMIT_FSIZE, &saved);
}

bool limit_file_size(std::int64_t bytes)
{
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void lift_file_size_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
}
