#include "code_selection.h"

#include <algorithm>

#include "char_codes.h"

namespace {

bool in_text(const std::vector<std::int32_t>& text, std::int32_t unicode)
{
    return unicode >= 0 && std::binary_search(text.begin(), text.end(), unicode);
}

}  // namespace

bool selects(const code_selection& selection, glyph_coding set, glyph_coding shown, std::int32_t code)
{
    if (selection.chooses_all())
        return true;
    if (in_ranges(selection.codes, code))
        return true;
    const std::int32_t set_code = shown == set ? code : code_of_unicode(set, code);
    if (set_code < 0)
        return false;
    const std::int32_t sjis = set == glyph_coding::jis0208 ? jis_to_sjis(set_code) : set_code;
    if (in_ranges(selection.shift_jis, sjis))
        return true;
    const std::int32_t unicode = unicode_of(set, set_code);
    if (unicode < 0)
        return false;
    return in_ranges(selection.unicode, unicode) || in_text(selection.text, unicode) ||
           in_text(selection.text, unicode_alternate(unicode));
}

bool may_select(const code_selection& selection, glyph_coding set, std::int32_t code)
{
    return selects(selection, set, set, code) ||
           selects(selection, set, glyph_coding::unicode, unicode_of(set, code));
}
