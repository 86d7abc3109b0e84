// io_floor IN... [-o OUT BYTES]...: the least file work a converter can do.
// Reads every IN whole (open, fstat, one read, close), then writes BYTES bytes
// to a temporary file beside each OUT in one write, syncs and closes it, and
// once all are closed renames each over its OUT and syncs the directory: the
// same durability the converters give their output. A name may spell bytes as
// \xHH, so that the Shift_JIS system font names pass through tools that only
// take UTF-8 arguments.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "io_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::string decode_name(const char* arg)
{
    std::string name;
    for (const char* p = arg; *p != '\0'; ++p) {
        if (p[0] == '\\' && p[1] == 'x' && std::isxdigit(static_cast<unsigned char>(p[2])) &&
            std::isxdigit(static_cast<unsigned char>(p[3]))) {
            const char hex[3] = {p[2], p[3], '\0'};
            name.push_back(static_cast<char>(std::strtoul(hex, nullptr, 16)));
            p += 3;
        } else {
            name.push_back(*p);
        }
    }
    return name;
}

std::vector<std::uint8_t> read_whole(const std::string& name)
{
    const int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0)
        fail("open " + name);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        fail("stat " + name);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = read(fd, image.data() + done, image.size() - done);
        if (n <= 0)
            fail("read " + name);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return image;
}

std::string directory_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct output {
    std::string target;
    std::string temp;
    std::size_t size = 0;
};

// The output bytes are the input bytes in order, repeated if the inputs are
// shorter, handed to the kernel in one request without copying them first.
void write_temp(output& out, const std::vector<std::vector<std::uint8_t>>& inputs)
{
    out.temp = directory_of(out.target) + "/." + base_of(out.target) + ".XXXXXX";
    const int fd = mkstemp(out.temp.data());
    if (fd < 0)
        fail("create beside " + out.target);
    if (fchmod(fd, 0644) != 0)
        fail("chmod " + out.temp);
    std::vector<iovec> pieces;
    std::size_t planned = 0;
    const std::uint8_t zero[4096] = {};
    while (planned < out.size) {
        const std::size_t before = planned;
        for (const auto& image : inputs) {
            if (planned == out.size)
                break;
            const std::size_t n = std::min(image.size(), out.size - planned);
            if (n > 0)
                pieces.push_back({const_cast<std::uint8_t*>(image.data()), n});
            planned += n;
        }
        if (planned == before) {  // no input bytes at all
            const std::size_t n = std::min(sizeof zero, out.size - planned);
            pieces.push_back({const_cast<std::uint8_t*>(zero), n});
            planned += n;
        }
    }
    std::size_t done = 0;
    std::size_t first = 0;
    while (done < out.size) {
        const ssize_t n = writev(fd, pieces.data() + first, static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX)));
        if (n <= 0)
            fail("write " + out.temp);
        done += static_cast<std::size_t>(n);
        auto left = static_cast<std::size_t>(n);
        while (first < pieces.size() && left >= pieces[first].iov_len) {
            left -= pieces[first].iov_len;
            ++first;
        }
        if (left > 0) {
            pieces[first].iov_base = static_cast<std::uint8_t*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    if (fsync(fd) != 0)
        fail("sync " + out.temp);
    if (close(fd) != 0)
        fail("close " + out.temp);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::vector<std::uint8_t>> inputs;
    std::vector<output> outputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (i + 2 >= argc) {
                std::fprintf(stderr, "usage: io_floor IN... [-o OUT BYTES]...\n");
                return 2;
            }
            output out;
            out.target = decode_name(argv[i + 1]);
            out.size = static_cast<std::size_t>(std::strtoull(argv[i + 2], nullptr, 10));
            outputs.push_back(out);
            i += 2;
        } else {
            inputs.push_back(read_whole(decode_name(argv[i])));
        }
    }
    for (output& out : outputs)
        write_temp(out, inputs);
    for (const output& out : outputs) {
        if (std::rename(out.temp.c_str(), out.target.c_str()) != 0)
            fail("rename " + out.temp);
        const int dir = open(directory_of(out.target).c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return 0;
}
