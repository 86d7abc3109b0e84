/*
 * Looks up, copies and prints what a BTRON font image holds. The functions that take an image
 * parse it anew with read_btron, so no state lasts between calls. A code goes through btron_cell,
 * which yields a place in the grid or nothing, and that place goes on to copy_glyph or
 * print_glyph. A code without a cell ends in -1 instead of a read outside the image.
 */
#include "btron_font.h"

#include <cstdio>
#include <cstring>

#include "btron_view.h"
#include "glyph_dump.h"

namespace {

// A name field runs to its first zero byte, or to the end of the image.
void print_name(std::span<const std::uint8_t> image, const char* label, std::int64_t offset)
{
    std::fputs(label, stdout);
    if (offset < static_cast<std::int64_t>(image.size())) {
        const auto rest = image.subspan(static_cast<std::size_t>(offset));
        const void* zero = std::memchr(rest.data(), 0, rest.size());
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data())
                            : rest.size();
        // Written by count, since a name that runs to the end of the image has no zero byte to
        // stop at.
        std::fwrite(rest.data(), 1, length, stdout);
    }
    std::fputc('\n', stdout);
}

// The glyph dump of a parsed font.
int show_cell(const btron_view& font, std::int32_t code)
{
    // A 16 x 16 font gives 16 * 2 = 32 bytes. Tested before the code is looked up, so a font over
    // the limit reports it for each code asked, held or not.
    const auto size = static_cast<std::int32_t>(font.image_header.height_of_image * font.cell_bytes);
    if (size > glyph_dump_limit) {
        std::printf("disp_btron_font_char: character too big(%d)\n", size);
        return -1;
    }
    const std::optional<glyph_place> cell = btron_cell(font, code);
    return cell ? print_glyph(font.image, *cell, code) : -1;
}

}  // namespace

// Either pointer may be null when the caller wants only the other value.
void get_btron_image_size(std::span<const std::uint8_t> image, std::uint8_t* width, std::uint8_t* height)
{
    const btron_image_header header = read_btron(image).image_header;
    if (width != nullptr)
        *width = header.width_of_image;
    if (height != nullptr)
        *height = header.height_of_image;
}

// Zero also comes from an image too short to hold the field, so it does not prove that a header is
// there.
int get_btron_image_format(std::span<const std::uint8_t> image)
{
    return read_btron(image).header.format_of_char_image;
}

// No range is checked: with top 0x2121, code 0x2221 gives 1 * 94 + 0 = 94, and a code before the
// top gives a negative number.
std::int32_t btron_char_index(std::int32_t code, std::int32_t top)
{
    return btron_cell_number(code, top);
}

std::int32_t copy_btron_font_char(std::span<std::uint8_t> image, std::int32_t code,
                                  std::span<std::uint8_t> buffer, int direction)
{
    // The headers are read on each call, because a CHAR_STORE into a cell that overlaps them may
    // move the cells of the next call.
    const std::optional<glyph_place> cell = btron_cell(read_btron(image), code);
    return cell ? copy_glyph(image, *cell, buffer, direction) : -1;
}

int disp_btron_font_char(std::span<const std::uint8_t> image, std::int32_t code)
{
    return show_cell(read_btron(image), code);
}

void dump_btron_font(std::span<const std::uint8_t> image)
{
    // Parsed once for all 94 * 94 = 8836 codes; the -1 of a code without a cell is ignored and the
    // dump goes on.
    const btron_view font = read_btron(image);
    for (std::int32_t row = 0x21; row <= 0x7E; ++row)
        for (std::int32_t cell = 0x21; cell <= 0x7E; ++cell)
            show_cell(font, (row << 8) | cell);
}

void disp_btron_font_info(std::span<const std::uint8_t> image)
{
    const btron_view font = read_btron(image);
    const btron_font_header& h = font.header;
    std::printf("character set\t\t\t: %x\n", h.character_set);
    std::printf("font class\t\t\t: %x\n", h.font_class);
    std::printf("font attribute\t\t\t: %x\n", h.font_attribute);
    std::printf("font size\t\t\t: %d\n", h.font_size);
    std::printf("max. width of char.\t\t: %d\n", h.max_width_of_char);
    std::printf("base position\t\t\t: %d\n", h.base_position);
    std::printf("ledding\t\t\t\t: %d\n", h.ledding);
    print_name(image, "font (family) name\t\t: ", btron_font_name_offset);
    std::printf("base font class\t\t\t: %x\n", h.base_font_class);
    print_name(image, "base font (family) name\t\t: ", btron_base_font_name_offset);
    print_name(image, "font name (detail)\t\t: ", btron_font_name_detail_offset);
    std::printf("char. code (top)\t\t: %x\n", h.char_code_top);
    std::printf("char. code (bottom)\t\t: %x\n", h.char_code_bottom);
    // Sign-extended: 0x8000 prints as ffff8000.
    std::printf("reserved\t\t\t: %x %x %x\n", static_cast<unsigned>(std::int32_t{h.reserved[0]}),
                static_cast<unsigned>(std::int32_t{h.reserved[1]}), static_cast<unsigned>(std::int32_t{h.reserved[2]}));
    std::printf("format of char. image\t\t: %d\n", h.format_of_char_image);
    std::printf("format of char. width\t\t: %d\n", h.format_of_char_width);
    std::printf("data size\t\t\t: %ld\n", static_cast<long>(h.data_size));
    std::printf("offset of char. image data\t: %ld\n", static_cast<long>(h.offset_of_char_image_data));
    std::printf("offset of char. width data\t: %ld\n", static_cast<long>(h.offset_of_char_width_data));
    std::printf("offset of note\t\t\t: %ld\n", static_cast<long>(h.offset_of_note));
    std::printf("\n");
    // Printed even when has_grid is false, so the values that rule out a grid can be seen.
    const btron_image_header& i = font.image_header;
    std::printf("height of image\t\t\t: %d\n", i.height_of_image);
    std::printf("width of image\t\t\t: %d\n", i.width_of_image);
    std::printf("bitmap row byte\t\t\t: %d\n", i.bitmap_row_byte);
    std::printf("bitmap left margin (dot)\t: %d\n", i.bitmap_left_margin);
    std::printf("bitmap data byte offset\t\t: %d\n", i.bitmap_data_byte_offset);
}
