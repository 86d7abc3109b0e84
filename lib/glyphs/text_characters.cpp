/*
 * Turns UTF-8 bytes into the sorted list of characters they use. A text_reader carries the state
 * from piece to piece: a bitmap of the scalars met, the bytes of a sequence cut off at a piece's
 * end, and the offset where an error would be reported. read_text takes the pieces in text order,
 * and text_read then closes the text and lists the bitmap. decode does the checking for both this
 * path and the functions that look at a whole text at once.
 */
#include "text_characters.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace {

bool ignored(std::int32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF || c == 0x2028 || c == 0x2029;
}

}  // namespace

namespace {

constexpr std::int32_t scalar_count = 0x110000;

// The sequence at the start of `bytes`: its length, 0 when it is no UTF-8, or
// -1 when `bytes` end before it does and may yet be completed.
int decode(std::span<const std::uint8_t> bytes, std::int32_t& c)
{
    // The first byte is read unchecked, so callers pass at least one.
    const std::uint8_t lead = bytes[0];
    int length = 1;
    std::int32_t lowest = 0;
    c = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        lowest = 0x10000;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0x80) {
        // 80 to BF are continuation bytes, C0 and C1 could start nothing but overlong forms, and
        // F5 upward lies past U+10FFFF.
        return 0;
    }
    // The bytes that are present are checked before a shortage is reported, so E3 41 fails at once
    // while E3 81 gives -1.
    const auto have = static_cast<int>(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(length)));
    for (int i = 1; i < have; ++i) {
        const std::uint8_t next = bytes[static_cast<std::size_t>(i)];
        if ((next & 0xC0) != 0x80)
            return 0;
        // E3 81 82 goes 0x3, 0xC1, 0x3042.
        c = (c << 6) | (next & 0x3F);
    }
    if (have < length)
        return -1;
    // Range faults show once the sequence is whole: E0 80 80 decodes to 0, below its lowest of
    // 0x800.
    return c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0 : length;
}

void keep(text_reader& reader, std::int32_t c)
{
    if (ignored(c))
        return;
    // 0x110000 / 64 makes 17408 words, 136 KiB however long the text is.
    if (reader.seen.empty())
        reader.seen.assign(scalar_count / 64, 0);
    reader.seen[static_cast<std::size_t>(c) / 64] |= std::uint64_t{1} << (c % 64);
}

}  // namespace

void read_text(text_reader& reader, std::span<const std::uint8_t> piece)
{
    std::int32_t c = 0;
    // A sequence that the last piece cut off, completed from this one.
    while (reader.bad_offset < 0 && reader.held_length > 0 && !piece.empty()) {
        // One byte is added at a time until decode stops answering -1. It does so by the fourth
        // byte at the latest, so held cannot overrun.
        reader.held[static_cast<std::size_t>(reader.held_length++)] = piece.front();
        piece = piece.subspan(1);
        const int length = decode(std::span(reader.held).first(static_cast<std::size_t>(reader.held_length)), c);
        if (length == 0)
            reader.bad_offset = reader.offset;
        if (length > 0) {
            keep(reader, c);
            // The offset stood at the start of the held sequence until now, which is where an
            // error in it is reported.
            reader.offset += length;
            reader.held_length = 0;
        }
    }
    std::size_t at = 0;
    while (reader.bad_offset < 0 && at < piece.size()) {
        const int length = decode(piece.subspan(at), c);
        if (length == 0) {
            reader.bad_offset = reader.offset + static_cast<std::int64_t>(at);
        } else if (length < 0) {
            // A cut sequence lacks at least one of at most four bytes, so three or fewer are left
            // to hold.
            reader.held_length = static_cast<int>(piece.size() - at);
            std::copy(piece.begin() + static_cast<std::ptrdiff_t>(at), piece.end(), reader.held.begin());
            break;
        } else {
            keep(reader, c);
            at += static_cast<std::size_t>(length);
        }
    }
    // Held bytes are not counted here; they are added once their sequence is complete.
    if (reader.bad_offset < 0)
        reader.offset += static_cast<std::int64_t>(at);
}

text_characters text_read(text_reader& reader)
{
    text_characters out;
    if (reader.bad_offset < 0 && reader.held_length > 0)
        reader.bad_offset = reader.offset;
    out.bad_offset = reader.bad_offset;
    if (out.bad_offset >= 0)
        return out;
    for (std::size_t word = 0; word < reader.seen.size(); ++word) {
        // Clearing the lowest set bit each time gives the characters in ascending order: 0b1010
        // yields 1, then 3.
        for (std::uint64_t bits = reader.seen[word]; bits != 0; bits &= bits - 1)
            out.characters.push_back(static_cast<std::int32_t>(word * 64) + std::countr_zero(bits));
    }
    return out;
}

int utf8_scalar(std::span<const std::uint8_t> text, std::int32_t& scalar)
{
    // A cut-off sequence counts as an error here, since no further piece can complete it.
    return text.empty() ? 0 : std::max(decode(text, scalar), 0);
}

std::int64_t utf8_error_offset(std::span<const std::uint8_t> text)
{
    std::int32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        const int length = utf8_scalar(text.subspan(at), c);
        if (length == 0)
            return static_cast<std::int64_t>(at);
        at += static_cast<std::size_t>(length);
    }
    return -1;
}

text_characters characters_of_text(std::span<const std::uint8_t> text)
{
    text_reader reader;
    read_text(reader, text);
    return text_read(reader);
}

void add_characters(std::vector<std::int32_t>& characters, const std::vector<std::int32_t>& more)
{
    std::vector<std::int32_t> merged;
    merged.reserve(characters.size() + more.size());
    // Both lists must be ascending for the union to work.
    std::set_union(characters.begin(), characters.end(), more.begin(), more.end(), std::back_inserter(merged));
    characters = std::move(merged);
}

std::string utf8_of(std::int32_t c)
{
    std::string out;
    const auto byte = [&out](std::int32_t value) { out += static_cast<char>(static_cast<std::uint8_t>(value)); };
    // The reverse of decode: 0x3042 gives E3, 81, 82.
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
    return out;
}
