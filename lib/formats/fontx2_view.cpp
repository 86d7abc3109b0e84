/*
 * Turns a FONTX2 image into a fontx2_view and builds the head record that begins such a file.
 * Parsing goes from the header to the font's kind, then to the glyph area and slot counts, and for
 * a Zenkaku font through the CodeTable, whose entries are numbered with running slots and, for
 * many lookups, also swept into sorted runs. The view keeps a span, not a copy, so the image's
 * bytes must outlive it. Reader and writer share one header layout and one entry offset formula,
 * so they agree on positions.
 */
#include "fontx2_view.h"

#include <algorithm>
#include <cstring>

#include "image_bytes.h"
#include "char_codes.h"

fontx2_header read_fontx2_header(std::span<const std::uint8_t> image)
{
    return read_header<fontx2_header_fields>(image, 0);
}

// Two entries give 18 + 4 * 2 = 26 bytes, with the entries at 18 and 22. The count is stored in
// one byte, so a table of 256 entries would be recorded as 0. For other code types the table is
// ignored.
std::vector<std::uint8_t> fontx2_head_record(const fontx2_header& header, std::span<const code_range> table)
{
    const bool zenkaku = header.code_type == 1;
    std::vector<std::uint8_t> record(zenkaku ? static_cast<std::size_t>(fontx2_entry_offset(static_cast<std::int64_t>(table.size())))
                                             : fontx2_header_size);
    write_header<fontx2_header_fields>(record, header);
    if (zenkaku) {
        record[fontx2_block_count_offset] = static_cast<std::uint8_t>(table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto at = static_cast<std::size_t>(fontx2_entry_offset(static_cast<std::int64_t>(i)));
            put_u16(record, at, static_cast<std::uint16_t>(table[i].start));
            put_u16(record, at + 2, static_cast<std::uint16_t>(table[i].end));
        }
    }
    return record;
}

bool fontx2_has_signature(std::span<const std::uint8_t> image)
{
    return image.size() >= fontx2_header_size &&
           std::memcmp(image.data() + fontx2_signature_offset, fontx2_signature, fontx2_signature_size) == 0;
}

namespace {

// The runs of a CodeTable, by a sweep over the ends of its entries: from each
// end to the next, the lowest-numbered entry open there holds the codes.
std::vector<fontx2_run> rising_runs(const std::vector<fontx2_entry>& entries)
{
    struct edge {
        std::int32_t at;  // first code of the stretch it begins
        bool opens;
        std::size_t entry;
    };
    std::vector<edge> edges;
    edges.reserve(2 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry with end below start would close before it opens and then stay open past the
        // last edge, breaking the bound the sweep relies on.
        if (fontx2_entry_slots(entries[i]) == 0)
            continue;
        edges.push_back({entries[i].start, true, i});
        edges.push_back({entries[i].end + 1, false, i});
    }
    // The order among edges at one code does not matter, because the sweep applies them all before
    // it emits a run.
    std::sort(edges.begin(), edges.end(), [](const edge& a, const edge& b) { return a.at < b.at; });
    // At most 255 entries: flags and a scan for the lowest open one cost less
    // than a tree's allocations, and every parse builds these runs.
    std::vector<bool> open(entries.size());
    std::size_t lowest = entries.size();  // no entry open
    std::vector<fontx2_run> runs;
    for (std::size_t e = 0; e < edges.size();) {
        const std::int32_t at = edges[e].at;
        for (; e < edges.size() && edges[e].at == at; ++e) {
            const std::size_t entry = edges[e].entry;
            open[entry] = edges[e].opens;
            if (edges[e].opens)
                lowest = std::min(lowest, entry);
            else if (entry == lowest)
                while (lowest < entries.size() && !open[lowest])
                    ++lowest;
        }
        // An open entry still has its end ahead, so e is in range.
        if (lowest == entries.size())
            continue;
        const fontx2_run run{{at, edges[e].at - 1}, lowest};
        // An edge of a higher-numbered entry cuts a stretch without changing its holder, so the
        // pieces are joined again. With entry 0 as 10-20 and entry 1 as 15-30, 10-14 and 15-20
        // merge, leaving runs 10-20 and 21-30.
        if (!runs.empty() && runs.back().entry == run.entry && runs.back().end + 1 == run.start)
            runs.back().end = run.end;
        else
            runs.push_back(run);
    }
    return runs;
}

}  // namespace

fontx2_view read_fontx2(std::span<const std::uint8_t> image, fontx2_lookups lookups)
{
    fontx2_view font;
    font.image = image;
    font.header = read_fontx2_header(image);
    font.has_signature = fontx2_has_signature(image);
    font.kind = font.header.code_type == 0   ? fontx2_kind::hankaku
                : font.header.code_type == 1 ? fontx2_kind::zenkaku
                                             : fontx2_kind::other;
    font.row_bytes = fontx2_row_bytes(font.header);
    font.glyph_size = fontx2_glyph_size(font.header);
    font.inside = image.size() >= fontx2_header_size;
    switch (font.kind) {
    case fontx2_kind::hankaku:
        font.glyph_area = fontx2_header_size;
        font.slots = 256;
        break;
    case fontx2_kind::zenkaku: {
        const int count = byte_at(image, fontx2_block_count_offset);
        font.glyph_area = fontx2_entry_offset(count);
        font.inside = image_range(image, 0, font.glyph_area);
        font.entries.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = fontx2_entry_offset(i);
            // The slots counted so far are this entry's first slot. Overlapping entries still take
            // separate slots: after 10-20, which takes 11, an entry 5-30 starts at slot 11.
            fontx2_entry entry{{u16_at(image, at), u16_at(image, at + 2)}, font.slots};
            font.slots += fontx2_entry_slots(entry);
            font.entries.push_back(entry);
        }
        if (lookups == fontx2_lookups::many)
            font.runs = rising_runs(font.entries);
        break;
    }
    case fontx2_kind::other:
        break;
    }
    // Otherwise slots_inside stays 0 and no slot lookup succeeds.
    if (font.inside) {
        const auto room = static_cast<std::int64_t>(image.size()) - font.glyph_area;
        // The division drops a glyph cut off by the end of the image: 100 bytes of room at 16 a
        // glyph hold 6. Glyphs of size 0 need no room, and the test also avoids dividing by zero.
        font.slots_inside = font.glyph_size > 0 ? std::min(font.slots, room / font.glyph_size) : font.slots;
    }
    return font;
}

std::int64_t fontx2_declared_size(const fontx2_view& font)
{
    if (font.kind == fontx2_kind::other)
        return -1;
    // An 8 x 16 Hankaku font gives 17 + 256 * 16 = 4113, whatever the image's real length. Large
    // CodeTables can exceed 32 bits, hence the 64-bit slot count.
    return font.glyph_area + font.slots * font.glyph_size;
}
