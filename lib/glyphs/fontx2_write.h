#pragma once
// FONTX2 files written from a glyph_set: Hankaku from a single-byte set,
// Zenkaku from a JIS X 0208 set (a Shift_JIS CodeTable) or a Unicode set.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.h"
#include "fontx2_view.h"
#include "glyph_set.h"

inline constexpr int max_code_table_entries = fontx2_max_entries;

struct fontx2_output {
    std::vector<std::uint8_t> bytes;
    std::size_t filled = 0;   // blank glyphs added to keep the CodeTable within 255 entries
    std::size_t dropped = 0;  // glyphs whose code a CodeTable cannot hold
};

// Glyph records that follow one another in the file: `count` glyphs of the
// set from `first` on, or `count` blank records when `blank`.
struct fontx2_piece {
    std::size_t first = 0;
    std::size_t count = 0;
    bool blank = false;
};

// The file's layout: the header and CodeTable, then the glyph records.
struct fontx2_plan {
    std::vector<std::uint8_t> head;
    std::vector<fontx2_piece> body;
    std::size_t records = 0;      // blank ones included
    std::size_t record_size = 0;  // bytes a glyph
    std::size_t filled = 0;   // blank glyphs added to keep the CodeTable within 255 entries
    std::size_t dropped = 0;  // glyphs whose code a CodeTable cannot hold
    std::size_t file_size() const { return head.size() + records * record_size; }
};

// The header and, for Zenkaku (`code_type` 1), the CodeTable: what comes
// before the glyphs. `name` is the FontName, its first 8 bytes stored (a
// shorter one padded with zeros).
std::vector<std::uint8_t> fontx2_head(std::string_view name, int width, int height, int code_type,
                                      std::span<const code_range> table = {});

// `name` is the FontName as it is to be stored: 8 bytes, padded with blanks.
fontx2_plan plan_fontx2(const glyph_set& set, const std::string& name);

// Writes the file of the plan through `sink`: the head, then every glyph
// straight from the set's bits, a run of consecutive glyphs in one piece.
bool write_fontx2(const glyph_set& set, const fontx2_plan& plan, const byte_sink& sink);

// The whole file in memory.
fontx2_output fontx2_file(const glyph_set& set, const std::string& name);

// The FontName made of a font's name: its printable ASCII characters, at
// most 8, padded with blanks.
std::string fontx2_name_of(const std::string& name);
