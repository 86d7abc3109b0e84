#pragma once

// Runs under a limit on the size of any file written, as on a full disk or
// quota: a write past it fails once the program ignores SIGXFSZ.

#include <cstdint>
#include <sys/resource.h>

// This process's limit lowered to `bytes` (-1: left as it is) while this
// lives; SIGXFSZ is ignored, so a write past it fails instead.
struct file_size_limit {
    rlimit saved{};
    bool active = false;
    explicit file_size_limit(std::int64_t bytes);
    ~file_size_limit();
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
};

// In a forked child before it runs what is tested: the limit set to `bytes`
// for good, the hard one included. False where that fails.
bool limit_file_size(std::int64_t bytes);

// The limit raised as far as it goes, so that a failure's report and the
// input saved with it are not cut by a limit the case set.
void lift_file_size_limit();
