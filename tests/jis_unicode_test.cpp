/*
 * Checks the tables between JIS codes and Unicode in three ways: against the system's iconv,
 * against themselves in both directions, and against fixed samples. A lookup that finds nothing
 * gives -1, so the loops over whole ranges count the hits as well as compare them. The last test
 * covers the second code point that stands for some characters, and ties it to the main table.
 */
#include <cstdint>
#include <cstdio>
#include <string>

#include <iconv.h>

#include <gtest/gtest.h>

#include "jis_unicode.h"

namespace {

// The plane has 94 x 94 = 8836 cells; the other 1957 hold no character and must give -1.
constexpr int jis0208_characters = 6879;

// The scalar glibc's converter gives for one EUC-JP character, -1 if it
// refuses the bytes.
std::int32_t iconv_scalar(iconv_t cd, const std::string& bytes)
{
    // iconv takes a pointer to non-const input, so it works on a copy.
    std::string in = bytes;
    unsigned char out[16] = {};
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    // A call without input puts the converter back in its initial state, so bytes refused in an
    // earlier call cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Success means that all input was used and exactly one 4-byte scalar came out; a sequence
    // that gives two characters counts as refused.
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) || in_left != 0
        || sizeof out - out_left != 4)
        return -1;
    // UTF-32LE puts the low byte first. The top byte is made unsigned before the shift, since
    // shifting it as an int could reach the sign bit.
    return static_cast<std::int32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24);
}

struct iconv_handle {
    iconv_t cd = iconv_open("UTF-32LE", "EUC-JP");
    // iconv_open reports failure as -1 cast to the handle type, not as null, and such a value must
    // not be closed.
    ~iconv_handle()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

std::string hex(std::int32_t value)
{
    char text[16];
    // A value of -1 prints as FFFFFFFF, which still fits the buffer.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

TEST(Jis0208Unicode, AgreesWithGlibcIconvOnEveryCodeOfThePlane)
{
    const iconv_handle conv;
    if (conv.cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no EUC-JP converter here";
    std::string differences;
    int mapped = 0;
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const std::int32_t jis = row << 8 | cell;
            // EUC-JP is the JIS code with the high bit set in both bytes: 0x2422 becomes 0xA4
            // 0xA2.
            const std::string euc = {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
            const std::int32_t ours = jis0208_to_unicode(jis);
            const std::int32_t theirs = iconv_scalar(conv.cd, euc);
            mapped += ours >= 0;
            // Differences are gathered instead of asserted one by one, so a single run lists them
            // all. Two refusals, -1 on both sides, count as agreement.
            if (ours != theirs)
                differences += " " + hex(jis) + ":" + hex(ours) + "/" + hex(theirs);
        }
    }
    // EUC-JP gives the half-width katakana after 0x8E.
    for (int code = 0xA1; code <= 0xDF; ++code) {
        const std::string euc = {'\x8E', static_cast<char>(code)};
        if (jis0201_to_unicode(code) != iconv_scalar(conv.cd, euc))
            differences += " 8E" + hex(code);
    }
    EXPECT_EQ(mapped, jis0208_characters);
    EXPECT_EQ(differences, "");
}

TEST(Jis0208Unicode, EveryCharacterGoesToUnicodeAndBack)
{
    int mapped = 0;
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const std::int32_t jis = row << 8 | cell;
            const std::int32_t ucs = jis0208_to_unicode(jis);
            if (ucs < 0)
                continue;
            ++mapped;
            ASSERT_EQ(unicode_to_jis0208(ucs), jis) << hex(jis);
        }
    }
    EXPECT_EQ(mapped, jis0208_characters);
    // No scalar outside the table finds a code.
    int found = 0;
    // The range runs one past each end of Unicode. With both counts equal and each hit leading
    // back to its scalar, the two lookups are exact inverses.
    for (std::int32_t ucs = -1; ucs <= 0x110000; ++ucs) {
        const std::int32_t jis = unicode_to_jis0208(ucs);
        if (jis < 0)
            continue;
        ++found;
        ASSERT_EQ(jis0208_to_unicode(jis), ucs) << hex(ucs);
    }
    EXPECT_EQ(found, jis0208_characters);
}

TEST(Jis0208Unicode, KnowsTheCharactersFontsDisagreeOn)
{
    struct sample {
        std::int32_t jis, ucs;
    };
    // Converters differ on these; 0x2140 is the fullwidth reverse solidus, not
    // the ASCII backslash a single-byte font holds under 0x5C.
    const sample samples[] = {
        {0x2121, 0x3000}, {0x213D, 0x2015}, {0x2140, 0xFF3C}, {0x2141, 0x301C}, {0x2142, 0x2016},
        {0x215D, 0x2212}, {0x216F, 0xFFE5}, {0x2171, 0x00A2}, {0x2172, 0x00A3}, {0x224C, 0x00AC},
        {0x2422, 0x3042}, {0x3021, 0x4E9C}, {0x4F53, 0x8155}, {0x7426, 0x7199},
    };
    for (const auto& s : samples) {
        EXPECT_EQ(jis0208_to_unicode(s.jis), s.ucs) << hex(s.jis);
        EXPECT_EQ(unicode_to_jis0208(s.ucs), s.jis) << hex(s.ucs);
    }
}

TEST(Jis0208Unicode, GivesMinusOneOffThePlaneAndInItsGaps)
{
    // 0x222F, 0x2921, 0x4F54 and 0x7427 are empty cells inside the plane. 0x12121 would pass for
    // 0x2121 if the value were cut to 16 bits.
    for (const std::int32_t jis : {-1, 0, 0x2120, 0x217F, 0x2021, 0x7F21, 0x222F, 0x2921, 0x4F54, 0x7427, 0x7E7E,
                                   0x12121, INT32_MIN})
        EXPECT_EQ(jis0208_to_unicode(jis), -1) << hex(jis);
    // 0x13000 must not be cut to 0x3000, which does have a code. 0x5C has none here because 0x2140
    // goes with 0xFF3C.
    for (const std::int32_t ucs : {-1, 0, 0x41, 0x5C, 0xFF61, 0xFF5E, 0x10000 + 0x3000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(unicode_to_jis0208(ucs), -1) << hex(ucs);
}

TEST(Jis0201Unicode, MapsAsciiAndTheHalfWidthKatakanaBothWays)
{
    struct sample {
        std::int32_t code, ucs;
    };
    const sample samples[] = {
        {0x20, 0x20}, {0x41, 0x41}, {0x5C, 0x5C}, {0x7E, 0x7E}, {0xA1, 0xFF61}, {0xB1, 0xFF71}, {0xDF, 0xFF9F},
    };
    for (const auto& s : samples) {
        EXPECT_EQ(jis0201_to_unicode(s.code), s.ucs) << hex(s.code);
        EXPECT_EQ(unicode_to_jis0201(s.ucs), s.code) << hex(s.ucs);
    }
    // 0x120 would read as a space if only its low byte were looked at.
    for (const std::int32_t code : {-1, 0x00, 0x1F, 0x7F, 0x80, 0xA0, 0xE0, 0xFF, 0x100, 0x120, INT32_MIN})
        EXPECT_EQ(jis0201_to_unicode(code), -1) << hex(code);
    // 0xA5 and 0x203E are the yen sign and overline that JIS X 0201 puts at 0x5C and 0x7E. This
    // table keeps ASCII there, so neither finds a code.
    for (const std::int32_t ucs : {-1, 0x1F, 0x7F, 0xA5, 0x203E, 0xFF60, 0xFFA0, 0xFF21, INT32_MAX})
        EXPECT_EQ(unicode_to_jis0201(ucs), -1) << hex(ucs);
    for (std::int32_t code = 0; code <= 0xFF; ++code) {
        const std::int32_t ucs = jis0201_to_unicode(code);
        if (ucs >= 0) {
            EXPECT_EQ(unicode_to_jis0201(ucs), code) << hex(code);
        }
    }
}

TEST(UnicodeAlternate, PairsEachTableCharacterWithTheCodePointFontsUseInstead)
{
    struct pair {
        std::int32_t in_table, other;
    };
    const pair pairs[] = {
        {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x2015, 0x2014},
        {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2},
    };
    // The lookup has to work from either side of a pair, since a font may hold the glyph under
    // either code point.
    for (const auto& p : pairs) {
        EXPECT_EQ(unicode_alternate(p.in_table), p.other) << hex(p.in_table);
        EXPECT_EQ(unicode_alternate(p.other), p.in_table) << hex(p.other);
        // A font's glyph found under the alternate must stand for this
        // character alone, or the fallback would pick another code's glyph.
        EXPECT_GE(unicode_to_jis0208(p.in_table), 0) << hex(p.in_table);
        EXPECT_EQ(unicode_to_jis0208(p.other), -1) << hex(p.other);
    }
    // 0xFF3C and 0xFFE5 are in the JIS table but have no alternate, so being in the table is not
    // enough.
    for (const std::int32_t ucs : {-1, 0, 0x41, 0x5C, 0x7E, 0x3000, 0xFF3C, 0xFFE5, INT32_MAX})
        EXPECT_EQ(unicode_alternate(ucs), -1) << hex(ucs);
}

}  // namespace
