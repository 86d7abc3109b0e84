/*
 * Recognises gzip data by its first two bytes and inflates it whole in memory through zlib. Each
 * pass of gunzip makes room, feeds a slice of input and adds up what was consumed and produced,
 * until the last member ends or an error returns an empty vector.
 */
#include "gzip_file.h"

#include <algorithm>

#include <zlib.h>

namespace {

// Frees zlib's state on every return from gunzip; `started` keeps inflateEnd off a stream whose
// initialisation failed.
struct inflate_stream {
    z_stream stream{};
    bool started = false;
    ~inflate_stream()
    {
        if (started)
            inflateEnd(&stream);
    }
};

}  // namespace

bool is_gzip(std::span<const std::uint8_t> file)
{
    return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B;
}

std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> file, std::size_t limit, std::string& error)
{
    std::vector<std::uint8_t> out;
    inflate_stream z;
    // 16 + 15: a gzip wrapper around the largest window.
    if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK) {
        error = "cannot decompress it";
        return {};
    }
    z.started = true;
    // Only the first `done` bytes of `out` are output; the rest is room.
    std::size_t done = 0;
    std::size_t taken = 0;
    int status = Z_OK;
    for (;;) {
        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after the end is ignored.
            if (!is_gzip(file.subspan(taken)) || inflateReset(&z.stream) != Z_OK)
                break;
            status = Z_OK;
        }
        if (out.size() - done < (1 << 16)) {
            if (out.size() >= limit) {
                error = "decompressed, it is larger than a font can be";
                return {};
            }
            // Room doubles from 64 KiB, capped at `limit`: 0, 65536, 131072, 262144.
            out.resize(std::min(limit, out.size() + std::max<std::size_t>(out.size(), 1 << 16)));
        }
        const std::size_t input = std::min<std::size_t>(file.size() - taken, 1u << 30);
        z.stream.next_in = const_cast<Bytef*>(file.data() + taken);
        z.stream.avail_in = static_cast<uInt>(input);
        // Set anew each pass, since the resize may have moved the buffer.
        z.stream.next_out = out.data() + done;
        z.stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - done, 1u << 30));
        const uInt before_in = z.stream.avail_in;
        const uInt before_out = z.stream.avail_out;
        status = inflate(&z.stream, Z_NO_FLUSH);
        taken += before_in - z.stream.avail_in;
        done += before_out - z.stream.avail_out;
        // Z_BUF_ERROR with the output full only means more room is needed, so the loop goes on.
        if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && z.stream.avail_out == 0)) {
            error = "its compressed data are damaged";
            return {};
        }
        // With output room left, inflate has nothing pending, so used-up input means a cut-off
        // file.
        if (status != Z_STREAM_END && taken == file.size() && z.stream.avail_out != 0) {
            error = "its compressed data end early";
            return {};
        }
    }
    out.resize(done);
    return out;
}
