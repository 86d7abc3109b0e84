#pragma once
// Every way glyphport's part can fail to read a font or make an output, and
// the one text that says each. Only the few failures whose words the moment
// alone knows carry them, in `detail`.
#include <cstddef>
#include <string>
#include <string_view>

enum class port_failure {
    none,
    // The input file.
    no_such_file,
    not_regular_file,
    empty_standard_input,
    unreadable,          // cannot read it, or it is empty
    load_refused,        // detail: the file layer's reason
    // Its compression.
    cannot_decompress,
    too_large_decompressed,
    compressed_damaged,
    compressed_truncated,
    compressed_too_deep,  // detail: the most layers taken
    // Its format.
    unknown_format,
    not_freetype,        // FreeType knows no driver for it: another reader may
    not_btron,
    fontx2_neither_kind,
    code_table_past_end,
    hankaku_not_full_width,
    freetype_cannot_start,
    freetype_refuses,    // detail: FreeType's reason
    memory_exceeded,     // detail: the budget in MiB
    no_such_face,        // detail: the face asked for and how many there are
    face_unusable,       // detail: the face asked for
    no_strike,           // detail: the size asked for and the sizes there are
    several_strikes,     // detail: the sizes there are
    needs_size,
    strike_unusable,
    size_undrawable,
    no_bitmaps_or_outlines,
    no_character_map,
    no_unicode_or_sjis_map,
    charset_unsupported,  // detail: the registry and encoding
    jisx0213_plane2,      // detail: the registry and encoding
    jis1978_font,         // detail: the registry and encoding
    // Its glyphs.
    no_dots,
    cell_too_large,      // detail: the cell, WxH
    cannot_embolden,
    no_glyph_in_source,
    no_glyph_in_range,
    no_glyph_for_characters,
    // A text file of characters to keep.
    text_not_utf8,       // detail: the offset of the first bad byte
    no_character_to_keep,
    // The output.
    output_is_input,     // detail: which input, and its name
    no_output,
    sheet_refused,       // detail: the sheet's own reason
    cannot_encode_sheet,
    cannot_write,        // detail: the system's reason, where there is one
};

struct port_error {
    port_failure failure = port_failure::none;
    std::string detail;
    // True for a failure.
    explicit operator bool() const { return failure != port_failure::none; }
};

// The message of a failure, as glyphport prints it after the file's name.
std::string port_error_text(const port_error& error);

// A count with its noun agreeing: "1 glyph", "2 glyphs", "3 entries".
std::string counted(std::size_t count, std::string_view noun);
