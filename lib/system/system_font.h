#pragma once

// The two BTRON system fonts in the current directory: their names, which
// spelling a run opens, and the load that checks a font is fit to convert.

#include <cstdint>
#include <optional>
#include <string>

#include "btron_view.h"
#include "file_image.h"
#include "pending_file.h"

// Under their Shift_JIS names, and the UTF-8 spelling under which a copy from
// a BTRON disk often arrives.
inline constexpr char zenkaku_system_font_name[] = "\x8a\xee\x96\x7b\x96\xbe\x92\xa9.000";  // 基本明朝.000
inline constexpr char hankaku_system_font_name[] = "\x8a\xee\x96\x7b\x89\x70\x90\x94.000";  // 基本英数.000
inline constexpr char zenkaku_system_font_utf8_name[] = "\xe5\x9f\xba\xe6\x9c\xac\xe6\x98\x8e\xe6\x9c\x9d.000";
inline constexpr char hankaku_system_font_utf8_name[] = "\xe5\x9f\xba\xe6\x9c\xac\xe8\x8b\xb1\xe6\x95\xb0.000";

enum class system_font_kind { zenkaku, hankaku };

// The name to open the font by: the Shift_JIS name, unless no file of that
// name exists and one of the UTF-8 name does.
const char* find_system_font(system_font_kind kind);

// Moved, never copied: `cells` looks into `image`, whose bytes a move keeps.
struct system_font {
    const char* name;  // the one it was read by, and is written back under
    file_image image;
    btron_view cells;  // the image parsed, as the checks read it
};

// The cells of the kind's font: 16 x 16 dots full-width, 8 x 16 half-width.
inline constexpr int system_font_cell_width(system_font_kind kind)
{
    return kind == system_font_kind::zenkaku ? 16 : 8;
}
inline constexpr int system_font_cell_height(system_font_kind)
{
    return 16;
}

// The kind's font named in messages: its UTF-8 spelling, whichever was read.
inline const char* system_font_display_name(system_font_kind kind)
{
    return kind == system_font_kind::zenkaku ? zenkaku_system_font_utf8_name : hankaku_system_font_utf8_name;
}

// The font found, loaded whole and checked: plain glyph images (format 0) in
// cells of the kind's size. std::nullopt when it cannot be loaded or fails a
// check, and then `why`, when not null, says which, about the font's display
// name.
std::optional<system_font> load_system_font(system_font_kind kind, font_error* why = nullptr);

// Takes the lock for changing the kind's font (see lock_targets), before it is
// loaded: another run that changes it waits until this one has replaced it,
// so neither writes back a font read before the other's change.
bool lock_system_font(system_font_kind kind, replace_lock& lock);

// The bytes of a cell line of the kind's font: 2 full-width, 1 half-width.
inline constexpr int system_font_line_bytes(system_font_kind kind)
{
    return kind == system_font_kind::zenkaku ? 2 : 1;
}

// The cell of a character in a system font, by its JIS code. 0 stands for no
// character (a half-width code without a full-width form, a Shift_JIS code
// without a JIS code) and has no cell, whatever the font's range.
inline std::optional<glyph_place> system_font_cell(const btron_view& font, std::int32_t jis)
{
    return jis != 0 ? btron_cell(font, jis) : std::nullopt;
}
