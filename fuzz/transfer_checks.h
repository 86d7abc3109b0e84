#pragma once

// Checks one glyph transfer against where the model says the glyph lies:
// the count it returns, every byte it moves, and that a refused transfer
// moves nothing at all.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "char_transfer.h"
#include "check_support.h"

namespace fuzz_checks {

// The bytes of one glyph in an image: `lines` runs of `line_bytes`, `pitch`
// apart, from `first`.
struct glyph_place {
    bool found = false;
    std::int64_t first = 0;
    std::int64_t lines = 0;
    std::int64_t line_bytes = 0;
    std::int64_t pitch = 0;
    std::int64_t size() const { return lines * line_bytes; }
};

using transfer_function = std::int32_t (*)(std::span<std::uint8_t>, std::int32_t, std::span<std::uint8_t>, int);

enum class transfer_kind {
    load,
    store,
    load_short_buffer,
    store_short_buffer,
    load_long_buffer,
    store_empty_buffer,
    direction_2,
    direction_minus_1,
};
inline constexpr int transfer_kinds = 8;

struct transfer_checker {
    std::vector<std::uint8_t>& image;
    std::span<const std::uint8_t> original;
    // Compare the whole image after every call; otherwise the caller compares
    // it once after a batch, and only the glyph's own bytes are looked at here.
    bool compare_whole = true;

    void check(transfer_function transfer, std::int32_t code, const glyph_place& place, transfer_kind kind)
    {
        // A glyph that is not there must be refused whatever the buffer.
        const std::int64_t size = place.found ? place.size() : 64;
        std::int64_t buffer_size = size;
        int direction = CHAR_LOAD;
        switch (kind) {
        case transfer_kind::load:
            break;
        case transfer_kind::store:
            direction = CHAR_STORE;
            break;
        case transfer_kind::load_short_buffer:
            buffer_size = std::max<std::int64_t>(size - 1, 0);
            break;
        case transfer_kind::store_short_buffer:
            buffer_size = std::max<std::int64_t>(size - 1, 0);
            direction = CHAR_STORE;
            break;
        case transfer_kind::load_long_buffer:
            buffer_size = size + 5;
            break;
        case transfer_kind::store_empty_buffer:
            buffer_size = 0;
            direction = CHAR_STORE;
            break;
        case transfer_kind::direction_2:
            direction = 2;
            break;
        case transfer_kind::direction_minus_1:
            direction = -1;
            break;
        }

        // Eight bytes past the span catch a write that trusts the glyph size
        // rather than the buffer's.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(buffer_size) + 8);
        const auto filler = [code](std::size_t i) {
            return static_cast<std::uint8_t>(i * 151 + static_cast<std::uint32_t>(code) * 7 + 0x5A);
        };
        const auto untouched_from = [&](std::int64_t from) {
            for (auto i = static_cast<std::size_t>(from); i < buffer.size(); ++i)
                if (buffer[i] != filler(i))
                    return false;
            return true;
        };
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = filler(i);

        const std::int32_t result =
            transfer(image, code, std::span(buffer.data(), static_cast<std::size_t>(buffer_size)), direction);

        const bool valid_direction = direction == CHAR_LOAD || direction == CHAR_STORE;
        const bool moves = place.found && valid_direction && buffer_size >= size;
        if (!moves) {
            // Nothing is due for an empty glyph, so even a bad direction may pass.
            const bool empty_pass = place.found && size == 0 && result == 0;
            FUZZ_CHECK(result == -1 || empty_pass);
            FUZZ_CHECK(untouched_from(0));
        } else {
            FUZZ_CHECK(result == size);
            for (std::int64_t y = 0; y < place.lines; ++y) {
                const std::uint8_t* line = image.data() + place.first + y * place.pitch;
                const std::uint8_t* row = buffer.data() + y * place.line_bytes;
                FUZZ_CHECK(std::memcmp(line, row, static_cast<std::size_t>(place.line_bytes)) == 0);
            }
            if (direction == CHAR_LOAD) {
                FUZZ_CHECK(untouched_from(size));
            } else {
                FUZZ_CHECK(untouched_from(0));
                for (std::int64_t y = 0; y < place.lines; ++y) {
                    const auto at = static_cast<std::size_t>(place.first + y * place.pitch);
                    std::memcpy(image.data() + at, original.data() + at, static_cast<std::size_t>(place.line_bytes));
                }
            }
        }
        if (compare_whole)
            FUZZ_CHECK(std::equal(image.begin(), image.end(), original.begin(), original.end()));
    }
};

}  // namespace fuzz_checks
