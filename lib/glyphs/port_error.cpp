/*
 * Turns a failure code and its optional detail into the words a user reads, and joins counts to
 * their nouns for messages. Each failure maps to a fixed phrase, a phrase built around the detail,
 * or the detail alone. Both functions depend only on their arguments and constants, so they can be
 * called in any order.
 */
#include "port_error.h"

#include "char_codes.h"

#include "fontx2_view.h"

// The detail is pasted in as it stands, so whoever fills it must word it to fit the phrase around
// it. Only cannot_write checks for an empty one; elsewhere an empty detail leaves a gap in the
// sentence.
std::string port_error_text(const port_error& error)
{
    const std::string& detail = error.detail;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a failure added without its text.
    switch (error.failure) {
    case port_failure::none:
        return "";
    case port_failure::no_such_file:
        return "no such file";
    case port_failure::not_regular_file:
        return "not a regular file";
    case port_failure::empty_standard_input:
        return "nothing to read on standard input";
    case port_failure::unreadable:
        return "cannot read it, or it is empty";
    // The detail is the whole message here, so an empty one gives the same text as no failure:
    // test the error itself, not its text.
    case port_failure::load_refused:
    case port_failure::sheet_refused:
        return detail;
    case port_failure::cannot_decompress:
        return "cannot decompress it";
    case port_failure::too_large_decompressed:
        return "decompressed, it is larger than a font can be";
    case port_failure::compressed_damaged:
        return "its compressed data are damaged";
    case port_failure::compressed_truncated:
        return "its compressed data end early";
    case port_failure::compressed_too_deep:
        return "it is compressed more than " + detail + " times over";
    case port_failure::unknown_format:
    case port_failure::not_freetype:
        return "unknown font format";
    case port_failure::not_btron:
        return "not a BTRON font of plain glyph cells";
    case port_failure::fontx2_neither_kind:
        return "a FONTX2 font of neither kind";
    case port_failure::code_table_past_end:
        return "the CodeTable runs past the end of the file";
    case port_failure::hankaku_not_full_width:
        return "a Hankaku font holds no full-width glyphs";
    case port_failure::freetype_cannot_start:
        return "FreeType cannot start";
    case port_failure::freetype_refuses:
        return "FreeType refuses it: " + detail;
    case port_failure::memory_exceeded:
        return "the font needs more memory than " + detail + " MiB";
    case port_failure::no_such_face:
        // A detail of "3: the file has 2 faces (0 to 1)" reads "no face 3: the file has 2 faces (0
        // to 1)".
        return "no face " + detail;
    case port_failure::face_unusable:
        return "its face " + detail + " cannot be read";
    case port_failure::no_strike:
        return "no strike of " + detail;
    case port_failure::several_strikes:
        return "the font has several strikes (" + detail + "); choose one with --size";
    case port_failure::needs_size:
        return "a scalable font needs --size";
    case port_failure::strike_unusable:
        return "its strike cannot be used";
    case port_failure::size_undrawable:
        return "cannot be drawn at that size";
    case port_failure::no_bitmaps_or_outlines:
        return "the font has neither bitmaps nor outlines";
    case port_failure::no_character_map:
        return "no character map";
    case port_failure::no_unicode_or_sjis_map:
        return "no Unicode or Shift_JIS character map";
    case port_failure::charset_unsupported:
        return "the character set " + detail + " is not supported";
    case port_failure::jisx0213_plane2:
        return "the character set " + detail +
               " is plane 2 of JIS X 0213, whose codes stand for other characters than the same codes of "
               "plane 1 and JIS X 0208; glyphport reads plane 1 fonts (JISX0213.2004-1)";
    case port_failure::jis1978_font:
        return "the character set " + detail + " is JIS C 6226-1978: " + std::to_string(jis1978_swapped_pairs) +
               " pairs of its kanji stand at each other's codes in JIS X 0208 (0x3033 and 0x724D, ...), and many "
               "others have older forms; --jis78 reads it with those pairs at their JIS X 0208 codes";
    case port_failure::no_dots:
        return "the glyphs have no dots";
    // The braces give `most` a scope of its own; without them the later case labels would jump
    // past its initialisation, which C++ rejects.
    case port_failure::cell_too_large: {
        const std::string most = std::to_string(fontx2_max_dots);
        return "a cell of " + detail + " is larger than FONTX2 holds (" + most + "x" + most + ")";
    }
    case port_failure::cannot_embolden:
        return "the glyphs cannot be emboldened";
    case port_failure::no_glyph_in_source:
        return "no glyph of the set in the source";
    case port_failure::no_glyph_in_range:
        return "no glyph of the set in the range";
    case port_failure::no_glyph_for_characters:
        return "no glyph of the set for the characters chosen";
    case port_failure::text_not_utf8:
        return "not UTF-8 at byte " + detail;
    case port_failure::no_character_to_keep:
        return "no character to keep";
    case port_failure::no_output:
        return "no output could be made of the glyphs";
    case port_failure::cannot_encode_sheet:
        return "cannot encode the sheet";
    case port_failure::output_is_input:
        return "the same file as " + detail;
    case port_failure::cannot_write:
        // The colon is written only when a reason follows it.
        return detail.empty() ? "cannot write it" : "cannot write it: " + detail;
    }
    // Reached only by a value that matches no case above, and keeps the function from ending
    // without a result.
    return "";
}

// The noun is passed in its singular form, and zero takes the plural: "0 glyphs".
std::string counted(std::size_t count, std::string_view noun)
{
    std::string text = std::to_string(count) + " ";
    if (count == 1)
        return text.append(noun);
    // The size is tested first because back() on an empty noun is undefined. For 3 and "entry",
    // "entr" is kept and "ies" added: "3 entries". Only the last letter is looked at, so pass
    // nouns whose plural follows this rule or takes a plain "s".
    if (noun.size() > 1 && noun.back() == 'y')
        return text.append(noun.substr(0, noun.size() - 1)).append("ies");
    return text.append(noun).append("s");
}
