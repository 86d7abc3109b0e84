#include "glyph_recode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "char_codes.h"

namespace {

// A code of the set in another coding, whichever other cell has it too.
std::int32_t recoded(const glyph_set& set, glyph_coding to, std::int32_t code)
{
    const glyph_coding from = set.coding;
    if (from == to)
        return code;
    if (to == glyph_coding::unicode && std::binary_search(set.jis_roman.begin(), set.jis_roman.end(), code))
        return jis0201_roman_unicode(code);
    if (to == glyph_coding::unicode)
        return unicode_of(from, code, set.plane);
    if (from != glyph_coding::unicode)
        return -1;
    return code_of_unicode(to, code, set.plane);
}

// True for a cell whose character a lower cell of the set holds too (code
// page 932's row 13 repeats some of row 2): that one stands for it in Unicode.
bool repeats_lower_cell(const glyph_set& set, std::int32_t code)
{
    if (set.coding != glyph_coding::jis0208)
        return false;
    const std::int32_t lowest = unicode_to_plane(set.plane, unicode_of(set.coding, code, set.plane));
    return lowest >= 0 && lowest != code && std::binary_search(set.codes.begin(), set.codes.end(), lowest);
}

}  // namespace

std::int32_t recode_glyph_code(const glyph_set& set, glyph_coding to, std::int32_t code)
{
    if (to == glyph_coding::unicode && repeats_lower_cell(set, code))
        return -1;
    return recoded(set, to, code);
}

namespace {

// Moves the glyphs at the places `keep` holds true for to the front of the
// set, in the order they stand, and drops the others; `keep` is asked of
// each place in turn, before that place is written.
template <typename Keep>
void keep_glyphs(glyph_set& set, Keep&& keep)
{
    const std::size_t size = glyph_bytes(set);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        if (!keep(i))
            continue;
        if (kept != i) {
            set.codes[kept] = set.codes[i];
            std::memmove(set.bits.data() + kept * size, set.bits.data() + i * size, size);
        }
        ++kept;
    }
    set.codes.resize(kept);
    set.bits.resize(kept * size);
}

}  // namespace

glyph_set recode_glyph_set(glyph_set set, glyph_coding to, std::size_t& dropped)
{
    const std::size_t count = set.codes.size();
    // The glyphs kept, moved to the front, each as its new code above its
    // place there.
    std::vector<std::uint64_t> order;
    order.reserve(count);
    // Asked before the set's codes move.
    std::vector<bool> repeats(count);
    for (std::size_t i = 0; i < count && to == glyph_coding::unicode; ++i)
        repeats[i] = repeats_lower_cell(set, set.codes[i]);
    std::size_t repeated = 0;
    keep_glyphs(set, [&](std::size_t i) {
        repeated += repeats[i];
        const std::int32_t code = repeats[i] ? -1 : recoded(set, to, set.codes[i]);
        if (code >= 0)
            order.push_back(std::uint64_t{static_cast<std::uint32_t>(code)} << 32 | order.size());
        return code >= 0;
    });
    dropped = count - order.size() - repeated;
    // Both mappings are one to one once a repeated character is left to its
    // lower cell, so the new codes repeat none.
    std::sort(order.begin(), order.end());

    // Place t takes the glyph at order[t]'s place: each cycle of places is
    // turned through one glyph's room, in the set's own bytes.
    const std::size_t size = glyph_bytes(set);
    std::uint8_t* const bits = set.bits.data();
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
    for (std::size_t t = 0; t < order.size(); ++t)
        set.codes[t] = static_cast<std::int32_t>(order[t] >> 32);
    set.coding = to;
    set.jis_roman.clear();
    return set;
}

glyph_set glyph_set_kept(glyph_set set, const std::function<bool(std::int32_t)>& keep)
{
    keep_glyphs(set, [&](std::size_t i) { return keep(set.codes[i]); });
    return set;
}
