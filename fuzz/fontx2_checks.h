/*
 * Compares what the FONTX2 library answers with what a second, plain reading of the same bytes
 * predicts. Small helpers derive row, glyph and file sizes from the header, and fontx2_glyph uses
 * the glyph size to work out where a code's pattern lies, or that there is none. check_fontx2_font
 * drives it all: it checks the header of a writable copy, collects codes to try and gives the
 * checker each library function with its predicted place. Stores go into that copy, which must
 * equal the input again at the end.
 */
#pragma once

// Every FONTX2 operation on one image, checked against a model of the
// format: header queries, every transfer both ways, the glyph dump and the
// report.

#include <climits>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "check_support.h"
#include "fontx2_font.h"
#include "jis_code.h"
#include "transfer_checks.h"

namespace fuzz_checks {

inline std::int64_t fontx2_row_bytes(std::span<const std::uint8_t> image)
{
    // Rounds the width up to whole bytes: 12 pixels give (12 + 7) / 8 = 2, and a width of 0 gives
    // 0.
    return (read_u8(image, 14) + 7) / 8;
}

inline std::int64_t fontx2_glyph_bytes(std::span<const std::uint8_t> image)
{
    // A 16x16 glyph takes 16 * 2 = 32 bytes; a zero width or height gives glyphs of no bytes.
    return read_u8(image, 15) * fontx2_row_bytes(image);
}

// The codes of the CodeTable entries that hold any, each counted once per entry.
inline std::int64_t fontx2_slots(std::span<const std::uint8_t> image)
{
    std::int64_t slots = 0;
    for (std::uint32_t i = 0; i < read_u8(image, 17); ++i) {
        const std::uint32_t start = read_u16(image, 18 + 4 * i);
        const std::uint32_t end = read_u16(image, 20 + 4 * i);
        // Both ends count, so 0x8140 to 0x817E adds 63. An entry that ends before it starts adds
        // nothing; the unsigned subtraction would otherwise wrap.
        if (end >= start)
            slots += end - start + 1;
    }
    return slots;
}

inline std::int64_t fontx2_declared_bytes(std::span<const std::uint8_t> image)
{
    switch (read_u8(image, 16)) {
    case 0:
        // The glyphs follow the 17 header bytes directly: at 8x16 that is 17 + 256 * 16 = 4113.
        return 17 + 256 * fontx2_glyph_bytes(image);
    case 1:
        return 18 + 4 * std::int64_t{read_u8(image, 17)} + fontx2_slots(image) * fontx2_glyph_bytes(image);
    default:
        // A kind byte other than 0 or 1 has no declared size, and the library must answer -1 too.
        return -1;
    }
}

// The glyph of a code: a single-byte code in a Hankaku font; in a Zenkaku
// font a JIS code, looked up as its Shift_JIS code, or with `table_code` the
// code as the CodeTable holds it. Code 0 is found in no Zenkaku font.
inline glyph_place fontx2_glyph(std::span<const std::uint8_t> image, std::int32_t code, bool table_code = false)
{
    glyph_place place;
    const auto size = static_cast<std::int64_t>(image.size());
    if (size < 17)
        return place;
    const std::int64_t g = fontx2_glyph_bytes(image);
    std::int64_t offset = -1;
    if (read_u8(image, 16) == 0) {
        if (code < 0 || code > 255)
            return place;
        offset = 17 + code * g;
    } else if (read_u8(image, 16) == 1) {
        const std::uint32_t blocks = read_u8(image, 17);
        const std::int64_t glyphs = 18 + 4 * std::int64_t{blocks};
        // With the CodeTable itself cut short, the glyph data would start past the end of the
        // image.
        if (glyphs > size)
            return place;
        const std::uint32_t sjis =
            table_code ? static_cast<std::uint32_t>(code) : jis_to_sjis(static_cast<std::uint32_t>(code));
        // Without this test, an entry that starts at 0 would match a code that has no Shift_JIS
        // form.
        if (sjis == 0)
            return place;
        // Counts the glyphs of the entries already passed. The loop stops at the first match, so
        // where entries overlap the earlier one wins.
        std::int64_t slot = 0;
        for (std::uint32_t i = 0; i < blocks && offset < 0; ++i) {
            const std::uint32_t start = read_u16(image, 18 + 4 * i);
            const std::uint32_t end = read_u16(image, 20 + 4 * i);
            if (end < start)
                continue;
            // With 32-byte glyphs and entries 0x8140-0x817E and 0x8180-0x81AC, code 0x8181 is slot
            // 63 + 1 = 64, at 18 + 8 + 64 * 32 = 2074.
            if (start <= sjis && sjis <= end)
                offset = glyphs + (slot + sjis - start) * g;
            slot += end - start + 1;
        }
    }
    // The offset is still -1 for an unknown kind or an unlisted code. A glyph must lie wholly
    // inside the image, but may end exactly at its end.
    if (offset < 0 || offset + g > size)
        return place;
    place.found = true;
    place.first = offset;
    // Rows of a glyph lie back to back, so the whole pattern is modelled as one line of g bytes.
    place.lines = 1;
    place.line_bytes = g;
    place.pitch = g;
    return place;
}

inline void check_fontx2_header(std::span<const std::uint8_t> image)
{
    // The size test comes first, so that memcmp never reads past a short image.
    const bool signature = image.size() >= 17 && std::memcmp(image.data(), "FONTX2", 6) == 0;
    FUZZ_CHECK(is_fontx2(image) == (signature ? 1 : 0));
    FUZZ_CHECK(is_fontx2_hankaku(image) == (read_u8(image, 16) == 0 ? 1 : 0));
    FUZZ_CHECK(is_fontx2_zenkaku(image) == (read_u8(image, 16) == 1 ? 1 : 0));

    char name[9];
    // The filler shows up bytes that the library leaves unwritten, the terminator among them.
    std::memset(name, 0x55, sizeof name);
    FUZZ_CHECK(get_fontx2_name(image, name) == name);
    for (int i = 0; i < 8; ++i)
        FUZZ_CHECK(static_cast<std::uint8_t>(name[i]) == read_u8(image, 6 + i));
    FUZZ_CHECK(name[8] == '\0');

    std::uint8_t width = 0x55;
    std::uint8_t height = 0x55;
    get_fontx2_size(image, &width, &height);
    FUZZ_CHECK(width == read_u8(image, 14) && height == read_u8(image, 15));
    get_fontx2_size(image, nullptr, nullptr);

    FUZZ_CHECK(get_fontx2_block_count(image) == read_u8(image, 17));
    // Goes past the declared count on purpose: entries are read by position alone, and as zeros
    // beyond the end of the image.
    for (int i = 0; i < 256; ++i) {
        std::uint16_t start = 0x5555;
        std::uint16_t end = 0x5555;
        get_fontx2_block(image, static_cast<std::uint8_t>(i), &start, &end);
        FUZZ_CHECK(start == read_u16(image, 18 + 4 * i) && end == read_u16(image, 20 + 4 * i));
    }
    get_fontx2_block(image, 255, nullptr, nullptr);

    FUZZ_CHECK(get_fontx2_row_bytes(image) == fontx2_row_bytes(image));
    FUZZ_CHECK(get_fontx2_glyph_size(image) == fontx2_glyph_bytes(image));
    FUZZ_CHECK(get_fontx2_declared_size(image) == fontx2_declared_bytes(image));
}

// The codes a run tries: for a Hankaku font every single-byte code, for a
// Zenkaku font the whole plane or the codes at and around each CodeTable
// entry and a sample drawn from the input; always a few that no font holds.
inline std::vector<std::int32_t> fontx2_probe_codes(std::span<const std::uint8_t> image, bool whole_plane)
{
    // 0x12121 and 0x10041 equal 0x2121 and 0x41 in their low 16 bits, so cutting a code to 16 bits
    // would show as a false find.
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
    // Caps the entries tried at 16, at most 96 codes, however large the count byte is.
    const std::uint32_t blocks = std::min<std::uint32_t>(read_u8(image, 17), 16);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint32_t start = read_u16(image, 18 + 4 * i);
        const std::uint32_t end = read_u16(image, 20 + 4 * i);
        // The table holds Shift_JIS codes while the transfers take JIS codes. For a start of 0,
        // start - 1 wraps to 0xFFFFFFFF and is tried as well.
        for (const std::uint32_t sjis : {start, start + 1, end, end - 1, start - 1, end + 1})
            codes.push_back(sjis_to_jis(sjis));
    }
    input_stream stream(image);
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t n = stream.next();
        // Row and cell both fall in 0x21 to 0x7E: n = 100 gives row 0x27 and cell 0x21. The stream
        // depends only on the image, so a replayed input tries the same codes.
        codes.push_back(static_cast<std::int32_t>((0x21 + n % 94) << 8 | (0x21 + (n >> 8) % 94)));
    }
    return codes;
}

inline void check_fontx2_font(std::span<const std::uint8_t> data, bool whole_plane)
{
    std::vector<std::uint8_t> image(data.begin(), data.end());
    check_fontx2_header(image);
    disp_fontx2_font_info(image);

    const bool hankaku = read_u8(image, 16) == 0;
    const bool zenkaku = read_u8(image, 16) == 1;
    const std::int64_t g = fontx2_glyph_bytes(image);
    const std::vector<std::int32_t> codes = fontx2_probe_codes(image, whole_plane);
    transfer_checker checker{image, data, !whole_plane};
    int turn = 0;
    for (const std::int32_t code : codes) {
        const glyph_place place = fontx2_glyph(image, code);
        const glyph_place none;
        // The Hankaku and Zenkaku functions must find nothing in a font of the other kind, hence
        // the empty place. The references stay valid because both places outlive the array.
        const struct {
            transfer_function transfer;
            const glyph_place& place;
        } cases[] = {
            {copy_fontx2_font_char, place},
            {copy_fontx2_hankaku_char, hankaku ? place : none},
            {copy_fontx2_zenkaku_char, zenkaku ? place : none},
        };
        if (whole_plane) {
            // A call or two for each function, so that the plane stays affordable.
            checker.check(copy_fontx2_font_char, code, place, transfer_kind::load);
            checker.check(copy_fontx2_zenkaku_char, code, cases[2].place, transfer_kind::store);
            // The remainder picks the function and the quotient the kind, so turns 0 to 2 try one
            // kind on all three functions before the next turn moves on.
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
        // The dump refuses glyphs above 256 bytes even when they exist: 48x48 takes 288 and must
        // give -1.
        FUZZ_CHECK(shown == (place.found && g <= 256 ? 0 : -1));
    }
    FUZZ_CHECK(std::equal(image.begin(), image.end(), data.begin(), data.end()));

    // The pattern helper on slices of the image, at sizes around the slice's.
    std::span<std::uint8_t> slice = std::span(image).first(std::min<std::size_t>(image.size(), 40));
    std::uint8_t buffer[48];
    for (const std::int32_t size : {-1, 0, 1, static_cast<std::int32_t>(slice.size()),
                                    static_cast<std::int32_t>(slice.size()) + 1, 48, 49}) {
        std::memset(buffer, 0xA5, sizeof buffer);
        const std::int32_t result = copy_char_pattern(slice, buffer, size, CHAR_LOAD);
        // The slice has at most 40 bytes, so 48 and 49 must be refused. With an empty image only
        // size 0 fits, and the call returns 0.
        const bool fits = size >= 0 && static_cast<std::size_t>(size) <= slice.size() && size <= 48;
        FUZZ_CHECK(result == (fits ? size : -1));
        // Skips size 0, where an empty slice may have a null pointer that memcmp must not be
        // given.
        if (fits && size > 0)
            FUZZ_CHECK(std::memcmp(buffer, slice.data(), static_cast<std::size_t>(size)) == 0);
        // Bytes past the copied size must keep the filler; after a refusal that means the whole
        // buffer.
        for (std::size_t i = fits ? static_cast<std::size_t>(size) : 0; i < sizeof buffer; ++i)
            FUZZ_CHECK(buffer[i] == 0xA5);
        std::memset(buffer, 0xA5, sizeof buffer);
        // 7 stands for no valid direction: the call must fail, or may return 0 for size 0, and in
        // neither case touch the buffer.
        const std::int32_t refused = copy_char_pattern(slice, buffer, size, 7);
        FUZZ_CHECK(refused == -1 || (size == 0 && refused == 0));
        for (const std::uint8_t byte : buffer)
            FUZZ_CHECK(byte == 0xA5);
    }
    // Checked again because the helper was given a writable slice of the image, which neither
    // loads nor refused calls may change.
    FUZZ_CHECK(std::equal(image.begin(), image.end(), data.begin(), data.end()));
}

}  // namespace fuzz_checks
