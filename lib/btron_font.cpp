/*
 * Finds, copies and prints the cells of a BTRON font held in memory as one file image. A copy or a
 * print goes through find_cell, which turns a JIS code into a cell number and the number into an
 * offset, and finds no cell unless the headers and the cell's lines pass its range checks. Nothing
 * is kept between calls: the headers are read from the image each time, so changed header bytes
 * take effect at the next call. The size, format and report functions read single fields without
 * looking up a cell.
 */
#include "btron_font.h"

#include <cstdio>
#include <cstring>

#include "glyph_dump.h"
#include "image_bytes.h"
#include "platform.h"

namespace {

// Byte offsets from the start of the file. The two code limits are 16-bit little-endian values and
// both are inclusive; the value stored at 116 is itself an offset, the one that leads to the image
// header.
constexpr std::int64_t char_code_top_offset = 100;
constexpr std::int64_t char_code_bottom_offset = 102;
constexpr std::int64_t format_of_char_image_offset = 110;
constexpr std::int64_t offset_of_char_image_data_offset = 116;
constexpr std::int64_t image_header_size = 8;

// Signed in the file and widened to 64 bits here, so that the sums find_cell builds on it cannot
// overflow 32 bits.
std::int64_t image_header(std::span<const std::uint8_t> image)
{
    return s32_at(image, offset_of_char_image_data_offset);
}

// Where the cell of a code lies, or nothing when the code has no cell inside
// the image. Every header value is checked here, once for every caller.
struct cell_place {
    std::int64_t first = 0;   // offset of the cell's first byte
    std::int64_t height = 0;  // H scan lines
    std::int64_t width = 0;   // B bytes a line
    std::int64_t pitch = 0;   // R bytes between lines
    bool found = false;
};

cell_place find_cell(std::span<const std::uint8_t> image, std::int32_t code)
{
    cell_place place;
    if (image.size() < btron_header_size)
        return place;
    // Inside the font header and, once checked, the image header, every field
    // is read straight from the image.
    const std::uint8_t* font = image.data();
    const std::int32_t top = font[char_code_top_offset] | (font[char_code_top_offset + 1] << 8);
    const std::int32_t bottom = font[char_code_bottom_offset] | (font[char_code_bottom_offset + 1] << 8);
    // With top never negative, this also refuses a negative code, and it keeps code - top, and so
    // the cell number k, from going below zero; the remainder and quotient by per_band rely on
    // that.
    if (code < top || code > bottom)
        return place;
    const std::int64_t header = image_header(image);
    // The offset comes from the file, so all eight bytes must be in range before the raw reads
    // through fields.
    if (!image_range(image, header, image_header_size))
        return place;

    const std::uint8_t* fields = font + header;
    const std::int64_t h = fields[0];
    const std::int64_t w = fields[1];
    // R and D are signed. A negative R fails the R < B test below, because B must be at least 1
    // there. D counts from the image header's first byte, not from the start of the file.
    const std::int64_t r = static_cast<std::int16_t>(fields[2] | (fields[3] << 8));
    const std::int64_t d = static_cast<std::int16_t>(fields[6] | (fields[7] << 8));
    // Only whole bytes of a line count: W = 12 gives B = 1, and the last 4 dots are left out.
    const std::int64_t b = w / 8;
    if (b < 1 || r < b)
        return place;  // no cell would be addressable, and N = R / B would divide by zero
    const std::int64_t per_band = r / b;
    const std::int64_t k = btron_char_index(code, top);
    // Cells lie side by side in bands of H lines. With W = 16, H = 16 and R = 188, B is 2 and a
    // band holds 94 cells; code 0x2222 from top 0x2121 is cell 95, the second cell of the second
    // band, 1 * 2 + 1 * 16 * 188 = 3010 bytes into the bitmap.
    place.first = header + d + (k % per_band) * b + (k / per_band) * h * r;
    place.height = h;
    place.width = b;
    place.pitch = r;
    // The extent ends with the last line's own B bytes, not a full pitch, or the right-hand cells
    // of the last band would be refused. A cell of no lines has no bytes to check and counts as
    // found.
    if (h > 0 && !image_range(image, place.first, (h - 1) * r + b))
        return place;
    place.found = true;
    return place;
}

// Copies `height` lines of `width` bytes between buffers of different pitch;
// the one- and two-byte lines of the system fonts' cells without a call each.
template <int width>
void copy_fixed_lines(std::uint8_t* to, std::int64_t to_pitch, const std::uint8_t* from, std::int64_t from_pitch,
                      std::int64_t height)
{
    for (std::int64_t y = 0; y < height; ++y, to += to_pitch, from += from_pitch)
        for (int x = 0; x < width; ++x)
            to[x] = from[x];
}

// Each side has its own pitch because a cell's lines lie R bytes apart in the image but back to
// back in a caller's buffer. The caller must have checked both ranges, as nothing is checked here.
void copy_lines(std::uint8_t* to, std::int64_t to_pitch, const std::uint8_t* from, std::int64_t from_pitch,
                std::int64_t height, std::int64_t width)
{
    if (width == 1) {
        copy_fixed_lines<1>(to, to_pitch, from, from_pitch, height);
    } else if (width == 2) {
        copy_fixed_lines<2>(to, to_pitch, from, from_pitch, height);
    } else {
        for (std::int64_t y = 0; y < height; ++y, to += to_pitch, from += from_pitch)
            std::memcpy(to, from, static_cast<std::size_t>(width));
    }
}

void print_name(std::span<const std::uint8_t> image, const char* label, std::int64_t offset)
{
    std::fputs(label, stdout);
    if (offset < static_cast<std::int64_t>(image.size())) {
        const auto rest = image.subspan(static_cast<std::size_t>(offset));
        const void* zero = std::memchr(rest.data(), 0, rest.size());
        // Without a zero byte the name runs to the end of the image, where the search stops too.
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data())
                            : rest.size();
        std::fwrite(rest.data(), 1, length, stdout);
    }
    std::fputc('\n', stdout);
}

}  // namespace

// Returns one of its two arguments, never a new string: the first name if something exists there,
// else the second. When neither exists the first comes back, so the caller still has a name to
// try.
const char* find_system_font(const char* sjis_name, const char* utf8_name)
{
    // An entry that cannot be looked at still counts as a file of that name.
    if (kind_of_file(sjis_name) != file_kind::missing)
        return sjis_name;
    return kind_of_file(utf8_name) != file_kind::missing ? utf8_name : sjis_name;
}

void get_btron_image_size(std::span<const std::uint8_t> image, std::uint8_t* width, std::uint8_t* height)
{
    const std::int64_t header = image_header(image);
    if (width != nullptr)
        *width = byte_at(image, header + 1);
    if (height != nullptr)
        *height = byte_at(image, header);
}

int get_btron_image_format(std::span<const std::uint8_t> image)
{
    return byte_at(image, format_of_char_image_offset);
}

// Row difference times 94 plus cell difference, each taken as one byte of code - top: 0x3021 from
// 0x2121 differs by 0x0F00, which gives 15 * 94 = 1410.
std::int32_t btron_char_index(std::int32_t code, std::int32_t top)
{
    const std::int32_t d = code - top;
    return ((d >> 8) & 0xFF) * 94 + (d & 0xFF);
}

// Every refusal comes before the first byte is written, so a result of -1 leaves both image and
// buffer as they were. The buffer may be longer than the glyph; only the first H * B bytes are
// used, 32 for a 16 x 16 cell.
std::int32_t copy_btron_font_char(std::span<std::uint8_t> image, std::int32_t code,
                                  std::span<std::uint8_t> buffer, int direction)
{
    const cell_place cell = find_cell(image, code);
    if (!cell.found)
        return -1;
    const std::int64_t size = cell.height * cell.width;
    if (size == 0)
        return 0;  // no byte is due, so not even the direction is looked at
    if (direction != CHAR_STORE && direction != CHAR_LOAD)
        return -1;
    if (static_cast<std::int64_t>(buffer.size()) < size)
        return -1;
    std::uint8_t* cell_line = image.data() + cell.first;
    if (direction == CHAR_STORE)
        copy_lines(cell_line, cell.pitch, buffer.data(), cell.width, cell.height, cell.width);
    else
        copy_lines(buffer.data(), cell.width, cell_line, cell.pitch, cell.height, cell.width);
    return static_cast<std::int32_t>(size);
}

int disp_btron_font_char(std::span<const std::uint8_t> image, std::int32_t code)
{
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    get_btron_image_size(image, &width, &height);
    const std::int32_t row_bytes = width / 8;
    const std::int32_t size = height * row_bytes;
    // Tested before the lookup, so a font with oversized cells gets this message for a code it
    // does not hold as well.
    if (size > glyph_dump_limit) {
        std::printf("disp_btron_font_char: character too big(%d)\n", size);
        return -1;
    }
    const cell_place cell = find_cell(image, code);
    if (!cell.found)
        return -1;
    print_glyph(static_cast<std::uint32_t>(code), image.data() + cell.first, cell.height, cell.width, cell.pitch);
    return 0;
}

// Walks codes 0x2121 to 0x7E7E, row by row. The result is ignored on purpose: a code without a
// cell returns -1 and the walk goes on.
void dump_btron_font(std::span<const std::uint8_t> image)
{
    for (int row = 0; row < 94; ++row)
        for (int cell = 0; cell < 94; ++cell)
            disp_btron_font_char(image, ((row + 0x21) << 8) + (cell + 0x21));
}

void disp_btron_font_info(std::span<const std::uint8_t> image)
{
    std::printf("character set\t\t\t: %x\n", u16_at(image, 0));
    std::printf("font class\t\t\t: %x\n", u16_at(image, 2));
    std::printf("font attribute\t\t\t: %x\n", u16_at(image, 4));
    std::printf("font size\t\t\t: %d\n", byte_at(image, 6));
    std::printf("max. width of char.\t\t: %d\n", byte_at(image, 7));
    std::printf("base position\t\t\t: %d\n", byte_at(image, 8));
    std::printf("ledding\t\t\t\t: %d\n", byte_at(image, 9));
    print_name(image, "font (family) name\t\t: ", 10);
    std::printf("base font class\t\t\t: %x\n", u16_at(image, 34));
    print_name(image, "base font (family) name\t\t: ", 36);
    print_name(image, "font name (detail)\t\t: ", 60);
    std::printf("char. code (top)\t\t: %x\n", u16_at(image, char_code_top_offset));
    std::printf("char. code (bottom)\t\t: %x\n", u16_at(image, char_code_bottom_offset));
    // Widened with its sign before the cast to the unsigned type %x expects, so a stored 0xFFFE
    // prints as fffffffe.
    std::printf("reserved\t\t\t: %x %x %x\n", static_cast<unsigned>(std::int32_t{s16_at(image, 104)}),
                static_cast<unsigned>(std::int32_t{s16_at(image, 106)}),
                static_cast<unsigned>(std::int32_t{s16_at(image, 108)}));
    std::printf("format of char. image\t\t: %d\n", get_btron_image_format(image));
    std::printf("format of char. width\t\t: %d\n", byte_at(image, 111));
    std::printf("data size\t\t\t: %ld\n", static_cast<long>(s32_at(image, 112)));
    std::printf("offset of char. image data\t: %ld\n", static_cast<long>(image_header(image)));
    std::printf("offset of char. width data\t: %ld\n", static_cast<long>(s32_at(image, 120)));
    std::printf("offset of note\t\t\t: %ld\n", static_cast<long>(s32_at(image, 124)));
    std::printf("\n");
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    get_btron_image_size(image, &width, &height);
    const std::int64_t header = image_header(image);
    std::printf("height of image\t\t\t: %d\n", height);
    std::printf("width of image\t\t\t: %d\n", width);
    std::printf("bitmap row byte\t\t\t: %d\n", s16_at(image, header + 2));
    std::printf("bitmap left margin (dot)\t: %d\n", s16_at(image, header + 4));
    std::printf("bitmap data byte offset\t\t: %d\n", s16_at(image, header + 6));
}
