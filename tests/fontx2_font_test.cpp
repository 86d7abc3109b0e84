/*
 * Builds small FONTX2 images in memory, runs the font functions on them and compares return codes,
 * buffers and captured standard output with values worked out by hand. The checks go from header
 * fields through glyph sizes and transfers to the printed dumps. The builders fill a glyph with a
 * pattern derived from its slot number, so a loaded glyph shows which slot was read. Buffers are
 * filled with a marker first, so a refused call that still wrote something is noticed. Cut images
 * recur throughout: header fields past the end must read as zero, and a glyph that is not wholly
 * present must give -1.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "capture_stdout.h"
#include "expected_text.h"
#include "font_builders.h"
#include "fontx2_font.h"
#include "char_codes.h"

namespace {

using entry_list = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

constexpr std::uint8_t untouched = 0xAA;  // fill of a caller's buffer before a transfer

// 42 entries, the first two 0x8140-0x81FC (189 codes) and 0x824F-0x82F1.
entry_list forty_two_entries()
{
    // The two ranges hold 189 and 163 codes, so the single codes added below begin at slot 352.
    entry_list entries = {{0x8140, 0x81FC}, {0x824F, 0x82F1}};
    // Forty entries of one code each, 0x8340 to 0x8367, take slots 352 to 391. That makes 392
    // slots behind a table of 42 * 4 = 168 bytes, the numbers the tests below rely on.
    for (std::uint16_t i = 0; i < 40; ++i)
        entries.emplace_back(0x8340 + i, 0x8340 + i);
    return entries;
}

// Gives what the header report prints for the image as a string, so that whole reports can be
// compared at once.
std::string report(const bytes& image)
{
    return capture_stdout([&] { disp_fontx2_font_info(image); });
}

// --- checks and header fields ------------------------------------------------

TEST(IsFontx2, NeedsTheExactSignatureAndTheWholeHeader)
{
    // A bare 17-byte header with no glyph behind it must already pass, since the check covers the
    // header and not the font's full size.
    const bytes good = fontx2_header(8, 16, 0);
    EXPECT_EQ(is_fontx2(good), 1);
    EXPECT_EQ(is_fontx2(fontx2_hankaku(8, 16)), 1);
    // Each signature byte is spoiled alone. Flipping bit 0x20 turns a letter into its other case,
    // so a comparison that ignored case would fail here, and the zero catches one that stops at a
    // NUL.
    for (std::size_t i = 0; i < 6; ++i) {
        for (const std::uint8_t other : {static_cast<std::uint8_t>(good[i] ^ 0x20), std::uint8_t{0}}) {
            bytes bad = good;
            bad[i] = other;
            EXPECT_EQ(is_fontx2(bad), 0) << "byte " << i << " as " << int{other};
        }
    }
    // Lengths 0 to 16 each lack at least the code type byte at offset 16. The six signature bytes
    // alone are not enough.
    for (std::size_t length = 0; length < 17; ++length)
        EXPECT_EQ(is_fontx2(part(good, 0, length)), 0) << length << " bytes";
    // One byte in front moves an intact signature to offset 1, where it must not be searched for.
    bytes shifted = good;
    shifted.insert(shifted.begin(), ' ');
    EXPECT_EQ(is_fontx2(shifted), 0);
}

TEST(IsFontx2Kind, ReadsTheCodeTypeByteAlone)
{
    struct sample {
        std::uint8_t code_type;
        int hankaku;
        int zenkaku;
    };
    // The two checks are not opposites: for 2 and 255 both give 0, so code that finds a font is
    // not Hankaku may not conclude that it is Zenkaku.
    for (const sample s : {sample{0, 1, 0}, sample{1, 0, 1}, sample{2, 0, 0}, sample{255, 0, 0}}) {
        bytes image = fontx2_header(8, 16, s.code_type);
        image[0] = 'X';  // no signature needed
        EXPECT_EQ(is_fontx2_hankaku(image), s.hankaku) << int{s.code_type};
        EXPECT_EQ(is_fontx2_zenkaku(image), s.zenkaku) << int{s.code_type};
    }
}

TEST(GetFontx2Name, GivesTheEightNameBytesAndANul)
{
    struct sample {
        bytes image;
        std::string name;  // all 8 bytes
    };
    // The name lies at offsets 6 to 13. An image cut to 9 bytes therefore keeps three of its
    // characters, and the other five must come out as zero.
    const sample samples[] = {
        {fontx2_header(8, 16, 0, "ABCDEFGH"), "ABCDEFGH"},
        {fontx2_header(8, 16, 0, std::string("AB\0CDEFG", 8)), std::string("AB\0CDEFG", 8)},
        {fontx2_header(8, 16, 0, "AB"), std::string("AB\0\0\0\0\0\0", 8)},
        // Bytes past the end of the image read as zero.
        {part(fontx2_header(8, 16, 0, "ABCDEFGH"), 0, 9), std::string("ABC\0\0\0\0\0", 8)},
        {bytes{}, std::string(8, '\0')},
    };
    for (const auto& s : samples) {
        char name[9];
        // With the buffer full of 'Z', zeros in the result, the closing NUL included, can only
        // come from the call.
        std::memset(name, 'Z', sizeof name);
        // This compares pointers, not text: the function must return the caller's own buffer.
        EXPECT_EQ(get_fontx2_name(s.image, name), name);
        // The length is given because a name may contain zeros. Without it the string would end at
        // the first one and the bytes after it would go unchecked.
        EXPECT_EQ(std::string(name, 8), s.name);
        EXPECT_EQ(name[8], '\0');
    }
}

TEST(GetFontx2Size, FillsOnlyTheOutputsGiven)
{
    const bytes image = fontx2_header(12, 34, 0);
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    get_fontx2_size(image, &width, &height);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 34);
    // Both variables are spoiled so that the values read by the first call cannot pass for results
    // of the next two.
    width = height = 99;
    get_fontx2_size(image, nullptr, &height);
    EXPECT_EQ(height, 34);
    get_fontx2_size(image, &width, nullptr);
    EXPECT_EQ(width, 12);
    get_fontx2_size(image, nullptr, nullptr);
}

TEST(GetFontx2Block, ReadsEntriesByIndexWithNullOutputsSkipped)
{
    // The count sits at offset 17 and the entries follow from 18, four bytes each, so this table
    // ends at byte 26.
    const bytes image = fontx2_code_table(16, 16, {{0x8140, 0x81FC}, {0x824F, 0x82F1}});
    EXPECT_EQ(get_fontx2_block_count(image), 2);
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    get_fontx2_block(image, 1, &start, &end);
    EXPECT_EQ(start, 0x824F);
    EXPECT_EQ(end, 0x82F1);
    // The 7 marks an output that was not asked for. It must still be in end after the call that
    // passes null for it.
    start = end = 7;
    get_fontx2_block(image, 0, &start, nullptr);
    EXPECT_EQ(start, 0x8140);
    EXPECT_EQ(end, 7);
    get_fontx2_block(image, 0, nullptr, &end);
    EXPECT_EQ(end, 0x81FC);
    get_fontx2_block(image, 0, nullptr, nullptr);
    // Not compared with the count, but never read past the image.
    get_fontx2_block(image, 255, &start, &end);
    // Entry 255 would lie at 18 + 255 * 4 = 1038, far beyond this 26-byte image, so both codes
    // read as zero.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // Cut to 17 bytes, the image ends just before its count byte, which then reads as no entries.
    EXPECT_EQ(get_fontx2_block_count(part(image, 0, 17)), 0);
}

// --- geometry ----------------------------------------------------------------

TEST(Fontx2Geometry, RoundsRowBytesUp)
{
    struct sample {
        std::uint8_t xsize;
        std::uint8_t ysize;
        std::int32_t row_bytes;
        std::int32_t glyph_size;
    };
    // A row takes (xsize + 7) / 8 bytes and a glyph that many times ysize: 9x3 gives 2 * 3 = 6,
    // and 255x1 gives 32. A zero width gives rows of no bytes, while a zero height keeps its row
    // size and only the glyph becomes empty.
    const sample samples[] = {
        {8, 16, 1, 16}, {16, 16, 2, 32}, {12, 16, 2, 32}, {12, 12, 2, 24}, {1, 8, 1, 8},
        {7, 7, 1, 7},   {9, 3, 2, 6},    {0, 16, 0, 0},   {8, 0, 1, 0},    {255, 1, 32, 32},
    };
    for (const auto& s : samples) {
        const bytes image = fontx2_hankaku(s.xsize, s.ysize);
        EXPECT_EQ(get_fontx2_row_bytes(image), s.row_bytes) << int{s.xsize};
        EXPECT_EQ(get_fontx2_glyph_size(image), s.glyph_size) << int{s.xsize} << "x" << int{s.ysize};
        EXPECT_EQ(get_fontx2_declared_size(image), static_cast<std::int64_t>(image.size()));
        // Glyph 200 lies at 17 + 200 G in every geometry.
        bytes image_copy = image;
        // The one byte beyond the glyph is a guard. It must still hold the marker after the load,
        // even when the glyph is empty.
        bytes buffer(static_cast<std::size_t>(s.glyph_size) + 1, untouched);
        // For an empty glyph the expected result is 0, which is a success. Callers have to test
        // for -1 and not for a result of zero or less.
        EXPECT_EQ(copy_fontx2_hankaku_char(image_copy, 200, buffer, CHAR_LOAD), s.glyph_size);
        EXPECT_EQ(part(buffer, 0, static_cast<std::size_t>(s.glyph_size)),
                  part(image, 17 + 200 * static_cast<std::size_t>(s.glyph_size), static_cast<std::size_t>(s.glyph_size)));
        EXPECT_EQ(buffer.back(), untouched);
    }
}

TEST(Fontx2Geometry, DeclaredSizeCountsEveryCodeOfTheTable)
{
    EXPECT_EQ(get_fontx2_declared_size(fontx2_hankaku(8, 16)), 4113);
    // Only a header is passed here. The size comes from what the header declares, not from the
    // length of the image: 17 + 256 * 32 = 8209.
    EXPECT_EQ(get_fontx2_declared_size(fontx2_header(12, 16, 0)), 17 + 256 * 32);
    const bytes worked = fontx2_zenkaku(16, 16, forty_two_entries());
    // 18 bytes up to the table, 168 bytes of table and 392 glyphs of 32 bytes make 12730.
    EXPECT_EQ(worked.size(), 18u + 168u + 392u * 32u);
    EXPECT_EQ(get_fontx2_declared_size(worked), static_cast<std::int64_t>(worked.size()));
    // A reversed entry holds no code.
    EXPECT_EQ(get_fontx2_declared_size(fontx2_code_table(16, 16, {{0x8150, 0x8140}, {0x8140, 0x8145}})),
              18 + 8 + 6 * 32);
    EXPECT_EQ(get_fontx2_declared_size(fontx2_code_table(16, 16, {})), 18);
    // With a code type that is neither kind there is no rule for the number of glyphs, so the
    // result is -1 and not a size.
    EXPECT_EQ(get_fontx2_declared_size(fontx2_header(16, 16, 2)), -1);
}

// --- transfers -----------------------------------------------------------------

TEST(CopyCharPattern, MovesSizeBytesOrNothing)
{
    struct sample {
        std::size_t glyph_length;
        std::size_t buffer_length;
        std::int32_t size;
        int direction;
        std::int32_t result;
    };
    // Either side may be longer than size, and only size bytes move. A side that is too short
    // refuses the transfer in both directions, whether it is the source or the target. A size of 0
    // succeeds with 0, while a negative size or an unknown direction gives -1.
    const sample samples[] = {
        {4, 4, 4, CHAR_STORE, 4}, {4, 4, 4, CHAR_LOAD, 4},  {6, 8, 4, CHAR_LOAD, 4},  {8, 6, 4, CHAR_STORE, 4},
        {4, 4, 0, CHAR_LOAD, 0},  {4, 4, 4, 2, -1},          {4, 4, 4, -1, -1},        {3, 4, 4, CHAR_LOAD, -1},
        {4, 3, 4, CHAR_LOAD, -1}, {3, 4, 4, CHAR_STORE, -1}, {4, 3, 4, CHAR_STORE, -1}, {4, 4, -1, CHAR_LOAD, -1},
    };
    for (const auto& s : samples) {
        bytes glyph(s.glyph_length);
        // Glyph bytes start at 0x10 and buffer bytes at 0x80, so the two never hold equal data and
        // a copy made the wrong way round shows up.
        for (std::size_t i = 0; i < glyph.size(); ++i)
            glyph[i] = static_cast<std::uint8_t>(0x10 + i);
        bytes buffer(s.buffer_length);
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<std::uint8_t>(0x80 + i);
        bytes want_glyph = glyph;
        bytes want_buffer = buffer;
        // A store goes from buffer to glyph and a load from glyph to buffer. The side that is read
        // must stay as it was, and after a refusal both must.
        if (s.result > 0 && s.direction == CHAR_STORE)
            std::copy_n(buffer.begin(), s.result, want_glyph.begin());
        if (s.result > 0 && s.direction == CHAR_LOAD)
            std::copy_n(glyph.begin(), s.result, want_buffer.begin());
        EXPECT_EQ(copy_char_pattern(glyph, buffer, s.size, s.direction), s.result)
            << s.glyph_length << "/" << s.buffer_length << "/" << s.size << "/" << s.direction;
        EXPECT_EQ(glyph, want_glyph);
        EXPECT_EQ(buffer, want_buffer);
    }
}

TEST(CopyFontx2HankakuChar, LoadsGlyphNAt17PlusNTimesG)
{
    bytes image = fontx2_hankaku(8, 16);
    const bytes original = image;
    for (const std::int32_t code : {0, 0x41, 255}) {
        bytes buffer(16, untouched);
        EXPECT_EQ(copy_fontx2_hankaku_char(image, code, buffer, CHAR_LOAD), 16) << code;
        // The general transfer must pick the Hankaku one from the image's code type and give the
        // same glyph.
        EXPECT_EQ(copy_fontx2_font_char(image, code, buffer, CHAR_LOAD), 16) << code;
        EXPECT_EQ(buffer, glyph_pattern(static_cast<std::uint32_t>(code), 16)) << code;
    }
    bytes buffer(16, untouched);
    copy_fontx2_hankaku_char(image, 0x41, buffer, CHAR_LOAD);
    // Code 0x41 is glyph 65, at 17 + 65 * 16 = 1057. Checking against the raw image confirms the
    // offset without relying on the pattern helper.
    EXPECT_EQ(buffer, part(original, 1057, 16));
    EXPECT_EQ(image, original);
}

TEST(CopyFontx2HankakuChar, StoresExactlyTheGlyphOfTheCode)
{
    for (const std::int32_t code : {0, 0x41, 255}) {
        bytes image = fontx2_hankaku(8, 16);
        bytes want = image;
        bytes glyph(16);
        for (std::size_t i = 0; i < glyph.size(); ++i)
            glyph[i] = static_cast<std::uint8_t>(0xF0 - i);
        // The whole image is compared afterwards, so a store that touched a neighbouring glyph or
        // the header would be noticed. Code 255 covers the last 16 bytes, 4097 to 4112.
        std::copy(glyph.begin(), glyph.end(), want.begin() + 17 + code * 16);
        EXPECT_EQ(copy_fontx2_font_char(image, code, glyph, CHAR_STORE), 16) << code;
        EXPECT_EQ(image, want) << code;
    }
}

TEST(CopyFontx2HankakuChar, RefusesCodesOutsideTheByteRange)
{
    // Bytes after the last glyph must not pass for the glyph of code 256.
    bytes image = fontx2_hankaku(8, 16);
    // Code 256 would start at 17 + 256 * 16 = 4113, exactly where these extra bytes begin. A check
    // of the bounds alone would accept it, so the code itself has to be checked.
    image.resize(image.size() + 64, 0x99);
    const bytes original = image;
    // 0x141 has the low byte 0x41. It must be refused, not cut down to a code the font holds.
    for (const std::int32_t code : {-1, 256, 0x141, INT_MIN, INT_MAX}) {
        bytes buffer(16, untouched);
        EXPECT_EQ(copy_fontx2_hankaku_char(image, code, buffer, CHAR_LOAD), -1) << code;
        EXPECT_EQ(copy_fontx2_font_char(image, code, buffer, CHAR_STORE), -1) << code;
        EXPECT_EQ(buffer, bytes(16, untouched));
    }
    EXPECT_EQ(image, original);
}

TEST(CopyFontx2ZenkakuChar, FindsTheWorkedOffsetOfTheSecondEntry)
{
    // Shift_JIS 0x824F is JIS 0x2330: k = 189, offset 18 + 168 + 189 * 32.
    bytes image = fontx2_zenkaku(16, 16, forty_two_entries());
    const bytes original = image;
    bytes buffer(32, untouched);
    EXPECT_EQ(copy_fontx2_zenkaku_char(image, 0x2330, buffer, CHAR_LOAD), 32);
    EXPECT_EQ(buffer, part(original, 6234, 32));

    bytes glyph(32, 0x5A);
    bytes want = original;
    // Exactly the 32 bytes at 18 + 168 + 189 * 32 = 6234 may change, with the table and all other
    // glyphs kept.
    std::fill_n(want.begin() + 6234, 32, 0x5A);
    EXPECT_EQ(copy_fontx2_font_char(image, 0x2330, glyph, CHAR_STORE), 32);
    EXPECT_EQ(image, want);
}

TEST(CopyFontx2ZenkakuChar, CountsEveryEarlierSlotIncludingCodesNoJisCodeReaches)
{
    bytes image = fontx2_zenkaku(16, 16, forty_two_entries());
    struct sample {
        std::uint16_t sjis;
        std::uint32_t k;
    };
    // Slots follow the numeric distance within an entry: 0x8180 - 0x8140 = 64, although no JIS
    // code leads to 0x817F. 0x82F1 is 189 + 162 = 351, the last slot of the second entry, and
    // 0x8340 opens the first single-code entry at 352.
    const sample samples[] = {
        {0x8140, 0}, {0x817E, 62},
        {0x8180, 64},  // the slot of 0x817F counts
        {0x81FC, 188}, {0x824F, 189}, {0x8250, 190}, {0x82F1, 351}, {0x8340, 352}, {0x8367, 391},
    };
    for (const auto& s : samples) {
        const std::uint16_t jis = sjis_to_jis(s.sjis);
        // A zero means the Shift_JIS code has no JIS code. Stopping here keeps a bad sample from
        // being mistaken for a failed lookup.
        ASSERT_NE(jis, 0) << std::hex << s.sjis;
        bytes buffer(32, untouched);
        EXPECT_EQ(copy_fontx2_zenkaku_char(image, jis, buffer, CHAR_LOAD), 32) << std::hex << jis;
        EXPECT_EQ(buffer, glyph_pattern(s.k, 32)) << std::hex << jis;
    }
    // Only the low 16 bits of the code count.
    bytes buffer(32, untouched);
    // 0x12160 is cut to 0x2160, which is Shift_JIS 0x8180 and so slot 64. This differs from
    // Hankaku codes, where higher bits cause a refusal.
    EXPECT_EQ(copy_fontx2_zenkaku_char(image, 0x12160, buffer, CHAR_LOAD), 32);
    EXPECT_EQ(buffer, glyph_pattern(64, 32));
}

TEST(CopyFontx2ZenkakuChar, UsesTheFirstEntryThatHoldsTheCode)
{
    struct sample {
        entry_list entries;
        std::uint16_t sjis;
        std::int64_t k;  // -1: not found
    };
    // The first entry of the overlapping pair holds 17 codes, 0x8140 to 0x8150. Code 0x8150 lies
    // in both entries and takes slot 16 from the first. Code 0x8151 is only in the second, so it
    // gets 17 + (0x8151 - 0x8145) = 29, the repeated codes counting twice.
    const sample samples[] = {
        // Overlapping entries: earlier ones count in full.
        {{{0x8140, 0x8150}, {0x8145, 0x8160}}, 0x8145, 5},
        {{{0x8140, 0x8150}, {0x8145, 0x8160}}, 0x8150, 16},
        {{{0x8140, 0x8150}, {0x8145, 0x8160}}, 0x8151, 17 + 12},
        {{{0x8140, 0x8150}, {0x8145, 0x8160}}, 0x8160, 17 + 27},
        // An entry whose end lies below its start holds nothing and counts nothing.
        {{{0x8150, 0x8140}, {0x8140, 0x8145}}, 0x8142, 2},
        {{{0x8150, 0x8140}, {0x8140, 0x8145}}, 0x8150, -1},
        {{{0x8150, 0x8140}, {0x8140, 0x8145}}, 0x8148, -1},
        // A one-code entry.
        {{{0x8140, 0x8140}, {0x8141, 0x8141}}, 0x8141, 1},
        // Between and beyond the entries.
        {{{0x8140, 0x8142}, {0x8144, 0x8145}}, 0x8143, -1},
        {{{0x8140, 0x8142}, {0x8144, 0x8145}}, 0x8146, -1},
        {{}, 0x8140, -1},
    };
    for (const auto& s : samples) {
        bytes image = fontx2_zenkaku(16, 16, s.entries);
        bytes buffer(32, untouched);
        const std::int32_t result = copy_fontx2_zenkaku_char(image, sjis_to_jis(s.sjis), buffer, CHAR_LOAD);
        // A code that is not found must leave the buffer alone as well as return -1.
        if (s.k < 0) {
            EXPECT_EQ(result, -1) << std::hex << s.sjis;
            EXPECT_EQ(buffer, bytes(32, untouched));
        } else {
            EXPECT_EQ(result, 32) << std::hex << s.sjis;
            EXPECT_EQ(buffer, glyph_pattern(static_cast<std::uint32_t>(s.k), 32)) << std::hex << s.sjis;
        }
    }
}

// Such a code has no Shift_JIS code; a CodeTable that holds code 0 does not
// lend it that glyph.
TEST(CopyFontx2ZenkakuChar, FindsNoCodeOutsideTheJisPlane)
{
    for (bytes image : {fontx2_zenkaku(16, 16, {{0x8140, 0x81FC}}),
                        fontx2_zenkaku(16, 16, {{0x0000, 0x0000}, {0x8140, 0x81FC}})}) {
        // 0x2120 and 0x217F lie just outside the cells 0x21 to 0x7E, and 0x2021 and 0x7F21 just
        // outside the rows of the same range. -1 becomes 0xFFFF once only its low 16 bits count.
        for (const std::int32_t code : {0x0000, 0x2120, 0x217F, 0x2021, 0x7F21, -1}) {
            bytes buffer(32, untouched);
            EXPECT_EQ(copy_fontx2_zenkaku_char(image, code, buffer, CHAR_LOAD), -1) << std::hex << code;
            EXPECT_EQ(buffer, bytes(32, untouched));
        }
    }
}

TEST(CopyFontx2Char, RefusesTheWrongKindInvalidDirectionsAndShortBuffers)
{
    struct sample {
        const char* what;
        bytes image;
        // Both specific transfers and the general one share this signature, so each sample can
        // name the function it calls.
        std::int32_t (*copy)(std::span<std::uint8_t>, std::int32_t, std::span<std::uint8_t>, int);
        std::int32_t code;
        std::size_t buffer_length;
        int direction;
    };
    const bytes hankaku = fontx2_hankaku(8, 16);
    const bytes zenkaku = fontx2_zenkaku(16, 16, {{0x8140, 0x81FC}});
    // Code type 2 is neither Hankaku nor Zenkaku, so the general transfer has nothing to hand it
    // to and must refuse too.
    bytes neither = hankaku;
    neither[16] = 2;
    // Apart from the wrong kind, each sample spoils one argument only. The short buffers lack a
    // single byte, 15 of 16 or 31 of 32, and are refused for stores as well, where the buffer is
    // only read.
    const sample samples[] = {
        // Codes that the other kind of font would hold.
        {"zenkaku font, hankaku transfer", zenkaku, copy_fontx2_hankaku_char, 0x2121, 32, CHAR_LOAD},
        {"hankaku font, zenkaku transfer", hankaku, copy_fontx2_zenkaku_char, 0x41, 32, CHAR_LOAD},
        {"CodeType 2, hankaku transfer", neither, copy_fontx2_hankaku_char, 0x41, 32, CHAR_LOAD},
        {"CodeType 2, zenkaku transfer", neither, copy_fontx2_zenkaku_char, 0x2121, 32, CHAR_LOAD},
        {"CodeType 2, dispatch", neither, copy_fontx2_font_char, 0x41, 32, CHAR_LOAD},
        {"hankaku, direction 2", hankaku, copy_fontx2_font_char, 0x41, 16, 2},
        {"hankaku, direction -1", hankaku, copy_fontx2_hankaku_char, 0x41, 16, -1},
        {"zenkaku, direction 2", zenkaku, copy_fontx2_font_char, 0x2121, 32, 2},
        {"zenkaku, direction 3", zenkaku, copy_fontx2_zenkaku_char, 0x2121, 32, 3},
        {"hankaku, short buffer, load", hankaku, copy_fontx2_font_char, 0x41, 15, CHAR_LOAD},
        {"hankaku, short buffer, store", hankaku, copy_fontx2_font_char, 0x41, 15, CHAR_STORE},
        {"zenkaku, short buffer, load", zenkaku, copy_fontx2_font_char, 0x2121, 31, CHAR_LOAD},
        {"zenkaku, short buffer, store", zenkaku, copy_fontx2_zenkaku_char, 0x2121, 31, CHAR_STORE},
        {"zenkaku, no buffer", zenkaku, copy_fontx2_zenkaku_char, 0x2121, 0, CHAR_LOAD},
    };
    for (const auto& s : samples) {
        bytes image = s.image;
        bytes buffer(s.buffer_length, untouched);
        EXPECT_EQ(s.copy(image, s.code, buffer, s.direction), -1) << s.what;
        // The image is compared for loads and stores alike: a refused store may not leave part of
        // a glyph behind.
        EXPECT_EQ(image, s.image) << s.what;
        EXPECT_EQ(buffer, bytes(s.buffer_length, untouched)) << s.what;
    }
}

TEST(CopyFontx2Char, LeavesTheRestOfALargerBufferAlone)
{
    bytes image = fontx2_zenkaku(16, 16, {{0x8140, 0x81FC}});
    bytes buffer(40, untouched);
    EXPECT_EQ(copy_fontx2_font_char(image, 0x2121, buffer, CHAR_LOAD), 32);
    // Code 0x2121 is Shift_JIS 0x8140, the first slot. The result is the glyph size 32, not the 40
    // bytes of the buffer.
    EXPECT_EQ(part(buffer, 0, 32), glyph_pattern(0, 32));
    EXPECT_EQ(part(buffer, 32, 8), bytes(8, untouched));
}

// Every prefix of a small font: a transfer succeeds exactly when the whole
// glyph (and, for Zenkaku, the whole CodeTable) lies in it, and nothing is
// ever read or written past its end (the sanitizer build proves that part).
TEST(CopyFontx2Char, TruncatedImagesGiveMinusOneAndStayInBounds)
{
    struct font {
        bytes image;
        std::size_t glyph_area;  // offset of slot 0
        std::vector<std::pair<std::int32_t, std::size_t>> codes;  // code, slot
    };
    // Both fonts have glyphs of two bytes, one as 8x2 and one as 16x1, which keeps the number of
    // prefixes small. The Zenkaku glyphs begin at 18 + 2 * 4 = 26, and its four slots end at byte
    // 34.
    const font fonts[] = {
        {fontx2_hankaku(8, 2), 17, {{0, 0}, {1, 1}, {100, 100}, {255, 255}}},
        {fontx2_zenkaku(16, 1, {{0x8140, 0x8142}, {0x8150, 0x8150}}), 26,
         {{0x2121, 0}, {0x2122, 1}, {0x2123, 2}, {sjis_to_jis(0x8150), 3}}},
    };
    for (const auto& f : fonts) {
        const std::size_t g = 2;
        for (std::size_t length = 0; length <= f.image.size(); ++length) {
            const bytes cut = part(f.image, 0, length);
            for (const auto& code_slot : f.codes) {
                const std::int32_t code = code_slot.first;
                const std::size_t slot = code_slot.second;
                const std::size_t offset = f.glyph_area + slot * g;
                // The last byte of the glyph decides. Slot 3 of the Zenkaku font covers bytes 32
                // and 33, so a prefix of 33 bytes refuses it and one of 34 gives it.
                const bool whole = length >= f.glyph_area && offset + g <= length;
                const std::int32_t want = whole ? 2 : -1;

                bytes image = cut;
                bytes buffer(g, untouched);
                ASSERT_EQ(copy_fontx2_font_char(image, code, buffer, CHAR_LOAD), want)
                    << length << " bytes, code " << std::hex << code;
                EXPECT_EQ(buffer, whole ? part(f.image, offset, g) : bytes(g, untouched));

                bytes glyph = {0x11, 0x22};
                bytes want_image = cut;
                // For a prefix too short for the glyph the expected image stays as cut, so a store
                // of only the first of its two bytes would fail.
                if (whole)
                    std::copy(glyph.begin(), glyph.end(), want_image.begin() + static_cast<std::ptrdiff_t>(offset));
                ASSERT_EQ(copy_fontx2_font_char(image, code, glyph, CHAR_STORE), want) << length;
                EXPECT_EQ(image, want_image) << length;

                int shown = 0;
                const std::string text = capture_stdout([&] { shown = disp_fontx2_font_char(cut, code); });
                EXPECT_EQ(shown, whole ? 0 : -1) << length;
                // A dump that fails prints nothing at all. Its heading may therefore appear only
                // once the glyph has been found.
                EXPECT_EQ(text.empty(), !whole) << length;
            }
            EXPECT_EQ(is_fontx2(cut), length >= 17 ? 1 : 0);
            const std::string text = report(cut);
            // Finding the label at position 0 means the report starts with it. It must do so for
            // every prefix, even the empty one.
            EXPECT_EQ(text.rfind("FontName: ", 0), 0u) << length;
        }
    }
}

// --- bits_to_pattern -------------------------------------------------------------

TEST(BitsToPattern, DrawsTheTopBitLeftmost)
{
    struct sample {
        int byte;
        const char* pattern;
    };
    // Only the low eight bits count: 0x1FF draws like 0xFF, 0x100 like 0x00, and -128 like 0x80.
    const sample samples[] = {
        {0x00, "        "}, {0xFF, "********"}, {0x80, "*       "}, {0x01, "       *"}, {0xA5, "* *  * *"},
        {0x3C, "  ****  "}, {0x1FF, "********"}, {0x100, "        "}, {-1, "********"}, {-128, "*       "},
    };
    for (const auto& s : samples)
        EXPECT_STREQ(bits_to_pattern(s.byte), s.pattern) << std::hex << s.byte;
}

TEST(BitsToPattern, KeepsEachPatternWhileOthersAreMade)
{
    // Both pointers are held across further calls, and the dump in between draws patterns of its
    // own. A single buffer reused by each call would make the earlier strings change.
    const char* top = bits_to_pattern(0x80);
    const char* bottom = bits_to_pattern(0x01);
    bytes image = fontx2_hankaku(8, 16);
    const std::string text = capture_stdout([&] { disp_fontx2_font_char(image, 0x41); });
    EXPECT_FALSE(text.empty());
    EXPECT_STREQ(top, "*       ");
    EXPECT_STREQ(bottom, "       *");
}

// --- glyph dump --------------------------------------------------------------------

TEST(DispFontx2FontChar, PrintsTheHeadingAndOneLineOfAsterisksPerRow)
{
    bytes hankaku = fontx2_header(8, 3, 0);
    hankaku.resize(17 + 256 * 3);
    // The 8x3 font has three bytes a glyph, so glyph 0x41 starts at 17 + 65 * 3 = 212. 0x18 is
    // 00011000 and draws the two middle dots.
    hankaku[17 + 0x41 * 3] = 0x18;
    hankaku[17 + 0x41 * 3 + 1] = 0x24;
    hankaku[17 + 0x41 * 3 + 2] = 0xFF;
    bytes zenkaku = fontx2_code_table(16, 2, {{0x8140, 0x8140}});
    // One code of 16x2 dots needs four bytes, two for each row: 0x80 0x01 sets the outermost dots
    // of the first row, and 0xAA 0x55 alternates in the second.
    for (const std::uint8_t b : {0x80, 0x01, 0xAA, 0x55})
        zenkaku.push_back(b);
    bytes twelve = fontx2_header(12, 2, 0);
    twelve.resize(17 + 256 * 4);
    // The low four bits of every second byte lie beyond the 12 dots. They are printed all the
    // same, so each line is 16 characters long and ends in four blanks.
    const std::uint8_t twelve_glyph[] = {0xFF, 0xF0, 0x80, 0x10};
    std::copy(std::begin(twelve_glyph), std::end(twelve_glyph), twelve.begin() + 17 + 0x30 * 4);
    struct sample {
        const bytes* image;
        std::int32_t code;
        const char* text;
    };
    // The heading shows the code as it was passed, in at least four hex digits. 0x12121 finds the
    // glyph of 0x2121 but is still printed in full.
    const sample samples[] = {
        {&hankaku, 0x41, ">0041\n"
                         "   **   \n"
                         "  *  *  \n"
                         "********\n"},
        {&zenkaku, 0x2121, ">2121\n"
                           "*              *\n"
                           "* * * *  * * * *\n"},
        {&zenkaku, 0x12121, ">12121\n"
                            "*              *\n"
                            "* * * *  * * * *\n"},
        // 12 dots wide: two bytes a row.
        {&twelve, 0x30, ">0030\n"
                        "************    \n"
                        "*          *    \n"},
    };
    for (const auto& s : samples) {
        // Starting from 1, which is neither the success value 0 nor the failure value -1, keeps a
        // result that was not set from passing.
        int result = 1;
        const std::string text = capture_stdout([&] { result = disp_fontx2_font_char(*s.image, s.code); });
        EXPECT_EQ(result, 0) << std::hex << s.code;
        EXPECT_EQ(text, s.text);
    }
}

TEST(DispFontx2FontChar, PrintsYSizeLinesOf8RCharacters)
{
    struct sample {
        bytes image;
        std::int32_t code;
        std::string heading;
        std::size_t slot;
    };
    // The limit of 256 bytes is reached in three ways: 128 dots are 16 bytes a row, 121 dots round
    // up to the same 16, and 255 dots take 32 bytes over 8 rows. All of them must still be
    // printed.
    const sample samples[] = {
        {fontx2_hankaku(8, 16), 0x41, "0041", 0x41},
        {fontx2_hankaku(8, 16), 255, "00ff", 255},
        {fontx2_hankaku(12, 16), 0x41, "0041", 0x41},
        {fontx2_hankaku(128, 16), 0, "0000", 0},   // 256 bytes: the largest dumped
        {fontx2_hankaku(121, 16), 7, "0007", 7},   // 16 rounded-up row bytes, 256 in all
        {fontx2_hankaku(255, 8), 9, "0009", 9},
        {fontx2_zenkaku(16, 16, {{0x8140, 0x81FC}}), 0x2121, "2121", 0},
        {fontx2_zenkaku(16, 16, {{0x8140, 0x81FC}}), 0x227E, "227e", 188},
    };
    for (const auto& s : samples) {
        const std::size_t r = static_cast<std::size_t>(get_fontx2_row_bytes(s.image));
        const std::size_t g = static_cast<std::size_t>(get_fontx2_glyph_size(s.image));
        int result = 1;
        const std::string text = capture_stdout([&] { result = disp_fontx2_font_char(s.image, s.code); });
        EXPECT_EQ(result, 0) << s.heading;
        EXPECT_EQ(text, dump_text(s.heading, glyph_pattern(static_cast<std::uint32_t>(s.slot), g), r)) << s.heading;
    }
}

TEST(DispFontx2FontChar, PrintsTheHeadingAloneForAnEmptyGlyph)
{
    // An empty glyph is found and has nothing to draw, which counts as success. The cases are no
    // width, no height, and a Zenkaku font without height.
    const std::pair<bytes, std::int32_t> samples[] = {
        {fontx2_hankaku(0, 16), 0x21},
        {fontx2_hankaku(8, 0), 0x21},
        {fontx2_zenkaku(16, 0, {{0x8140, 0x8140}}), 0x2121},
    };
    for (const auto& sample : samples) {
        const bytes& image = sample.first;
        const std::int32_t code = sample.second;
        int result = 1;
        const std::string text = capture_stdout([&] { result = disp_fontx2_font_char(image, code); });
        EXPECT_EQ(result, 0) << std::hex << code;
        EXPECT_EQ(text, code == 0x21 ? ">0021\n" : ">2121\n");
    }
}

TEST(DispFontx2FontChar, RefusesAGlyphOfMoreThan256BytesWhateverTheCode)
{
    struct sample {
        bytes image;
        std::int32_t code;
        const char* text;
    };
    // Several images are headers without glyphs, one has code type 2 and one is asked for code -1.
    // They all get the size message, so the size has to be checked before the code is looked up.
    // 16x129 is 2 * 129 = 258 bytes, and 255x255 is 32 * 255 = 8160.
    const sample samples[] = {
        {fontx2_hankaku(16, 129), 0x41, "disp_fontx2_font_char: character too big(258)\n"},
        {fontx2_header(16, 129, 0), 0x41, "disp_fontx2_font_char: character too big(258)\n"},
        {fontx2_header(255, 9, 1), 0x2121, "disp_fontx2_font_char: character too big(288)\n"},
        {fontx2_header(121, 17, 2), 0, "disp_fontx2_font_char: character too big(272)\n"},
        {fontx2_header(255, 255, 0), -1, "disp_fontx2_font_char: character too big(8160)\n"},
    };
    for (const auto& s : samples) {
        int result = 1;
        const std::string text = capture_stdout([&] { result = disp_fontx2_font_char(s.image, s.code); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(text, s.text);
    }
}

TEST(DispFontx2FontChar, PrintsNothingForAGlyphTheFontLacks)
{
    bytes neither = fontx2_hankaku(8, 16);
    neither[16] = 2;
    // Code 0x2330 is Shift_JIS 0x824F, above the only entry. Unlike a glyph that is too big, a
    // missing one gives no message, so the caller learns of it from the -1 alone.
    const std::pair<bytes, std::int32_t> samples[] = {
        {fontx2_hankaku(8, 16), 256},
        {fontx2_hankaku(8, 16), -1},
        {fontx2_zenkaku(16, 16, {{0x8140, 0x81FC}}), 0x2330},
        {fontx2_zenkaku(16, 16, {}), 0x2121},
        {neither, 0x41},
    };
    for (const auto& sample : samples) {
        const bytes& image = sample.first;
        const std::int32_t code = sample.second;
        int result = 1;
        const std::string text = capture_stdout([&] { result = disp_fontx2_font_char(image, code); });
        EXPECT_EQ(result, -1) << std::hex << code;
        EXPECT_EQ(text, "") << std::hex << code;
    }
}

// --- header report -------------------------------------------------------------------

TEST(DispFontx2FontInfo, PrintsTheHeaderOfAHankakuFont)
{
    EXPECT_EQ(report(fontx2_hankaku(8, 16, "SHNM8X16")),
              "FontName: SHNM8X16\n"
              "XSize\t: 8\n"
              "YSize\t: 16\n"
              "CodeType: Hankaku\n");
}

TEST(DispFontx2FontInfo, PrintsTheHeaderAndCodeTableOfAZenkakuFont)
{
    // Entries 3 and 4 use codes that do not map cleanly. 0x817F and the codes below 0x100 have no
    // JIS code and print 0, while 0xF040 prints 7f21, a row that glyph lookup refuses. The codes
    // are printed without leading zeros.
    const bytes image = fontx2_code_table(
        16, 16, {{0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x889F, 0x9FFC}, {0x817F, 0xF040}, {0x0041, 0x00FF}}, "SHNMK16M");
    EXPECT_EQ(report(image),
              "FontName: SHNMK16M\n"
              "XSize\t: 16\n"
              "YSize\t: 16\n"
              "CodeType: Zenkaku\n"
              "\n"
              "CodeTable: 5 entries\n"
              "Entry #0: 8140-81fc (2121-227e)\n"
              "Entry #1: 824f-82f1 (2330-2473)\n"
              "Entry #2: 889f-9ffc (3021-5e7e)\n"
              "Entry #3: 817f-f040 (0-7f21)\n"
              "Entry #4: 41-ff (0-0)\n");
}

TEST(DispFontx2FontInfo, HandlesOddAndTruncatedHeaders)
{
    const std::string head16 = "XSize\t: 16\nYSize\t: 16\n";
    bytes cut_in_table = fontx2_code_table(16, 16, {{0x8140, 0x817E}, {0x8180, 0x81FC}});
    // Entry 1 begins at 18 + 4 = 22, so only that one byte of it remains. Its start code 0x8180
    // then reads as 0x80, and its end code as 0.
    cut_in_table.resize(23);  // entry 1 keeps the low byte of its start code
    bytes code_type_2 = fontx2_code_table(16, 16, {{0x8140, 0x81FC}});
    // The table is left in place, to show that the report ignores it unless the code type is
    // exactly 1.
    code_type_2[16] = 2;
    struct sample {
        const char* what;
        bytes image;
        std::string text;
    };
    // The report calls any code type other than 0 Zenkaku, even those that the Zenkaku check turns
    // down. The name stops at its first zero. Fields past the end read as zero, so an image cut
    // within the name is reported as a 0x0 Hankaku font.
    const sample samples[] = {
        {"name ended by a zero", fontx2_header(16, 16, 0, std::string("AB\0CDEFG", 8)),
         "FontName: AB\n" + head16 + "CodeType: Hankaku\n"},
        {"CodeType 2", code_type_2, "FontName: TESTFONT\n" + head16 + "CodeType: Zenkaku\n"},
        {"CodeType 255", fontx2_header(16, 16, 255), "FontName: TESTFONT\n" + head16 + "CodeType: Zenkaku\n"},
        {"no entries", fontx2_code_table(16, 16, {}),
         "FontName: TESTFONT\n" + head16 + "CodeType: Zenkaku\n\nCodeTable: 0 entries\n"},
        {"cut before the count", fontx2_header(16, 16, 1),
         "FontName: TESTFONT\n" + head16 + "CodeType: Zenkaku\n\nCodeTable: 0 entries\n"},
        {"cut in the table", cut_in_table,
         "FontName: TESTFONT\n" + head16 +
             "CodeType: Zenkaku\n\nCodeTable: 2 entries\nEntry #0: 8140-817e (2121-215f)\nEntry #1: 80-0 (0-0)\n"},
        {"cut in the name", bytes{'F', 'O', 'N', 'T', 'X', '2', 'A', 'B', 'C', 'D'},
         "FontName: ABCD\nXSize\t: 0\nYSize\t: 0\nCodeType: Hankaku\n"},
        {"empty", bytes{}, "FontName: \nXSize\t: 0\nYSize\t: 0\nCodeType: Hankaku\n"},
    };
    for (const auto& s : samples)
        EXPECT_EQ(report(s.image), s.text) << s.what;
}

TEST(DispFontx2FontInfo, PrintsEntriesPastTheEndOfTheImageAsZero)
{
    bytes image = fontx2_code_table(16, 16, {{0x8140, 0x81FC}});
    // The count now promises 255 entries where one is stored. The report follows the count and
    // must not read past the image for the other 254.
    image[17] = 255;
    const std::string text = report(image);
    EXPECT_NE(text.find("CodeTable: 255 entries\nEntry #0: 8140-81fc (2121-227e)\nEntry #1: 0-0 (0-0)\n"),
              std::string::npos);
    // The entry with index 254 is the last of 255. Comparing the end of the text shows that the
    // listing neither stops early nor runs on.
    const std::string last = "Entry #254: 0-0 (0-0)\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace
