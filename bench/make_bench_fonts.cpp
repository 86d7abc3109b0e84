// make_bench_fonts DIR: writes the benchmark's fonts into DIR. The glyph bits
// come from a fixed-seed generator, so every run writes the same bytes.
//
// Timed fonts, at the sizes real ones have:
//   zen16x16.fnt     FONTX2 Zenkaku 16 x 16, the 42-block table, 7540 glyphs
//   han8x16.fnt      FONTX2 Hankaku 8 x 16, 256 glyphs
//   zen32x32.fnt     FONTX2 Zenkaku 32 x 32 (128-byte glyphs), same table
//   btron16x16.fnt   BTRON 16 x 16, the whole JIS plane, R = 64 (32 cells a band)
//   btron8x16.fnt    BTRON 8 x 16, the whole JIS plane, R = 32 (32 cells a band)
//   btron64x32.fnt   BTRON 64 x 32 (256-byte glyphs), the whole plane, R = 256
// Odd shapes that only the output check uses (names start with "odd-"):
//   odd-han12x24.fnt      Hankaku 12 dots wide: rows rounded up to 2 bytes
//   odd-zen24x24.fnt      Zenkaku with overlapping, empty and 0x7F-trail entries,
//                         cut short so the last glyphs are missing
//   odd-zen16x129.fnt     Zenkaku glyphs over 256 bytes: refused glyph by glyph
//   odd-layout2.fnt       BTRON 16 x 16, image header at 200, R = 15 (7 cells a
//                         band), D = 24, left margin 5
//   odd-btron12x12.fnt    BTRON 12 dots wide (1-byte cells), top 0x3021, bottom
//                         0x4F7E, cut short in the middle of a band
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using bytes = std::vector<std::uint8_t>;

struct code_block {
    std::uint16_t start;
    std::uint16_t end;
};

// The full-width code table of a typical 16-dot font: 7540 codes, 0x7F trail bytes included.
const std::vector<code_block> standard_table = {
    {0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x8340, 0x83D6}, {0x8440, 0x84BE}, {0x889F, 0x88FC},
    {0x8940, 0x89FC}, {0x8A40, 0x8AFC}, {0x8B40, 0x8BFC}, {0x8C40, 0x8CFC}, {0x8D40, 0x8DFC},
    {0x8E40, 0x8EFC}, {0x8F40, 0x8FFC}, {0x9040, 0x90FC}, {0x9140, 0x91FC}, {0x9240, 0x92FC},
    {0x9340, 0x93FC}, {0x9440, 0x94FC}, {0x9540, 0x95FC}, {0x9640, 0x96FC}, {0x9740, 0x97FC},
    {0x9840, 0x98FC}, {0x9940, 0x99FC}, {0x9A40, 0x9AFC}, {0x9B40, 0x9BFC}, {0x9C40, 0x9CFC},
    {0x9D40, 0x9DFC}, {0x9E40, 0x9EFC}, {0x9F40, 0x9FFC}, {0xE040, 0xE0FC}, {0xE140, 0xE1FC},
    {0xE240, 0xE2FC}, {0xE340, 0xE3FC}, {0xE440, 0xE4FC}, {0xE540, 0xE5FC}, {0xE640, 0xE6FC},
    {0xE740, 0xE7FC}, {0xE840, 0xE8FC}, {0xE940, 0xE9FC}, {0xEA40, 0xEAFC}, {0xFA40, 0xFAFC},
    {0xFB40, 0xFBFC}, {0xFC40, 0xFC4B},
};

// splitmix64: small, fast, and the same on every platform.
struct bit_source {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// One glyph pattern of `lines` lines of `row_bytes` bytes for a glyph `dots`
// wide: about a quarter of the dots inked, as in real glyphs, with the last
// line and the rightmost dot column left blank for the spacing, and no ink
// beyond the glyph's width.
bytes draw_glyph(bit_source& bits, int lines, int row_bytes, int dots)
{
    bytes pattern(static_cast<std::size_t>(lines * row_bytes));
    const int inked = dots - 1;
    for (int y = 0; y + 1 < lines; ++y) {
        for (int x = 0; x < row_bytes; ++x) {
            const std::uint64_t r = bits.next();
            auto byte = static_cast<std::uint8_t>(r & (r >> 8));
            const int first_dot = 8 * x;
            if (first_dot + 8 > inked) {
                const int keep = inked > first_dot ? inked - first_dot : 0;
                byte = static_cast<std::uint8_t>(byte & (0xFF00 >> keep));
            }
            pattern[static_cast<std::size_t>(y * row_bytes + x)] = byte;
        }
    }
    return pattern;
}

void put16(bytes& image, std::size_t offset, std::uint32_t value)
{
    image[offset] = static_cast<std::uint8_t>(value & 0xFF);
    image[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put32(bytes& image, std::size_t offset, std::uint32_t value)
{
    put16(image, offset, value & 0xFFFF);
    put16(image, offset + 2, value >> 16);
}

void put_name(bytes& image, std::size_t offset, const std::string& name)
{
    std::memcpy(image.data() + offset, name.data(), name.size());
}

bytes fontx2_header(const char (&name)[9], int xsize, int ysize, int code_type)
{
    bytes image(17);
    std::memcpy(image.data(), "FONTX2", 6);
    std::memcpy(image.data() + 6, name, 8);
    image[14] = static_cast<std::uint8_t>(xsize);
    image[15] = static_cast<std::uint8_t>(ysize);
    image[16] = static_cast<std::uint8_t>(code_type);
    return image;
}

void append_glyphs(bytes& image, bit_source& bits, long count, int xsize, int ysize)
{
    const int row_bytes = (xsize + 7) / 8;
    for (long i = 0; i < count; ++i) {
        const bytes glyph = draw_glyph(bits, ysize, row_bytes, xsize);
        image.insert(image.end(), glyph.begin(), glyph.end());
    }
}

bytes fontx2_hankaku(const char (&name)[9], int xsize, int ysize, std::uint64_t seed)
{
    bytes image = fontx2_header(name, xsize, ysize, 0);
    bit_source bits{seed};
    append_glyphs(image, bits, 256, xsize, ysize);
    return image;
}

// `cut` > 0 keeps only that many bytes of the file.
bytes fontx2_zenkaku(const char (&name)[9], int xsize, int ysize, const std::vector<code_block>& table,
                     std::uint64_t seed, std::size_t cut = 0)
{
    bytes image = fontx2_header(name, xsize, ysize, 1);
    image.push_back(static_cast<std::uint8_t>(table.size()));
    long slots = 0;
    for (const code_block& block : table) {
        for (const std::uint16_t code : {block.start, block.end}) {
            image.push_back(static_cast<std::uint8_t>(code & 0xFF));
            image.push_back(static_cast<std::uint8_t>(code >> 8));
        }
        if (block.end >= block.start)
            slots += block.end - block.start + 1;
    }
    bit_source bits{seed};
    append_glyphs(image, bits, slots, xsize, ysize);
    if (cut > 0 && cut < image.size())
        image.resize(cut);
    return image;
}

struct btron_shape {
    int width = 16;   // W
    int height = 16;  // H
    int row_bytes = 64;  // R
    int data_offset = 8;  // D, from the image header
    int image_offset = 128;
    int left_margin = 0;
    std::uint16_t top = 0x2121;
    std::uint16_t bottom = 0x7E7E;
    std::uint16_t font_class = 1;
    std::string family;
    std::string detail;
    std::size_t cut = 0;  // > 0: keep only that many bytes
};

bytes btron_font(const btron_shape& s, std::uint64_t seed)
{
    const int cell_bytes = s.width / 8;
    const int per_band = s.row_bytes / cell_bytes;
    const int span = s.bottom - s.top;
    const long cells = ((span >> 8) & 0xFF) * 94L + (span & 0xFF) + 1;
    const long bands = (cells + per_band - 1) / per_band;
    const std::size_t grid = static_cast<std::size_t>(s.image_offset + s.data_offset);
    const std::size_t size = grid + static_cast<std::size_t>(bands * s.height * s.row_bytes);

    bytes image(size);
    put16(image, 0, 0xFE21);  // character set
    put16(image, 2, s.font_class);
    image[6] = static_cast<std::uint8_t>(s.height);  // font size
    image[7] = static_cast<std::uint8_t>(s.width);   // widest glyph
    image[8] = static_cast<std::uint8_t>(s.height - 2);  // base line
    put_name(image, 10, s.family);
    put_name(image, 60, s.detail);
    put16(image, 100, s.top);
    put16(image, 102, s.bottom);
    put32(image, 112, static_cast<std::uint32_t>(size - 128));
    put32(image, 116, static_cast<std::uint32_t>(s.image_offset));

    const auto header = static_cast<std::size_t>(s.image_offset);
    image[header] = static_cast<std::uint8_t>(s.height);
    image[header + 1] = static_cast<std::uint8_t>(s.width);
    put16(image, header + 2, static_cast<std::uint32_t>(s.row_bytes));
    put16(image, header + 4, static_cast<std::uint32_t>(s.left_margin));
    put16(image, header + 6, static_cast<std::uint32_t>(s.data_offset));

    bit_source bits{seed};
    for (long k = 0; k < cells; ++k) {
        const bytes glyph = draw_glyph(bits, s.height, cell_bytes, s.width);
        const std::size_t first = grid + static_cast<std::size_t>((k % per_band) * cell_bytes +
                                                                  (k / per_band) * s.height * s.row_bytes);
        for (int y = 0; y < s.height; ++y)
            std::memcpy(image.data() + first + static_cast<std::size_t>(y * s.row_bytes),
                        glyph.data() + y * cell_bytes, static_cast<std::size_t>(cell_bytes));
    }
    if (s.cut > 0 && s.cut < image.size())
        image.resize(s.cut);
    return image;
}

bool write_font(const std::string& dir, const char* name, const bytes& image)
{
    const std::string path = dir + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_bench_fonts: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "make_bench_fonts: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_fonts DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "make_bench_fonts: cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }

    btron_shape mincho;
    mincho.family = "Bench Mincho";
    mincho.detail = "bench 16x16 whole plane";

    btron_shape eisu;
    eisu.width = 8;
    eisu.row_bytes = 32;
    eisu.font_class = 2;
    eisu.family = "Bench Gothic";
    eisu.detail = "bench 8x16 whole plane";

    btron_shape large;
    large.width = 64;
    large.height = 32;
    large.row_bytes = 8 * 32;
    large.family = "Bench Poster";
    large.detail = "bench 64x32 whole plane";

    btron_shape layout2;
    layout2.row_bytes = 15;
    layout2.image_offset = 200;
    layout2.data_offset = 24;
    layout2.left_margin = 5;
    layout2.family = "Bench Mincho";
    layout2.detail = "bench 16x16, second layout";

    btron_shape narrow;
    narrow.width = 12;
    narrow.height = 12;
    narrow.row_bytes = 16;
    narrow.top = 0x3021;
    narrow.bottom = 0x4F7E;
    narrow.family = "Bench Narrow";
    narrow.detail = "bench 12x12 rows 30-4F, cut short";
    narrow.cut = 136 + 100 * 12 * 16 + 5 * 16 + 3;

    // Overlaps, an empty entry and a 0x7F trail byte; the cut drops the last glyphs.
    const std::vector<code_block> odd_table = {
        {0x8140, 0x81FC}, {0x8150, 0x8160}, {0x8300, 0x82FF}, {0x8940, 0x897F}, {0x9FFC, 0x9FFC},
        {0xE040, 0xE0FC}, {0xEAA0, 0xEAA4},
    };

    struct output {
        const char* name;
        bytes image;
    };
    const output outputs[] = {
        {"zen16x16.fnt", fontx2_zenkaku("BENCHZ16", 16, 16, standard_table, 1)},
        {"han8x16.fnt", fontx2_hankaku("BENCHH16", 8, 16, 2)},
        {"zen32x32.fnt", fontx2_zenkaku("BENCHZ32", 32, 32, standard_table, 3)},
        {"btron16x16.fnt", btron_font(mincho, 4)},
        {"btron8x16.fnt", btron_font(eisu, 5)},
        {"btron64x32.fnt", btron_font(large, 6)},
        {"odd-han12x24.fnt", fontx2_hankaku("ODDH1224", 12, 24, 7)},
        {"odd-zen24x24.fnt", fontx2_zenkaku("ODDZ2424", 24, 24, odd_table, 8, 18 + 4 * 7 + 300 * 72 + 7)},
        {"odd-zen16x129.fnt", fontx2_zenkaku("ODDZ129 ", 16, 129, {{0x8140, 0x8145}}, 9)},
        {"odd-layout2.fnt", btron_font(layout2, 10)},
        {"odd-btron12x12.fnt", btron_font(narrow, 11)},
    };
    for (const output& out : outputs)
        if (!write_font(dir, out.name, out.image))
            return 1;
    return 0;
}
