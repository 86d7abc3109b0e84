#include "gzip_file.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "freetype_library.h"

#include FT_LZW_H

namespace {

// A font packed deeper than this is refused: a gzip file may even inflate
// to itself.
constexpr int most_layers = 4;

// Deflate makes at most about 1032 bytes of one.
constexpr std::size_t most_deflate_ratio = 1032;

bool is_gzip(std::span<const std::uint8_t> file)
{
    return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B;
}

bool is_lzw(std::span<const std::uint8_t> file)
{
    return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x9D;
}

// Moves what is filled into a larger buffer, of `capacity` bytes.
void grow(inflated_file& out, std::size_t& capacity, std::size_t wanted)
{
    // Left uninitialised, as make_unique_for_overwrite would (which the web
    // build's C++ library lacks): every byte is written before it is read.
    std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[wanted]);
    if (out.size > 0)
        std::memcpy(larger.get(), out.bytes.get(), out.size);
    out.bytes = std::move(larger);
    capacity = wanted;
}

// The next size of a buffer that is full; false past the limit.
bool next_capacity(std::size_t capacity, std::size_t limit, std::size_t& next)
{
    if (capacity > limit)
        return false;
    next = std::min(limit + 1, std::max<std::size_t>(2 * capacity, 1 << 16));
    return true;
}

inflated_file failed(font_failure failure, std::string detail = {})
{
    inflated_file none;
    none.error = {failure, std::move(detail)};
    return none;
}

struct inflate_stream {
    z_stream stream{};
    bool started = false;
    ~inflate_stream()
    {
        if (started)
            inflateEnd(&stream);
    }
};

inflated_file gunzip(std::span<const std::uint8_t> file, std::size_t limit)
{
    inflated_file out;
    inflate_stream z;
    // 16 + 15: a gzip wrapper around the largest window.
    if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK) {
        return failed(font_failure::cannot_decompress);
    }
    z.started = true;
    // Sized by the trailer, which holds the last member's length (modulo
    // 4 GiB) and may lie: never more than the limit allows, nor more than
    // deflate could make of the file. One byte more lets the stream end
    // without a second buffer.
    std::size_t trailer = 0;
    if (file.size() >= 18)
        trailer = std::size_t{file[file.size() - 4]} | std::size_t{file[file.size() - 3]} << 8 |
                  std::size_t{file[file.size() - 2]} << 16 | std::size_t{file[file.size() - 1]} << 24;
    std::size_t capacity = 0;
    grow(out, capacity,
         std::min({limit, std::max<std::size_t>(trailer, 1 << 16), file.size() * most_deflate_ratio}) + 1);
    std::size_t taken = 0;
    int status = Z_OK;
    for (;;) {
        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after the end is ignored.
            if (!is_gzip(file.subspan(taken)) || inflateReset(&z.stream) != Z_OK)
                break;
            status = Z_OK;
        }
        if (out.size == capacity) {
            std::size_t next = 0;
            if (!next_capacity(capacity, limit, next)) {
                return failed(font_failure::too_large_decompressed);
            }
            grow(out, capacity, next);
        }
        z.stream.next_in = const_cast<Bytef*>(file.data() + taken);
        z.stream.avail_in = static_cast<uInt>(std::min<std::size_t>(file.size() - taken, 1u << 30));
        z.stream.next_out = out.bytes.get() + out.size;
        z.stream.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - out.size, 1u << 30));
        const uInt before_in = z.stream.avail_in;
        const uInt before_out = z.stream.avail_out;
        status = inflate(&z.stream, Z_NO_FLUSH);
        taken += before_in - z.stream.avail_in;
        out.size += before_out - z.stream.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && z.stream.avail_out == 0)) {
            return failed(font_failure::compressed_damaged);
        }
        if (status != Z_STREAM_END && taken == file.size() && z.stream.avail_out != 0) {
            return failed(font_failure::compressed_truncated);
        }
    }
    if (out.size > limit) {
        return failed(font_failure::too_large_decompressed);
    }
    return out;
}

// compress's LZW, through FreeType's decoder over the bytes in memory.
inflated_file unlzw(std::span<const std::uint8_t> file, std::size_t limit)
{
    freetype_memory memory(freetype_budget(file.size()));
    FT_StreamRec source{};
    source.base = const_cast<unsigned char*>(file.data());
    source.size = static_cast<unsigned long>(file.size());
    source.memory = &memory.record;
    FT_StreamRec lzw{};
    if (FT_Stream_OpenLZW(&lzw, &source) != 0) {
        return failed(font_failure::cannot_decompress);
    }
    struct stream_closer {
        FT_Stream stream;
        ~stream_closer() { stream->close(stream); }
    } closer{&lzw};
    inflated_file out;
    std::size_t capacity = 0;
    grow(out, capacity, std::min(limit, std::max<std::size_t>(4 * file.size(), 1 << 16)) + 1);
    for (;;) {
        const auto asked = static_cast<unsigned long>(std::min<std::size_t>(capacity - out.size, 1u << 30));
        const unsigned long got = lzw.read(&lzw, static_cast<unsigned long>(out.size), out.bytes.get() + out.size, asked);
        out.size += got;
        if (got < asked)
            break;
        std::size_t next = 0;
        if (!next_capacity(capacity, limit, next)) {
            return failed(font_failure::too_large_decompressed);
        }
        grow(out, capacity, next);
    }
    if (out.size > limit) {
        return failed(font_failure::too_large_decompressed);
    }
    if (out.size == 0) {
        return failed(font_failure::compressed_damaged);
    }
    return out;
}

}  // namespace

bool is_compressed(std::span<const std::uint8_t> file)
{
    return is_gzip(file) || is_lzw(file);
}

inflated_file decompress(std::span<const std::uint8_t> file, std::size_t limit)
{
    inflated_file layer;
    for (int depth = 0; depth < most_layers; ++depth) {
        const std::span<const std::uint8_t> packed = depth == 0 ? file : layer.view();
        inflated_file inner = is_gzip(packed) ? gunzip(packed, limit) : unlzw(packed, limit);
        if (inner.error)
            return inner;
        layer = std::move(inner);
        if (!is_compressed(layer.view()))
            return layer;
    }
    return failed(font_failure::compressed_too_deep, std::to_string(most_layers));
}
