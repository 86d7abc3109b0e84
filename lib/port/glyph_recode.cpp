#include "glyph_recode.h"

#include <algorithm>
#include <vector>

#include "jis_unicode.h"

std::int32_t recode_glyph_code(const glyph_set& set, glyph_coding to, std::int32_t code)
{
    const glyph_coding from = set.coding;
    if (from == to)
        return code;
    if (to == glyph_coding::unicode && std::binary_search(set.jis_roman.begin(), set.jis_roman.end(), code))
        return jis0201_roman_unicode(code);
    if (to == glyph_coding::unicode)
        return from == glyph_coding::jis0208 ? jis0208_to_unicode(code) : jis0201_to_unicode(code);
    if (from != glyph_coding::unicode)
        return -1;
    return to == glyph_coding::jis0208 ? unicode_to_jis0208(code) : unicode_to_jis0201(code);
}

namespace {

// A set of the same cell holding the glyphs `order` names, in that order.
glyph_set with_glyphs(const glyph_set& set, const std::vector<std::size_t>& order,
                      const std::vector<std::int32_t>& codes)
{
    // Every field but the glyphs; a field added to the set and not here fails to compile.
    glyph_set out{set.coding, set.cell_width, set.cell_height, set.ascent, set.name, {}, {}, set.jis_roman, set.about};
    out.codes.reserve(order.size());
    out.bits.reserve(order.size() * glyph_bytes(set));
    for (const std::size_t i : order) {
        out.codes.push_back(codes[i]);
        const auto bits = glyph_bits(set, i);
        out.bits.insert(out.bits.end(), bits.begin(), bits.end());
    }
    return out;
}

}  // namespace

glyph_set recode_glyph_set(const glyph_set& set, glyph_coding to, std::size_t& dropped)
{
    std::vector<std::int32_t> codes(set.codes.size());
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        codes[i] = recode_glyph_code(set, to, set.codes[i]);
        if (codes[i] >= 0)
            order.push_back(i);
    }
    dropped = set.codes.size() - order.size();
    // Both mappings are one to one, so the new codes repeat none.
    std::sort(order.begin(), order.end(), [&codes](std::size_t a, std::size_t b) { return codes[a] < codes[b]; });
    glyph_set out = with_glyphs(set, order, codes);
    out.coding = to;
    out.jis_roman.clear();
    return out;
}

glyph_set glyph_set_kept(const glyph_set& set, const std::function<bool(std::int32_t)>& keep)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < set.codes.size(); ++i)
        if (keep(set.codes[i]))
            order.push_back(i);
    return with_glyphs(set, order, set.codes);
}
