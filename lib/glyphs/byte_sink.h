#pragma once
// Where a writer's bytes go as it makes them: a file, standard output or a
// buffer. False when the bytes could not all be taken; the writer stops there.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using byte_sink = std::function<bool(std::span<const std::uint8_t>)>;

// A sink that appends to `out`.
inline byte_sink append_to(std::vector<std::uint8_t>& out)
{
    return [&out](std::span<const std::uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    };
}
