/*
 * Answers questions about a FONTX2 image held in memory, copies single glyphs in or out of it, and
 * prints its glyphs and header. The accessors and copy functions read the header or parse the
 * image afresh on each call and keep nothing between calls. Copying finds the glyph's place first
 * and then hands it to copy_glyph with a direction, while printing goes through show_glyph. A dump
 * of the whole font parses once and carries one cursor through its walk.
 */
#include "fontx2_font.h"

#include <cstdio>
#include <cstring>

#include "fontx2_view.h"
#include "glyph_dump.h"
#include "image_bytes.h"
#include "char_codes.h"

int is_fontx2(std::span<const std::uint8_t> image)
{
    return fontx2_has_signature(image) ? 1 : 0;
}

// Looks at the CodeType byte alone, not at the signature, so the answer means something only once
// is_fontx2 has said yes.
int is_fontx2_hankaku(std::span<const std::uint8_t> image)
{
    return byte_at(image, fontx2_code_type_offset) == 0 ? 1 : 0;
}

// Only 1 counts, so an image whose CodeType is 2 or more is neither kind by these two tests.
int is_fontx2_zenkaku(std::span<const std::uint8_t> image)
{
    return byte_at(image, fontx2_code_type_offset) == 1 ? 1 : 0;
}

char* get_fontx2_name(std::span<const std::uint8_t> image, std::span<char, 9> name)
{
    const fontx2_header header = read_fontx2_header(image);
    // The field is copied as raw bytes and carries no terminator of its own; the ninth char of the
    // caller's buffer is there for the one added next.
    std::memcpy(name.data(), header.name.data(), fontx2_name_size);
    name[fontx2_name_size] = '\0';
    return name.data();
}

void get_fontx2_size(std::span<const std::uint8_t> image, std::uint8_t* width, std::uint8_t* height)
{
    const fontx2_header header = read_fontx2_header(image);
    // Either pointer may be null when the caller wants only the other value.
    if (width != nullptr)
        *width = header.width;
    if (height != nullptr)
        *height = header.height;
}

std::uint8_t get_fontx2_block_count(std::span<const std::uint8_t> image)
{
    return byte_at(image, fontx2_block_count_offset);
}

void get_fontx2_block(std::span<const std::uint8_t> image, std::uint8_t index, std::uint16_t* start,
                      std::uint16_t* end)
{
    // Any index, whatever the count says: the caller walks the count.
    const std::int64_t at = fontx2_entry_offset(index);
    if (start != nullptr)
        *start = u16_at(image, at);
    // An entry holds its start code and, two bytes on, its end code.
    if (end != nullptr)
        *end = u16_at(image, at + 2);
}

std::int32_t get_fontx2_row_bytes(std::span<const std::uint8_t> image)
{
    return fontx2_row_bytes(read_fontx2_header(image));
}

std::int32_t get_fontx2_glyph_size(std::span<const std::uint8_t> image)
{
    return fontx2_glyph_size(read_fontx2_header(image));
}

std::int64_t get_fontx2_declared_size(std::span<const std::uint8_t> image)
{
    return fontx2_declared_size(read_fontx2(image, fontx2_lookups::one));
}

std::int32_t copy_char_pattern(std::span<std::uint8_t> glyph, std::span<std::uint8_t> buffer,
                               std::int32_t size, int direction)
{
    if (direction != CHAR_STORE && direction != CHAR_LOAD)
        return -1;
    // Negative sizes are refused before the cast, which would turn them into huge unsigned values.
    // A size equal to the whole glyph span is accepted.
    if (size < 0 || static_cast<std::size_t>(size) > glyph.size())
        return -1;
    return copy_glyph(glyph, glyph_place{0, 1, size, size}, buffer, direction);
}

namespace {

// A transfer once the glyph is found; the direction is checked even for a
// glyph of no bytes.
std::int32_t transfer(std::span<std::uint8_t> image, const std::optional<glyph_place>& glyph,
                      std::span<std::uint8_t> buffer, int direction)
{
    // A missing glyph and an unknown direction give the same -1, so a caller cannot tell them
    // apart.
    if (!glyph || (direction != CHAR_STORE && direction != CHAR_LOAD))
        return -1;
    return copy_glyph(image, *glyph, buffer, direction);
}

}  // namespace

std::int32_t copy_fontx2_hankaku_char(std::span<std::uint8_t> image, std::int32_t code,
                                      std::span<std::uint8_t> buffer, int direction)
{
    return transfer(image, fontx2_hankaku_glyph(read_fontx2(image, fontx2_lookups::one), code), buffer, direction);
}

std::int32_t copy_fontx2_zenkaku_char(std::span<std::uint8_t> image, std::int32_t code,
                                      std::span<std::uint8_t> buffer, int direction)
{
    // The cursor starts fresh and serves this one lookup; a single copy has no earlier position to
    // go on from.
    fontx2_cursor cursor;
    return transfer(image, fontx2_zenkaku_glyph(read_fontx2(image, fontx2_lookups::one), code, cursor), buffer, direction);
}

std::int32_t copy_fontx2_font_char(std::span<std::uint8_t> image, std::int32_t code,
                                   std::span<std::uint8_t> buffer, int direction)
{
    fontx2_cursor cursor;
    return transfer(image, fontx2_glyph(read_fontx2(image, fontx2_lookups::one), code, cursor), buffer, direction);
}

const char* bits_to_pattern(int byte)
{
    // The mask keeps the index within 0-255 for any int: -1 reads entry 0xFF and 0x141 reads entry
    // 0x41. The pointer leads into the shared table, so the caller must not free it.
    return pattern_strings[static_cast<std::size_t>(byte & 0xFF)].data();
}

namespace {

// The glyph dump of a parsed font; a dump of the whole font passes its walk on.
int show_glyph(const fontx2_view& font, std::int32_t code, fontx2_cursor& cursor)
{
    // The size belongs to the font, not to the code, so it can be refused before any lookup.
    if (font.glyph_size > glyph_dump_limit) {
        std::printf("disp_fontx2_font_char: character too big(%d)\n", font.glyph_size);
        return -1;
    }
    const std::optional<glyph_place> glyph = fontx2_glyph(font, code, cursor);
    return glyph ? print_glyph(font.image, *glyph, code) : -1;
}

}  // namespace

int disp_fontx2_font_char(std::span<const std::uint8_t> image, std::int32_t code)
{
    fontx2_cursor cursor;
    return show_glyph(read_fontx2(image, fontx2_lookups::one), code, cursor);
}

void dump_fontx2_font(std::span<const std::uint8_t> image)
{
    const fontx2_view font = read_fontx2(image);
    fontx2_cursor cursor;
    // Any kind but Zenkaku is walked as single-byte codes. The results of show_glyph are ignored
    // in both walks, so a code without a glyph does not end the dump.
    if (font.kind != fontx2_kind::zenkaku) {
        for (std::int32_t code = 0; code < 256; ++code)
            show_glyph(font, code, cursor);
        return;
    }
    // The plane's Shift_JIS codes rise with its JIS codes, so the walk mostly
    // finds a code in the run of the code before or the next one.
    for_each_plane_code([&](std::int32_t code) { show_glyph(font, code, cursor); });
}

void disp_fontx2_font_info(std::span<const std::uint8_t> image)
{
    const fontx2_view font = read_fontx2(image, fontx2_lookups::one);
    // CodeType names the kind: Hankaku for 0, Zenkaku for any other.
    print_header(image, 0, fontx2_header_fields,
                 [](std::int32_t code_type) { return code_type == 0 ? "Hankaku" : "Zenkaku"; });
    // Only a Zenkaku font has a CodeTable to list.
    if (font.kind != fontx2_kind::zenkaku)
        return;
    std::printf("\nCodeTable: %d entries\n", static_cast<int>(font.entries.size()));
    for (std::size_t i = 0; i < font.entries.size(); ++i) {
        const fontx2_entry& entry = font.entries[i];
        // Codes are printed in hex as stored, then as JIS: an entry 0x889F to 0x88FC shows as
        // 889f-88fc (3021-307e). A bound that is no valid Shift_JIS code shows 0 in the
        // parentheses.
        std::printf("Entry #%d: %x-%x (%x-%x)\n", static_cast<int>(i), static_cast<unsigned>(entry.start),
                    static_cast<unsigned>(entry.end), static_cast<unsigned>(sjis_to_jis(entry.start)),
                    static_cast<unsigned>(sjis_to_jis(entry.end)));
    }
}
