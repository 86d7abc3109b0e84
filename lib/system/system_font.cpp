/*
 * Chooses the file name of a system font, locks that name for a change, and loads the font for
 * conversion. Locking and loading both ask find_system_font, so they agree on the name as long as
 * the files present stay the same between the two calls. A load reads the bytes, parses them into
 * cells, then checks format and cell size, stopping at the first failure.
 */
#include "system_font.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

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
    return kind_of_file(utf8_name) != file_kind::missing ? utf8_name : sjis_name;
}

bool lock_system_font(system_font_kind kind, replace_lock& lock)
{
    const char* const names[] = {find_system_font(kind)};
    return lock_targets(lock, names);
}

std::optional<system_font> load_system_font(system_font_kind kind, font_error* why)
{
    const auto fail = [&](font_error error) -> std::optional<system_font> {
        if (why != nullptr) {
            *why = std::move(error);
            // Set after the move, which replaces the whole error.
            why->about = system_font_display_name(kind);
        }
        return std::nullopt;
    };
    system_font font{find_system_font(kind), {}, {}};
    std::int32_t size = 0;
    // A FIFO under the name would stall the run: only a regular file is read.
    errno = 0;
    font_error failed;
    font.image = load_regular_file(font.name, 0, &size, &failed);
    if (font.image.empty())
        return fail(failed);
    // Parsed only once the image sits in `font`, because the view looks into those bytes.
    font.cells = read_btron(font.image);
    const int width = font.cells.image_header.width_of_image;
    const int height = font.cells.image_header.height_of_image;
    if (font.cells.header.format_of_char_image != 0)
        return fail({font_failure::cells_not_plain, std::to_string(font.cells.header.format_of_char_image)});
    // An 8 x 16 font under the full-width name fails here, reported as 8 x 16 found and 16 x 16
    // wanted.
    if (width != system_font_cell_width(kind) || height != system_font_cell_height(kind))
        return fail({font_failure::cells_misfit, size_text(width, height),
                     size_text(system_font_cell_width(kind), system_font_cell_height(kind))});
    return font;
}
