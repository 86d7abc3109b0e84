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
constexpr std::int64_t code_table_offset = 18;

std::int64_t code_table_end(std::span<const std::uint8_t> image)
{
    return code_table_offset + 4 * std::int64_t{get_fontx2_block_count(image)};
}

// Running index of a Shift_JIS code over the CodeTable, or -1. An entry whose
// end lies below its start holds no code and counts nothing.
std::int64_t zenkaku_index(std::span<const std::uint8_t> image, std::uint16_t sjis)
{
    const int count = get_fontx2_block_count(image);
    std::int64_t k = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t start = u16_at(image, code_table_offset + 4 * i);
        const std::uint16_t end = u16_at(image, code_table_offset + 4 * i + 2);
        if (end < start)
            continue;
        if (start <= sjis && sjis <= end)
            return k + (sjis - start);
        k += end - start + 1;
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
    std::int64_t offset = -1;
    if (is_fontx2_hankaku(image)) {
        if (code < 0 || code > 255)
            return -1;
        offset = fontx2_header_size + code * size;
    } else if (is_fontx2_zenkaku(image)) {
        const std::int64_t table_end = code_table_end(image);
        if (!image_range(image, 0, table_end))
            return -1;
        const std::int64_t k = zenkaku_index(image, jis_to_sjis(static_cast<std::uint32_t>(code)));
        if (k < 0)
            return -1;
        offset = table_end + k * size;
    }
    return image_range(image, offset, size) ? offset : -1;
}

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

std::int32_t get_fontx2_glyph_size(std::span<const std::uint8_t> image)
{
    return byte_at(image, ysize_offset) * get_fontx2_row_bytes(image);
}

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
        if (end >= start)
            codes += end - start + 1;
    }
    return code_table_end(image) + codes * size;
}

std::int32_t copy_char_pattern(std::span<std::uint8_t> glyph, std::span<std::uint8_t> buffer,
                               std::int32_t size, int direction)
{
    if (direction != CHAR_STORE && direction != CHAR_LOAD)
        return -1;
    if (size < 0 || static_cast<std::size_t>(size) > glyph.size() ||
        static_cast<std::size_t>(size) > buffer.size())
        return -1;
    if (size == 0)
        return 0;
    if (direction == CHAR_STORE)
        std::memcpy(glyph.data(), buffer.data(), static_cast<std::size_t>(size));
    else
        std::memcpy(buffer.data(), glyph.data(), static_cast<std::size_t>(size));
    return size;
}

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
    return pattern_strings[static_cast<std::size_t>(byte & 0xFF)].data();
}

int disp_fontx2_font_char(std::span<const std::uint8_t> image, std::int32_t code)
{
    const std::int32_t row_bytes = get_fontx2_row_bytes(image);
    const std::int32_t size = get_fontx2_glyph_size(image);
    if (size > glyph_dump_limit) {
        std::printf("disp_fontx2_font_char: character too big(%d)\n", size);
        return -1;
    }
    const std::int64_t offset = glyph_offset(image, code);
    if (offset < 0)
        return -1;
    print_glyph(static_cast<std::uint32_t>(code),
                image.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)), row_bytes);
    return 0;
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
        get_fontx2_block(image, static_cast<std::uint8_t>(i), &start, &end);
        std::printf("Entry #%d: %x-%x (%x-%x)\n", i, start, end, sjis_to_jis(start), sjis_to_jis(end));
    }
}
