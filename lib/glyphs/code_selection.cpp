#include "code_selection.h"

#include <algorithm>

#include "jis_code.h"
#include "jis_unicode.h"

namespace {

bool within(const std::vector<code_range>& ranges, std::int32_t code)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const code_range& r) { return code >= r.start && code <= r.end; });
}

std::int32_t unicode_of_code(glyph_coding set, std::int32_t code)
{
    return set == glyph_coding::jis0208 ? jis0208_to_unicode(code) : jis0201_to_unicode(code);
}

std::int32_t code_of_unicode(glyph_coding set, std::int32_t unicode)
{
    return set == glyph_coding::jis0208 ? unicode_to_jis0208(unicode) : unicode_to_jis0201(unicode);
}

bool in_text(const std::vector<std::int32_t>& text, std::int32_t unicode)
{
    return unicode >= 0 && std::binary_search(text.begin(), text.end(), unicode);
}

}  // namespace

bool selects(const code_selection& selection, glyph_coding set, glyph_coding shown, std::int32_t code)
{
    if (selection.chooses_all())
        return true;
    if (within(selection.codes, code))
        return true;
    const std::int32_t set_code = shown == set ? code : code_of_unicode(set, code);
    if (set_code < 0)
        return false;
    const std::int32_t sjis = set == glyph_coding::jis0208 ? jis_to_sjis(set_code) : set_code;
    if (within(selection.shift_jis, sjis))
        return true;
    const std::int32_t unicode = unicode_of_code(set, set_code);
    if (unicode < 0)
        return false;
    return within(selection.unicode, unicode) || in_text(selection.text, unicode) ||
           in_text(selection.text, unicode_alternate(unicode));
}

bool may_select(const code_selection& selection, glyph_coding set, std::int32_t code)
{
    return selects(selection, set, set, code) ||
           selects(selection, set, glyph_coding::unicode, unicode_of_code(set, code));
}

std::int32_t set_code_of_character(glyph_coding set, std::int32_t unicode)
{
    const std::int32_t code = code_of_unicode(set, unicode);
    if (code >= 0)
        return code;
    const std::int32_t alternate = unicode_alternate(unicode);
    return alternate >= 0 ? code_of_unicode(set, alternate) : -1;
}
