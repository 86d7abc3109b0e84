#include "bdf_write.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct charset {
    std::string registry, encoding;
};

charset charset_of(const glyph_set& set)
{
    switch (set.coding) {
    case glyph_coding::jis0208:
        if (set.about.jis_registry.starts_with("JISX0213."))
            return {set.about.jis_registry, "1"};
        return {set.about.jis_registry.empty() ? "JISX0208.1983" : set.about.jis_registry, "0"};
    case glyph_coding::single_byte:
        return {"JISX0201.1976", "0"};
    case glyph_coding::unicode:
        break;
    }
    return {"ISO10646", "1"};
}

// An XLFD field holds printable ASCII only, without the characters that
// delimit or match names; anything else parts words. Empty stays empty.
std::string xlfd_field(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const bool reserved = c == '-' || c == '?' || c == '*' || c == ',' || c == '"';
        const char kept = c < 0x20 || c > 0x7E || reserved ? ' ' : c;
        if (kept == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += kept;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A BDF string of the text's printable ASCII as it is, quotes doubled: what
// a FONTX2 FontName keeps of a name.
std::string bdf_string(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            continue;
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

// Hex digits of every byte value, so each bitmap row is table look-ups.
constexpr std::array<char, 512> hex_pairs = [] {
    std::array<char, 512> table{};
    constexpr char digits[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
        table[2 * b] = digits[b >> 4];
        table[2 * b + 1] = digits[b & 0xF];
    }
    return table;
}();

// The same pairs as 16-bit words in memory order, for rows written a word at a time.
const std::array<std::uint16_t, 256> hex_words = [] {
    std::array<std::uint16_t, 256> table{};
    for (std::size_t b = 0; b < 256; ++b)
        std::memcpy(&table[b], &hex_pairs[2 * b], 2);
    return table;
}();

void put(std::string& out, long long value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// The glyph records are written through a cursor into space reserved for the
// longest record: appending piece by piece costs more than all the rest.
char* write_text(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

char* write_hex(char* p, std::uint32_t value, int min_digits)
{
    int digits = std::max({1, min_digits, (static_cast<int>(std::bit_width(value)) + 3) / 4});
    // An odd digit alone, then whole bytes a pair at a time.
    if (digits % 2 != 0)
        *p++ = hex_pairs[2 * ((value >> (4 * --digits)) & 0xF) + 1];
    for (; digits > 0; digits -= 2, p += 2)
        std::memcpy(p, &hex_pairs[2 * ((value >> (4 * (digits - 2))) & 0xFF)], 2);
    return p;
}

// A glyph's rows of N bytes (1 to 3) as hex lines, the pairs and the newline
// of a row made in one word and stored at once, two rows a turn: the caller
// leaves room for the last word's overhang past the text. Masked where the
// bits past the cell's width are to be cleared. Little-endian machines only.
template <std::size_t N, bool Masked>
char* write_word_rows(char* p, const std::uint8_t* row, int height, std::uint8_t last_mask)
{
    const auto line = [last_mask](const std::uint8_t* bytes) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b + 1 < N; ++b)
            word |= std::uint64_t{hex_words[bytes[b]]} << (16 * b);
        const auto last = static_cast<std::uint8_t>(Masked ? bytes[N - 1] & last_mask : bytes[N - 1]);
        word |= std::uint64_t{hex_words[last]} << (16 * (N - 1));
        return word | std::uint64_t{'\n'} << (16 * N);
    };
    constexpr std::size_t line_size = 2 * N + 1;
    int y = 0;
    // The second row's store covers the first one's overhang.
    for (; y + 1 < height; y += 2, row += 2 * N, p += 2 * line_size) {
        const std::uint64_t first = line(row);
        const std::uint64_t second = line(row + N);
        std::memcpy(p, &first, sizeof first);
        std::memcpy(p + line_size, &second, sizeof second);
    }
    if (y < height) {
        const std::uint64_t last = line(row);
        std::memcpy(p, &last, sizeof last);
        p += line_size;
    }
    return p;
}

// The same for rows of any length, a pair at a time.
char* write_rows(char* p, const std::uint8_t* row, std::size_t row_bytes, int height, std::uint8_t last_mask)
{
    for (int y = 0; y < height; ++y, row += row_bytes) {
        for (std::size_t b = 0; b + 1 < row_bytes; ++b, p += 2)
            std::memcpy(p, &hex_pairs[2u * row[b]], 2);
        std::memcpy(p, &hex_pairs[2u * (row[row_bytes - 1] & last_mask)], 2);
        p[2] = '\n';
        p += 3;
    }
    return p;
}

// At most 11 characters.
char* write_glyph_name(char* p, glyph_coding coding, std::int32_t code)
{
    const auto value = static_cast<std::uint32_t>(code);
    switch (coding) {
    case glyph_coding::unicode:
        if (value > 0xFFFF)
            return write_hex(write_text(p, "u"), value, 5);
        return write_hex(write_text(p, "uni"), value, 4);
    case glyph_coding::jis0208:
        return write_hex(p, value, 4);
    case glyph_coding::single_byte:
        break;
    }
    return write_hex(p, value, 2);
}

}  // namespace

bool bdf_writable(const glyph_set& set)
{
    if (set.cell_width <= 0 || set.cell_height <= 0 || set.ascent < 0 || set.ascent > set.cell_height)
        return false;
    const std::size_t bytes = glyph_bytes(set);
    if (set.bits.size() % bytes != 0 || set.bits.size() / bytes != set.codes.size())
        return false;
    for (std::size_t i = 1; i < set.codes.size(); ++i) {
        if (set.codes[i] <= set.codes[i - 1])
            return false;
    }
    return true;
}

namespace {

// The code tools show for a code the font lacks: the set's space, else its
// first glyph.
std::int32_t default_char(const glyph_set& set)
{
    const std::int32_t spaces[] = {set.coding == glyph_coding::jis0208 ? 0x2121 : 0x20, 0x3000};
    for (const std::int32_t space : spaces) {
        if (std::binary_search(set.codes.begin(), set.codes.end(), space))
            return space;
    }
    return set.codes.front();
}

// The cell every glyph and the font's box are, on the baseline, and XLFD's
// sizes: the point size in decipoints of 1/722.7 inch, at the resolution of
// 72 dots an inch, rounded so that PIXEL_SIZE comes back from it; every
// glyph is the cell's width, so that is the average.
struct bdf_sizes {
    int width = 0;
    int height = 0;
    int descent = 0;
    std::string cell_box;  // BBX and FONTBOUNDINGBOX: width, height and offsets
    long long point_size = 0;
    long long average_width = 0;
};
constexpr int bdf_resolution = 72;

bdf_sizes sizes_of(const glyph_set& set)
{
    bdf_sizes sizes;
    sizes.width = set.cell_width;
    sizes.height = set.cell_height;
    sizes.descent = set.cell_height - set.ascent;
    put(sizes.cell_box, sizes.width);
    sizes.cell_box += ' ';
    put(sizes.cell_box, sizes.height);
    sizes.cell_box += " 0 ";
    put(sizes.cell_box, -sizes.descent);
    sizes.point_size = (sizes.height * 7227LL + 360) / 720;
    sizes.average_width = sizes.width * 10LL;
    return sizes;
}

// STARTFONT, the XLFD name, SIZE and FONTBOUNDINGBOX.
void append_font_name(std::string& out, const glyph_set& set, const bdf_sizes& sizes, const charset& cs)
{
    const font_description& about = set.about;
    const std::string family = xlfd_field(set.name);
    const auto field = [](const std::string& given, std::string_view otherwise) {
        const std::string kept = xlfd_field(given);
        return kept.empty() ? std::string(otherwise) : kept;
    };
    out += "STARTFONT 2.1\nFONT -";
    out += field(about.foundry, "misc");
    out += '-';
    out += family.empty() ? "unnamed" : family;
    out += '-';
    out += field(about.weight, "medium");
    out += '-';
    out += field(about.slant, "r");
    out += '-';
    out += field(about.setwidth, "normal");
    out += '-';
    out += xlfd_field(about.add_style);
    out += '-';
    put(out, sizes.height);
    out += '-';
    put(out, sizes.point_size);
    out += '-';
    put(out, bdf_resolution);
    out += '-';
    put(out, bdf_resolution);
    out += "-c-";
    put(out, sizes.average_width);
    out += '-';
    out += cs.registry;
    out += '-';
    out += cs.encoding;
    out += "\nSIZE ";
    put(out, sizes.height);
    out += " 72 72\nFONTBOUNDINGBOX ";
    out += sizes.cell_box;
    out += '\n';
}

// The properties, from STARTPROPERTIES to the CHARS line.
void append_properties(std::string& out, const glyph_set& set, const bdf_sizes& sizes, const charset& cs)
{
    const font_description& about = set.about;
    // The family name whole, so that a FONTX2 FontName comes back as it was.
    std::string properties = "FAMILY_NAME " + bdf_string(set.name.empty() ? "unnamed" : set.name) + "\n";
    int count = 1;
    const auto add = [&](std::string_view name, const std::string& value) {
        if (value.empty())
            return;
        properties.append(name).append(" ").append(value).append("\n");
        ++count;
    };
    // A string property, where the source says anything.
    const auto add_text = [&](std::string_view name, const std::string& text) {
        if (!text.empty())
            add(name, bdf_string(text));
    };
    add_text("FOUNDRY", about.foundry);
    add_text("WEIGHT_NAME", about.weight);
    add_text("SLANT", about.slant);
    add_text("SETWIDTH_NAME", about.setwidth);
    add_text("ADD_STYLE_NAME", about.add_style);
    add("FONT_ASCENT", std::to_string(set.ascent));
    add("FONT_DESCENT", std::to_string(sizes.descent));
    add("PIXEL_SIZE", std::to_string(sizes.height));
    add("POINT_SIZE", std::to_string(sizes.point_size));
    add("RESOLUTION_X", std::to_string(bdf_resolution));
    add("RESOLUTION_Y", std::to_string(bdf_resolution));
    add("SPACING", "\"C\"");
    add("AVERAGE_WIDTH", std::to_string(sizes.average_width));
    add("CHARSET_REGISTRY", bdf_string(cs.registry));
    add("CHARSET_ENCODING", bdf_string(cs.encoding));
    add_text("COPYRIGHT", about.copyright);
    add_text("NOTICE", about.notice);
    if (!set.codes.empty())
        add("DEFAULT_CHAR", std::to_string(default_char(set)));
    out += "STARTPROPERTIES ";
    put(out, count);
    out += '\n';
    out += properties;
    out += "ENDPROPERTIES\nCHARS ";
    put(out, static_cast<long long>(set.codes.size()));
    out += '\n';
}

// The lines every glyph's record has alike, from SWIDTH to BITMAP.
std::string glyph_metric_lines(const bdf_sizes& sizes)
{
    std::string metrics = "SWIDTH ";
    put(metrics, (sizes.width * 1000LL + sizes.height / 2) / sizes.height);  // in thousandths of the em
    metrics += " 0\nDWIDTH ";
    put(metrics, sizes.width);
    metrics += " 0\nBBX ";
    metrics += sizes.cell_box;
    metrics += "\nBITMAP\n";
    return metrics;
}

// A glyph's rows in hexadecimal, `row_bytes` bytes a row: by machine words
// where `words` (a little-endian machine and at most 3 bytes a row), and with
// the padding bits past the cell's right edge cleared, whatever the caller
// left, where `last_mask` keeps fewer than 8 dots of the last byte.
inline char* write_glyph_rows(char* p, const std::uint8_t* rows, std::size_t row_bytes, int height,
                              std::uint8_t last_mask, bool words)
{
    const bool masked = last_mask != 0xFF;
    switch (words ? row_bytes : 0) {
    case 1: return masked ? write_word_rows<1, true>(p, rows, height, last_mask)
                          : write_word_rows<1, false>(p, rows, height, last_mask);
    case 2: return masked ? write_word_rows<2, true>(p, rows, height, last_mask)
                          : write_word_rows<2, false>(p, rows, height, last_mask);
    case 3: return masked ? write_word_rows<3, true>(p, rows, height, last_mask)
                          : write_word_rows<3, false>(p, rows, height, last_mask);
    default: return write_rows(p, rows, row_bytes, height, last_mask);
    }
}

// The most bytes a glyph's record takes. Codes ascend, so the longest name
// and number are those of the first or the last code; a tight bound touches
// few pages past the text.
std::size_t record_bound(const glyph_set& set, std::string_view metrics)
{
    std::size_t code_text_max = 0;
    if (!set.codes.empty()) {
        for (const std::int32_t code : {set.codes.front(), set.codes.back()}) {
            char text[32];
            char* end = write_glyph_name(text, set.coding, code);
            end = std::to_chars(end, text + sizeof text, code).ptr;
            code_text_max = std::max(code_text_max, static_cast<std::size_t>(end - text));
        }
    }
    return sizeof "STARTCHAR \nENCODING \nENDCHAR\n" + code_text_max + metrics.size() +
           static_cast<std::size_t>(set.cell_height) * (2 * glyph_row_bytes(set) + 1);
}

// Every glyph's record and ENDFONT, through `sink` in pieces of about 64 KiB,
// from `buffer` (any string, its bytes reused) with room for one more record
// and a row word's overhang past the piece.
bool write_glyph_records(const glyph_set& set, std::string_view metrics, std::string& buffer,
                         const byte_sink& sink)
{
    const std::size_t row_bytes = glyph_row_bytes(set);
    const int height = set.cell_height;
    const std::uint8_t last_mask = last_byte_dots(set.cell_width);
    const bool words = std::endian::native == std::endian::little && row_bytes <= 3;
    constexpr std::size_t piece_size = std::size_t{1} << 16;
    buffer.resize(piece_size + record_bound(set, metrics) + sizeof(std::uint64_t));
    char* const piece = buffer.data();
    auto flush = [&](const char* end) {
        return sink(std::span(reinterpret_cast<const std::uint8_t*>(piece), static_cast<std::size_t>(end - piece)));
    };
    char* p = piece;
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        if (p - piece >= static_cast<std::ptrdiff_t>(piece_size)) {
            if (!flush(p))
                return false;
            p = piece;
        }
        const std::int32_t code = set.codes[i];
        p = write_glyph_name(write_text(p, "STARTCHAR "), set.coding, code);
        p = write_text(p, "\nENCODING ");
        p = std::to_chars(p, p + 11, code).ptr;
        p = write_text(write_text(p, "\n"), metrics);
        p = write_glyph_rows(p, glyph_bits(set, i).data(), row_bytes, height, last_mask, words);
        p = write_text(p, "ENDCHAR\n");
    }
    return flush(write_text(p, "ENDFONT\n"));
}

}  // namespace

bool write_bdf(const glyph_set& set, const byte_sink& sink)
{
    if (!bdf_writable(set))
        return false;
    const bdf_sizes sizes = sizes_of(set);
    const charset cs = charset_of(set);
    std::string head;
    append_font_name(head, set, sizes, cs);
    append_properties(head, set, sizes, cs);
    if (!sink(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())))
        return false;
    return write_glyph_records(set, glyph_metric_lines(sizes), head, sink);
}

std::string bdf_text(const glyph_set& set)
{
    std::string text;
    const bool written = write_bdf(set, [&text](std::span<const std::uint8_t> bytes) {
        text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    });
    return written ? text : std::string();
}
