#pragma once
// Any font glyphport reads, reduced to a glyph_set of its full-width
// (JIS X 0208) or half-width (single-byte) characters.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "glyph_set.h"

// How the source numbers its characters.
enum class source_coding { jis0208, shift_jis, single_byte, unicode };

enum class glyph_width { automatic, full, half };
enum class fontx2_coding { automatic, shift_jis, unicode };

struct source_options {
    glyph_width width = glyph_width::automatic;
    int size = 0;         // pixel size asked for; 0: none
    int cell_width = 0;   // 0: the source's own or the pixel size's
    int cell_height = 0;
    fontx2_coding codes = fontx2_coding::automatic;  // of a FONTX2 CodeTable
    bool btron = false;   // read the file as a BTRON font
};

// The largest font glyphport reads, decompressed.
inline constexpr std::size_t max_font_file_size = std::size_t{1} << 28;

// The largest cell in either direction: what FONTX2 holds.
inline constexpr int max_cell_size = 255;

struct source_glyphs {
    glyph_set set;  // coded jis0208 (full-width) or single_byte (half-width)
    source_coding coding = source_coding::jis0208;
    std::vector<std::int32_t> clipped;  // codes of the glyphs that lost ink outside the cell
    std::string error;        // why nothing was read; empty on success
};

source_glyphs read_source(std::span<const std::uint8_t> file, const source_options& options);

// Characters of the repertoire of a set as read_source gives it (the 6879 of
// JIS X 0208 for a full-width set, the 158 of JIS X 0201 for a half-width
// one) that have no glyph, counting those whose code lies from `from` to `to`
// in the coding `shown` (the set's own, or Unicode).
std::size_t missing_characters(const glyph_set& set, glyph_coding shown, std::int32_t from, std::int32_t to);
