#include "glyph_recode.h"

#include <algorithm>
#include <cstring>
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

glyph_set recode_glyph_set(glyph_set set, glyph_coding to, std::size_t& dropped)
{
    const std::size_t count = set.codes.size();
    const std::size_t size = glyph_bytes(set);
    std::uint8_t* const bits = set.bits.data();
    // The glyphs kept, moved to the front in the order they stand, each as
    // its new code above its place there.
    std::vector<std::uint64_t> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t code = recode_glyph_code(set, to, set.codes[i]);
        if (code < 0)
            continue;
        const std::size_t at = order.size();
        if (at != i)
            std::memmove(bits + at * size, bits + i * size, size);
        order.push_back(std::uint64_t{static_cast<std::uint32_t>(code)} << 32 | at);
    }
    dropped = count - order.size();
    // Both mappings are one to one, so the new codes repeat none.
    std::sort(order.begin(), order.end());

    // Place t takes the glyph at order[t]'s place: each cycle of places is
    // turned through one glyph's room, in the set's own bytes.
    const auto source_of = [&order](std::size_t t) { return static_cast<std::size_t>(order[t] & 0xFFFFFFFF); };
    std::vector<std::uint8_t> held(size);
    std::vector<bool> placed(order.size());
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        std::memcpy(held.data(), bits + start * size, size);
        for (std::size_t t = start;;) {
            placed[t] = true;
            const std::size_t from = source_of(t);
            if (from == start) {
                std::memcpy(bits + t * size, held.data(), size);
                break;
            }
            std::memcpy(bits + t * size, bits + from * size, size);
            t = from;
        }
    }
    set.codes.resize(order.size());
    for (std::size_t t = 0; t < order.size(); ++t)
        set.codes[t] = static_cast<std::int32_t>(order[t] >> 32);
    set.bits.resize(order.size() * size);
    set.coding = to;
    set.jis_roman.clear();
    return set;
}

glyph_set glyph_set_kept(const glyph_set& set, const std::function<bool(std::int32_t)>& keep)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < set.codes.size(); ++i)
        if (keep(set.codes[i]))
            order.push_back(i);
    return with_glyphs(set, order, set.codes);
}
