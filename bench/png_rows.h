// A PNG sheet's rows as the floors hold them, and their encoding with the
// settings glyphport uses: the one place the benchmark states either.
//
// A ROWS file: width, height, bit depth, colour type and palette entries as
// 32-bit little-endian numbers, the palette (3 bytes an entry), then the rows
// packed as the PNG stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

struct rows_file {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bit_depth = 0;
    std::uint32_t color_type = 0;
    std::uint32_t palette_size = 0;
    const std::uint8_t* palette = nullptr;
    const std::uint8_t* rows = nullptr;
    std::size_t row_bytes = 0;
};

// Stops the program with its message unless the bytes hold together.
rows_file parse_rows(const std::vector<std::uint8_t>& bytes);

// The untimed step: the rows of the PNG file `sheet`, as libpng's reader gives
// them, into the ROWS file `rows_name`.
void save_rows(const char* sheet, const char* rows_name);

// glyphport's settings: deflate level 6, memory level 9, strategy
// Z_FILTERED, row filters only at 8 bits, 1 MiB IDAT chunks. The level and
// strategy can be changed for comparing them.
struct deflate_settings {
    int level = 6;
    int strategy = Z_FILTERED;
};

std::vector<std::uint8_t> encode_rows(const rows_file& rows, const deflate_settings& settings = {});

// The file's whole bytes; stops the program when it cannot be read.
std::vector<std::uint8_t> read_whole_file(const char* name);

// Writes the bytes as glyphport writes a file: beside `target`, synced,
// renamed over it, and the directory synced.
void write_durably(const char* target, const std::vector<std::uint8_t>& bytes);
