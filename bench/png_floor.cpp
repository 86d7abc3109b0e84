// png_floor: the least a PNG glyph sheet costs, the encoding of its pixels.
//
//   png_floor --rows SHEET.png ROWS   once, untimed: the pixels of SHEET.png
//                                     packed as its rows are stored, with
//                                     its format, into the file ROWS
//   png_floor FONT ROWS OUT.png       reads FONT and ROWS whole, encodes the
//                                     rows with libpng in that format and with
//                                     the settings glyphport uses (see
//                                     png_rows.h) and writes the file as
//                                     glyphport does
//
//   png_floor --levels ROWS           for deflate levels 1 to 9 with the
//                                     filtered and the default strategy: the
//                                     least time of three encodings of the
//                                     rows (ms) and the file's bytes
//
// It shares no code with the font library, so a fault there cannot move the
// floor it is measured against.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "png_rows.h"

namespace {

// The choice of deflate settings: each level with either strategy, the
// least time of three encodings and the bytes.
int compare_levels(const char* rows_name)
{
    const std::vector<std::uint8_t> rows_bytes = read_whole_file(rows_name);
    const rows_file r = parse_rows(rows_bytes);
    for (const int strategy : {Z_FILTERED, Z_DEFAULT_STRATEGY}) {
        for (int level = 1; level <= 9; ++level) {
            double best = 1e30;
            std::size_t size = 0;
            for (int i = 0; i < 3; ++i) {
                timespec start{};
                timespec end{};
                clock_gettime(CLOCK_MONOTONIC, &start);
                size = encode_rows(r, {level, strategy}).size();
                clock_gettime(CLOCK_MONOTONIC, &end);
                best = std::min(best, (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6);
            }
            std::printf("%s %d %.1f %zu\n", strategy == Z_FILTERED ? "filtered" : "default", level, best, size);
        }
    }
    return 0;
}

int encode(const char* font, const char* rows_name, const char* target)
{
    const std::vector<std::uint8_t> font_bytes = read_whole_file(font);
    const std::vector<std::uint8_t> rows_bytes = read_whole_file(rows_name);
    write_durably(target, encode_rows(parse_rows(rows_bytes)));
    return font_bytes.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--rows") == 0) {
        save_rows(argv[2], argv[3]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--levels") == 0)
        return compare_levels(argv[2]);
    if (argc == 4)
        return encode(argv[1], argv[2], argv[3]);
    std::fprintf(stderr, "usage: png_floor --rows SHEET.png ROWS | png_floor FONT ROWS OUT.png | png_floor --levels ROWS\n");
    return 2;
}
