/*
 * Builds a FONTX2 file in memory, in one of two shapes. A single-byte set becomes a header and 256
 * glyph slots placed by code. Other sets get a table of code ranges after the header, then the
 * glyphs of those ranges one after another. Since the glyphs carry no codes of their own, each
 * code inside a range must have a glyph, and a blank one is written where the set has none.
 */
#include "fontx2_write.h"

#include <algorithm>

#include "fontx2_view.h"
#include "jis_code.h"

namespace {

// The header through the layout the reader uses.
fontx2_header header(const glyph_set& set, const std::string& name, int code_type)
{
    fontx2_header h;
    std::copy_n(fontx2_signature, fontx2_signature_size, h.signature.begin());
    std::copy_n(name.begin(), std::min(name.size(), fontx2_name_size), h.name.begin());
    // Width and height are stored in a byte each, so a cell side must not exceed 255.
    h.width = static_cast<std::uint8_t>(set.cell_width);
    h.height = static_cast<std::uint8_t>(set.cell_height);
    h.code_type = static_cast<std::uint8_t>(code_type);
    return h;
}

// Runs of consecutive codes; when there are more than a CodeTable holds,
// the narrowest gaps are closed (closing one leaves the others as they are).
std::vector<code_range> code_table_runs(const std::vector<std::int32_t>& codes)
{
    // The codes must come in ascending order, as each is compared only with the end of the last
    // run.
    std::vector<code_range> runs;
    for (const std::int32_t code : codes) {
        if (!runs.empty() && runs.back().end + 1 == code)
            runs.back().end = code;
        else
            runs.push_back({code, code});
    }
    if (runs.size() <= max_code_table_entries)
        return runs;
    // Gap i lies between run i and run i + 1.
    std::vector<std::size_t> gaps(runs.size() - 1);
    for (std::size_t i = 0; i < gaps.size(); ++i)
        gaps[i] = i;
    // Each gap closed joins two runs into one, so the excess over the limit is the number of gaps
    // to close.
    const std::size_t closing = runs.size() - max_code_table_entries;
    // The stable sort closes the earlier of two equal gaps first. Runs ending at 0x22 and starting
    // at 0x24 differ by 2, which costs one blank glyph.
    std::stable_sort(gaps.begin(), gaps.end(), [&runs](std::size_t a, std::size_t b) {
        return runs[a + 1].start - runs[a].end < runs[b + 1].start - runs[b].end;
    });
    std::vector<bool> closed(runs.size(), false);
    for (std::size_t i = 0; i < closing; ++i)
        closed[gaps[i]] = true;
    std::vector<code_range> merged;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Run i joins its predecessor when the gap before it is closed; run 0 is pushed
        // unconditionally, so merged.back() exists.
        if (i > 0 && closed[i - 1])
            merged.back().end = runs[i].end;
        else
            merged.push_back(runs[i]);
    }
    return merged;
}

}  // namespace

std::string fontx2_name_of(const std::string& name)
{
    std::string out;
    for (const char c : name)
        if (c >= 0x20 && c <= 0x7E && out.size() < fontx2_name_size)
            out += c;
    // Pads a short name: "Gothic" gets two blanks, while "Gothic16x" was already cut to "Gothic16"
    // in the loop.
    out.resize(fontx2_name_size, ' ');
    return out;
}

fontx2_output fontx2_file(const glyph_set& set, const std::string& name)
{
    fontx2_output out;
    const std::size_t size = glyph_bytes(set);
    if (set.coding == glyph_coding::single_byte) {
        out.bytes = fontx2_head_record(header(set, name, 0));
        // The new bytes are zero, so codes without a glyph stay blank; they are not counted in
        // `filled`.
        out.bytes.resize(fontx2_header_size + 256 * size);
        // With 16-byte glyphs, code 0x41 goes 65 * 16 = 1040 bytes past the header. Codes must lie
        // in 0 to 255 to stay within the slots.
        for (std::size_t i = 0; i < set.codes.size(); ++i) {
            const auto bits = glyph_bits(set, i);
            std::copy(bits.begin(), bits.end(),
                      out.bytes.begin() + static_cast<std::ptrdiff_t>(fontx2_header_size + set.codes[i] * size));
        }
        return out;
    }

    // Table codes in ascending order, with the glyph each one takes.
    std::vector<std::int32_t> codes;
    std::vector<std::size_t> glyphs;
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        const std::int32_t code = set.coding == glyph_coding::jis0208
                                      ? jis_to_sjis(static_cast<std::uint32_t>(set.codes[i]))
                                      : set.codes[i];
        if (code <= 0 || code > 0xFFFF) {
            ++out.dropped;
            continue;
        }
        codes.push_back(code);
        // Kept beside `codes` because a dropped glyph shifts the positions in the two lists apart
        // from those in the set.
        glyphs.push_back(i);
    }
    const std::vector<code_range> runs = code_table_runs(codes);
    out.bytes = fontx2_head_record(header(set, name, 1), runs);
    // Runs cover the kept codes in the same ascending order, so one cursor moving forward finds
    // each glyph without a search.
    std::size_t next = 0;
    for (const code_range& run : runs) {
        for (std::int32_t code = run.start; code <= run.end; ++code) {
            if (next < codes.size() && codes[next] == code) {
                const auto bits = glyph_bits(set, glyphs[next++]);
                out.bytes.insert(out.bytes.end(), bits.begin(), bits.end());
            } else {
                out.bytes.resize(out.bytes.size() + size);
                ++out.filled;
            }
        }
    }
    return out;
}
