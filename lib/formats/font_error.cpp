/*
 * Turns a failure value into the English words the programs print, and builds the small phrases
 * that messages share. font_error_text switches on the failure and splices in the error's detail,
 * and in two cases its limit as well. The functions keep no state: each result depends on the
 * arguments alone and comes back as a new string or a bool. An error's about field is not read
 * here, so a caller that needs the file named must do it itself.
 */
#include "font_error.h"

#include "char_codes.h"

#include "fontx2_view.h"

// Everything that destroys a font_error needs this definition at link time. Because the class
// declares a destructor, the compiler would no longer supply its move operations by itself, which
// is why the header defaults them explicitly.
font_error::~font_error() = default;

// Each text is a fragment with no file name, capital or newline, ready to follow a name. The
// switch has no default, so a compiler that warns about unhandled enumerators points at a failure
// added without its words.
std::string font_error_text(const font_error& error)
{
    // A reference, not a copy: it is used only while the caller's error is alive.
    const std::string& detail = error.detail;
    switch (error.failure) {
    case font_failure::none:
        return "";
    case font_failure::file_unreadable:
        // Here the detail is the whole message, so whoever reports this failure must fill it in;
        // an empty detail gives an empty text.
        return detail;
    case font_failure::file_too_large:
        return "the input is larger than " + detail + " MiB";
    case font_failure::out_of_memory:
        return "out of memory";
    case font_failure::no_such_file:
        return "no such file";
    case font_failure::not_regular_file:
        return "not a regular file";
    case font_failure::empty_standard_input:
        return "nothing to read on standard input";
    case font_failure::unreadable:
        return "cannot read it, or it is empty";
    case font_failure::cannot_decompress:
        return "cannot decompress it";
    case font_failure::too_large_decompressed:
        return "decompressed, it is larger than a font can be";
    case font_failure::compressed_damaged:
        return "its compressed data are damaged";
    case font_failure::compressed_truncated:
        return "its compressed data end early";
    case font_failure::compressed_too_deep:
        return "it is compressed more than " + detail + " times over";
    // Both failures read the same to the user. They stay separate values because not_freetype
    // still leaves room for another reader to try the file.
    case font_failure::unknown_format:
    case font_failure::not_freetype:
        return "unknown font format";
    case font_failure::not_btron:
        return "not a BTRON font of plain glyph cells";
    case font_failure::fontx2_neither_kind:
        return "a FONTX2 font of neither kind";
    case font_failure::code_table_past_end:
        return "the CodeTable runs past the end of the file";
    case font_failure::hankaku_not_full_width:
        return "a Hankaku font holds no full-width glyphs";
    case font_failure::freetype_cannot_start:
        return "FreeType cannot start";
    case font_failure::freetype_refuses:
        return "FreeType refuses it: " + detail;
    case font_failure::memory_exceeded:
        return "the font needs more memory than " + detail + " MiB";
    case font_failure::no_such_face:
        return "no face " + detail;
    case font_failure::face_unusable:
        return "its face " + detail + " cannot be read";
    case font_failure::no_strike:
        return "no strike of " + detail;
    case font_failure::several_strikes:
        return "the font has several strikes (" + detail + "); choose one with --size";
    case font_failure::needs_size:
        return "a scalable font needs --size";
    case font_failure::strike_unusable:
        return "its strike cannot be used";
    case font_failure::size_undrawable:
        return "cannot be drawn at that size";
    case font_failure::no_bitmaps_or_outlines:
        return "the font has neither bitmaps nor outlines";
    case font_failure::no_character_map:
        return "no character map";
    case font_failure::no_unicode_or_sjis_map:
        return "no Unicode or Shift_JIS character map";
    case font_failure::charset_unsupported:
        return "the character set " + detail + " is not supported";
    case font_failure::jisx0213_plane2:
        return "the character set " + detail +
               " is plane 2 of JIS X 0213, whose codes stand for other characters than the same codes of "
               "plane 1 and JIS X 0208; glyphport reads plane 1 fonts (JISX0213.2004-1)";
    case font_failure::jis1978_font:
        // The number comes from the constant that also sizes the pair table in char_codes.cpp, so
        // the message and the table cannot disagree.
        return "the character set " + detail + " is JIS C 6226-1978: " + std::to_string(jis1978_swapped_pairs) +
               " pairs of its kanji stand at each other's codes in JIS X 0208 (0x3033 and 0x724D, ...), and many "
               "others have older forms; --jis78 reads it with those pairs at their JIS X 0208 codes";
    case font_failure::not_fontx2:
        return "not a FONTX2 font";
    case font_failure::fontx2_code_type:
        return "a FONTX2 font of neither kind (CodeType " + detail + ")";
    case font_failure::glyphs_misfit:
        // This failure and cells_misfit are the two that need limit too: detail is the size found,
        // limit the size required.
        return "its glyphs of " + detail + " dots do not fit the system font's cells of " + error.limit;
    case font_failure::shorter_than_header:
        return "the file is shorter than its header says";
    case font_failure::cells_not_plain:
        return "its glyph images are not plain cells (format " + detail + ")";
    case font_failure::cells_misfit:
        return "its cells are " + detail + " dots, not " + error.limit;
    case font_failure::no_dots:
        return "the glyphs have no dots";
    case font_failure::cell_too_large:
        // One constant bounds width and height alike, so the largest cell is printed as a square.
        return "a cell of " + detail + " is larger than FONTX2 holds (" + size_text(fontx2_max_dots, fontx2_max_dots) +
               ")";
    case font_failure::cannot_embolden:
        return "the glyphs cannot be emboldened";
    case font_failure::no_glyph_in_source:
        return "no glyph of the set in the source";
    case font_failure::no_glyph_in_range:
        return "no glyph of the set in the range";
    case font_failure::no_glyph_for_characters:
        return "no glyph of the set for the characters chosen";
    case font_failure::text_not_utf8:
        return "not UTF-8 at byte " + detail;
    case font_failure::no_character_to_keep:
        return "no character to keep";
    case font_failure::no_output:
        return "no output could be made of the glyphs";
    case font_failure::cannot_encode_sheet:
        return "cannot encode the sheet";
    case font_failure::sheet_no_glyph_in_range:
        return "no glyph in the range";
    case font_failure::sheet_too_large:
        return "the sheet would be too large";
    case font_failure::sheet_invalid_set:
        return "inconsistent glyph set";
    case font_failure::output_is_input:
        return "the same file as " + detail;
    case font_failure::cannot_write:
        // The system's reason is optional; without the test an empty one would leave a colon with
        // nothing after it.
        return detail.empty() ? "cannot write it" : "cannot write it: " + detail;
    }
    // Every enumerator returns above, so only a value cast from outside the enumeration gets here.
    // It reads like none: an empty text.
    return "";
}

bool is_sheet_failure(font_failure failure)
{
    // A sheet that cannot be encoded is not counted here, although its text speaks of the sheet. A
    // new failure of drawing must be added to this list by hand.
    return failure == font_failure::sheet_no_glyph_in_range || failure == font_failure::sheet_too_large ||
           failure == font_failure::sheet_invalid_set;
}

std::string size_text(int width, int height)
{
    // Width comes first: 8 and 16 give "8x16".
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string counted(std::size_t count, std::string_view noun)
{
    std::string text = std::to_string(count) + " ";
    // Only exactly 1 takes the bare noun; 0 is plural, as in "0 glyphs".
    if (count == 1)
        return text.append(noun);
    // The length is tested first because back() on an empty view is undefined. "entry" loses its
    // last letter and gains "ies"; a noun that is just "y" takes a plain "s".
    if (noun.size() > 1 && noun.back() == 'y')
        return text.append(noun.substr(0, noun.size() - 1)).append("ies");
    return text.append(noun).append("s");
}
