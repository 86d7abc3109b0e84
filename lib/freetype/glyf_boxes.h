#pragma once
// The rows a TrueType glyph's own header says it spans, read from its
// 'glyf' entry without loading the glyph: enough to tell that an unhinted
// glyph lies well inside the rows a cell's baseline may take, so that the
// glyph need not be loaded to be measured; and the rows of the bitmap
// FreeType would draw a simple glyph's points in, from the points.
#include <cstdint>
#include <optional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

class glyf_boxes {
public:
    // The face's 'loca' table read once; nothing to look up where the face
    // is no plain TrueType outline font (CFF, variable), no header where it
    // has strikes of bitmaps, and no points where it has one of its size.
    explicit glyf_boxes(FT_Face face);

    // Rows of the cell from the baseline (negative above it) that certainly
    // hold every dot FreeType draws of the glyph unhinted at the face's size,
    // a row more on each side than its header's box; nothing where the
    // header cannot be read, and an empty span (top > bottom) for a glyph
    // without an outline.
    struct rows {
        int top = 0, bottom = 0;
    };
    std::optional<rows> rows_of(FT_UInt index) const;

    // The rows of the 1-bit bitmap FreeType draws the glyph unhinted in (its
    // slot's bitmap_top and rows before it is drawn), from the highest and
    // lowest of its points, as FreeType scales them; an empty span for a
    // glyph without an outline. Nothing for a composite glyph or one whose
    // points cannot be read.
    std::optional<rows> bitmap_rows_of(FT_UInt index) const;

private:
    // The header's bytes, from the window where it lies in it.
    bool read_header(std::uint32_t start, std::uint8_t* header, std::size_t size) const;
    // The glyph's bytes from `start`, `size` of them, in the window; none
    // where they lie outside the table.
    const std::uint8_t* glyph_bytes(std::uint32_t start, std::uint32_t size) const;
    // Where the glyph's entry lies in the table; false where 'loca' has none.
    bool entry_of(FT_UInt index, std::uint32_t& start, std::uint32_t& end) const;

    FT_Face face_ = nullptr;
    bool headers_ = false;  // rows_of reads them
    bool points_ = false;   // bitmap_rows_of reads them
    std::vector<std::uint8_t> loca_;
    bool long_offsets_ = false;
    FT_ULong glyf_length_ = 0;
    // A window of 'glyf' read at once: glyphs near each other in the table
    // are read with one call, not one each.
    mutable std::vector<std::uint8_t> window_;
    mutable std::uint32_t window_start_ = 0;
    mutable std::vector<std::uint8_t> flags_;  // of the points of the glyph read last
};
