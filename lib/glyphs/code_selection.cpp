/*
 * Decides whether a code is kept by a choice of code ranges and text characters. One match is
 * enough: the output's own codes are tried first, then Shift_JIS, then Unicode, with the code
 * converted for each. The test made before reading runs the same check for both codings the output
 * may get. The text must be sorted, because it is searched by halving.
 */
#include "code_selection.h"

#include <algorithm>

#include "char_codes.h"

namespace {

bool in_text(const std::vector<std::int32_t>& text, std::int32_t unicode)
{
    return unicode >= 0 && std::binary_search(text.begin(), text.end(), unicode);
}

}  // namespace

std::int32_t character_of_code(glyph_coding set, std::int32_t code, std::span<const std::int32_t> roman,
                               plane_set plane)
{
    // Checked before the general conversion, which is not given the list and so cannot tell these
    // codes apart.
    if (set == glyph_coding::single_byte && std::find(roman.begin(), roman.end(), code) != roman.end())
        return jis0201_roman_unicode(code);
    return unicode_of(set, code, plane);
}

bool selects(const code_selection& selection, glyph_coding set, glyph_coding shown, std::int32_t code,
             std::span<const std::int32_t> roman, plane_set plane)
{
    if (selection.chooses_all())
        return true;
    if (in_ranges(selection.codes, code))
        return true;
    // The ranges below need the set's own code. A character with no code in the set is refused
    // here, even if a Unicode range holds it.
    std::int32_t set_code = shown == set ? code : code_of_unicode(set, code, plane);
    if (set_code < 0 && set == glyph_coding::single_byte && shown == glyph_coding::unicode)
        set_code = unicode_to_jis0201_roman(code);
    if (set_code < 0)
        return false;
    const std::int32_t unicode = shown == glyph_coding::unicode ? code : character_of_code(set, set_code, roman, plane);
    // A Unicode set's character has the Shift_JIS code of its place in the
    // plane, or its single-byte code.
    std::int32_t sjis = set_code;
    if (set == glyph_coding::jis0208)
        sjis = jis_to_sjis(set_code);
    else if (set == glyph_coding::unicode) {
        const std::int32_t jis = unicode_to_plane(plane, code);
        sjis = jis >= 0 ? jis_to_sjis(jis) : unicode_to_jis0201(code);
    }
    if (in_ranges(selection.shift_jis, sjis))
        return true;
    if (unicode < 0)
        return false;
    return in_ranges(selection.unicode, unicode) || in_text(selection.text, unicode) ||
           in_text(selection.text, unicode_alternate(unicode));
}

bool may_select(const code_selection& selection, glyph_coding set, std::int32_t code, plane_set plane)
{
    // Before reading, a half-width 0x5C or 0x7E may hold either character.
    const std::int32_t roman[] = {code};
    const bool either = set == glyph_coding::single_byte && jis0201_roman_unicode(code) >= 0;
    // Leans towards keeping: one matching reading is enough, since a glyph dropped here could not
    // be chosen later.
    return selects(selection, set, set, code, {}, plane) ||
           selects(selection, set, glyph_coding::unicode, unicode_of(set, code, plane), {}, plane) ||
           (either && (selects(selection, set, set, code, roman) ||
                       selects(selection, set, glyph_coding::unicode, jis0201_roman_unicode(code))));
}
