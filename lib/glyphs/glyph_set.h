#pragma once
// A font reduced to what every output needs: one bitmap of one cell size for
// each code of one coding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "char_codes.h"
#include "glyph_place.h"

// What a source says of itself, carried into a BDF output; empty where it
// says nothing, and the writer's defaults stand.
struct font_description {
    std::string foundry, weight, slant, setwidth, add_style;  // the XLFD name's fields
    std::string copyright, notice;
    std::string jis_registry;  // the source's edition of JIS X 0208, as JISX0208.1990, or JISX0213.2004 (plane 1)
};

struct glyph_set {
    glyph_coding coding = glyph_coding::jis0208;
    // Whose characters the cells of the plane hold: JIS X 0208's, with code
    // page 932's or JIS X 0213's in the cells it leaves empty.
    plane_set plane = plane_set::jis0208;
    int cell_width = 0;   // dots
    int cell_height = 0;  // lines
    int ascent = 0;       // lines above the baseline
    std::string name;     // family name, as the source gives it
    std::vector<std::int32_t> codes;  // ascending, no repeats
    std::vector<std::uint8_t> bits;   // one glyph of glyph_bytes() for each code
    // Single-byte codes (0x5C, 0x7E) whose glyph is JIS X 0201's yen sign or
    // overline rather than ASCII's backslash or tilde; ascending.
    std::vector<std::int32_t> jis_roman;
    font_description about;
};

// Rows of bytes_of_row(cell_width) bytes, padding bits clear.
inline std::size_t glyph_row_bytes(const glyph_set& set) {
    return static_cast<std::size_t>(bytes_of_row(set.cell_width));
}
inline std::size_t glyph_bytes(const glyph_set& set) {
    return glyph_row_bytes(set) * static_cast<std::size_t>(set.cell_height);
}
inline std::span<const std::uint8_t> glyph_bits(const glyph_set& set, std::size_t index) {
    return std::span<const std::uint8_t>(set.bits).subspan(index * glyph_bytes(set), glyph_bytes(set));
}
