#include "png_write.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <new>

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
    std::array<std::int16_t, 256> value_of{};  // grey -> sample or palette index; -1 for a grey not declared
    const grey_bands* picture = nullptr;
    std::span<std::uint8_t> band;  // rows enough for a band, packed
};

png_plan plan_for(const grey_bands& picture)
{
    const std::array<bool, 256>& used = picture.greys;
    int greys = 0;
    for (const bool u : used)
        greys += u;

    png_plan plan;
    plan.width = picture.width;
    plan.height = picture.height;
    plan.picture = &picture;
    plan.value_of.fill(-1);
    // The smallest grey depth whose levels hold every grey used.
    int grey_depth = 8;
    for (const int depth : {1, 2, 4}) {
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

    if (palette_depth < grey_depth) {
        plan.color_type = PNG_COLOR_TYPE_PALETTE;
        plan.bit_depth = palette_depth;
        for (int grey = 0; grey < 256; ++grey) {
            if (!used[static_cast<std::size_t>(grey)])
                continue;
            const auto level = static_cast<png_byte>(grey);
            plan.palette[static_cast<std::size_t>(plan.palette_size)] = {level, level, level};
            plan.value_of[static_cast<std::size_t>(grey)] = static_cast<std::int16_t>(plan.palette_size++);
        }
    } else {
        plan.bit_depth = grey_depth;
        const int step = 255 / ((1 << grey_depth) - 1);
        for (int grey = 0; grey < 256; ++grey)
            if (used[static_cast<std::size_t>(grey)])
                plan.value_of[static_cast<std::size_t>(grey)] = static_cast<std::int16_t>(grey / step);
    }
    return plan;
}

// Where the bytes go, and whether the run ran short of memory on the way:
// libpng's code is left by longjmp, never by an exception, so a shortage is
// noted here and told once libpng has returned.
struct png_output {
    const byte_sink* sink = nullptr;
    bool short_of_memory = false;
};

bool call_sink(png_output& out, const png_byte* data, std::size_t size) noexcept
{
    try {
        return (*out.sink)(std::span(data, size));
    } catch (const std::bad_alloc&) {
        out.short_of_memory = true;
    } catch (...) {
    }
    return false;
}

void on_write(png_structp png, png_bytep data, std::size_t size)
{
    if (!call_sink(*static_cast<png_output*>(png_get_io_ptr(png)), data, size))
        png_error(png, "cannot write");
}

// libpng's memory, through the allocator the rest of the run uses.
png_voidp on_malloc(png_structp png, png_alloc_size_t size)
{
    void* block = ::operator new(size, std::nothrow);
    if (block == nullptr)
        static_cast<png_output*>(png_get_mem_ptr(png))->short_of_memory = true;
    return block;
}

void on_free(png_structp, png_voidp block)
{
    ::operator delete(block);
}

void on_flush(png_structp) {}

// libpng's errors end here; it must not return, and nothing is printed.
[[noreturn]] void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// False when a band shows a grey that was not declared.
bool write_rows(png_structp png, png_infop info, const png_plan& plan)
{
    png_set_IHDR(png, info, static_cast<png_uint_32>(plan.width), static_cast<png_uint_32>(plan.height),
                 plan.bit_depth, plan.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (plan.color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, plan.palette.data(), plan.palette_size);
    // Deflate tuned for rows, at the level chosen on glyph sheets (see the
    // header); row filters only on full bytes, as packed pixels gain nothing
    // from them; few IDAT chunks.
    png_set_compression_level(png, 6);
    png_set_compression_mem_level(png, 9);
    png_set_compression_strategy(png, Z_FILTERED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, plan.bit_depth < 8 ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_compression_buffer_size(png, png_size_t{1} << 20);
    png_write_info(png, info);
    pixel_rows band;
    band.width = plan.width;
    band.depth = plan.bit_depth;
    band.row_bytes = packed_row_bytes(plan.width, plan.bit_depth);
    band.value_of = plan.value_of;
    // The bits of a row's last byte past its last pixel, which the file holds as 0.
    const auto unused_bits =
        static_cast<int>(band.row_bytes * 8 - static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.bit_depth));
    const auto last_byte_mask = static_cast<std::uint8_t>(0xFF << unused_bits);
    for (int top = 0; top < plan.height; top += band.height) {
        band.height = std::min(plan.picture->band_height, plan.height - top);
        band.bytes = plan.band.first(band.row_bytes * static_cast<std::size_t>(band.height));
        plan.picture->draw(top, band);
        if (band.stray)
            return false;
        for (int y = 0; y < band.height; ++y) {
            std::uint8_t* row = band.bytes.data() + static_cast<std::size_t>(y) * band.row_bytes;
            row[band.row_bytes - 1] &= last_byte_mask;
            png_write_row(png, row);
        }
    }
    png_write_end(png, info);
    return true;
}

bool write_png(png_structp png, png_infop info, const png_plan& plan)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    return write_rows(png, info, plan);
}

struct png_writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_writer(const png_writer&) = delete;
    png_writer& operator=(const png_writer&) = delete;
    explicit png_writer(png_output& out)
    {
        png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning, &out, on_malloc,
                                        on_free);
        if (png != nullptr)
            info = png_create_info_struct(png);
    }
    ~png_writer() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

bool write_png(const grey_bands& picture, const byte_sink& sink)
{
    if (picture.width < 1 || picture.height < 1 || picture.band_height < 1 || !picture.draw)
        return false;
    png_plan plan = plan_for(picture);
    // Owned here, above the code that libpng may leave by longjmp.
    std::vector<std::uint8_t> band(packed_row_bytes(plan.width, plan.bit_depth) *
                                   static_cast<std::size_t>(std::min(picture.band_height, picture.height)));
    plan.band = band;
    png_output out{&sink};
    bool written = false;
    {
        png_writer writer(out);
        if (writer.info != nullptr) {
            png_set_write_fn(writer.png, &out, on_write, on_flush);
            written = write_png(writer.png, writer.info, plan);
        }
    }
    if (!written && out.short_of_memory)
        throw std::bad_alloc();
    return written;
}

std::vector<std::uint8_t> encode_png(const grey_image& image)
{
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return {};
    grey_bands picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.band_height = std::max(1, (1 << 16) / image.width);
    for (const std::uint8_t grey : image.pixels)
        picture.greys[grey] = true;
    picture.draw = [&image](int top, pixel_rows& band) {
        for (int y = 0; y < band.height; ++y)
            pack_greys(band, y,
                       image.pixels.data() + static_cast<std::size_t>(top + y) * static_cast<std::size_t>(image.width));
    };
    std::vector<std::uint8_t> out;
    if (!write_png(picture, append_to(out)))
        return {};
    return out;
}
