#pragma once

// What every check shares: how a breach is reported, and plain reads of a
// font image that the models below use instead of the library's own, so
// that a fault in those cannot hide itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace fuzz_checks {

// Under the fuzzer a breach aborts, so that the input is kept; a test sets
// this to get an exception that it can report instead.
inline bool throw_on_breach = false;

[[noreturn]] inline void breach(const char* what, const char* file, int line)
{
    // A converter may have run under a small file size limit; the report and
    // the saved input must not be cut by it.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::string message = std::string(file) + ":" + std::to_string(line) + ": check failed: " + what;
    if (throw_on_breach)
        throw std::runtime_error(message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::fuzz_checks::breach(#condition, __FILE__, __LINE__))

// Little-endian fields; a byte past the end reads as zero, as the reports
// read it.
inline std::uint32_t read_u8(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return offset >= 0 && offset < static_cast<std::int64_t>(image.size()) ? image[static_cast<std::size_t>(offset)]
                                                                          : 0u;
}

inline std::uint32_t read_u16(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return read_u8(image, offset) | (read_u8(image, offset + 1) << 8);
}

inline std::int64_t read_s16(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(read_u16(image, offset)));
}

inline std::int64_t read_s32(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return static_cast<std::int32_t>(read_u16(image, offset) | (read_u16(image, offset + 2) << 16));
}

// A deterministic stream of numbers drawn from the input, for the sample of
// codes that a run tries besides the fixed ones.
struct input_stream {
    std::uint64_t state;
    explicit input_stream(std::span<const std::uint8_t> data) : state(0xcbf29ce484222325u)
    {
        for (const std::uint8_t byte : data)
            state = (state ^ byte) * 0x100000001b3u;
    }
    std::uint32_t next()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

}  // namespace fuzz_checks
