#pragma once

// Captures what a library call prints on standard output, in-process.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

// Runs `action` with file descriptor 1 sent to a temporary file and returns
// every byte printed meanwhile. Assertions belong outside `action`: gtest's
// own messages would be captured too.
template <class Action>
std::string capture_stdout(Action&& action)
{
    std::fflush(stdout);
    std::FILE* sink = std::tmpfile();
    if (sink == nullptr)
        throw std::runtime_error("tmpfile");
    const int saved = dup(STDOUT_FILENO);
    if (saved < 0 || dup2(fileno(sink), STDOUT_FILENO) < 0) {
        std::fclose(sink);
        throw std::runtime_error("dup");
    }
    const auto restore = [&] {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    };
    try {
        action();
    } catch (...) {
        restore();
        std::fclose(sink);
        throw;
    }
    restore();

    std::string text;
    std::rewind(sink);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, sink)) > 0;)
        text.append(chunk, n);
    std::fclose(sink);
    return text;
}
