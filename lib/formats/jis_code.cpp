/*
 * Converts between the two codes by arithmetic alone: one lead byte covers two JIS rows, the odd
 * row in the lower trail bytes and the even one from 0x9F up.
 */
#include "jis_code.h"

std::int32_t sjis_to_jis(std::int32_t code)
{
    const unsigned lead = (static_cast<std::uint32_t>(code) >> 8) & 0xFF;
    const unsigned trail = static_cast<std::uint32_t>(code) & 0xFF;
    const bool lead_ok = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const bool trail_ok = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    if (!lead_ok || !trail_ok)
        return 0;
    // Lead bytes 0xF0-0xFC run on past row 0x7E; callers rely on getting those rows.
    unsigned row = 2 * (lead - (lead >= 0xA0 ? 0xB1 : 0x71)) + 1;
    unsigned cell;
    if (trail < 0x7F) {
        cell = trail - 0x1F;
    } else if (trail < 0x9F) {
        // Trail byte 0x7F is skipped, so cells from 0x60 on sit one higher.
        cell = trail - 0x20;
    } else {
        // For 0x889F the row starts as 0x2F, the cell is 0x21 and the row steps to 0x30: 0x3021.
        cell = trail - 0x7E;
        ++row;
    }
    return static_cast<std::int32_t>((row << 8) | cell);
}

std::int32_t jis_to_sjis(std::int32_t code)
{
    const unsigned row = (static_cast<std::uint32_t>(code) >> 8) & 0xFF;
    const unsigned cell = static_cast<std::uint32_t>(code) & 0xFF;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return 0;
    // Row 0x5F gives 0x2F + 0xB1 = 0xE0, past the gap after 0x9F.
    const unsigned lead = (row - 1) / 2 + (row < 0x5F ? 0x71 : 0xB1);
    unsigned trail;
    if (row % 2 != 0)
        trail = cell + 0x1F + (cell >= 0x60 ? 1 : 0);
    else
        trail = cell + 0x7E;
    return static_cast<std::int32_t>((lead << 8) | trail);
}
