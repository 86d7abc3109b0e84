#pragma once

// A FONTX2 image parsed once: its header, its kind, its glyph geometry and,
// for a Zenkaku font, its CodeTable as entries with the first glyph slot of
// each. For the library's own modules; the public operations are thin over it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "char_transfer.h"
#include "glyph_place.h"
#include "header_fields.h"
#include "char_codes.h"

// The fixed header at the start of the file.
inline constexpr int fontx2_header_size = 17;

// The header as stored.
struct fontx2_header {
    field_bytes signature{};
    field_bytes name{};          // FontName, no terminator
    std::int32_t width = 0;      // XSize, dots
    std::int32_t height = 0;     // YSize, lines
    std::int32_t code_type = 0;  // 0 Hankaku, 1 Zenkaku
};

// The header, in file and report order: the layout the reader, the writer
// and the report share.
inline constexpr std::array<header_field<fontx2_header>, 5> fontx2_header_fields = {{
    {"signature", 0, field_type::bytes, field_print::none, nullptr, &fontx2_header::signature, 6},
    {"FontName", 6, field_type::bytes, field_print::text, nullptr, &fontx2_header::name, 8},
    {"XSize\t", 14, field_type::u8, field_print::decimal, &fontx2_header::width},
    {"YSize\t", 15, field_type::u8, field_print::decimal, &fontx2_header::height},
    {"CodeType", 16, field_type::u8, field_print::word, &fontx2_header::code_type},
}};
inline constexpr std::size_t fontx2_signature_offset = fontx2_header_fields[0].offset;
inline constexpr std::size_t fontx2_signature_size = fontx2_header_fields[0].size;
inline constexpr std::size_t fontx2_name_offset = fontx2_header_fields[1].offset;
inline constexpr std::size_t fontx2_name_size = fontx2_header_fields[1].size;
inline constexpr std::size_t fontx2_width_offset = fontx2_header_fields[2].offset;      // XSize
inline constexpr std::size_t fontx2_height_offset = fontx2_header_fields[3].offset;     // YSize
inline constexpr std::size_t fontx2_code_type_offset = fontx2_header_fields[4].offset;  // CodeType
static_assert(fontx2_code_type_offset + 1 == fontx2_header_size);
// Zenkaku only: the entry count, then the CodeTable.
inline constexpr std::size_t fontx2_block_count_offset = fontx2_header_size;
inline constexpr std::size_t fontx2_code_table_offset = 18;
inline constexpr std::size_t fontx2_entry_bytes = 4;  // start, end: 16 bits each
inline constexpr char fontx2_signature[] = "FONTX2";
static_assert(sizeof fontx2_signature - 1 == fontx2_signature_size);
// The limits of the layout: XSize, YSize and the entry count are a byte each.
inline constexpr int fontx2_max_dots = 255;
inline constexpr int fontx2_max_entries = 255;

inline constexpr std::int64_t fontx2_entry_offset(std::int64_t index)
{
    return static_cast<std::int64_t>(fontx2_code_table_offset + fontx2_entry_bytes * static_cast<std::size_t>(index));
}

// The header as stored; bytes past the end of the image read as zero.
fontx2_header read_fontx2_header(std::span<const std::uint8_t> image);
// What begins a file: the header and, for a Zenkaku font, the entry count and
// the CodeTable (at most 255 entries, 16-bit codes).
std::vector<std::uint8_t> fontx2_head_record(const fontx2_header& header, std::span<const code_range> table = {});

// The image holds the header and begins with the signature.
bool fontx2_has_signature(std::span<const std::uint8_t> image);

// Row bytes of XSize dots, rounded up as real files store them.
inline std::int32_t fontx2_row_bytes(const fontx2_header& header)
{
    return bytes_of_row(header.width);
}

inline std::int32_t fontx2_glyph_size(const fontx2_header& header)
{
    return header.height * fontx2_row_bytes(header);
}

enum class fontx2_kind { hankaku, zenkaku, other };

// One CodeTable entry: codes start to end, inclusive, whose glyphs take the
// slots from first_slot on. Codes are plain 16-bit values, Shift_JIS in the
// files this system writes but not necessarily in others. An entry whose end
// lies below its start holds no code and takes no slot.
struct fontx2_entry : code_range {
    std::int64_t first_slot = 0;
};

inline std::int64_t fontx2_entry_slots(const fontx2_entry& entry)
{
    return entry.end >= entry.start ? entry.end - entry.start + 1 : 0;
}

// Codes start to end, all held first, in table order, by entries[entry].
struct fontx2_run : code_range {
    std::size_t entry = 0;
};

struct fontx2_view {
    std::span<const std::uint8_t> image;
    fontx2_header header;
    bool has_signature = false;  // fontx2_has_signature
    fontx2_kind kind = fontx2_kind::other;
    std::int32_t row_bytes = 0;   // fontx2_row_bytes
    std::int32_t glyph_size = 0;  // fontx2_glyph_size
    std::int64_t glyph_area = 0;  // offset of glyph slot 0
    std::int64_t slots = 0;       // glyph slots the header declares
    std::int64_t slots_inside = 0;  // of them, those whose glyphs lie wholly inside the image
    // Zenkaku: all entries the count names, read as the report reads them.
    std::vector<fontx2_entry> entries;
    // The same codes as rising runs, each with the entry that holds it first,
    // so that a lookup costs a binary search however the entries overlap.
    // Empty when read for one lookup.
    std::vector<fontx2_run> runs;
    // The header, and a Zenkaku font's CodeTable, lie inside the image: only
    // then are glyphs looked up.
    bool inside = false;
};

// How many codes the caller will look up. The runs pay for themselves only
// over many lookups: one code is found faster by walking the entries.
enum class fontx2_lookups { one, many };

fontx2_view read_fontx2(std::span<const std::uint8_t> image, fontx2_lookups lookups = fontx2_lookups::many);

// The length the header declares; -1 for a font of neither kind.
std::int64_t fontx2_declared_size(const fontx2_view& font);

// The lookups are inline: a dump and a graft ask for thousands of codes.

// Where glyph slot `slot` lies, when the whole glyph is inside the image.
inline std::optional<glyph_place> fontx2_slot_glyph(const fontx2_view& font, std::int64_t slot)
{
    if (slot < 0 || slot >= font.slots_inside)
        return std::nullopt;
    const std::int64_t first = font.glyph_area + slot * font.glyph_size;
    // With no byte to a line there are no lines either: the glyph is empty.
    const std::int64_t lines = font.row_bytes > 0 ? font.header.height : 0;
    return glyph_place{first, lines, font.row_bytes, font.row_bytes};
}


// The run of the last code found: a walk of rising codes mostly stays in it
// or goes on to the next one.
struct fontx2_cursor {
    std::size_t run = 0;
};

// The slot of a code: the first entry in table order that holds it decides.
// -1 for a code in no entry.
inline std::int64_t fontx2_code_slot(const fontx2_view& font, std::int32_t code, fontx2_cursor& cursor)
{
    const std::vector<fontx2_run>& runs = font.runs;
    if (runs.empty()) {
        // Not indexed, or no entry holds a code: the walk in table order.
        for (const fontx2_entry& entry : font.entries)
            if (entry.start <= code && code <= entry.end)
                return entry.first_slot + (code - entry.start);
        return -1;
    }
    const auto holds = [&](std::size_t i) { return i < runs.size() && runs[i].start <= code && code <= runs[i].end; };
    std::size_t i = cursor.run;
    if (!holds(i)) {
        if (holds(i + 1)) {
            ++i;
        } else {
            const auto after = std::upper_bound(runs.begin(), runs.end(), code,
                                                [](std::int32_t c, const fontx2_run& run) { return c < run.start; });
            if (after == runs.begin() || std::prev(after)->end < code)
                return -1;
            i = static_cast<std::size_t>(std::prev(after) - runs.begin());
        }
        cursor.run = i;
    }
    const fontx2_entry& entry = font.entries[runs[i].entry];
    return entry.first_slot + (code - entry.start);
}

// The glyph of a single-byte code in a Hankaku font.
inline std::optional<glyph_place> fontx2_hankaku_glyph(const fontx2_view& font, std::int32_t code)
{
    if (font.kind != fontx2_kind::hankaku || code < 0 || code > 255)
        return std::nullopt;
    return fontx2_slot_glyph(font, code);
}

// The glyph of a code of a Zenkaku font as its CodeTable holds it (Shift_JIS
// in the files this system writes). Code 0 is no character's code, and a
// table that holds it must not lend its glyph to every code without a form.
inline std::optional<glyph_place> fontx2_code_glyph(const fontx2_view& font, std::int32_t code,
                                                    fontx2_cursor& cursor)
{
    if (font.kind != fontx2_kind::zenkaku || !font.inside || code == 0)
        return std::nullopt;
    return fontx2_slot_glyph(font, fontx2_code_slot(font, code, cursor));
}

// The glyph of a JIS code in a Zenkaku font, looked up by its Shift_JIS code;
// none for a JIS code that has no Shift_JIS code.
inline std::optional<glyph_place> fontx2_zenkaku_glyph(const fontx2_view& font, std::int32_t jis,
                                                       fontx2_cursor& cursor)
{
    return fontx2_code_glyph(font, jis_to_sjis(jis), cursor);
}

// Either, as the font's kind calls for.
inline std::optional<glyph_place> fontx2_glyph(const fontx2_view& font, std::int32_t code, fontx2_cursor& cursor)
{
    if (font.kind == fontx2_kind::hankaku)
        return fontx2_hankaku_glyph(font, code);
    return fontx2_zenkaku_glyph(font, code, cursor);
}
