#include "char_codes.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

#include "jis_unicode_table.inc"
#include "jisx0213_plane_table.inc"
#include "windows_plane_table.inc"

// A character set of the plane: each cell's Unicode scalar (0 where the cell
// is empty), and the cells that hold one in the order of their scalars, the
// lower cell first where two hold the same.
struct plane_table {
    std::span<const char32_t, plane_cells> unicode_of_cell;
    std::span<const std::uint16_t> cells_by_unicode;
};

// One line for each plane_set, in its order.
constexpr plane_table plane_tables[] = {
    {unicode_of_jis, jis_by_unicode},            // jis0208
    {unicode_of_windows, windows_by_unicode},    // windows
    {unicode_of_jisx0213, jisx0213_by_unicode},  // jisx0213
};

const plane_table& table_of(plane_set set)
{
    return plane_tables[static_cast<std::size_t>(set)];
}

// Two codes that stand for each other.
struct code_pair {
    std::uint16_t a, b;
};

// One of each pair is the table's own scalar, the other the one many fonts and
// converters use instead.
constexpr code_pair alternates[] = {
    {0x301C, 0xFF5E},  // WAVE DASH, FULLWIDTH TILDE
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE, PARALLEL TO
    {0x2212, 0xFF0D},  // MINUS SIGN, FULLWIDTH HYPHEN-MINUS
    {0x2014, 0x2015},  // EM DASH, HORIZONTAL BAR
    {0x00A2, 0xFFE0},  // CENT SIGN, FULLWIDTH CENT SIGN
    {0x00A3, 0xFFE1},  // POUND SIGN, FULLWIDTH POUND SIGN
    {0x00AC, 0xFFE2},  // NOT SIGN, FULLWIDTH NOT SIGN
};

// Each pair's codes, the first in the plane's lower rows (鯵 0x3033 and 鰺
// 0x724D, ...); tests/debian_fonts_test.cpp holds them to the glyphs of a
// 1978 font and a JIS X 0208 one.
constexpr code_pair jis1978_pairs[jis1978_swapped_pairs] = {
    {0x3033, 0x724D}, {0x3229, 0x7274}, {0x3342, 0x695A}, {0x3349, 0x5978}, {0x3376, 0x635E}, {0x3443, 0x5E75},
    {0x3452, 0x6B5D}, {0x375B, 0x7074}, {0x395C, 0x6268}, {0x3C49, 0x6922}, {0x3F59, 0x7057}, {0x4128, 0x6C4D},
    {0x445B, 0x5464}, {0x4557, 0x626A}, {0x456E, 0x5B6D}, {0x4573, 0x5E39}, {0x4676, 0x6D6E}, {0x4768, 0x6A24},
    {0x4930, 0x5B58}, {0x4B79, 0x5056}, {0x4C79, 0x692E}, {0x4F36, 0x6446},
};

// The other code of the pair that holds `code`, -1 where none does.
std::int32_t partner_in(std::span<const code_pair> pairs, std::int32_t code)
{
    for (const code_pair& pair : pairs) {
        if (code == pair.a)
            return pair.b;
        if (code == pair.b)
            return pair.a;
    }
    return -1;
}

// JIS code of the full-width form of each single-byte code.
// Rows 0x, 1x, 8x, 9x, Ex and Fx are zero throughout.
constexpr std::array<std::uint16_t, 256> full_width_codes = {
    // 0x00-0x1F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x20-0x7F: 0x5C is the yen sign and 0x7E the overline in JIS X 0201
    0x2121, 0x212A, 0x2149, 0x2174, 0x2170, 0x2173, 0x2175, 0x2147,
    0x214A, 0x214B, 0x2176, 0x215C, 0x2124, 0x215D, 0x2125, 0x213F,
    0x2330, 0x2331, 0x2332, 0x2333, 0x2334, 0x2335, 0x2336, 0x2337,
    0x2338, 0x2339, 0x2127, 0x2128, 0x2163, 0x2161, 0x2164, 0x2129,
    0x2177, 0x2341, 0x2342, 0x2343, 0x2344, 0x2345, 0x2346, 0x2347,
    0x2348, 0x2349, 0x234A, 0x234B, 0x234C, 0x234D, 0x234E, 0x234F,
    0x2350, 0x2351, 0x2352, 0x2353, 0x2354, 0x2355, 0x2356, 0x2357,
    0x2358, 0x2359, 0x235A, 0x214E, 0x216F, 0x214F, 0x2130, 0x2132,
    0x2146, 0x2361, 0x2362, 0x2363, 0x2364, 0x2365, 0x2366, 0x2367,
    0x2368, 0x2369, 0x236A, 0x236B, 0x236C, 0x236D, 0x236E, 0x236F,
    0x2370, 0x2371, 0x2372, 0x2373, 0x2374, 0x2375, 0x2376, 0x2377,
    0x2378, 0x2379, 0x237A, 0x2150, 0x2143, 0x2151, 0x2131, 0,
    // 0x80-0x9F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0-0xDF: half-width katakana and punctuation
    0,      0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521,
    0x2523, 0x2525, 0x2527, 0x2529, 0x2563, 0x2565, 0x2567, 0x2543,
    0x213C, 0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D,
    0x252F, 0x2531, 0x2533, 0x2535, 0x2537, 0x2539, 0x253B, 0x253D,
    0x253F, 0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B, 0x254C,
    0x254D, 0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E,
    0x255F, 0x2560, 0x2561, 0x2562, 0x2564, 0x2566, 0x2568, 0x2569,
    0x256A, 0x256B, 0x256C, 0x256D, 0x256F, 0x2573, 0x212B, 0x212C,
    // 0xE0-0xFF
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

constexpr std::int32_t yen_sign = 0xA5;
constexpr std::int32_t overline = 0x203E;

}  // namespace

bool in_ranges(std::span<const code_range> ranges, std::int32_t code)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const code_range& r) { return code >= r.start && code <= r.end; });
}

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
        cell = trail - 0x20;
    } else {
        cell = trail - 0x7E;
        ++row;
    }
    return static_cast<std::int32_t>((row << 8) | cell);
}

std::int32_t jis_to_sjis(std::int32_t code)
{
    const std::int32_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(code) & 0xFFFF);
    if (!in_plane(low))
        return 0;
    const unsigned row = static_cast<unsigned>(low) >> 8;
    const unsigned cell = static_cast<unsigned>(low) & 0xFF;
    const unsigned lead = (row - 1) / 2 + (row < 0x5F ? 0x71 : 0xB1);
    unsigned trail;
    if (row % 2 != 0)
        trail = cell + 0x1F + (cell >= 0x60 ? 1 : 0);
    else
        trail = cell + 0x7E;
    return static_cast<std::int32_t>((lead << 8) | trail);
}

std::int32_t plane_to_unicode(plane_set set, std::int32_t jis)
{
    if (!in_plane(jis))
        return -1;
    const char32_t ucs = table_of(set).unicode_of_cell[plane_index(jis)];
    return ucs == 0 ? -1 : static_cast<std::int32_t>(ucs);
}

std::int32_t unicode_to_plane(plane_set set, std::int32_t ucs)
{
    if (ucs <= 0)
        return -1;
    const plane_table& table = table_of(set);
    const auto scalar = [&table](std::uint16_t jis) {
        return static_cast<std::int32_t>(table.unicode_of_cell[plane_index(jis)]);
    };
    const auto cells = table.cells_by_unicode;
    const auto found = std::lower_bound(cells.begin(), cells.end(), ucs,
                                        [&](std::uint16_t jis, std::int32_t u) { return scalar(jis) < u; });
    if (found == cells.end() || scalar(*found) != ucs)
        return -1;
    return *found;
}

std::int32_t jis0201_to_unicode(std::int32_t code)
{
    if (code >= 0x20 && code <= 0x7E)
        return code;
    if (code >= 0xA1 && code <= 0xDF)
        return code - 0xA1 + 0xFF61;
    return -1;
}

std::int32_t unicode_to_jis0201(std::int32_t ucs)
{
    if (ucs >= 0x20 && ucs <= 0x7E)
        return ucs;
    if (ucs >= 0xFF61 && ucs <= 0xFF9F)
        return ucs - 0xFF61 + 0xA1;
    return -1;
}

std::int32_t jis0201_roman_unicode(std::int32_t code)
{
    return code == 0x5C ? yen_sign : code == 0x7E ? overline : -1;
}

std::int32_t unicode_to_jis0201_roman(std::int32_t ucs)
{
    return ucs == yen_sign ? 0x5C : ucs == overline ? 0x7E : -1;
}

std::int32_t unicode_alternate(std::int32_t ucs)
{
    return partner_in(alternates, ucs);
}

std::int32_t jis1978_code(std::int32_t jis0208)
{
    const std::int32_t other = partner_in(jis1978_pairs, jis0208);
    return other >= 0 ? other : jis0208;
}

namespace {

bool is_scalar(std::int32_t code)
{
    return code >= 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Each coding's way to Unicode and back, in the order of glyph_coding.
struct coding_maps {
    std::int32_t (*to_unicode)(plane_set, std::int32_t);
    std::int32_t (*from_unicode)(plane_set, std::int32_t);
};
constexpr coding_maps maps_of_coding[] = {
    {plane_to_unicode, unicode_to_plane},
    {[](plane_set, std::int32_t code) { return jis0201_to_unicode(code); },
     [](plane_set, std::int32_t ucs) { return unicode_to_jis0201(ucs); }},
    {[](plane_set, std::int32_t code) { return is_scalar(code) ? code : -1; },
     [](plane_set, std::int32_t ucs) { return is_scalar(ucs) ? ucs : -1; }},
};

const coding_maps& maps_of(glyph_coding coding)
{
    return maps_of_coding[static_cast<std::size_t>(coding)];
}

}  // namespace

std::int32_t unicode_of(glyph_coding coding, std::int32_t code, plane_set plane)
{
    return maps_of(coding).to_unicode(plane, code);
}

std::int32_t code_of_unicode(glyph_coding coding, std::int32_t ucs, plane_set plane)
{
    return maps_of(coding).from_unicode(plane, ucs);
}

std::int32_t code_of_character(glyph_coding coding, std::int32_t ucs, plane_set plane)
{
    const std::int32_t code = code_of_unicode(coding, ucs, plane);
    if (code >= 0)
        return code;
    const std::int32_t alternate = unicode_alternate(ucs);
    return alternate >= 0 ? code_of_unicode(coding, alternate, plane) : -1;
}

code_names names_of_code(glyph_coding coding, std::int32_t code, plane_set plane)
{
    if (coding == glyph_coding::single_byte)
        return {code, code, jis0201_to_unicode(code)};
    const std::int32_t jis = coding == glyph_coding::unicode ? unicode_to_plane(plane, code) : code;
    const std::int32_t sjis = jis < 0 ? 0 : jis_to_sjis(jis);
    return {jis, sjis == 0 ? -1 : sjis, unicode_of(coding, code, plane)};
}

std::int32_t hankaku_to_jis(std::int32_t code)
{
    if (code < 0 || code > 255)
        return 0;
    return full_width_codes[static_cast<std::size_t>(code)];
}
