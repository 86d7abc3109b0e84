#pragma once

// Builders of small font images for the tests, from a few parameters, and
// the byte access that building and checking them takes.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "file_image.h"

using bytes = std::vector<std::uint8_t>;

// A loaded image holds the same bytes as a built one.
inline bool operator==(const file_image& image, const bytes& built)
{
    return std::ranges::equal(image, built);
}

// Glyph byte i of glyph n, distinct enough that a misplaced glyph shows.
inline std::uint8_t glyph_byte(std::uint32_t n, std::uint32_t i)
{
    return static_cast<std::uint8_t>((n * 7 + i * 13 + 1) & 0xFF);
}

// Glyph slot `slot` as the builders fill it: glyph_byte(slot, i) for byte i.
bytes glyph_pattern(std::uint32_t slot, std::size_t size);

// A 17-byte FONTX2 header.
bytes fontx2_header(std::uint8_t xsize, std::uint8_t ysize, std::uint8_t code_type,
                    const std::string& name = "TESTFONT");

// A Hankaku font of 256 glyphs of (xsize + 7) / 8 * ysize bytes, glyph n
// filled with glyph_byte(n, i).
bytes fontx2_hankaku(std::uint8_t xsize, std::uint8_t ysize, const std::string& name = "TESTFONT");

// A Zenkaku header and CodeTable with no glyphs: enough for the report.
bytes fontx2_code_table(std::uint8_t xsize, std::uint8_t ysize,
                        const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries,
                        const std::string& name = "TESTFONT");

// A Zenkaku font with the given CodeTable entries (start, end); glyph slot k
// filled with glyph_byte(k, i). Entries with end below start hold no slot.
bytes fontx2_zenkaku(std::uint8_t xsize, std::uint8_t ysize,
                     const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries,
                     const std::string& name = "TESTFONT");

struct btron_params {
    std::uint16_t top = 0x2121;
    std::uint16_t bottom = 0x7E7E;
    std::uint8_t format = 0;
    std::int32_t image_offset = 128;  // offset_of_char_image_data
    std::uint8_t height = 16;         // H
    std::uint8_t width = 16;          // W
    std::int16_t row_bytes = 64;      // R
    std::int16_t left_margin = 0;
    std::int16_t data_offset = 8;     // D
    std::int64_t cells = -1;          // cells to make room for; -1: top to bottom
};

// A BTRON font whose cell k holds glyph_byte(k, i) for its pattern byte i,
// every other byte zero. Sized for `cells` cells (whole bands).
bytes btron_font(const btron_params& params);

// Offset of byte x of line y of cell k in a font made by btron_font.
std::int64_t btron_cell_byte(const btron_params& params, std::int64_t k, int y, int x);

// Cell number of a JIS code in a font made by btron_font: 94 cells a row,
// counted from the top code.
std::int64_t btron_cell_of(const btron_params& params, std::uint16_t jis);

// The system fonts as the converter tests build them. Half-width: 8 x 16
// cells, three a band so that cells do not simply stack; rows 0x21-0x25 hold
// every full-width form of a single-byte code. Full-width: 16 x 16 cells, 32
// a band at 64 row bytes.
btron_params hankaku_cells(std::uint16_t top = 0x2121, std::uint16_t bottom = 0x257E);
btron_params zenkaku_cells(std::uint16_t top = 0x2121, std::uint16_t bottom = 0x307E, std::int16_t row_bytes = 64);

// The same font with cells of another size (room made for 200 of them
// only), or in another image format.
btron_params with_cell_size(btron_params params, std::uint8_t width, std::uint8_t height, std::int16_t row_bytes);
btron_params with_image_format(btron_params params, std::uint8_t format);

void put16(bytes& image, std::size_t offset, std::uint16_t value);
void put32(bytes& image, std::size_t offset, std::uint32_t value);

// `length` bytes from `offset`, all of them inside the image.
bytes part(const bytes& image, std::size_t offset, std::size_t length);

// Little-endian reads in which every byte outside the image reads as zero,
// as the programs read a short or damaged file.
std::uint8_t read_u8(std::span<const std::uint8_t> image, std::int64_t offset);
std::uint16_t read_u16(std::span<const std::uint8_t> image, std::int64_t offset);
std::int16_t read_s16(std::span<const std::uint8_t> image, std::int64_t offset);
std::int32_t read_s32(std::span<const std::uint8_t> image, std::int64_t offset);

// One glyph of a BDF font made by bdf_font: its code, its box (BBX width,
// height and the offset of its lower left corner) and its rows in hex.
struct bdf_glyph {
    std::int32_t code = 0;
    int width = 0, height = 0, x = 0, y = 0;
    std::vector<std::string> rows;
    int advance = -1;  // DWIDTH; -1: the box's width
};

// A BDF 2.1 font of one pixel size: `properties` are extra lines of the
// property block (each ending in a newline).
std::string bdf_font(const std::string& registry, const std::string& encoding, int pixel_size, int ascent,
                     int descent, const std::vector<bdf_glyph>& glyphs, const std::string& properties = "");

// A glyph of the whole `width` x `height` box, standing `descent` below the
// baseline, its rows distinct for each n.
bdf_glyph bdf_box_glyph(std::int32_t code, int width, int height, int descent, std::uint32_t n);

// bdf_box_glyph for every code from `first` to `last`, n the code.
std::vector<bdf_glyph> bdf_box_glyphs(std::int32_t first, std::int32_t last, int width, int height, int descent);

// `data` as compress(1) packs it (.Z): LZW in block mode. Codes stay 9 bits
// wide, the table cleared before it would need a tenth; a plain but valid
// stream that any decoder of the format reads.
bytes lzw_compress(const bytes& data);

// A TrueType collection of the given TrueType/OpenType fonts, one face each
// in that order, their tables copied after the directories.
bytes font_collection(const std::vector<bytes>& fonts);
