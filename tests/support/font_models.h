#pragma once

// One model of each format, written from the file layouts alone and
// independent of the library: where a FONTX2 glyph and a BTRON cell lie.
// The tests and the fuzz checks compare the library with these.

#include <optional>
#include <cstdint>
#include <span>

namespace model {

// The bytes of one glyph in an image: `lines` runs of `line_bytes`, `pitch`
// apart, from `first`.
struct glyph_place {
    bool found = false;
    std::int64_t first = 0;
    std::int64_t lines = 0;
    std::int64_t line_bytes = 0;
    std::int64_t pitch = 0;
    std::int64_t size() const { return lines * line_bytes; }
};

// FONTX2: lines of (XSize + 7) / 8 bytes, glyphs in slots after the header
// (Hankaku) or the CodeTable (Zenkaku), an entry whose end lies below its
// start holding no slot.
std::int64_t fontx2_row_bytes(std::span<const std::uint8_t> image);
std::int64_t fontx2_glyph_bytes(std::span<const std::uint8_t> image);
std::int64_t fontx2_glyph_area(std::span<const std::uint8_t> image);
// The slots of every CodeTable entry.
std::int64_t fontx2_slots(std::span<const std::uint8_t> image);
// The length the header declares; -1 for a CodeType of neither kind.
std::int64_t fontx2_declared_bytes(std::span<const std::uint8_t> image);
// The slot of a Shift_JIS code in a Zenkaku font's CodeTable: the first entry
// that holds it decides. -1 for a code in no entry.
std::int64_t fontx2_sjis_slot(std::span<const std::uint8_t> image, std::uint32_t sjis);
// The glyph of a single-byte code in a Hankaku font; in a Zenkaku font of a
// JIS code, looked up as its Shift_JIS code, or with `table_code` of the code
// as the CodeTable holds it. Code 0 is found in no Zenkaku font. Found only
// when the glyph lies wholly inside the image.
glyph_place fontx2_glyph(std::span<const std::uint8_t> image, std::int32_t code, bool table_code = false);

// A JIS code's place along the 94 x 94 plane, counted from 0x2121; nothing
// for a row or cell byte outside 0x21-0x7E.
std::optional<std::int64_t> jis_plane_position(std::int64_t code);
// BTRON: cells numbered from char_code_top along the plane; a code off the
// plane by its row and cell bytes taken apart (0x2220 is 0x217E's cell).
// Negative for a code before the top (such a code has no cell).
std::int64_t btron_cell_number(std::int64_t code, std::int64_t top);
// Offset of cell k's first byte: bands of R / B cells, H lines each.
std::int64_t btron_cell_offset(std::int64_t grid, std::int64_t k, std::int64_t h, std::int64_t b, std::int64_t r);

// The grid of an image as its headers give it, read once for many codes.
struct btron_grid {
    std::int64_t size = 0;
    std::int64_t top = 0;
    std::int64_t bottom = -1;
    std::int64_t header = 0;  // offset of the image header
    std::int64_t h = 0;
    std::int64_t b = 0;
    std::int64_t r = 0;
    std::int64_t d = 0;
    bool usable = false;

    explicit btron_grid(std::span<const std::uint8_t> image);
    // The cell of a JIS code, found only when every line lies inside.
    glyph_place cell(std::int32_t code) const;
};

}  // namespace model
