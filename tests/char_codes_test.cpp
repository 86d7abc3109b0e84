/*
 * Checks conversions between Shift_JIS, JIS, Unicode and single-byte codes by pinned samples and
 * by exhaustive walks over the 94 by 94 plane. A walk takes a code one way and back, and counts
 * the hits, so that a lost or doubled entry shows. The Unicode tables are also compared with the
 * system's iconv, through a handle that closes itself and helpers that turn one character's bytes
 * into code points; where a converter is not installed, the test is skipped. The 16-bit
 * conversions report a missing code as 0, the Unicode ones as -1.
 */
#include <climits>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <iconv.h>

#include <gtest/gtest.h>

#include "char_codes.h"

namespace {

// The samples sit on both sides of each break in the coding. Trail bytes skip 0x7F, so 0x817E
// gives cell 0x5F and 0x8180 cell 0x60. One lead byte covers two rows, the second from trail 0x9F:
// 0x819E ends row 0x21 and 0x819F starts row 0x22. Lead bytes jump from 0x9F to 0xE0 while the
// rows run on from 0x5E to 0x5F. Leads from 0xF0 up give rows above 0x7E, outside the plane.
TEST(SjisToJis, ConvertsTheCornersOfEachByteRange)
{
    struct sample {
        std::uint32_t sjis;
        std::uint16_t jis;
    };
    const sample samples[] = {
        {0x8140, 0x2121}, {0x817E, 0x215F}, {0x8180, 0x2160}, {0x819E, 0x217E}, {0x819F, 0x2221},
        {0x81FC, 0x227E}, {0x889F, 0x3021}, {0x9FFC, 0x5E7E}, {0xE040, 0x5F21}, {0xEAA4, 0x7426},
        {0xEFFC, 0x7E7E}, {0xF040, 0x7F21}, {0xFC4B, 0x972C},
        // Only the low 16 bits count.
        {0x18140, 0x2121},
    };
    for (const auto& s : samples)
        EXPECT_EQ(sjis_to_jis(s.sjis), s.jis) << std::hex << s.sjis;
}

// Each code has one byte out of range: leads 0x80, 0xA0, 0xDF and 0xFD lie just beside the two
// lead ranges, and trails 0x3F, 0x7F and 0xFD just beside the trail ranges.
TEST(SjisToJis, GivesZeroOutsideTheLeadAndTrailRanges)
{
    for (const std::uint32_t code : {0x0000u, 0x8040u, 0xA040u, 0xDF40u, 0xFD40u, 0x813Fu, 0x817Fu, 0x81FDu, 0x4141u})
        EXPECT_EQ(sjis_to_jis(code), 0) << std::hex << code;
}

// Rows and cells both run from 0x21 to 0x7E; the samples step one past either end of each. 0x7F21
// is refused here although sjis_to_jis can return it, so codes from lead 0xF0 up do not make the
// round trip.
TEST(JisToSjis, GivesZeroOutsideThePlane)
{
    for (const std::uint32_t code : {0x0000u, 0x2120u, 0x217Fu, 0x2021u, 0x7F21u, 0x7E7Fu})
        EXPECT_EQ(jis_to_sjis(code), 0) << std::hex << code;
}

// Getting the same code back for each cell also proves that no two cells share a Shift_JIS code.
TEST(JisCode, EveryCodeOfThePlaneGoesToShiftJisAndBack)
{
    for (std::uint32_t row = 0x21; row <= 0x7E; ++row) {
        for (std::uint32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const std::uint32_t jis = (row << 8) | cell;
            const std::uint16_t sjis = jis_to_sjis(jis);
            ASSERT_LT(sjis >> 8, 0xF0u) << std::hex << jis;
            ASSERT_NE(sjis & 0xFF, 0x7Fu) << std::hex << jis;
            ASSERT_EQ(sjis_to_jis(sjis), jis) << std::hex << jis;
        }
    }
}

TEST(JisCode, EveryValidShiftJisCodeBelowF0GoesToJisAndBack)
{
    int valid = 0;
    // Stops at 0xEFFF because lead 0xF0 already gives row 0x7F, which jis_to_sjis answers with 0.
    for (std::uint32_t sjis = 0x8100; sjis <= 0xEFFF; ++sjis) {
        const std::uint16_t jis = sjis_to_jis(sjis);
        if (jis == 0)
            continue;
        ++valid;
        ASSERT_EQ(jis_to_sjis(jis), sjis) << std::hex << sjis;
    }
    // One valid code for each of the 8836 cells: with the round trip above, this shows that
    // sjis_to_jis reaches the whole plane and accepts no second spelling of a cell.
    EXPECT_EQ(valid, 94 * 94);
}


// Expected both from the walk over the cells and from the walk over Unicode, so a change to the
// table that adds or drops a character must change this too.
constexpr int jis0208_characters = 6879;

// The code points glibc's converter gives for the bytes of one character,
// none if it refuses them.
std::vector<std::int32_t> iconv_text(iconv_t cd, const std::string& bytes)
{
    // iconv takes a pointer to non-const bytes and moves it forward, so it works on a copy.
    std::string in = bytes;
    // Room for four UTF-32 code points; a longer result makes iconv fail, which counts as a
    // refusal.
    unsigned char out[16] = {};
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    // A call without input puts the converter back into its initial state, so that a refused
    // character cannot affect the next one read through the same handle.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::int32_t> text;
    // Bytes left unread count as a refusal too, since the input is meant to be exactly one
    // character.
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
        return text;
    // Joins four bytes, lowest first, as UTF-32LE stores them. The top byte is widened to unsigned
    // before its shift, because a value of 0x80 or more shifted by 24 would not fit an int.
    for (std::size_t i = 0; i + 4 <= sizeof out - out_left; i += 4)
        text.push_back(static_cast<std::int32_t>(out[i] | out[i + 1] << 8 | out[i + 2] << 16 |
                                                 static_cast<std::uint32_t>(out[i + 3]) << 24));
    return text;
}

// The scalar of one character, -1 if iconv refuses the bytes or gives more.
std::int32_t iconv_scalar(iconv_t cd, const std::string& bytes)
{
    const std::vector<std::int32_t> text = iconv_text(cd, bytes);
    // The -1 matches what the tables return for an empty cell, so a cell that both sides lack
    // compares equal.
    return text.size() == 1 ? text[0] : -1;
}

// Owns the conversion descriptor. Copying is deleted because two copies would close the same
// descriptor twice.
struct iconv_handle {
    iconv_t cd;
    // The byte order is named in the target coding, so the converter writes no byte order mark
    // ahead of the text; iconv_text would take one for a code point.
    explicit iconv_handle(const char* from = "EUC-JP") : cd(iconv_open("UTF-32LE", from)) {}
    ~iconv_handle()
    {
        // iconv_open reports failure as -1, not null, and that value must not be passed to
        // iconv_close. The tests compare with the same value to decide whether to skip.
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    iconv_handle(const iconv_handle&) = delete;
    iconv_handle& operator=(const iconv_handle&) = delete;
};

// Pads to four digits but does not cut longer values: -1 prints as FFFFFFFF, which still fits the
// buffer.
std::string hex(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

TEST(Jis0208Unicode, AgreesWithGlibcIconvOnEveryCodeOfThePlane)
{
    const iconv_handle conv;
    if (conv.cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no EUC-JP converter here";
    // Mismatches are gathered into one string instead of failing one by one, so a single run lists
    // them together. An entry reads code:ours/theirs; 2140:FF3C/005C would mean that the table
    // gives U+FF3C and iconv U+005C.
    std::string differences;
    int mapped = 0;
    for (int row = 0x21; row <= 0x7E; ++row) {
        for (int cell = 0x21; cell <= 0x7E; ++cell) {
            const std::int32_t jis = row << 8 | cell;
            // EUC is the JIS code with the high bit set in both bytes: 0x3021 becomes 0xB0 0xA1.
            const std::string euc = {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
            const std::int32_t ours = jis0208_to_unicode(jis);
            const std::int32_t theirs = iconv_scalar(conv.cd, euc);
            mapped += ours >= 0;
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

// The first loop shows that each mapped cell comes back from Unicode. The second starts from
// Unicode and must find the same number of characters, so the reverse table holds nothing extra.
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
    // Runs from -1 to one past the last code point, 0x10FFFF, so both ends of the range check are
    // crossed.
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
    // 0x222F, 0x2921, 0x4F54, 0x7427 and 0x7E7E are cells inside the plane that hold no character.
    // 0x12121 is 0x2121 with a higher bit set: unlike sjis_to_jis, this function does not drop the
    // upper bits.
    for (const std::int32_t jis : {-1, 0, 0x2120, 0x217F, 0x2021, 0x7F21, 0x222F, 0x2921, 0x4F54, 0x7427, 0x7E7E,
                                   0x12121, INT32_MIN})
        EXPECT_EQ(jis0208_to_unicode(jis), -1) << hex(jis);
    // 0xFF5E is refused although it is the alternate of 0x301C: the plain lookup does not try
    // alternates, code_of_character does. 0x13000 must not be cut down to 0x3000.
    for (const std::int32_t ucs : {-1, 0, 0x41, 0x5C, 0xFF61, 0xFF5E, 0x10000 + 0x3000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(unicode_to_jis0208(ucs), -1) << hex(ucs);
}

// The bytes of a cell in the coding a set's converter reads: Shift_JIS for
// code page 932, EUC for the others.
std::string cell_bytes(plane_set set, std::int32_t jis)
{
    // Cell 0x2D21 is thus sent as 0x87 0x40 for the windows set and as 0xAD 0xA1 for the others.
    if (set == plane_set::windows) {
        const std::int32_t sjis = jis_to_sjis(jis);
        return {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
    }
    return {static_cast<char>(jis >> 8 | 0x80), static_cast<char>((jis & 0xFF) | 0x80)};
}

// Cells that JIS X 0208 fills must keep its character in each set, whatever the converter says,
// while the cells a set adds must agree with the converter. The known departures are pinned as
// exact lists, so both a new one and a vanished one fail the test.
TEST(PlaneSets, AgreeWithGlibcIconvOnEveryCellAndGoBack)
{
    struct set_case {
        plane_set set;
        const char* converter;
        int added;            // cells filled beyond JIS X 0208's
        int sequences;        // of them, a letter and a combining mark
        const char* alternates;  // JIS X 0208's cells the converter gives the alternate of
        const char* repeats;     // cells of a character a lower cell holds too
    };
    // The lists are spelled as the loop builds them, a blank before each code in ascending order.
    // Cell 2141 is an alternate because the table has U+301C there and CP932 gives U+FF5E.
    const set_case cases[] = {
        {plane_set::windows, "CP932", 457, 0, " 2141 2142 215D 2171 2172 224C",
         " 2D70 2D71 2D72 2D75 2D76 2D77 2D7A 2D7B 2D7C"},
        {plane_set::jisx0213, "EUC-JISX0213", 1918, 25, " 213D", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.converter);
        const iconv_handle conv(c.converter);
        if (conv.cd == reinterpret_cast<iconv_t>(-1))
            GTEST_SKIP() << "iconv has no " << c.converter << " converter here";
        std::string differences, alternates, repeats;
        int added = 0;
        int sequences = 0;
        // next_code advances jis in place and returns false after the last cell; -1 makes it start
        // at the first.
        for (std::int32_t jis = -1; next_code(glyph_coding::jis0208, jis);) {
            const std::vector<std::int32_t> theirs = iconv_text(conv.cd, cell_bytes(c.set, jis));
            const std::int32_t ours = plane_to_unicode(c.set, jis);
            const std::int32_t base = jis0208_to_unicode(jis);
            if (base >= 0) {
                // JIS X 0208's cells keep its characters in every set.
                if (ours != base)
                    differences += " " + hex(jis);
                else if (theirs.size() == 1 && theirs[0] == unicode_alternate(base))
                    alternates += " " + hex(jis);
                else if (theirs != std::vector<std::int32_t>{base})
                    differences += " " + hex(jis);
                continue;
            }
            // Reached only by cells that JIS X 0208 leaves empty, so this counts what the set
            // adds, sequences of two code points included.
            added += !theirs.empty();
            sequences += theirs.size() == 2;
            // A cell the converter refuses and one that needs two code points look alike from
            // plane_to_unicode: it returns a single scalar, so both must give -1.
            if (theirs.size() != 1) {
                if (ours != -1)
                    differences += " " + hex(jis);
                continue;
            }
            if (ours != theirs[0]) {
                differences += " " + hex(jis);
                continue;
            }
            // Back to this cell, or to a lower one of the same character.
            const std::int32_t back = unicode_to_plane(c.set, ours);
            // A character held by two cells goes back to the lower one: 0x2D70 gives U+2252, which
            // returns to 0x2262, so 2D70 is listed as a repeat.
            if (back != jis)
                repeats += " " + hex(jis);
            EXPECT_TRUE(back <= jis && plane_to_unicode(c.set, back) == ours) << hex(jis);
        }
        EXPECT_EQ(differences, "");
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(sequences, c.sequences);
        EXPECT_EQ(alternates, c.alternates);
        EXPECT_EQ(repeats, c.repeats);
    }
}

TEST(PlaneSets, KnowTheCharactersOfTheCellsTheyAdd)
{
    struct sample {
        plane_set set;
        std::int32_t jis, ucs;
    };
    const sample samples[] = {
        {plane_set::windows, 0x2D21, 0x2460},   // ①, Shift_JIS 0x8740
        {plane_set::windows, 0x2D6A, 0x3231},   // ㈱
        {plane_set::windows, 0x7921, 0x7E8A},   // 纊, 0xED40
        {plane_set::windows, 0x7C7B, 0xFFE2},   // ￢, 0xEEF9
        {plane_set::windows, 0x2D70, 0x2252},   // ≒, as 0x2262 holds it
        {plane_set::jisx0213, 0x2D21, 0x2460},
        {plane_set::jisx0213, 0x4F54, 0x20B9F}, // beyond the BMP
        {plane_set::jisx0213, 0x2477, -1},      // か with the semi-voiced mark: two code points
        {plane_set::jis0208, 0x2D21, -1},
    };
    for (const auto& s : samples)
        EXPECT_EQ(plane_to_unicode(s.set, s.jis), s.ucs) << hex(s.jis);
    EXPECT_EQ(unicode_to_plane(plane_set::windows, 0x2252), 0x2262);
    // The set decides whether the character is found: the windows set has U+2460 in cell 0x2D21,
    // the default set has no cell for it. The Shift_JIS name 0x8740 follows from that same cell.
    EXPECT_EQ(code_of_character(glyph_coding::jis0208, 0x2460, plane_set::windows), 0x2D21);
    EXPECT_EQ(code_of_character(glyph_coding::jis0208, 0x2460), -1);
    EXPECT_EQ(names_of_code(glyph_coding::unicode, 0x2460, plane_set::windows).sjis, 0x8740);
}

// Here 0x5C and 0x7E are the ASCII characters, so the yen sign U+00A5 and the overline U+203E find
// no code. The reading with those two is left to the separate roman functions.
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
    // 0x120 has the low byte of a valid code, which shows that the upper bits are checked and not
    // masked off.
    for (const std::int32_t code : {-1, 0x00, 0x1F, 0x7F, 0x80, 0xA0, 0xE0, 0xFF, 0x100, 0x120, INT32_MIN})
        EXPECT_EQ(jis0201_to_unicode(code), -1) << hex(code);
    for (const std::int32_t ucs : {-1, 0x1F, 0x7F, 0xA5, 0x203E, 0xFF60, 0xFFA0, 0xFF21, INT32_MAX})
        EXPECT_EQ(unicode_to_jis0201(ucs), -1) << hex(ucs);
    for (std::int32_t code = 0; code <= 0xFF; ++code) {
        const std::int32_t ucs = jis0201_to_unicode(code);
        if (ucs >= 0) {
            EXPECT_EQ(unicode_to_jis0201(ucs), code) << hex(code);
        }
    }
}

// The pairing works both ways, so applying unicode_alternate twice returns the first character.
// Only one side of each pair is in the JIS X 0208 table.
TEST(UnicodeAlternate, PairsEachTableCharacterWithTheCodePointFontsUseInstead)
{
    struct pair {
        std::int32_t in_table, other;
    };
    const pair pairs[] = {
        {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x2015, 0x2014},
        {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(unicode_alternate(p.in_table), p.other) << hex(p.in_table);
        EXPECT_EQ(unicode_alternate(p.other), p.in_table) << hex(p.other);
        // A font's glyph found under the alternate must stand for this
        // character alone, or the fallback would pick another code's glyph.
        EXPECT_GE(unicode_to_jis0208(p.in_table), 0) << hex(p.in_table);
        EXPECT_EQ(unicode_to_jis0208(p.other), -1) << hex(p.other);
    }
    // Includes characters that look like candidates, such as U+FF3C and U+FFE5, but have no pair.
    for (const std::int32_t ucs : {-1, 0, 0x41, 0x5C, 0x7E, 0x3000, 0xFF3C, 0xFFE5, INT32_MAX})
        EXPECT_EQ(unicode_alternate(ucs), -1) << hex(ucs);
}


// States the expected set apart from the table under test: 95 codes from 0x20 to 0x7E and 63 from
// 0xA1 to 0xDF, together the 158 that the test below counts.
bool has_full_width_form(int code)
{
    return (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF);
}

// 0x5C goes to 0x216F, the fullwidth yen sign, whereas jis0201_to_unicode reads the same code as a
// backslash; the two functions are not interchangeable for that code.
TEST(HankakuToJis, MapsEachCodeToItsFullWidthForm)
{
    struct sample {
        int code;
        std::uint16_t jis;
    };
    const sample samples[] = {
        // Where JIS X 0201 is not ASCII, or the nearest-looking JIS X 0208 form is not the one.
        {0x20, 0x2121}, {0x21, 0x212A}, {0x22, 0x2149}, {0x27, 0x2147}, {0x2D, 0x215D}, {0x40, 0x2177},
        {0x5C, 0x216F}, {0x5F, 0x2132}, {0x60, 0x2146}, {0x7E, 0x2131},
        // Half-width katakana: small letters to small letters, marks as characters of their own.
        {0xA1, 0x2123}, {0xA5, 0x2126}, {0xA6, 0x2572}, {0xA7, 0x2521}, {0xAB, 0x2529}, {0xAC, 0x2563},
        {0xAE, 0x2567}, {0xAF, 0x2543}, {0xB0, 0x213C}, {0xB1, 0x2522}, {0xC2, 0x2544}, {0xDD, 0x2573},
        {0xDE, 0x212B}, {0xDF, 0x212C},
    };
    for (const auto& s : samples)
        EXPECT_EQ(hankaku_to_jis(s.code), s.jis) << std::hex << s.code;
}

TEST(HankakuToJis, GivesZeroForCodesWithoutAFullWidthForm)
{
    // These lie inside the 256 entries, at the edges of the two printable ranges; the next list
    // lies outside them. There 0x1041 must not be taken for 0x41.
    for (const int code : {0x00, 0x1F, 0x7F, 0x80, 0x9F, 0xA0, 0xE0, 0xFF})
        EXPECT_EQ(hankaku_to_jis(code), 0) << std::hex << code;
    // Outside the table: nothing is read there.
    for (const int code : {-1, 256, 0x1041, INT_MIN, INT_MAX})
        EXPECT_EQ(hankaku_to_jis(code), 0) << code;
}

TEST(HankakuToJis, GivesDistinctCodesOfThePlaneForExactlyThe158PrintableCodes)
{
    std::set<std::uint16_t> seen;
    for (int code = 0; code < 256; ++code) {
        const std::uint16_t jis = hankaku_to_jis(code);
        ASSERT_EQ(jis != 0, has_full_width_form(code)) << std::hex << code;
        if (jis == 0)
            continue;
        EXPECT_GE(jis >> 8, 0x21) << std::hex << code;
        EXPECT_LE(jis >> 8, 0x7E) << std::hex << code;
        EXPECT_GE(jis & 0xFF, 0x21) << std::hex << code;
        EXPECT_LE(jis & 0xFF, 0x7E) << std::hex << code;
        // insert reports false when the value is already in the set, that is, when two codes share
        // a full-width form.
        EXPECT_TRUE(seen.insert(jis).second) << "second code for " << std::hex << jis;
    }
    EXPECT_EQ(seen.size(), 158u);
}

TEST(HankakuToJis, MapsDigitsAndLatinLettersToRow23AtTheSameLowByte)
{
    for (int code = 0; code < 256; ++code) {
        const bool alnum = (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A) ||
                           (code >= 0x61 && code <= 0x7A);
        if (alnum) {
            // For example 0x41 gives 0x2341: the row byte is 0x23 and the cell byte is the code
            // itself.
            EXPECT_EQ(hankaku_to_jis(code), 0x2300 + code) << std::hex << code;
        }
    }
}

TEST(HankakuToJis, KeepsTheKanaOrderOfTheFullSizeKatakana)
{
    // 0xB1 (a) to 0xDD (n) run in the gojuon order of row 0x25, skipping the
    // voiced and small forms, so each entry lies above the one before.
    for (int code = 0xB2; code <= 0xDD; ++code) {
        // The loop starts at 0xB2 so that the entry before it is 0xB1, the first of the run. 0xB0
        // would not do, since it maps to 0x213C in another row.
        EXPECT_EQ(hankaku_to_jis(code) >> 8, 0x25) << std::hex << code;
        EXPECT_GT(hankaku_to_jis(code), hankaku_to_jis(code - 1)) << std::hex << code;
    }
}

// The plane walked by next_code is every cell once, row by row, and the
// other codings walk their own codes.
TEST(NextCode, WalksEachCodingInOrder)
{
    // -1 stands for the place before the first code, in this coding and in single_byte, whose
    // first code is 0.
    std::int32_t code = -1;
    std::int32_t count = 0;
    std::int32_t last = -1;
    while (next_code(glyph_coding::jis0208, code)) {
        ASSERT_TRUE(in_plane(code)) << std::hex << code;
        ASSERT_GT(code, last);
        // Ties plane_index to the walk: the n-th cell visited has index n, counted from 0, so an
        // array of plane_cells entries indexed by it has no holes.
        ASSERT_EQ(plane_index(code), static_cast<std::size_t>(count));
        last = code;
        ++count;
    }
    EXPECT_EQ(count, static_cast<std::int32_t>(plane_cells));
    EXPECT_EQ(last, plane_last);

    count = 0;
    for (code = -1; next_code(glyph_coding::single_byte, code);)
        ++count;
    EXPECT_EQ(count, 256);

    code = 0xD7FE;
    ASSERT_TRUE(next_code(glyph_coding::unicode, code));
    EXPECT_EQ(code, 0xD7FF);
    ASSERT_TRUE(next_code(glyph_coding::unicode, code));
    EXPECT_EQ(code, 0xE000) << "surrogates are no characters";
    code = 0x10FFFF;
    EXPECT_FALSE(next_code(glyph_coding::unicode, code));
}

// A set's code under each name it has, as sheets label it and the page shows it.
TEST(NamesOfCode, GivesJisShiftJisAndUnicodeOfEachCoding)
{
    struct sample {
        glyph_coding coding;
        std::int32_t code, jis, sjis, unicode;
    };
    // -1 marks a name that the code lacks. An empty cell still has its JIS and Shift_JIS codes, as
    // these follow from its position. A Unicode code gets them through the cell of its character,
    // so U+00E9, which has no cell, keeps only its own name.
    const sample samples[] = {
        {glyph_coding::jis0208, 0x3021, 0x3021, 0x889F, 0x4E9C},
        {glyph_coding::jis0208, 0x2221 + 0x0E, 0x222F, 0x81AD, -1},  // an empty cell of row 2
        {glyph_coding::single_byte, 0x41, 0x41, 0x41, 0x41},
        {glyph_coding::single_byte, 0xB1, 0xB1, 0xB1, 0xFF71},
        {glyph_coding::single_byte, 0x80, 0x80, 0x80, -1},
        {glyph_coding::unicode, 0x4E9C, 0x3021, 0x889F, 0x4E9C},
        {glyph_coding::unicode, 0x00E9, -1, -1, 0x00E9},
    };
    for (const sample& s : samples) {
        const code_names names = names_of_code(s.coding, s.code);
        EXPECT_EQ(names.jis, s.jis) << std::hex << s.code;
        EXPECT_EQ(names.sjis, s.sjis) << std::hex << s.code;
        EXPECT_EQ(names.unicode, s.unicode) << std::hex << s.code;
    }
}

TEST(CodeOfCharacter, FindsACharacterUnderItsAlternateAndTheRomanCodesBothWays)
{
    EXPECT_EQ(code_of_character(glyph_coding::jis0208, 0xFF5E), 0x2141);  // FULLWIDTH TILDE for WAVE DASH
    EXPECT_EQ(code_of_character(glyph_coding::jis0208, 0x00E9), -1);
    EXPECT_EQ(code_of_character(glyph_coding::single_byte, 0xFF71), 0xB1);
    // In the unicode coding a character is its own code, beyond 16 bits too.
    EXPECT_EQ(code_of_character(glyph_coding::unicode, 0x1F600), 0x1F600);
    for (const std::int32_t code : {0x5C, 0x7E})
        EXPECT_EQ(unicode_to_jis0201_roman(jis0201_roman_unicode(code)), code);
    // The roman codes put another character at 0x5C, so the ASCII backslash has none there.
    EXPECT_EQ(unicode_to_jis0201_roman(0x5C), -1);
    // Both ends of a range belong to it: {0x30, 0x30} holds one code, while 0x21 falls just past
    // the end of the first range.
    const code_range ranges[] = {{0x10, 0x20}, {0x30, 0x30}};
    EXPECT_TRUE(in_ranges(ranges, 0x30));
    EXPECT_FALSE(in_ranges(ranges, 0x21));
}

}  // namespace
