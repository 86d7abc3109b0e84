/*
 * Turns a PNG sheet into a plain ROWS image and encodes such an image back to PNG, with the file
 * reading and writing both need. save_rows lays out five 32-bit numbers, the palette and then the
 * packed rows; parse_rows reads that layout back, so the two must change together. The parsed
 * result points into the byte vector it was given, which has to stay alive until encode_rows has
 * returned. encode_rows builds the PNG in memory and write_durably puts it on disk. Failures end
 * the process through fail, so callers get no error codes.
 */
#include "png_rows.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "png_rows: %s\n", what.c_str());
    std::exit(1);
}

// Lowest byte first: 10 01 00 00 (hex) gives 272. The top byte is widened to unsigned before its
// shift, since 0x80 or more would reach the sign bit of an int.
std::uint32_t u32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put_u32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// libpng's write callback: the io pointer is the vector that encode_rows registers, so encoding
// does no file work.
void append(png_structp png, png_bytep data, std::size_t size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Given explicitly because libpng replaces a null flush with its stdio one, which would take the
// vector for a FILE.
void flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> read_whole_file(const char* name)
{
    const int fd = open(name, O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0)
        fail(std::string("cannot read ") + name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // read may return less than asked, so it goes on from where it stopped. End of file before the
    // fstat size counts as failure; an empty file skips the loop.
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            fail(std::string("cannot read ") + name);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return bytes;
}

rows_file parse_rows(const std::vector<std::uint8_t>& bytes)
{
    rows_file r;
    if (bytes.size() < 20)
        fail("ROWS too short");
    r.width = u32(&bytes[0]);
    r.height = u32(&bytes[4]);
    r.bit_depth = u32(&bytes[8]);
    r.color_type = u32(&bytes[12]);
    r.palette_size = u32(&bytes[16]);
    // Rounds up to whole bytes with one sample a pixel: 10 pixels of 1 bit take 2 bytes.
    r.row_bytes = (std::size_t{r.width} * r.bit_depth + 7) / 8;
    // An exact match, so that the pointers set below cover the whole palette and every row: 10 x 4
    // at 1 bit with 2 colours needs 20 + 6 + 8 = 34 bytes.
    if (r.palette_size > 256 || bytes.size() != 20 + 3 * std::size_t{r.palette_size} + r.row_bytes * r.height)
        fail("ROWS does not hold together");
    r.palette = &bytes[20];
    r.rows = r.palette + 3 * r.palette_size;
    return r;
}

void save_rows(const char* sheet, const char* rows_name)
{
    std::FILE* in = std::fopen(sheet, "rb");
    if (in == nullptr)
        fail(std::string("cannot read ") + sheet);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports its errors by jumping back here.
    if (setjmp(png_jmpbuf(png)))
        fail(std::string("cannot decode ") + sheet);
    png_init_io(png, in);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_colorp palette = nullptr;
    int palette_size = 0;
    // Other colour types keep a count of 0, and no palette bytes follow the header.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE)
        png_get_PLTE(png, info, &palette, &palette_size);
    std::string out;
    put_u32(out, width);
    put_u32(out, height);
    put_u32(out, png_get_bit_depth(png, info));
    put_u32(out, png_get_color_type(png, info));
    put_u32(out, static_cast<std::uint32_t>(palette_size));
    for (int i = 0; i < palette_size; ++i) {
        out.push_back(static_cast<char>(palette[i].red));
        out.push_back(static_cast<char>(palette[i].green));
        out.push_back(static_cast<char>(palette[i].blue));
    }
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<std::uint8_t> row(row_bytes);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    // The image goes out as one item, so a result of 1 means all of it; fclose is checked too, as
    // buffered bytes may fail only there.
    std::FILE* file = std::fopen(rows_name, "wb");
    if (file == nullptr || std::fwrite(out.data(), out.size(), 1, file) != 1 || std::fclose(file) != 0)
        fail(std::string("cannot write ") + rows_name);
}

std::vector<std::uint8_t> encode_rows(const rows_file& r, const deflate_settings& settings)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        fail("cannot encode");
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, r.width, r.height, static_cast<int>(r.bit_depth), static_cast<int>(r.color_type),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(r.palette_size);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {r.palette[3 * i], r.palette[3 * i + 1], r.palette[3 * i + 2]};
    if (r.color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_compression_level(png, settings.level);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, settings.strategy);
    // Below 8 bits a byte holds several pixels and filtering by bytes seldom helps; otherwise
    // libpng picks a filter for each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, r.bit_depth < 8 ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    // Compressed data gathers up to 1 MiB before it is handed to append, giving fewer, larger IDAT
    // chunks.
    png_set_compression_buffer_size(png, png_size_t{1} << 20);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < r.height; ++y)
        png_write_row(png, r.rows + y * r.row_bytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void write_durably(const char* target, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = target;
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // Beside the target, so the rename stays within one file system and replaces the old file in
    // one step.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    // The order matters: the data is synced before the rename, so the target name does not come to
    // stand for unsynced bytes.
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0 ||
        close(fd) != 0 || std::rename(temp.c_str(), target) != 0)
        fail(std::string("cannot write ") + target);
    // Syncing the directory makes the rename itself last; this is best effort, and its failure is
    // not reported.
    const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir_fd >= 0) {
        fsync(dir_fd);
        close(dir_fd);
    }
}
