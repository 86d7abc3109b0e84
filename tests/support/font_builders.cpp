/*
 * Builds font images and packed data in memory from a few parameters, and reads and writes
 * integers in them at byte offsets. The FONTX2 builders stack on each other, header, then code
 * table, then glyphs, while btron_font works out the full size first and fills the image in place.
 * Glyph patterns come from glyph_byte, so a test can compute the expected bytes without keeping a
 * copy of the font. The put functions do not test bounds and need the image sized beforehand; the
 * read functions give zero for a byte outside it.
 */
#include "font_builders.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <utility>

#include "font_models.h"

// The low byte goes first, so 0xFE21 is stored as 21 FE. Both bytes must already exist, since the
// indexing does not grow the image.
void put16(bytes& image, std::size_t offset, std::uint16_t value)
{
    image[offset] = static_cast<std::uint8_t>(value & 0xFF);
    image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(bytes& image, std::size_t offset, std::uint32_t value)
{
    put16(image, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(image, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

bytes part(const bytes& image, std::size_t offset, std::size_t length)
{
    return bytes(image.begin() + static_cast<std::ptrdiff_t>(offset),
                 image.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

std::uint8_t read_u8(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return offset >= 0 && offset < static_cast<std::int64_t>(image.size()) ? image[static_cast<std::size_t>(offset)]
                                                                           : 0;
}

std::uint16_t read_u16(std::span<const std::uint8_t> image, std::int64_t offset)
{
    // Each byte is tested on its own, so a value cut by the end of the image keeps its low byte:
    // at offset 0 of the single byte 34 the result is 0x0034.
    return static_cast<std::uint16_t>(read_u8(image, offset) | read_u8(image, offset + 1) << 8);
}

std::int16_t read_s16(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return static_cast<std::int16_t>(read_u16(image, offset));
}

std::int32_t read_s32(std::span<const std::uint8_t> image, std::int64_t offset)
{
    return static_cast<std::int32_t>(read_u16(image, offset) |
                                     static_cast<std::uint32_t>(read_u16(image, offset + 2)) << 16);
}

bytes glyph_pattern(std::uint32_t slot, std::size_t size)
{
    bytes pattern(size);
    for (std::size_t i = 0; i < size; ++i)
        pattern[i] = glyph_byte(slot, static_cast<std::uint32_t>(i));
    return pattern;
}

bytes fontx2_header(std::uint8_t xsize, std::uint8_t ysize, std::uint8_t code_type, const std::string& name)
{
    bytes header(17, 0);
    std::memcpy(header.data(), "FONTX2", 6);
    // A shorter name stays padded with the header's zeros, and a longer one is cut at 8 bytes so
    // that it cannot run into the sizes at 14 and 15.
    std::memcpy(header.data() + 6, name.data(), std::min<std::size_t>(name.size(), 8));
    header[14] = xsize;
    header[15] = ysize;
    header[16] = code_type;
    return header;
}

bytes fontx2_hankaku(std::uint8_t xsize, std::uint8_t ysize, const std::string& name)
{
    bytes image = fontx2_header(xsize, ysize, 0, name);
    const std::uint32_t size = (xsize + 7u) / 8u * ysize;
    for (std::uint32_t n = 0; n < 256; ++n)
        for (std::uint32_t i = 0; i < size; ++i)
            image.push_back(glyph_byte(n, i));
    return image;
}

bytes fontx2_code_table(std::uint8_t xsize, std::uint8_t ysize,
                        const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries, const std::string& name)
{
    bytes image = fontx2_header(xsize, ysize, 1, name);
    image.push_back(static_cast<std::uint8_t>(entries.size()));
    for (const auto& [start, end] : entries) {
        // The image grows by four bytes before put16 fills them; entry i therefore has its start
        // at 18 + 4 * i and its end two bytes later.
        image.resize(image.size() + 4);
        put16(image, image.size() - 4, start);
        put16(image, image.size() - 2, end);
    }
    return image;
}

bytes fontx2_zenkaku(std::uint8_t xsize, std::uint8_t ysize,
                     const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries, const std::string& name)
{
    bytes image = fontx2_code_table(xsize, ysize, entries, name);
    std::uint32_t slots = 0;
    // The end code belongs to its entry, so 0x8140 to 0x8142 gives 3 slots. Without the test a
    // reversed entry would take slots away or wrap the unsigned count.
    for (const auto& [start, end] : entries)
        if (end >= start)
            slots += end - start + 1u;
    const std::uint32_t size = (xsize + 7u) / 8u * ysize;
    for (std::uint32_t k = 0; k < slots; ++k)
        for (std::uint32_t i = 0; i < size; ++i)
            image.push_back(glyph_byte(k, i));
    return image;
}

std::int64_t btron_cell_byte(const btron_params& p, std::int64_t k, int y, int x)
{
    return model::btron_cell_offset(p.image_offset + p.data_offset, k, p.height, p.width / 8, p.row_bytes) +
           std::int64_t{p.row_bytes} * y + x;
}

std::int64_t btron_cell_of(const btron_params& p, std::uint16_t jis)
{
    return model::btron_cell_number(jis, p.top);
}

btron_params hankaku_cells(std::uint16_t top, std::uint16_t bottom)
{
    btron_params p;
    p.top = top;
    p.bottom = bottom;
    p.width = 8;
    p.height = 16;
    p.row_bytes = 3;
    return p;
}

btron_params zenkaku_cells(std::uint16_t top, std::uint16_t bottom, std::int16_t row_bytes)
{
    btron_params p;
    p.top = top;
    p.bottom = bottom;
    p.row_bytes = row_bytes;
    return p;
}

btron_params with_cell_size(btron_params p, std::uint8_t width, std::uint8_t height, std::int16_t row_bytes)
{
    p.width = width;
    p.height = height;
    p.row_bytes = row_bytes;
    p.cells = 200;
    return p;
}

btron_params with_image_format(btron_params p, std::uint8_t format)
{
    p.format = format;
    return p;
}

bytes btron_font(const btron_params& p)
{
    std::int64_t cells = p.cells;
    // bottom is itself a code of the font, hence the + 1; a range with bottom below top has no
    // cells.
    if (cells < 0)
        cells = p.bottom >= p.top ? model::btron_cell_number(p.bottom, p.top) + 1 : 0;
    const std::int64_t b = p.width / 8;
    std::int64_t size = std::max<std::int64_t>(128, p.image_offset + 8);
    // A width under 8 makes b zero, and a row shorter than one cell makes n zero; either would end
    // in a division by zero.
    if (b > 0 && p.row_bytes >= b) {
        const std::int64_t n = p.row_bytes / b;
        // A partly filled band still takes all its lines. The default half-width font has 470
        // cells, 3 a band: (470 + 2) / 3 = 157 bands of 16 * 3 bytes, so 7536 bytes follow the 136
        // before the cells.
        const std::int64_t bands = (cells + n - 1) / n;
        size = std::max(size, p.image_offset + p.data_offset + bands * p.height * p.row_bytes);
    }
    bytes image(static_cast<std::size_t>(size), 0);
    put16(image, 0, 0xFE21);
    put16(image, 2, 1);
    image[6] = p.height;
    image[7] = p.width;
    image[8] = 14;
    std::memcpy(image.data() + 10, "Test Family", 11);
    std::memcpy(image.data() + 60, "test font detail", 16);
    put16(image, 100, p.top);
    put16(image, 102, p.bottom);
    image[110] = p.format;
    put32(image, 112, static_cast<std::uint32_t>(size - 128));
    put32(image, 116, static_cast<std::uint32_t>(p.image_offset));
    const auto h = static_cast<std::size_t>(p.image_offset);
    image[h] = p.height;
    image[h + 1] = p.width;
    put16(image, h + 2, static_cast<std::uint16_t>(p.row_bytes));
    put16(image, h + 4, static_cast<std::uint16_t>(p.left_margin));
    put16(image, h + 6, static_cast<std::uint16_t>(p.data_offset));
    if (b > 0 && p.row_bytes >= b)
        for (std::int64_t k = 0; k < cells; ++k)
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < b; ++x)
                    image[static_cast<std::size_t>(btron_cell_byte(p, k, y, x))] =
                        glyph_byte(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(y * b + x));
    return image;
}

std::string bdf_font(const std::string& registry, const std::string& encoding, int pixel_size, int ascent,
                     int descent, const std::vector<bdf_glyph>& glyphs, const std::string& properties)
{
    const std::string size = std::to_string(pixel_size);
    // The zero appended to the size turns it into tenths, as the font name wants for its point
    // size and average width: 16 pixels at 72 dots an inch give 160.
    std::string out = "STARTFONT 2.1\nFONT -test-Test-medium-r-normal--" + size + "-" + size + "0-72-72-c-" + size +
                      "0-" + registry + "-" + encoding + "\nSIZE " + size + " 72 72\nFONTBOUNDINGBOX " + size + " " +
                      std::to_string(ascent + descent) + " 0 " + std::to_string(-descent) + "\n";
    std::string props = "FONT_ASCENT " + std::to_string(ascent) + "\nFONT_DESCENT " + std::to_string(descent) +
                        "\nPIXEL_SIZE " + size + "\nCHARSET_REGISTRY \"" + registry + "\"\nCHARSET_ENCODING \"" +
                        encoding + "\"\n" + properties;
    // The property count is the number of newlines, five for the fixed lines plus those in
    // `properties`; an extra line without its newline would not be counted and would run into
    // ENDPROPERTIES.
    out += "STARTPROPERTIES " + std::to_string(std::count(props.begin(), props.end(), '\n')) + "\n" + props +
           "ENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) + "\n";
    for (const bdf_glyph& g : glyphs) {
        const int advance = g.advance >= 0 ? g.advance : g.width;
        // SWIDTH is in thousandths of the font size, so an advance of 8 at 16 pixels gives 500.
        // The division needs a pixel size other than zero.
        out += "STARTCHAR c" + std::to_string(g.code) + "\nENCODING " + std::to_string(g.code) + "\nSWIDTH " +
               std::to_string(advance * 1000 / pixel_size) + " 0\nDWIDTH " + std::to_string(advance) + " 0\nBBX " +
               std::to_string(g.width) + " " + std::to_string(g.height) + " " + std::to_string(g.x) + " " +
               std::to_string(g.y) + "\nBITMAP\n";
        for (const std::string& row : g.rows)
            out += row + "\n";
        out += "ENDCHAR\n";
    }
    return out + "ENDFONT\n";
}

bdf_glyph bdf_box_glyph(std::int32_t code, int width, int height, int descent, std::uint32_t n)
{
    bdf_glyph g{code, width, height, 0, -descent, {}};
    const int row_bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int b = 0; b < row_bytes; ++b) {
            const int dots = std::min(8, width - 8 * b);
            // Clears the padding bits to the right of the box. For a width of 12 the second byte
            // has 4 dots, 0xFF00 >> 4 is 0x0FF0, and the top four bits of the byte remain.
            const auto byte = static_cast<unsigned>(glyph_byte(n, static_cast<std::uint32_t>(y * row_bytes + b)) &
                                                    (0xFF00u >> dots));
            static constexpr char digits[] = "0123456789ABCDEF";
            row += digits[byte >> 4];
            row += digits[byte & 0xF];
        }
        g.rows.push_back(row);
    }
    return g;
}

std::vector<bdf_glyph> bdf_box_glyphs(std::int32_t first, std::int32_t last, int width, int height, int descent)
{
    std::vector<bdf_glyph> glyphs;
    for (std::int32_t code = first; code <= last; ++code)
        glyphs.push_back(bdf_box_glyph(code, width, height, descent, static_cast<std::uint32_t>(code)));
    return glyphs;
}

// Extends the current string as long as the table knows it, then emits its code and records the
// string with the new byte added. Four bytes of 65 give the codes 65, 257, 65: the second byte
// creates entry 257, which then matches the second and third together.
bytes lzw_compress(const bytes& data)
{
    constexpr int clear_code = 256;
    constexpr int first_free = 257;
    constexpr int last_free = 500;  // well below 512, where a decoder widens the codes
    bytes out = {0x1F, 0x9D, 0x90};  // magic, block mode, at most 16 bits
    std::uint32_t bits = 0;
    int bit_count = 0;
    int codes_in_group = 0;  // a decoder reads codes 8 at a time (9 bytes)
    const auto emit = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << bit_count;
        bit_count += 9;
        while (bit_count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            bit_count -= 8;
        }
        codes_in_group = (codes_in_group + 1) % 8;
    };
    std::map<std::pair<int, std::uint8_t>, int> table;
    int next_free = first_free;
    // -1 means that no byte has been read yet; empty data therefore gives just the three header
    // bytes.
    int prefix = -1;
    for (const std::uint8_t byte : data) {
        if (prefix < 0) {
            prefix = byte;
            continue;
        }
        const auto found = table.find({prefix, byte});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        // Codes 257 to 499 allow 243 entries. The next string's code still goes out before the
        // clear, so no input is lost; that clear is code 245 of its run, 5 into a group, and three
        // zeros complete the group.
        if (next_free < last_free) {
            table[{prefix, byte}] = next_free++;
        } else {
            // After a clear, a decoder starts on the next group of codes.
            emit(clear_code);
            while (codes_in_group != 0)
                emit(0);
            table.clear();
            next_free = first_free;
        }
        prefix = byte;
    }
    if (prefix >= 0)
        emit(prefix);
    if (bit_count > 0)
        out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    return out;
}

namespace {

std::uint32_t big32(const bytes& image, std::size_t offset)
{
    return std::uint32_t{read_u8(image, static_cast<std::int64_t>(offset))} << 24 |
           std::uint32_t{read_u8(image, static_cast<std::int64_t>(offset) + 1)} << 16 |
           std::uint32_t{read_u8(image, static_cast<std::int64_t>(offset) + 2)} << 8 |
           read_u8(image, static_cast<std::int64_t>(offset) + 3);
}

void put_big32(bytes& image, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

bytes font_collection(const std::vector<bytes>& fonts)
{
    // 'ttcf', version 1.0, the count and an offset for each face's directory.
    bytes out(12 + 4 * fonts.size());
    put_big32(out, 0, 0x74746366);
    put_big32(out, 4, 0x00010000);
    put_big32(out, 8, static_cast<std::uint32_t>(fonts.size()));
    // Directories are written in a first pass and tables in a second, because table positions are
    // known only once all directories are in place. This list remembers where each face's
    // directory went.
    std::vector<std::size_t> directories;
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const std::size_t tables = std::size_t{read_u8(fonts[f], 4)} << 8 | read_u8(fonts[f], 5);
        put_big32(out, 12 + 4 * f, static_cast<std::uint32_t>(out.size()));
        directories.push_back(out.size());
        out.insert(out.end(), fonts[f].begin(), fonts[f].begin() + static_cast<std::ptrdiff_t>(12 + 16 * tables));
    }
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const std::size_t tables = std::size_t{read_u8(fonts[f], 4)} << 8 | read_u8(fonts[f], 5);
        for (std::size_t t = 0; t < tables; ++t) {
            const std::size_t record = directories[f] + 12 + 16 * t;
            // The source offset counts from the start of its own font. The record is pointed at
            // the copy in the collection below, while its checksum and length stay as they were.
            // Each table must lie wholly inside its font, since the copy does not test it.
            const std::uint32_t offset = big32(fonts[f], 12 + 16 * t + 8);
            const std::uint32_t length = big32(fonts[f], 12 + 16 * t + 12);
            out.resize((out.size() + 3) & ~std::size_t{3});
            put_big32(out, record + 8, static_cast<std::uint32_t>(out.size()));
            out.insert(out.end(), fonts[f].begin() + offset, fonts[f].begin() + offset + length);
        }
    }
    return out;
}
