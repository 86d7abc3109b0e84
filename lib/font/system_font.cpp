#include "system_font.h"

#include <cstdint>

#include "btron_view.h"
#include "platform.h"

const char* find_system_font(system_font_kind kind)
{
    const bool zenkaku = kind == system_font_kind::zenkaku;
    const char* sjis_name = zenkaku ? zenkaku_system_font_name : hankaku_system_font_name;
    const char* utf8_name = zenkaku ? zenkaku_system_font_utf8_name : hankaku_system_font_utf8_name;
    // An entry that cannot be looked at still counts as a file of that name.
    if (kind_of_file(sjis_name) != file_kind::missing)
        return sjis_name;
    // With neither file present the Shift_JIS name comes back, so the result is never null and a
    // later open fails on that name.
    return kind_of_file(utf8_name) != file_kind::missing ? utf8_name : sjis_name;
}

bool lock_system_font(system_font_kind kind, replace_lock& lock)
{
    const char* const names[] = {find_system_font(kind)};
    return lock_targets(lock, names);
}

std::optional<system_font> load_system_font(system_font_kind kind)
{
    system_font font{find_system_font(kind), {}, {}};
    std::int32_t size = 0;
    // A FIFO under the name would stall the run: only a regular file is read.
    font.image = load_regular_file(font.name, 0, &size);
    if (font.image.empty())
        return std::nullopt;
    font.cells = read_btron(font.image);
    const int width = font.cells.image_header.width_of_image;
    const int height = font.cells.image_header.height_of_image;
    const bool cells = kind == system_font_kind::zenkaku ? width == 16 && height == width
                                                         : width == 8 && height == 16;
    if (font.cells.header.format_of_char_image != 0 || !cells)
        return std::nullopt;
    return font;
}
