#include "btron_font.h"

#include <cstdio>
#include <cstring>

#include "btron_view.h"
#include "char_codes.h"
#include "glyph_dump.h"

namespace {

// A name field runs to its first zero byte, or to the end of the image.
void print_name(std::span<const std::uint8_t> image, std::int64_t offset)
{
    if (offset >= 0 && offset < static_cast<std::int64_t>(image.size())) {
        const auto rest = image.subspan(static_cast<std::size_t>(offset));
        const void* zero = std::memchr(rest.data(), 0, rest.size());
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data())
                            : rest.size();
        std::fwrite(rest.data(), 1, length, stdout);
    }
}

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
    for (std::int32_t code = -1; next_code(glyph_coding::jis0208, code);)
        show_cell(font, code);
}

namespace {

// One header's report lines, a field to a line but for the values that
// continue the line of the field before them.
template <typename header, std::size_t count>
void print_fields(std::span<const std::uint8_t> image, std::int64_t at,
                  const std::array<btron_field<header>, count>& fields)
{
    for (std::size_t k = 0; k < count; ++k) {
        const btron_field<header>& field = fields[k];
        if (field.label[0] != '\0')
            std::printf("%s: ", field.label);
        else
            std::fputc(' ', stdout);
        if (field.print == btron_field_print::text) {
            print_name(image, at + field.offset);
        } else {
            const std::int32_t value = btron_field_value(image, at + field.offset, field.type);
            if (field.print == btron_field_print::hex)
                std::printf("%x", static_cast<unsigned>(value));
            else
                std::printf("%ld", static_cast<long>(value));
        }
        if (k + 1 == count || fields[k + 1].label[0] != '\0')
            std::fputc('\n', stdout);
    }
}

}  // namespace

void disp_btron_font_info(std::span<const std::uint8_t> image)
{
    const btron_view font = read_btron(image);
    print_fields(image, 0, btron_font_header_fields);
    std::printf("\n");
    print_fields(image, font.header.offset_of_char_image_data, btron_image_header_fields);
}
