// The floor of glyphport's FreeType input: read a font whole, inflate a gzip
// file once into a buffer of the size its trailer gives, open the bytes with
// FreeType and load and render every glyph glyphport takes; then write as
// many bytes as glyphport's output holds, where asked.
// Links FreeType, zlib and libpng only, not the font library.
//
//   freetype_floor FONT [PIXELS] [--codes FILE] [--png ROWS OUT.png]
//                  [--out BYTES] [--file OUT BYTES]
//
// PIXELS picks the strike of that size, or sets a scalable font to it;
// without it the first strike is taken. The character map is Unicode where
// the font has one, else its first. --codes names a file of character codes,
// one a line in decimal (the ENCODING lines of glyphport's BDF of the font
// give them); without it every glyph of the face is loaded. --png then
// encodes the rows of a sheet (a file of png_floor --rows) and writes the
// PNG file as glyphport does (see png_rows.h): the floor of a scalable font's
// sheet, its glyphs drawn and its picture encoded. --out writes BYTES bytes
// to standard output, 64 KiB a write from one buffer, and --file writes them
// to OUT as glyphport writes a file: the floor of a conversion whose output
// is large next to its work (a BDF of 40,000 glyphs is 7 MB).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include "png_rows.h"

namespace {

[[noreturn]] void fail(const char* what, const char* name)
{
    std::fprintf(stderr, "freetype_floor: %s: %s\n", name, what);
    std::exit(1);
}

// Bytes left uninitialised until they are read or inflated into.
struct bytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

bytes read_whole(const char* name)
{
    const int fd = open(name, O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0)
        fail("cannot open", name);
    bytes b{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(st.st_size)]),
            static_cast<std::size_t>(st.st_size)};
    for (std::size_t done = 0; done < b.size;) {
        const ssize_t n = read(fd, b.data.get() + done, b.size - done);
        if (n <= 0)
            fail("cannot read", name);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return b;
}

bytes gunzip(const bytes& file, const char* name)
{
    const std::uint8_t* t = file.data.get() + file.size - 4;
    const std::size_t size = t[0] | t[1] << 8 | t[2] << 16 | std::size_t{t[3]} << 24;
    bytes out{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]), size};
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        fail("cannot inflate", name);
    z.next_in = file.data.get();
    z.avail_in = static_cast<uInt>(file.size);
    z.next_out = out.data.get();
    z.avail_out = static_cast<uInt>(size);
    if (inflate(&z, Z_FINISH) != Z_STREAM_END)
        fail("cannot inflate", name);
    inflateEnd(&z);
    return out;
}

std::vector<FT_ULong> read_codes(const char* name)
{
    std::FILE* in = std::fopen(name, "r");
    if (in == nullptr)
        fail("cannot open", name);
    std::vector<FT_ULong> codes;
    unsigned long code = 0;
    while (std::fscanf(in, "%lu", &code) == 1)
        codes.push_back(code);
    std::fclose(in);
    return codes;
}

void choose_size(FT_Face face, int pixels)
{
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if (pixels == 0 || (face->available_sizes[i].y_ppem + 32) >> 6 == pixels) {
            FT_Select_Size(face, i);
            return;
        }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
}

}  // namespace

int main(int argc, char** argv)
{
    const char* font = nullptr;
    const char* codes_file = nullptr;
    const char* rows_name = nullptr;
    const char* png_name = nullptr;
    const char* file_name = nullptr;
    long long out_bytes = 0;
    long long file_bytes = 0;
    int pixels = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--codes") == 0 && i + 1 < argc) {
            codes_file = argv[++i];
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 2 < argc) {
            rows_name = argv[++i];
            png_name = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out_bytes = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--file") == 0 && i + 2 < argc) {
            file_name = argv[++i];
            file_bytes = std::atoll(argv[++i]);
        } else if (font == nullptr) {
            font = argv[i];
        } else {
            pixels = std::atoi(argv[i]);
        }
    }
    if (font == nullptr) {
        std::fprintf(stderr, "usage: freetype_floor FONT [PIXELS] [--codes FILE] [--png ROWS OUT.png] [--out BYTES] "
                             "[--file OUT BYTES]\n");
        return 2;
    }
    const std::vector<FT_ULong> codes = codes_file != nullptr ? read_codes(codes_file) : std::vector<FT_ULong>{};
    bytes file = read_whole(font);
    if (file.size >= 18 && file.data[0] == 0x1F && file.data[1] == 0x8B)
        file = gunzip(file, font);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, file.data.get(), static_cast<FT_Long>(file.size), 0, &face) != 0)
        fail("FreeType cannot open it", font);
    choose_size(face, pixels);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);

    const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING;
    unsigned long inked = 0;
    auto load = [&](FT_UInt index) {
        if (index != 0 && FT_Load_Glyph(face, index, flags) == 0)
            inked += face->glyph->bitmap.rows;
    };
    if (codes_file != nullptr)
        for (const FT_ULong code : codes)
            load(FT_Get_Char_Index(face, code));
    else
        for (FT_Long index = 1; index < face->num_glyphs; ++index)
            load(static_cast<FT_UInt>(index));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (rows_name != nullptr) {
        const std::vector<std::uint8_t> rows = read_whole_file(rows_name);
        write_durably(png_name, encode_rows(parse_rows(rows)));
    }
    if (file_name != nullptr)
        write_durably(file_name, std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(file_bytes, 0LL))));
    static const std::uint8_t piece[1 << 16] = {};
    for (long long left = out_bytes; left > 0;) {
        const ssize_t n = write(STDOUT_FILENO, piece, static_cast<std::size_t>(std::min<long long>(left, sizeof piece)));
        if (n <= 0)
            fail("cannot write", "standard output");
        left -= n;
    }
    // Printed, so that no load can be left out as unused.
    std::printf("%lu\n", inked);
    return 0;
}
