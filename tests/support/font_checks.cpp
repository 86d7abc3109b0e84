/*
 * Runs the library's FONTX2 and BTRON functions over arbitrary bytes and compares what they
 * return, copy and refuse with plain byte reads and a separate model of the glyph layout. Each
 * entry point works on a private copy of the data: header queries first, then a list of probe
 * codes, whose transfers transfer_checker judges. Stores change the copy, so the checker puts the
 * glyph back afterwards, and the copy must equal the data at the end. A failed check throws
 * check_failure, which the entry points hand to apply_policy.
 */
#include "font_checks.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "btron_font.h"
#include "char_transfer.h"
#include "file_size_limit.h"
#include "font_builders.h"
#include "font_models.h"
#include "fontx2_font.h"
#include "char_codes.h"

namespace font_checks {

[[noreturn]] void breach(const char* what, const char* file, int line)
{
    // A converter may have run under a small file size limit; the report and
    // the saved input must not be cut by it.
    lift_file_size_limit();
    throw check_failure(std::string(file) + ":" + std::to_string(line) + ": check failed: " + what);
}

// Never returns: the failure is thrown on to the caller under `report`, and otherwise printed
// before the process aborts.
void apply_policy(const check_failure& failure, breach_policy policy)
{
    if (policy == breach_policy::report)
        throw failure;
    std::fprintf(stderr, "%s\n", failure.what());
    std::fflush(stderr);
    std::abort();
}

namespace {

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
        // The unsigned arithmetic wraps at 64 bits, which is well defined. The upper 31 bits are
        // returned because the low bits of such a generator repeat after short cycles.
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// One glyph transfer checked against where the model says the glyph lies:
// the count it returns, every byte it moves, and that a refused transfer
// moves nothing at all.
using transfer_function = std::int32_t (*)(std::span<std::uint8_t>, std::int32_t, std::span<std::uint8_t>, int);

// The order matters: callers reach the odd cases by casting 2 + n % (transfer_kinds - 2), so load
// and store must stay first and the values must run on without a gap.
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
// Must equal the number of enumerators. A smaller value would leave the last kinds untried, and a
// larger one would produce values that no case handles, which check treats as a plain load.
constexpr int transfer_kinds = 8;

// `image` is what the library works on and `original` what it must look like between calls; both
// need the same length and start out equal.
struct transfer_checker {
    std::vector<std::uint8_t>& image;
    std::span<const std::uint8_t> original;
    // Compare the whole image after every call; otherwise the caller compares
    // it once after a batch, and only the glyph's own bytes are looked at here.
    bool compare_whole = true;

    void check(transfer_function transfer, std::int32_t code, const model::glyph_place& place, transfer_kind kind)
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
            FONT_CHECK(result == -1 || empty_pass);
            FONT_CHECK(untouched_from(0));
        } else {
            FONT_CHECK(result == size);
            // After either direction the glyph in the image and in the buffer must agree: its
            // lines lie pitch bytes apart in the image and directly after one another in the
            // buffer. Agreement does not show which side was written; the buffer and image
            // comparisons that follow do.
            for (std::int64_t y = 0; y < place.lines; ++y) {
                const std::uint8_t* line = image.data() + place.first + y * place.pitch;
                const std::uint8_t* row = buffer.data() + y * place.line_bytes;
                FONT_CHECK(std::memcmp(line, row, static_cast<std::size_t>(place.line_bytes)) == 0);
            }
            if (direction == CHAR_LOAD) {
                FONT_CHECK(untouched_from(size));
            } else {
                FONT_CHECK(untouched_from(0));
                // Only the glyph's own lines are put back. With 1 byte a line and a pitch of 3, a
                // store that spilled into the 2 bytes between stays visible in the comparison with
                // the original.
                for (std::int64_t y = 0; y < place.lines; ++y) {
                    const auto at = static_cast<std::size_t>(place.first + y * place.pitch);
                    std::memcpy(image.data() + at, original.data() + at, static_cast<std::size_t>(place.line_bytes));
                }
            }
        }
        if (compare_whole)
            FONT_CHECK(std::equal(image.begin(), image.end(), original.begin(), original.end()));
    }
};

void check_fontx2_header(std::span<const std::uint8_t> image)
{
    // The signature test wants all 17 header bytes, while the two type tests look at byte 16
    // alone. For an empty image the expected answers are therefore 0, 1 and 0, the missing type
    // byte reading as zero.
    const bool signature = image.size() >= 17 && std::memcmp(image.data(), "FONTX2", 6) == 0;
    FONT_CHECK(is_fontx2(image) == (signature ? 1 : 0));
    FONT_CHECK(is_fontx2_hankaku(image) == (read_u8(image, 16) == 0 ? 1 : 0));
    FONT_CHECK(is_fontx2_zenkaku(image) == (read_u8(image, 16) == 1 ? 1 : 0));

    char name[9];
    std::memset(name, 0x55, sizeof name);
    FONT_CHECK(get_fontx2_name(image, name) == name);
    for (int i = 0; i < 8; ++i)
        FONT_CHECK(static_cast<std::uint8_t>(name[i]) == read_u8(image, 6 + i));
    FONT_CHECK(name[8] == '\0');

    std::uint8_t width = 0x55;
    std::uint8_t height = 0x55;
    get_fontx2_size(image, &width, &height);
    FONT_CHECK(width == read_u8(image, 14) && height == read_u8(image, 15));
    get_fontx2_size(image, nullptr, nullptr);

    FONT_CHECK(get_fontx2_block_count(image) == read_u8(image, 17));
    // Every index a byte can hold is tried, whatever the block count says: entry 255 lies at 18 +
    // 4 * 255 = 1038, and where the image is shorter its codes must be zero.
    for (int i = 0; i < 256; ++i) {
        std::uint16_t start = 0x5555;
        std::uint16_t end = 0x5555;
        get_fontx2_block(image, static_cast<std::uint8_t>(i), &start, &end);
        FONT_CHECK(start == read_u16(image, 18 + 4 * i) && end == read_u16(image, 20 + 4 * i));
    }
    get_fontx2_block(image, 255, nullptr, nullptr);

    FONT_CHECK(get_fontx2_row_bytes(image) == model::fontx2_row_bytes(image));
    FONT_CHECK(get_fontx2_glyph_size(image) == model::fontx2_glyph_bytes(image));
    FONT_CHECK(get_fontx2_declared_size(image) == model::fontx2_declared_bytes(image));
}

// The codes a run tries: for a Hankaku font every single-byte code, for a
// Zenkaku font the whole plane or the codes at and around each CodeTable
// entry and a sample drawn from the input; always a few that no font holds.
std::vector<std::int32_t> fontx2_probe_codes(std::span<const std::uint8_t> image, bool whole_plane)
{
    // 0x12121 and 0x10041 become 0x2121 and 0x41 when cut to 16 bits, and 256 becomes 0 when cut
    // to 8, so a function that narrows the code too early could find a glyph here.
    std::vector<std::int32_t> codes = {-1,     256,    0x2120, 0x217F, 0x7F21,  0x8140,
                                       0x2121, 0x7E7E, 0x12121, INT_MIN, INT_MAX, 0x10041};
    if (read_u8(image, 16) == 0) {
        for (std::int32_t code = 0; code < 256; ++code)
            codes.push_back(code);
        return codes;
    }
    for (std::int32_t code = 0; code < 4; ++code)
        codes.push_back(code);
    if (whole_plane) {
        for (std::int32_t row = 0x21; row <= 0x7E; ++row)
            for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell)
                codes.push_back(row << 8 | cell);
        return codes;
    }
    const std::uint32_t blocks = std::min<std::uint32_t>(read_u8(image, 17), 16);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint32_t start = read_u16(image, 18 + 4 * i);
        const std::uint32_t end = read_u16(image, 20 + 4 * i);
        // The table holds Shift JIS codes while the transfer functions take JIS, hence the
        // conversion. The values are unsigned, so a start of 0 makes start - 1 wrap to 0xFFFFFFFF.
        for (const std::uint32_t sjis : {start, start + 1, end, end - 1, start - 1, end + 1})
            codes.push_back(sjis_to_jis(sjis));
    }
    input_stream stream(image);
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t n = stream.next();
        // Both bytes land in 0x21 to 0x7E: n = 1000 gives 1000 % 94 = 60 and (1000 >> 8) % 94 = 3,
        // so the code is 0x5D24.
        codes.push_back(static_cast<std::int32_t>((0x21 + n % 94) << 8 | (0x21 + (n >> 8) % 94)));
    }
    return codes;
}

void check_fontx2_image(std::span<const std::uint8_t> data, bool whole_plane)
{
    std::vector<std::uint8_t> image(data.begin(), data.end());
    check_fontx2_header(image);
    disp_fontx2_font_info(image);

    const bool hankaku = read_u8(image, 16) == 0;
    const bool zenkaku = read_u8(image, 16) == 1;
    const std::int64_t g = model::fontx2_glyph_bytes(image);
    const std::vector<std::int32_t> codes = fontx2_probe_codes(image, whole_plane);
    // Over the whole plane a comparison of the full image after each call would be costly, so it
    // is left to the one after the loop.
    transfer_checker checker{image, data, !whole_plane};
    int turn = 0;
    for (const std::int32_t code : codes) {
        const model::glyph_place place = model::fontx2_glyph(image, code);
        // The two specialised functions must refuse every code of a font of the other type, so
        // they are judged against this place instead.
        const model::glyph_place none;
        const struct {
            transfer_function transfer;
            const model::glyph_place& place;
        } cases[] = {
            {copy_fontx2_font_char, place},
            {copy_fontx2_hankaku_char, hankaku ? place : none},
            {copy_fontx2_zenkaku_char, zenkaku ? place : none},
        };
        if (whole_plane) {
            // A call or two for each function, so that the plane stays affordable.
            checker.check(copy_fontx2_font_char, code, place, transfer_kind::load);
            checker.check(copy_fontx2_zenkaku_char, code, cases[2].place, transfer_kind::store);
            // The function changes with each code and the kind with every third, so 18 codes pair
            // each function with each odd kind. Turn 4 gives the Hankaku function, 4 % 3 = 1, and
            // store_short_buffer, 2 + 4 / 3 = 3.
            checker.check(cases[turn % 3].transfer, code, cases[turn % 3].place,
                          static_cast<transfer_kind>(2 + turn / 3 % (transfer_kinds - 2)));
            ++turn;
        } else {
            for (const auto& c : cases) {
                checker.check(c.transfer, code, c.place, transfer_kind::load);
                checker.check(c.transfer, code, c.place, transfer_kind::store);
                // The odd cases take turns, so that each code costs three calls.
                checker.check(c.transfer, code, c.place,
                              static_cast<transfer_kind>(2 + turn++ % (transfer_kinds - 2)));
            }
        }
        const int shown = disp_fontx2_font_char(image, code);
        FONT_CHECK(shown == (place.found && g <= 256 ? 0 : -1));
    }
    FONT_CHECK(std::equal(image.begin(), image.end(), data.begin(), data.end()));

    // The pattern helper on slices of the image, at sizes around the slice's.
    std::span<std::uint8_t> slice = std::span(image).first(std::min<std::size_t>(image.size(), 40));
    std::uint8_t buffer[48];
    // With an image of 40 bytes or more, 40 is the largest size that fits; 41 and 48 exceed the
    // slice, and 49 exceeds the 48-byte buffer as well.
    for (const std::int32_t size : {-1, 0, 1, static_cast<std::int32_t>(slice.size()),
                                    static_cast<std::int32_t>(slice.size()) + 1, 48, 49}) {
        std::memset(buffer, 0xA5, sizeof buffer);
        const std::int32_t result = copy_char_pattern(slice, buffer, size, CHAR_LOAD);
        const bool fits = size >= 0 && static_cast<std::size_t>(size) <= slice.size() && size <= 48;
        FONT_CHECK(result == (fits ? size : -1));
        // Size 0 is left out because an empty image may have a null data pointer, which memcmp
        // does not accept.
        if (fits && size > 0)
            FONT_CHECK(std::memcmp(buffer, slice.data(), static_cast<std::size_t>(size)) == 0);
        for (std::size_t i = fits ? static_cast<std::size_t>(size) : 0; i < sizeof buffer; ++i)
            FONT_CHECK(buffer[i] == 0xA5);
        std::memset(buffer, 0xA5, sizeof buffer);
        const std::int32_t refused = copy_char_pattern(slice, buffer, size, 7);
        FONT_CHECK(refused == -1 || (size == 0 && refused == 0));
        for (const std::uint8_t byte : buffer)
            FONT_CHECK(byte == 0xA5);
    }
    FONT_CHECK(std::equal(image.begin(), image.end(), data.begin(), data.end()));
}

void check_btron_header(std::span<const std::uint8_t> image)
{
    const std::int64_t header = model::btron_grid(image).header;
    std::uint8_t width = 0x55;
    std::uint8_t height = 0x55;
    get_btron_image_size(image, &width, &height);
    FONT_CHECK(width == read_u8(image, header + 1) && height == read_u8(image, header));
    get_btron_image_size(image, nullptr, nullptr);
    FONT_CHECK(get_btron_image_format(image) == static_cast<int>(read_u8(image, 110)));
}

// The codes a run tries: the whole plane, or the ends of the font's range
// and their neighbours, the first cells of later rows, and a sample drawn
// from the input; always a few that no font of the plane holds.
std::vector<std::int32_t> btron_probe_codes(std::span<const std::uint8_t> image, bool whole_plane)
{
    std::vector<std::int32_t> codes = {0, 1, -1, 0x2121, 0x7E7E, 0x7F7F, 0xFFFF, 0x10000, INT_MIN, INT_MAX};
    if (whole_plane) {
        for (std::int32_t row = 0x21; row <= 0x7E; ++row)
            for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell)
                codes.push_back(row << 8 | cell);
        return codes;
    }
    const auto top = static_cast<std::int32_t>(read_u16(image, 100));
    const auto bottom = static_cast<std::int32_t>(read_u16(image, 102));
    // For a top of 0x2121, top + 0x5D is the last cell of its row, 0x217E, and top + 0x5E falls
    // just outside it; (top & 0xFF00) + 0x121 is the first cell of the next row, 0x2221. top +
    // 0x10000 equals top again if cut to 16 bits.
    for (const std::int32_t code : {top, top + 1, top - 1, bottom, bottom - 1, bottom + 1, top + 0x5D, top + 0x5E,
                                    top + 0x100, (top & 0xFF00) + 0x121, top + 0x10000})
        codes.push_back(code);
    input_stream stream(image);
    // A reversed range counts as one code, which keeps the divisor of the modulo below positive
    // and makes those draws all give top.
    const std::int64_t span = bottom >= top ? std::int64_t{bottom} - top + 1 : 1;
    for (int i = 0; i < 16; ++i)
        codes.push_back(static_cast<std::int32_t>(top + stream.next() % span));
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t n = stream.next();
        codes.push_back(static_cast<std::int32_t>((0x21 + n % 94) << 8 | (0x21 + (n >> 8) % 94)));
    }
    return codes;
}

void check_btron_image(std::span<const std::uint8_t> data, bool whole_plane)
{
    std::vector<std::uint8_t> image(data.begin(), data.end());
    check_btron_header(image);
    disp_btron_font_info(image);

    const std::int64_t top = read_u16(image, 100);
    const std::vector<std::int32_t> codes = btron_probe_codes(image, whole_plane);
    transfer_checker checker{image, data, !whole_plane};
    int turn = 0;
    for (const std::int32_t code : codes) {
        if (code >= top)
            FONT_CHECK(btron_char_index(code, static_cast<std::int32_t>(top)) == model::btron_cell_number(code, top));
        // The grid is read from the image again for each code, which works because the checker has
        // restored the glyph bytes a store changed.
        const model::glyph_place place = model::btron_grid(image).cell(code);
        checker.check(copy_btron_font_char, code, place, transfer_kind::load);
        checker.check(copy_btron_font_char, code, place, transfer_kind::store);
        // The six odd kinds take turns from one code to the next, so each code costs three
        // transfers, whole plane or not.
        checker.check(copy_btron_font_char, code, place, static_cast<transfer_kind>(2 + turn++ % (transfer_kinds - 2)));
        const int shown = disp_btron_font_char(image, code);
        FONT_CHECK(shown == (place.found && place.size() <= 256 ? 0 : -1));
    }
    FONT_CHECK(std::equal(image.begin(), image.end(), data.begin(), data.end()));
}

}  // namespace

// A failed check surfaces here as check_failure; other exceptions pass through with no policy
// applied.
void check_fontx2_font(std::span<const std::uint8_t> data, bool whole_plane, breach_policy policy)
{
    try {
        check_fontx2_image(data, whole_plane);
    } catch (const check_failure& failure) {
        apply_policy(failure, policy);
    }
}

void check_btron_font(std::span<const std::uint8_t> data, bool whole_plane, breach_policy policy)
{
    try {
        check_btron_image(data, whole_plane);
    } catch (const check_failure& failure) {
        apply_policy(failure, policy);
    }
}

}  // namespace font_checks
