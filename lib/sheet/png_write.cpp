/*
 * Encodes a grey image as a PNG in memory, at the smallest bit depth that keeps its greys exactly.
 * encode_png checks the sizes, has plan_for choose between grey samples and a palette, and lets
 * write_png drive libpng, whose output on_write appends to a vector. A libpng error leaves by
 * longjmp to write_png, so the functions in between hold only plain data and pointers. Any failure
 * gives an empty vector.
 */
#include "png_write.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>

namespace {

// What the PNG is made of. Plain data: the code that libpng may leave by
// longjmp sees only this and raw pointers, so no destructor is ever skipped.
struct png_plan {
    int width = 0;
    int height = 0;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_GRAY;
    std::array<png_color, 256> palette{};
    int palette_size = 0;
    std::array<std::uint8_t, 256> value_of{};  // grey -> sample or palette index
    // Borrowed from the image, which must outlive the plan.
    const std::uint8_t* pixels = nullptr;
    // Null means that the image's own bytes are handed to libpng as they are.
    std::uint8_t* row = nullptr;  // a packed row, when the depth is below 8
};

// Counts the distinct greys, then finds two depths: one for plain grey samples, one for palette
// indexes. Greys 0x00, 0xC0, 0xE0 and 0xFF need 8 bits as samples, because 0xC0 is no multiple of
// 17, but only 2 bits as indexes into four entries.
png_plan plan_for(const grey_image& image)
{
    std::array<bool, 256> used{};
    for (const std::uint8_t grey : image.pixels)
        used[grey] = true;
    int greys = 0;
    for (const bool u : used)
        greys += u;

    png_plan plan;
    plan.width = image.width;
    plan.height = image.height;
    plan.pixels = image.pixels.data();
    // The smallest grey depth whose levels hold every grey used.
    int grey_depth = 8;
    for (const int depth : {1, 2, 4}) {
        // The distance between levels: 255, 85 and 17 for depths 1, 2 and 4. A grey fits only if
        // it is a multiple, so nothing is rounded.
        const int step = 255 / ((1 << depth) - 1);
        bool fits = true;
        for (int grey = 0; grey < 256 && fits; ++grey)
            fits = !used[static_cast<std::size_t>(grey)] || grey % step == 0;
        if (fits) {
            grey_depth = depth;
            break;
        }
    }
    int palette_depth = 8;
    for (const int depth : {1, 2, 4})
        if (greys <= (1 << depth)) {
            palette_depth = depth;
            break;
        }

    // At equal depth plain grey wins, which saves the palette chunk. A palette is therefore always
    // below 8 bits, and at depth 8 the pixels need no translation.
    if (palette_depth < grey_depth) {
        plan.color_type = PNG_COLOR_TYPE_PALETTE;
        plan.bit_depth = palette_depth;
        for (int grey = 0; grey < 256; ++grey) {
            if (!used[static_cast<std::size_t>(grey)])
                continue;
            const auto level = static_cast<png_byte>(grey);
            plan.palette[static_cast<std::size_t>(plan.palette_size)] = {level, level, level};
            plan.value_of[static_cast<std::size_t>(grey)] = static_cast<std::uint8_t>(plan.palette_size++);
        }
    } else {
        plan.bit_depth = grey_depth;
        const int step = 255 / ((1 << grey_depth) - 1);
        for (int grey = 0; grey < 256; ++grey)
            plan.value_of[static_cast<std::size_t>(grey)] = static_cast<std::uint8_t>(grey / step);
    }
    return plan;
}

std::size_t packed_row_bytes(const png_plan& plan)
{
    // Rounded up to whole bytes: 5 pixels of 2 bits take 2 bytes.
    return (static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.bit_depth) + 7) / 8;
}

// A packed row lives in one shared buffer, so the pointer is good only until the next call.
const std::uint8_t* row_of(const png_plan& plan, int y)
{
    const std::uint8_t* pixels = plan.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(plan.width);
    if (plan.row == nullptr)
        return pixels;
    const int depth = plan.bit_depth;
    const int per_byte = 8 / depth;
    std::uint8_t* out = plan.row;
    // Needed because pixels are OR-ed in; bits of the previous row would otherwise remain.
    std::memset(out, 0, packed_row_bytes(plan));
    for (int x = 0; x < plan.width; ++x)
        out[x / per_byte] |= static_cast<std::uint8_t>(plan.value_of[pixels[x]] << (8 - depth * (x % per_byte + 1)));
    return out;
}

// Turns a failed allocation into false, so that no C++ exception has to pass through libpng's C
// frames.
bool append_bytes(std::vector<std::uint8_t>& out, const png_byte* data, std::size_t size) noexcept
{
    try {
        out.insert(out.end(), data, data + size);
        return true;
    } catch (...) {
        return false;
    }
}

void on_write(png_structp png, png_bytep data, std::size_t size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    if (!append_bytes(*out, data, size))
        png_error(png, "out of memory");
}

void on_flush(png_structp) {}

// libpng's errors end here; it must not return, and nothing is printed.
[[noreturn]] void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Everything that shapes the file is set before png_write_info, which writes the header chunks.
// Any call here may leave by longjmp, so keep objects with destructors out of this function.
void write_rows(png_structp png, png_infop info, const png_plan& plan)
{
    png_set_IHDR(png, info, static_cast<png_uint_32>(plan.width), static_cast<png_uint_32>(plan.height),
                 plan.bit_depth, plan.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (plan.color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, plan.palette.data(), plan.palette_size);
    // The smallest files: the slowest, thorough deflate, tuned for rows;
    // row filters only on full bytes, as packed pixels gain nothing from
    // them; few IDAT chunks.
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, Z_FILTERED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, plan.bit_depth < 8 ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_compression_buffer_size(png, png_size_t{1} << 20);
    png_write_info(png, info);
    for (int y = 0; y < plan.height; ++y)
        png_write_row(png, row_of(plan, y));
    png_write_end(png, info);
}

bool write_png(png_structp png, png_infop info, const png_plan& plan)
{
    // Returns a second time, with a nonzero value, when on_error jumps. It must be set in this
    // frame, which stays active while the rows are written.
    if (setjmp(png_jmpbuf(png)))
        return false;
    write_rows(png, info, plan);
    return true;
}

// Frees libpng's structures on each way out of encode_png. It cannot be copied, since two owners
// would free them twice.
struct png_writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_writer(const png_writer&) = delete;
    png_writer& operator=(const png_writer&) = delete;
    png_writer()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (png != nullptr)
            info = png_create_info_struct(png);
    }
    ~png_writer() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

std::vector<std::uint8_t> encode_png(const grey_image& image)
{
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return {};
    png_plan plan = plan_for(image);
    std::vector<std::uint8_t> row;
    if (plan.bit_depth < 8) {
        row.resize(packed_row_bytes(plan));
        // `row` must not be resized after this, or the plan's pointer would dangle.
        plan.row = row.data();
    }
    png_writer writer;
    // Covers both failures, as `info` stays null when the write structure could not be made.
    if (writer.info == nullptr)
        return {};
    std::vector<std::uint8_t> out;
    png_set_write_fn(writer.png, &out, on_write, on_flush);
    // Bytes already collected are dropped on failure, so the caller never gets a truncated PNG.
    if (!write_png(writer.png, writer.info, plan))
        return {};
    return out;
}
