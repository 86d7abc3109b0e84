/*
 * Works on FONTX2 font images held in memory: finds a glyph by character code, copies its bytes in
 * or out, and prints glyphs and header facts. A code goes through glyph_offset, which gives a byte
 * offset checked against the image or -1, and the copy and print helpers rely on that check.
 * Half-width fonts are indexed by the code itself, full-width ones by counting through the
 * CodeTable. For work over the whole JIS plane, index_fontx2_plane resolves the offsets in
 * advance, and the plane functions read them from the index while the image's header and table
 * stay unchanged.
 */
#include "fontx2_font.h"

#include <cstdio>
#include <cstring>

#include "glyph_dump.h"
#include "image_bytes.h"
#include "jis_code.h"

namespace {

constexpr std::int64_t name_offset = 6;
constexpr std::int64_t xsize_offset = 14;
constexpr std::int64_t ysize_offset = 15;
constexpr std::int64_t code_type_offset = 16;
constexpr std::int64_t block_count_offset = 17;
// An entry takes 4 bytes, the start code and then the end code, each with its low byte first.
constexpr std::int64_t code_table_offset = 18;

// The first byte after the CodeTable, where the glyphs of a full-width font begin: with 42
// entries, 18 + 4 * 42 = 186. It follows from the count alone, so in a short image it can lie past
// the end.
std::int64_t code_table_end(std::span<const std::uint8_t> image)
{
    return code_table_offset + 4 * std::int64_t{get_fontx2_block_count(image)};
}

struct code_entry {
    std::uint16_t start;
    std::uint16_t end;
};

// Entry i of a CodeTable that the caller has found to lie inside the image.
code_entry entry_at(std::span<const std::uint8_t> image, int i)
{
    const std::uint8_t* p = image.data() + code_table_offset + 4 * i;
    return {static_cast<std::uint16_t>(p[0] | (p[1] << 8)), static_cast<std::uint16_t>(p[2] | (p[3] << 8))};
}

// Running index of a Shift_JIS code over the CodeTable, or -1. An entry whose
// end lies below its start holds no code and counts nothing.
std::int64_t zenkaku_index(std::span<const std::uint8_t> image, std::uint16_t sjis)
{
    const int count = get_fontx2_block_count(image);
    // The number of codes held by the entries already passed, which is also the number of glyphs
    // stored before the current entry.
    std::int64_t k = 0;
    for (int i = 0; i < count; ++i) {
        const code_entry e = entry_at(image, i);
        if (e.end < e.start)
            continue;
        // With entries 8140-81FC and 824F-82F1, the first holds 189 codes, so 0x8250 gives 189 + 1
        // = 190. Where entries overlap, the first one that holds the code wins.
        if (e.start <= sjis && sjis <= e.end)
            return k + (sjis - e.start);
        k += e.end - e.start + 1;
    }
    return -1;
}

// Offset of the glyph of a code in the image, or -1 when the font has no such
// glyph or any byte of it lies outside the image.
std::int64_t glyph_offset(std::span<const std::uint8_t> image, std::int32_t code)
{
    if (image.size() < fontx2_header_size)
        return -1;
    const std::int64_t size = get_fontx2_glyph_size(image);
    // Stays -1 for a code type other than 0 and 1, and then the return below yields -1 whichever
    // way its test goes.
    std::int64_t offset = -1;
    if (is_fontx2_hankaku(image)) {
        if (code < 0 || code > 255)
            return -1;
        // The code is the glyph number: in an 8 x 16 font, code 65 starts 65 * 16 = 1040 bytes
        // after the header.
        offset = fontx2_header_size + code * size;
    } else if (is_fontx2_zenkaku(image)) {
        const std::int64_t table_end = code_table_end(image);
        // The whole table has to lie inside the image before zenkaku_index walks it, since
        // entry_at reads its bytes unchecked.
        if (!image_range(image, 0, table_end))
            return -1;
        const std::int64_t k = zenkaku_index(image, jis_to_sjis(static_cast<std::uint32_t>(code)));
        if (k < 0)
            return -1;
        offset = table_end + k * size;
    }
    return image_range(image, offset, size) ? offset : -1;
}

// Cuts exactly one glyph out of the image, so the copy cannot reach its neighbours. The offset
// must come from glyph_offset or a plane index of this image. A -1 has to be turned away before
// the cast to size_t, which would make it a huge position.
std::int32_t copy_glyph(std::span<std::uint8_t> image, std::int64_t offset, std::span<std::uint8_t> buffer,
                        int direction)
{
    if (offset < 0)
        return -1;
    const std::int32_t size = get_fontx2_glyph_size(image);
    return copy_char_pattern(image.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)),
                             buffer, size, direction);
}

}  // namespace

int is_fontx2(std::span<const std::uint8_t> image)
{
    // The length is tested first, so memcmp never reads past the end of a short image.
    return image.size() >= fontx2_header_size && std::memcmp(image.data(), "FONTX2", 6) == 0 ? 1 : 0;
}

int is_fontx2_hankaku(std::span<const std::uint8_t> image)
{
    return byte_at(image, code_type_offset) == 0 ? 1 : 0;
}

int is_fontx2_zenkaku(std::span<const std::uint8_t> image)
{
    return byte_at(image, code_type_offset) == 1 ? 1 : 0;
}

char* get_fontx2_name(std::span<const std::uint8_t> image, std::span<char, 9> name)
{
    // The field holds 8 bytes with no terminator of its own; padding is copied as it stands, and
    // the ninth element ends the string.
    for (int i = 0; i < 8; ++i)
        name[i] = static_cast<char>(byte_at(image, name_offset + i));
    name[8] = '\0';
    return name.data();
}

void get_fontx2_size(std::span<const std::uint8_t> image, std::uint8_t* width, std::uint8_t* height)
{
    if (width != nullptr)
        *width = byte_at(image, xsize_offset);
    if (height != nullptr)
        *height = byte_at(image, ysize_offset);
}

std::uint8_t get_fontx2_block_count(std::span<const std::uint8_t> image)
{
    return byte_at(image, block_count_offset);
}

// The index is not compared with the block count: keep it below the count, or glyph bytes are read
// as codes. Either pointer may be null when that end is not wanted.
void get_fontx2_block(std::span<const std::uint8_t> image, std::uint8_t index, std::uint16_t* start,
                      std::uint16_t* end)
{
    if (start != nullptr)
        *start = u16_at(image, code_table_offset + 4 * index);
    if (end != nullptr)
        *end = u16_at(image, code_table_offset + 4 * index + 2);
}

std::int32_t get_fontx2_row_bytes(std::span<const std::uint8_t> image)
{
    // Rounded up: real files store a 12-dot row in 2 bytes, not 1.
    return (byte_at(image, xsize_offset) + 7) / 8;
}

// A 12 x 12 font takes 12 rows of 2 bytes, 24 in all. A width or height of 0 gives 0, which
// callers that divide or copy have to allow for.
std::int32_t get_fontx2_glyph_size(std::span<const std::uint8_t> image)
{
    return byte_at(image, ysize_offset) * get_fontx2_row_bytes(image);
}

// The size that the header and CodeTable call for, however many bytes the image has, or -1 for a
// code type other than 0 and 1. An 8 x 16 half-width font needs 256 * 16 = 4096 bytes after its
// header.
std::int64_t get_fontx2_declared_size(std::span<const std::uint8_t> image)
{
    const std::int64_t size = get_fontx2_glyph_size(image);
    if (is_fontx2_hankaku(image))
        return fontx2_header_size + 256 * size;
    if (!is_fontx2_zenkaku(image))
        return -1;
    std::int64_t codes = 0;
    const int count = get_fontx2_block_count(image);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t start = u16_at(image, code_table_offset + 4 * i);
        const std::uint16_t end = u16_at(image, code_table_offset + 4 * i + 2);
        // A reversed entry adds nothing, just as zenkaku_index skips it; the two must agree, or
        // the size would not match the glyph positions.
        if (end >= start)
            codes += end - start + 1;
    }
    return code_table_end(image) + codes * size;
}

// The direction is seen from the font: CHAR_STORE writes the buffer into the glyph, CHAR_LOAD
// fills the buffer from it. Returns the number of bytes copied, or -1 with nothing touched when
// the direction is unknown or the size does not fit both spans.
std::int32_t copy_char_pattern(std::span<std::uint8_t> glyph, std::span<std::uint8_t> buffer,
                               std::int32_t size, int direction)
{
    if (direction != CHAR_STORE && direction != CHAR_LOAD)
        return -1;
    if (size < 0 || static_cast<std::size_t>(size) > glyph.size() ||
        static_cast<std::size_t>(size) > buffer.size())
        return -1;
    // Empty spans may hold null pointers, which memcpy must not be given even for zero bytes.
    if (size == 0)
        return 0;
    if (direction == CHAR_STORE)
        std::memcpy(glyph.data(), buffer.data(), static_cast<std::size_t>(size));
    else
        std::memcpy(buffer.data(), glyph.data(), static_cast<std::size_t>(size));
    return size;
}

// The type is tested here because glyph_offset reads the code according to the image's own type: a
// full-width image would take the same number as a JIS code. copy_fontx2_font_char leaves this
// test out and so accepts either type.
std::int32_t copy_fontx2_hankaku_char(std::span<std::uint8_t> image, std::int32_t code,
                                      std::span<std::uint8_t> buffer, int direction)
{
    if (!is_fontx2_hankaku(image))
        return -1;
    return copy_glyph(image, glyph_offset(image, code), buffer, direction);
}

std::int32_t copy_fontx2_zenkaku_char(std::span<std::uint8_t> image, std::int32_t code,
                                      std::span<std::uint8_t> buffer, int direction)
{
    if (!is_fontx2_zenkaku(image))
        return -1;
    return copy_glyph(image, glyph_offset(image, code), buffer, direction);
}

std::int32_t copy_fontx2_font_char(std::span<std::uint8_t> image, std::int32_t code,
                                   std::span<std::uint8_t> buffer, int direction)
{
    return copy_glyph(image, glyph_offset(image, code), buffer, direction);
}

const char* bits_to_pattern(int byte)
{
    // The mask keeps the index within 0 to 255 even for a negative argument: -1 picks entry 255.
    return pattern_strings[static_cast<std::size_t>(byte & 0xFF)].data();
}

namespace {

// The glyph dump, once the glyph's offset is known (-1: no glyph).
int print_fontx2_glyph(std::span<const std::uint8_t> image, std::int32_t code, std::int64_t offset)
{
    const std::int32_t size = get_fontx2_glyph_size(image);
    // Tested before the offset, so an oversized font gives the message even for a code without a
    // glyph.
    if (size > glyph_dump_limit) {
        std::printf("disp_fontx2_font_char: character too big(%d)\n", size);
        return -1;
    }
    if (offset < 0)
        return -1;
    // The glyph lies inside the image: its offset was checked when it was found.
    const std::int64_t row_bytes = get_fontx2_row_bytes(image);
    // Dividing the glyph size by the row size gives back the height. A width of 0 makes the row
    // size 0, and the condition avoids that division.
    print_glyph(static_cast<std::uint32_t>(code), image.data() + offset, row_bytes > 0 ? size / row_bytes : 0,
                row_bytes, row_bytes);
    return 0;
}

}  // namespace

int disp_fontx2_font_char(std::span<const std::uint8_t> image, std::int32_t code)
{
    // An oversized glyph is not printed, so its lookup is skipped; the -1 is not reached there, as
    // the size test comes first.
    if (get_fontx2_glyph_size(image) > glyph_dump_limit)
        return print_fontx2_glyph(image, code, -1);
    return print_fontx2_glyph(image, code, glyph_offset(image, code));
}

// Gives each of the 94 * 94 = 8836 JIS codes of the plane a slot with its glyph's offset, or -1
// for none. The slots are all -1 when the image is not full-width or its CodeTable is cut short.
fontx2_plane_index index_fontx2_plane(std::span<const std::uint8_t> image)
{
    constexpr int plane = 94 * 94;
    fontx2_plane_index index;
    index.offset.assign(plane, -1);
    if (image.size() < fontx2_header_size || !is_fontx2_zenkaku(image) ||
        !image_range(image, 0, code_table_end(image)))
        return index;
    const std::int64_t size = get_fontx2_glyph_size(image);
    const std::int64_t glyphs = code_table_end(image);
    const int count = get_fontx2_block_count(image);

    bool ascending = true;
    // Wider than a code and started at -1, so a first entry that starts at code 0 still counts as
    // ascending.
    std::int32_t last_end = -1;
    for (int i = 0; i < count && ascending; ++i) {
        const code_entry e = entry_at(image, i);
        if (e.end < e.start)
            continue;
        // An entry that starts at or below the previous end, by overlap or disorder, rules out the
        // single pass; empty entries are left out of the comparison.
        ascending = e.start > last_end;
        last_end = e.end;
    }

    // The plane's Shift_JIS codes ascend with its JIS codes, so over ascending
    // entries one pass finds them all; any other table is walked code by code.
    int i = 0;
    // Both i and k_before carry over from one code to the next. When the sweep leaves an entry
    // 8140-81FC, k_before grows by 189, and a next entry starting at 824F gives that code glyph
    // 189.
    std::int64_t k_before = 0;
    for (int p = 0; p < plane; ++p) {
        // Slot 0 is JIS 0x2121 and slot 95 is 0x2222: the quotient picks the row, the remainder
        // the cell.
        const auto sjis = jis_to_sjis(static_cast<std::uint32_t>(((p / 94 + 0x21) << 8) | (p % 94 + 0x21)));
        std::int64_t k = -1;
        if (ascending) {
            for (; i < count; ++i) {
                const code_entry e = entry_at(image, i);
                if (e.end < e.start)
                    continue;
                // The sweep stops at the first entry that ends at or after the code and does not
                // step past it, since the next code may fall in it too. A code in the gap before
                // that entry keeps k at -1.
                if (sjis <= e.end) {
                    if (e.start <= sjis)
                        k = k_before + (sjis - e.start);
                    break;
                }
                k_before += e.end - e.start + 1;
            }
        } else {
            k = zenkaku_index(image, sjis);
        }
        // A glyph cut off by the end of the image keeps its -1, so a stored offset needs no
        // further range check.
        if (k >= 0 && image_range(image, glyphs + k * size, size))
            index.offset[static_cast<std::size_t>(p)] = glyphs + k * size;
    }
    return index;
}

namespace {

// The index slot of a code, or -1 when the code lies outside the plane (or
// the index is not one of a Zenkaku image) and must be looked up instead.
std::int64_t plane_slot(std::span<const std::uint8_t> image, const fontx2_plane_index& index, std::int32_t code)
{
    const int row = (code >> 8) - 0x21;
    const int cell = (code & 0xFF) - 0x21;
    // JIS 0x2422 has row 3 and cell 1, so its slot is 3 * 94 + 1 = 283. The length test also turns
    // away an index that was never filled.
    if (row < 0 || row >= 94 || cell < 0 || cell >= 94 || index.offset.size() != 94 * 94 ||
        !is_fontx2_zenkaku(image))
        return -1;
    return row * 94 + cell;
}

}  // namespace

// The index must have been built from this image. Storing glyph bytes leaves it valid, but a
// change to the size, code type or CodeTable does not, as the offsets are used without another
// check.
std::int32_t copy_fontx2_plane_char(std::span<std::uint8_t> image, const fontx2_plane_index& index,
                                    std::int32_t code, std::span<std::uint8_t> buffer, int direction)
{
    const std::int64_t slot = plane_slot(image, index, code);
    if (slot < 0)
        return copy_fontx2_zenkaku_char(image, code, buffer, direction);
    return copy_glyph(image, index.offset[static_cast<std::size_t>(slot)], buffer, direction);
}

int disp_fontx2_plane_char(std::span<const std::uint8_t> image, const fontx2_plane_index& index,
                           std::int32_t code)
{
    const std::int64_t slot = plane_slot(image, index, code);
    if (slot < 0)
        return disp_fontx2_font_char(image, code);
    return print_fontx2_glyph(image, code, index.offset[static_cast<std::size_t>(slot)]);
}

void dump_fontx2_font(std::span<const std::uint8_t> image)
{
    if (!is_fontx2_zenkaku(image)) {
        // The results are ignored, so a code without a glyph does not end the dump.
        for (int code = 0; code < 256; ++code)
            disp_fontx2_font_char(image, code);
        return;
    }
    // The CodeTable is walked once for the whole plane, not once a code.
    const fontx2_plane_index index = index_fontx2_plane(image);
    for (int row = 0; row < 94; ++row)
        for (int cell = 0; cell < 94; ++cell)
            disp_fontx2_plane_char(image, index, ((row + 0x21) << 8) + (cell + 0x21));
}

void disp_fontx2_font_info(std::span<const std::uint8_t> image)
{
    char name[9];
    get_fontx2_name(image, name);
    std::printf("FontName: %s\n", name);
    std::printf("XSize\t: %d\n", byte_at(image, xsize_offset));
    std::printf("YSize\t: %d\n", byte_at(image, ysize_offset));
    std::printf("CodeType: %s\n", is_fontx2_hankaku(image) ? "Hankaku" : "Zenkaku");
    if (!is_fontx2_zenkaku(image))
        return;
    const int count = get_fontx2_block_count(image);
    std::printf("\nCodeTable: %d entries\n", count);
    for (int i = 0; i < count; ++i) {
        std::uint16_t start = 0;
        std::uint16_t end = 0;
        // The cast loses nothing: the count is a single byte, so i stays below 255.
        get_fontx2_block(image, static_cast<std::uint8_t>(i), &start, &end);
        // The range is shown in Shift_JIS, as stored, and then in JIS.
        std::printf("Entry #%d: %x-%x (%x-%x)\n", i, start, end, sjis_to_jis(start), sjis_to_jis(end));
    }
}
