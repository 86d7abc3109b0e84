/*
 * Works out from an image's bytes alone where a glyph or cell lies; the image is not changed. For
 * FONTX2 the header gives the glyph size and the CodeTable a slot, which fontx2_glyph turns into
 * an offset and tests against the image's end. For BTRON a btron_grid takes the header fields
 * once, and cell then turns a code into a cell number and that into an offset. The grid does not
 * follow later changes to the image, so it must be built anew when header bytes change.
 */
#include "font_models.h"

#include "font_builders.h"
#include "char_codes.h"

namespace model {

std::int64_t fontx2_row_bytes(std::span<const std::uint8_t> image)
{
    // Rounded up to whole bytes: a width of 12 gives 19 / 8 = 2.
    return (read_u8(image, 14) + 7) / 8;
}

std::int64_t fontx2_glyph_bytes(std::span<const std::uint8_t> image)
{
    return read_u8(image, 15) * fontx2_row_bytes(image);
}

std::int64_t fontx2_glyph_area(std::span<const std::uint8_t> image)
{
    return read_u8(image, 16) == 1 ? 18 + 4 * std::int64_t{read_u8(image, 17)} : 17;
}

std::int64_t fontx2_slots(std::span<const std::uint8_t> image)
{
    std::int64_t slots = 0;
    for (std::uint32_t i = 0; i < read_u8(image, 17); ++i) {
        const std::uint32_t start = read_u16(image, 18 + 4 * i);
        const std::uint32_t end = read_u16(image, 20 + 4 * i);
        // The values are unsigned: without this test an entry from 0x50 to 0x40 would add
        // 0xFFFFFFF1 slots instead of none.
        if (end >= start)
            slots += end - start + 1;
    }
    return slots;
}

std::int64_t fontx2_declared_bytes(std::span<const std::uint8_t> image)
{
    switch (read_u8(image, 16)) {
    case 0:
        return 17 + 256 * fontx2_glyph_bytes(image);
    case 1:
        return fontx2_glyph_area(image) + fontx2_slots(image) * fontx2_glyph_bytes(image);
    default:
        return -1;
    }
}

std::int64_t fontx2_sjis_slot(std::span<const std::uint8_t> image, std::uint32_t sjis)
{
    std::int64_t slot = 0;
    for (std::uint32_t i = 0; i < read_u8(image, 17); ++i) {
        const std::uint32_t start = read_u16(image, 18 + 4 * i);
        const std::uint32_t end = read_u16(image, 20 + 4 * i);
        if (end < start)
            continue;
        if (start <= sjis && sjis <= end)
            return slot + sjis - start;
        slot += end - start + 1;
    }
    return -1;
}

glyph_place fontx2_glyph(std::span<const std::uint8_t> image, std::int32_t code, bool table_code)
{
    glyph_place place;
    const auto size = static_cast<std::int64_t>(image.size());
    if (size < 17)
        return place;
    const std::int64_t g = fontx2_glyph_bytes(image);
    std::int64_t slot = -1;
    if (read_u8(image, 16) == 0) {
        if (code < 0 || code > 255)
            return place;
        slot = code;
    } else if (read_u8(image, 16) == 1) {
        if (fontx2_glyph_area(image) > size)
            return place;
        const auto sjis = static_cast<std::uint32_t>(table_code ? code : jis_to_sjis(code));
        if (sjis == 0)
            return place;
        slot = fontx2_sjis_slot(image, sjis);
    }
    // With entries 0x8140-0x8142 and 0x8150-0x8151 and glyphs of 32 bytes, 0x8151 has slot 4 and
    // lies at 26 + 4 * 32 = 154. A slot of -1, from a code not in the table or an unknown
    // CodeType, is turned down by the next test.
    const std::int64_t offset = fontx2_glyph_area(image) + slot * g;
    if (slot < 0 || offset + g > size)
        return place;
    place.found = true;
    place.first = offset;
    place.lines = 1;
    place.line_bytes = g;
    place.pitch = g;
    return place;
}

std::optional<std::int64_t> jis_plane_position(std::int64_t code)
{
    const std::int64_t row = (code >> 8) & 0xFF;
    const std::int64_t cell = code & 0xFF;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return std::nullopt;
    // Counted along the plane: whole rows before this one, then cells.
    std::int64_t position = 0;
    for (std::int64_t r = 0x21; r < row; ++r)
        position += 0x7E - 0x21 + 1;
    return position + (cell - 0x21);
}

std::int64_t btron_cell_number(std::int64_t code, std::int64_t top)
{
    const std::optional<std::int64_t> at = jis_plane_position(code);
    const std::optional<std::int64_t> first = jis_plane_position(top);
    if (at && first)
        return *at - *first;
    // Off the plane the cells are numbered by the row and cell bytes alone,
    // so a cell byte outside 0x21-0x7E lands in a neighbouring row's cell.
    return (((code >> 8) & 0xFF) - ((top >> 8) & 0xFF)) * 94 + ((code & 0xFF) - (top & 0xFF));
}

std::int64_t btron_cell_offset(std::int64_t grid, std::int64_t k, std::int64_t h, std::int64_t b, std::int64_t r)
{
    // With b = 2, r = 188 and h = 16 a band holds 94 cells, so k = 95 lies 2 + 16 * 188 = 3010
    // bytes into the grid. The caller must ensure b >= 1 and r >= b, or r / b can be zero and the
    // division fails.
    return grid + (k % (r / b)) * b + (k / (r / b)) * h * r;
}

btron_grid::btron_grid(std::span<const std::uint8_t> image)
{
    size = static_cast<std::int64_t>(image.size());
    header = read_s32(image, 116);
    // Returning here leaves usable false, but header is already set, and system_font_fits reads it
    // even then.
    if (size < 128 || header < 0 || header + 8 > size)
        return;
    top = read_u16(image, 100);
    bottom = read_u16(image, 102);
    h = read_u8(image, header);
    b = read_u8(image, header + 1) / 8;
    r = read_s16(image, header + 2);
    d = read_s16(image, header + 6);
    usable = b >= 1 && r >= b;
}

glyph_place btron_grid::cell(std::int32_t code) const
{
    glyph_place place;
    if (!usable || code < top || code > bottom)
        return place;
    const std::int64_t k = btron_cell_number(code, top);
    // A code above top can still come out negative: with top 0x217E, code 0x2200 gives 94 + 0x00 -
    // 0x7E = -32.
    if (k < 0)
        return place;
    const std::int64_t first = btron_cell_offset(header + d, k, h, b, r);
    // The last line needs b bytes, not a full pitch of r.
    if (h > 0 && (first < 0 || first + (h - 1) * r + b > size))
        return place;
    place.found = true;
    place.first = first;
    place.lines = h;
    place.line_bytes = b;
    place.pitch = r;
    return place;
}

}  // namespace model
