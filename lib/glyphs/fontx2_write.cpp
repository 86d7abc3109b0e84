/*
 * Turns a glyph_set into the bytes of a FONTX2 font in two steps: plan_fontx2 lays the file out as
 * a head and runs of glyph or blank records, then write_fontx2 passes that plan to a sink, taking
 * the dots from the set. The plan holds glyph indices rather than dots, so both steps need the
 * same unchanged set. Outside single-byte sets the code ranges are settled first and the records
 * follow them code by code, which keeps table and records in step.
 */
#include "fontx2_write.h"

#include <algorithm>

#include "byte_sink.h"
#include "fontx2_view.h"
#include "char_codes.h"

namespace {

// Runs of consecutive codes; when there are more than a CodeTable holds,
// the narrowest gaps are closed (closing one leaves the others as they are).
std::vector<code_range> code_table_runs(const std::vector<std::int32_t>& codes)
{
    // Needs ascending codes without duplicates, since a repeated code would open a second run.
    // Codes 5, 6, 7, 10 give the runs 5-7 and 10-10.
    std::vector<code_range> runs;
    for (const std::int32_t code : codes) {
        if (!runs.empty() && runs.back().end + 1 == code)
            runs.back().end = code;
        else
            runs.push_back({code, code});
    }
    if (runs.size() <= max_code_table_entries)
        return runs;
    std::vector<std::size_t> gaps(runs.size() - 1);
    for (std::size_t i = 0; i < gaps.size(); ++i)
        gaps[i] = i;
    const std::size_t closing = runs.size() - max_code_table_entries;
    // Gap i lies between runs i and i + 1. Each one closed removes one run, so two runs too many
    // close two gaps; the stable sort takes the lower codes first among equal gaps.
    std::stable_sort(gaps.begin(), gaps.end(), [&runs](std::size_t a, std::size_t b) {
        return runs[a + 1].start - runs[a].end < runs[b + 1].start - runs[b].end;
    });
    std::vector<bool> closed(runs.size(), false);
    for (std::size_t i = 0; i < closing; ++i)
        closed[gaps[i]] = true;
    std::vector<code_range> merged;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0 && closed[i - 1])
            merged.back().end = runs[i].end;
        else
            merged.push_back(runs[i]);
    }
    return merged;
}

// Adds a glyph record to the body, joining it to the piece before when the
// two follow one another.
void add_record(fontx2_plan& plan, std::size_t glyph, bool blank)
{
    ++plan.records;
    if (!plan.body.empty()) {
        fontx2_piece& last = plan.body.back();
        // Blank records have no source glyph, so they join whatever index they were given.
        if (last.blank == blank && (blank || last.first + last.count == glyph)) {
            ++last.count;
            return;
        }
    }
    plan.body.push_back({glyph, 1, blank});
}

}  // namespace

std::vector<std::uint8_t> fontx2_head(std::string_view name, int width, int height, int code_type,
                                      std::span<const code_range> table)
{
    // The header through the layout the reader uses.
    fontx2_header h;
    std::copy_n(fontx2_signature, fontx2_signature_size, h.signature.begin());
    std::copy_n(name.begin(), std::min(name.size(), fontx2_name_size), h.name.begin());
    h.width = static_cast<std::uint8_t>(width);
    h.height = static_cast<std::uint8_t>(height);
    h.code_type = static_cast<std::uint8_t>(code_type);
    return fontx2_head_record(h, table);
}

std::string fontx2_name_of(const std::string& name)
{
    std::string out;
    // Bytes from 0x80 up fail this test whether char is signed or not.
    for (const char c : name)
        if (c >= 0x20 && c <= 0x7E && out.size() < fontx2_name_size)
            out += c;
    out.resize(fontx2_name_size, ' ');
    return out;
}

fontx2_plan plan_fontx2(const glyph_set& set, const std::string& name)
{
    fontx2_plan plan;
    plan.record_size = glyph_bytes(set);
    if (set.coding == glyph_coding::single_byte) {
        plan.head = fontx2_head(name, set.cell_width, set.cell_height, 0);
        std::size_t next = 0;
        // With no table, a record's position is its code, so all 256 are written. Codes 65 and 67
        // alone give 65 blanks, glyph 0, one blank, glyph 1 and 188 blanks; these don't count as
        // filled.
        for (std::int32_t code = 0; code < 256; ++code) {
            const bool held = next < set.codes.size() && set.codes[next] == code;
            add_record(plan, next, !held);
            next += held;
        }
        return plan;
    }

    // Table codes in ascending order, with the glyph each one takes.
    std::vector<std::int32_t> codes;
    std::vector<std::size_t> glyphs;
    codes.reserve(set.codes.size());
    glyphs.reserve(set.codes.size());
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        const std::int32_t code = set.coding == glyph_coding::jis0208
                                      ? jis_to_sjis(static_cast<std::uint32_t>(set.codes[i]))
                                      : set.codes[i];
        if (code <= 0 || code > 0xFFFF) {
            ++plan.dropped;
            continue;
        }
        codes.push_back(code);
        // Dropped codes shift the positions in `codes`, so the index into the set is kept beside
        // each one.
        glyphs.push_back(i);
    }
    const std::vector<code_range> runs = code_table_runs(codes);
    plan.head = fontx2_head(name, set.cell_width, set.cell_height, 1, runs);
    std::size_t next = 0;
    for (const code_range& run : runs) {
        for (std::int32_t code = run.start; code <= run.end; ++code) {
            const bool held = next < codes.size() && codes[next] == code;
            // Only a held code advances `next`. Runs 5-7 and 10-12 merged into 5-12 get blanks at
            // 8 and 9, adding 2 to `filled`.
            add_record(plan, held ? glyphs[next++] : 0, !held);
            plan.filled += !held;
        }
    }
    return plan;
}

bool write_fontx2(const glyph_set& set, const fontx2_plan& plan, const byte_sink& sink)
{
    if (!sink(plan.head))
        return false;
    // Blank records from one zeroed buffer of at most 64 KiB (or one record).
    const std::size_t per_write = std::max<std::size_t>(1, (std::size_t{1} << 16) / std::max<std::size_t>(plan.record_size, 1));
    std::vector<std::uint8_t> blank;
    for (const fontx2_piece& piece : plan.body) {
        if (!piece.blank) {
            if (!sink(std::span(set.bits).subspan(piece.first * plan.record_size, piece.count * plan.record_size)))
                return false;
            continue;
        }
        // Resizing zero-fills new bytes and nothing here writes to the buffer, so it stays blank
        // from piece to piece.
        blank.resize(std::min(piece.count, per_write) * plan.record_size);
        for (std::size_t left = piece.count; left > 0;) {
            const std::size_t n = std::min(left, per_write);
            if (!sink(std::span(blank).first(n * plan.record_size)))
                return false;
            left -= n;
        }
    }
    return true;
}

fontx2_output fontx2_file(const glyph_set& set, const std::string& name)
{
    const fontx2_plan plan = plan_fontx2(set, name);
    fontx2_output out;
    out.filled = plan.filled;
    out.dropped = plan.dropped;
    out.bytes.reserve(plan.file_size());
    write_fontx2(set, plan, append_to(out.bytes));
    return out;
}
