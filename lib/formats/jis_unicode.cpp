#include "jis_unicode.h"

#include <algorithm>
#include <iterator>

namespace {

#include "jis_unicode_table.inc"

// One of each pair is the table's own scalar, the other the one many fonts and
// converters use instead.
struct alternate_pair {
    std::uint16_t a, b;
};
constexpr alternate_pair alternates[] = {
    {0x301C, 0xFF5E},  // WAVE DASH, FULLWIDTH TILDE
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE, PARALLEL TO
    {0x2212, 0xFF0D},  // MINUS SIGN, FULLWIDTH HYPHEN-MINUS
    {0x2014, 0x2015},  // EM DASH, HORIZONTAL BAR
    {0x00A2, 0xFFE0},  // CENT SIGN, FULLWIDTH CENT SIGN
    {0x00A3, 0xFFE1},  // POUND SIGN, FULLWIDTH POUND SIGN
    {0x00AC, 0xFFE2},  // NOT SIGN, FULLWIDTH NOT SIGN
};

}  // namespace

std::int32_t jis0208_to_unicode(std::int32_t jis)
{
    const std::int32_t row = jis >> 8;
    const std::int32_t cell = jis & 0xFF;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return -1;
    const std::uint16_t ucs = unicode_of_jis[(row - 0x21) * 94 + (cell - 0x21)];
    return ucs == 0 ? -1 : ucs;
}

std::int32_t unicode_to_jis0208(std::int32_t ucs)
{
    if (ucs <= 0 || ucs > 0xFFFF)
        return -1;
    const auto* found = std::lower_bound(std::begin(jis_by_unicode), std::end(jis_by_unicode), ucs,
                                         [](std::uint16_t jis, std::int32_t u) { return jis0208_to_unicode(jis) < u; });
    if (found == std::end(jis_by_unicode) || jis0208_to_unicode(*found) != ucs)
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

std::int32_t jis0201_roman_unicode(std::int32_t code)
{
    return code == 0x5C ? 0xA5 : code == 0x7E ? 0x203E : -1;
}

std::int32_t unicode_to_jis0201(std::int32_t ucs)
{
    if (ucs >= 0x20 && ucs <= 0x7E)
        return ucs;
    if (ucs >= 0xFF61 && ucs <= 0xFF9F)
        return ucs - 0xFF61 + 0xA1;
    return -1;
}

std::int32_t unicode_alternate(std::int32_t ucs)
{
    for (const auto& pair : alternates) {
        if (ucs == pair.a)
            return pair.b;
        if (ucs == pair.b)
            return pair.a;
    }
    return -1;
}
