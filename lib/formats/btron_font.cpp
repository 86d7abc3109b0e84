#include "btron_font.h"

#include <cstdio>
#include <cstring>

#include "btron_view.h"
#include "char_codes.h"
#include "glyph_dump.h"

namespace {

// The glyph dump of a parsed font.
int show_cell(const btron_view& font, std::int32_t code)
{
    const auto size = static_cast<std::int32_t>(font.image_header.height_of_image * font.cell_bytes);
    if (size > glyph_dump_limit) {
        std::printf("disp_btron_font_char: character too big(%d)\n", size);
        return -1;
    }
    const std::optional<glyph_place> cell = btron_cell(font, code);
    return cell ? print_glyph(font.image, *cell, code) : -1;
}

}  // namespace

void get_btron_image_size(std::span<const std::uint8_t> image, std::uint8_t* width, std::uint8_t* height)
{
    const btron_image_header header = read_btron(image).image_header;
    if (width != nullptr)
        *width = header.width_of_image;
    if (height != nullptr)
        *height = header.height_of_image;
}

int get_btron_image_format(std::span<const std::uint8_t> image)
{
    return read_btron(image).header.format_of_char_image;
}

std::int32_t btron_char_index(std::int32_t code, std::int32_t top)
{
    return btron_cell_number(code, top);
}

std::int32_t copy_btron_font_char(std::span<std::uint8_t> image, std::int32_t code,
                                  std::span<std::uint8_t> buffer, int direction)
{
    const std::optional<glyph_place> cell = btron_cell(read_btron(image), code);
    return cell ? copy_glyph(image, *cell, buffer, direction) : -1;
}

int disp_btron_font_char(std::span<const std::uint8_t> image, std::int32_t code)
{
    return show_cell(read_btron(image), code);
}

void dump_btron_font(std::span<const std::uint8_t> image)
{
    const btron_view font = read_btron(image);
    for_each_plane_code([&](std::int32_t code) { show_cell(font, code); });
}


void disp_btron_font_info(std::span<const std::uint8_t> image)
{
    const btron_view font = read_btron(image);
    print_header(image, 0, btron_font_header_fields);
    std::printf("\n");
    print_header(image, font.header.offset_of_char_image_data, btron_image_header_fields);
}
