#pragma once

// Standard output sent elsewhere in-process: to a file for as long as a
// guard lives, or captured from one call.

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

// File descriptor 1 sent to `fd`, or to a file created or truncated by
// name, while this lives; what was buffered before goes where it was due.
struct stdout_redirect {
    int saved = -1;
    explicit stdout_redirect(int fd) { redirect(fd); }
    explicit stdout_redirect(const char* file)
    {
        const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            throw std::runtime_error("opening " + std::string(file));
        try {
            redirect(fd);
        } catch (...) {
            close(fd);
            throw;
        }
        close(fd);  // standard output holds its own copy
    }
    ~stdout_redirect()
    {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    stdout_redirect(const stdout_redirect&) = delete;
    stdout_redirect& operator=(const stdout_redirect&) = delete;

private:
    void redirect(int fd)
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        if (saved < 0 || dup2(fd, STDOUT_FILENO) < 0)
            throw std::runtime_error("redirecting stdout");
    }
};

// Runs `action` with standard output sent to a temporary file and returns
// every byte printed meanwhile. Assertions belong outside `action`: gtest's
// own messages would be captured too.
template <class Action>
std::string capture_stdout(Action&& action)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::tmpfile(), std::fclose);
    if (!sink)
        throw std::runtime_error("tmpfile");
    {
        const stdout_redirect to_sink(fileno(sink.get()));
        action();
    }
    std::string text;
    std::rewind(sink.get());
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, sink.get())) > 0;)
        text.append(chunk, n);
    return text;
}
