#pragma once
// Every way the library fails to read a file or a font or to make an output,
// and the one text that says each; each program maps a failure to its own
// output. Only the failures whose words the moment alone knows carry them,
// in `detail` (and `limit`); `about` names the file a failure is about where
// that is not the one the program was given.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

enum class font_failure {
    none,
    // A file read whole.
    file_unreadable,     // detail: the system's reason, or that it is empty or no regular file
    file_too_large,      // detail: the most a font may be, in MiB
    out_of_memory,
    // The input file.
    no_such_file,
    not_regular_file,
    empty_standard_input,
    unreadable,          // cannot read it, or it is empty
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
    // A FONTX2 font grafted into the system font of its kind.
    not_fontx2,
    fontx2_code_type,    // detail: its CodeType, of neither kind
    glyphs_misfit,       // detail: the glyphs' cell, WxH; limit: the system font's
    shorter_than_header,
    // A system font.
    cells_not_plain,     // detail: the format of its glyph images
    cells_misfit,        // detail: its cells, WxH; limit: what they must be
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
    cannot_encode_sheet,
    // A sheet of glyphs.
    sheet_no_glyph_in_range,
    sheet_too_large,     // more pixels than a sheet may have
    sheet_invalid_set,   // a code outside its coding, codes out of order, bits that do not match
    cannot_write,        // detail: the system's reason, where there is one
};

struct font_error {
    font_failure failure = font_failure::none;
    std::string detail;
    std::string limit;
    std::string about;

    font_error(font_failure failure = font_failure::none, std::string detail = {}, std::string limit = {},
               std::string about = {})
        : failure(failure), detail(std::move(detail)), limit(std::move(limit)), about(std::move(about))
    {
    }
    // Out of line: the WebAssembly build's compiler leaves an inline one
    // unemitted where a failed load is told (file_image.cpp).
    ~font_error();
    font_error(const font_error&) = default;
    font_error(font_error&&) = default;
    font_error& operator=(const font_error&) = default;
    font_error& operator=(font_error&&) = default;
    // True for a failure.
    explicit operator bool() const { return failure != font_failure::none; }
};

// The message of a failure, as the programs print it after the file's name.
std::string font_error_text(const font_error& error);

// A failure of drawing a sheet, which is the output's, not the font's.
bool is_sheet_failure(font_failure failure);

// A count with its noun agreeing: "1 glyph", "2 glyphs", "3 entries".
std::string counted(std::size_t count, std::string_view noun);

// A cell's or an image's size as every message writes it: "16x16".
std::string size_text(int width, int height);
