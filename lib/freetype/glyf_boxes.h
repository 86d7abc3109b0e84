#pragma once
// The rows a TrueType glyph's own header says it spans, read from its
// 'glyf' entry without loading the glyph: enough to tell that an unhinted
// glyph lies well inside the rows a cell's baseline may take, so that the
// glyph need not be loaded to be measured.
#include <cstdint>
#include <optional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

class glyf_boxes {
public:
    // The face's 'loca' table read once; nothing to look up where the face
    // is no plain TrueType outline font at its size (CFF, variable, or with
    // strikes of bitmaps).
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

private:
    // The header's bytes, from the window where it lies in it.
    bool read_header(std::uint32_t start, std::uint8_t* header, std::size_t size) const;

    FT_Face face_ = nullptr;
    std::vector<std::uint8_t> loca_;
    bool long_offsets_ = false;
    FT_ULong glyf_length_ = 0;
    // A window of 'glyf' read at once: glyphs near each other in the table
    // are read with one call, not one each.
    mutable std::vector<std::uint8_t> window_;
    mutable std::uint32_t window_start_ = 0;
};
