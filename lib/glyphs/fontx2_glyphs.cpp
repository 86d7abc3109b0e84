// FONTX2 files as a glyph source: Hankaku fonts by their single-byte codes,
// Zenkaku fonts by a CodeTable of Shift_JIS or of Unicode codes.
#include <algorithm>
#include <vector>

#include "fontx2_view.h"
#include "reader_common.h"
#include "char_codes.h"

namespace {

// How many CodeTable entries begin and end on a code that makes sense under
// each reading: a double-byte Shift_JIS code, or a Unicode character that
// JIS X 0208 or JIS X 0201 has. The table is read as Unicode where more of its
// entries are Unicode characters than Shift_JIS codes, or more are no
// Shift_JIS codes than are (a Unicode table of symbols and controls, whose
// ends JIS seldom has); else as Shift_JIS, so that one stray entry does not
// turn a whole font.
struct table_readings {
    std::size_t entries = 0;  // that hold a code
    std::size_t shift_jis = 0;
    std::size_t unicode = 0;

    bool unicode_wins() const
    {
        return unicode > shift_jis || entries - shift_jis > shift_jis;
    }
    // Read as Shift_JIS only because a tie goes that way.
    bool tie() const
    {
        return !unicode_wins() && unicode == shift_jis && unicode > 0;
    }
};

table_readings read_table_both_ways(const fontx2_view& font)
{
    const auto is_sjis = [](std::int32_t code) { return sjis_to_jis(code) != 0; };
    const auto is_unicode = [](std::int32_t code) {
        return unicode_to_jis0208(code) > 0 || unicode_to_jis0201(code) >= 0;
    };
    table_readings readings;
    for (const fontx2_entry& entry : font.entries) {
        if (entry.end < entry.start)
            continue;
        ++readings.entries;
        readings.shift_jis += is_sjis(entry.start) && is_sjis(entry.end);
        readings.unicode += is_unicode(entry.start) && is_unicode(entry.end);
    }
    return readings;
}

}  // namespace

source_glyphs read_fontx2_glyphs(std::span<const std::uint8_t> file, const source_options& options)
{
    const fontx2_view font = read_fontx2(file);
    const std::string name(font.header.name.begin(), font.header.name.begin() + fontx2_name_size);
    set_builder out;
    auto add_slot = [&](std::int32_t code, std::int64_t slot, bool roman = false) {
        if (const std::optional<glyph_place> place = fontx2_slot_glyph(font, slot))
            out.add(code, image_at(file, *place, font.header.width), 0, 0, roman);
    };
    const cell_size cell = cell_to_read(options, {font.header.width, font.header.height});
    const int cell_width = cell.width;
    const int cell_height = cell.height;
    const int ascent = default_ascent(cell_height);
    const std::string family = name.substr(0, name.find('\0'));
    out.result.holding_width = font.header.width;
    out.result.holding_height = font.header.height;
    out.result.error = size_of_one_size_font(options.size, font.header.height);
    if (out.result.error)
        return out.result;

    if (font.kind == fontx2_kind::hankaku) {
        out.result.coding = source_coding::single_byte;
        if (options.width == glyph_width::full) {
            out.result.error.failure = font_failure::hankaku_not_full_width;
            return out.result;
        }
        if (!out.start(glyph_coding::single_byte, cell_width, cell_height, ascent, family))
            return out.result;
        for (std::int32_t code = 0; code < 256; ++code)
            add_slot(code, code);
        return std::move(out.result);
    }
    if (font.kind != fontx2_kind::zenkaku) {
        out.result.error.failure = font_failure::fontx2_neither_kind;
        return out.result;
    }
    if (!font.inside) {
        out.result.error.failure = font_failure::code_table_past_end;
        return out.result;
    }
    bool unicode = options.codes == fontx2_coding::unicode;
    if (options.codes == fontx2_coding::automatic) {
        const table_readings readings = read_table_both_ways(font);
        unicode = readings.unicode_wins();
        out.result.notes.push_back("the CodeTable is read as " + std::string(unicode ? "Unicode" : "Shift_JIS") +
                                   ": of its " + counted(font.entries.size(), "entry") + " " +
                                   std::to_string(readings.shift_jis) + " " +
                                   (readings.shift_jis == 1 ? "is a Shift_JIS code" : "are Shift_JIS codes") + " and " +
                                   counted(readings.unicode, "Unicode character"));
        if (readings.tie())
            out.result.warnings.push_back("the CodeTable's codes are Shift_JIS and Unicode alike: read as Shift_JIS; "
                                          "--codes unicode reads them as Unicode");
    }
    out.result.coding = unicode ? source_coding::unicode : source_coding::shift_jis;
    fontx2_cursor cursor;
    auto table_slot = [&](std::int32_t code) -> std::int64_t {
        return code > 0 && code <= 0xFFFF ? fontx2_code_slot(font, code, cursor) : -1;
    };
    // The slot of a set code, -1 where the table has none.
    bool roman = false;
    auto slot_of = [&](glyph_coding coding, std::int32_t code) -> std::int64_t {
        roman = false;
        if (!unicode)
            return coding == glyph_coding::jis0208 ? table_slot(jis_to_sjis(code)) : -1;
        return find_by_unicode(coding, options.plane, code, options.ascii, table_slot, roman);
    };

    glyph_width kind = options.width;
    if (kind == glyph_width::automatic) {
        const bool full = !unicode || holds_kana_or_kanji([&](std::int32_t code) {
            return slot_of(glyph_coding::jis0208, code) >= 0;
        });
        kind = full ? glyph_width::full : glyph_width::half;
    }
    const glyph_coding coding = kind == glyph_width::full ? glyph_coding::jis0208 : glyph_coding::single_byte;
    // A Unicode output of a Unicode table's full-width set: the codes of the table.
    if (unicode && coding == glyph_coding::jis0208 && options.unicode_codes &&
        options.unicode_codes(coding, source_coding::unicode)) {
        if (!out.start(glyph_coding::unicode, cell_width, cell_height, ascent, family))
            return out.result;
        // The codes are 16 bits: a mark for each, however the entries overlap.
        std::vector<bool> held(0x10000);
        for (const fontx2_entry& entry : font.entries)
            for (std::int32_t code = std::max(entry.start, 0); code <= std::min(entry.end, 0xFFFF); ++code)
                held[static_cast<std::size_t>(code)] = true;
        for (std::int32_t code = 1; code <= 0xFFFF; ++code) {
            if (!held[static_cast<std::size_t>(code)])
                continue;
            const std::int64_t slot = table_slot(code);
            if (slot >= 0 && (options.keep == nullptr || may_select(*options.keep, glyph_coding::unicode, code)))
                add_slot(code, slot);
        }
        return std::move(out.result);
    }
    if (!out.start(coding, cell_width, cell_height, ascent, family))
        return out.result;
    for (std::int32_t code = -1; next_code(coding, code);) {
        const std::int64_t slot = slot_of(coding, code);
        if (slot >= 0)
            add_slot(code, slot, roman);
    }
    return std::move(out.result);
}
