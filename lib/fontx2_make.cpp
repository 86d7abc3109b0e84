/*
 * Makes FONTX2 files from the two system fonts: one full-width file, and two half-width files of
 * 16 and 19 rows filled in the same pass. Each maker loads and checks its source before it opens
 * an output, writes the header, the CodeTable if there is one and the glyphs in code order, then
 * closes and commits. The first step that fails returns 255 at once; 0 means that every commit
 * succeeded.
 */
#include "fontx2_make.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "btron_font.h"
#include "file_image.h"
#include "hankaku_table.h"
#include "jis_code.h"
#include "pending_file.h"

namespace {

constexpr int failed = 255;

struct code_block {
    std::uint16_t start;
    std::uint16_t end;
};

// The fixed CodeTable of the full-width file: 7540 codes, 0x7F trail bytes included.
constexpr std::array<code_block, 42> zenkaku_code_table = {{
    {0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x8340, 0x83D6}, {0x8440, 0x84BE}, {0x889F, 0x88FC},
    {0x8940, 0x89FC}, {0x8A40, 0x8AFC}, {0x8B40, 0x8BFC}, {0x8C40, 0x8CFC}, {0x8D40, 0x8DFC},
    {0x8E40, 0x8EFC}, {0x8F40, 0x8FFC}, {0x9040, 0x90FC}, {0x9140, 0x91FC}, {0x9240, 0x92FC},
    {0x9340, 0x93FC}, {0x9440, 0x94FC}, {0x9540, 0x95FC}, {0x9640, 0x96FC}, {0x9740, 0x97FC},
    {0x9840, 0x98FC}, {0x9940, 0x99FC}, {0x9A40, 0x9AFC}, {0x9B40, 0x9BFC}, {0x9C40, 0x9CFC},
    {0x9D40, 0x9DFC}, {0x9E40, 0x9EFC}, {0x9F40, 0x9FFC}, {0xE040, 0xE0FC}, {0xE140, 0xE1FC},
    {0xE240, 0xE2FC}, {0xE340, 0xE3FC}, {0xE440, 0xE4FC}, {0xE540, 0xE5FC}, {0xE640, 0xE6FC},
    {0xE740, 0xE7FC}, {0xE840, 0xE8FC}, {0xE940, 0xE9FC}, {0xEA40, 0xEAFC}, {0xFA40, 0xFAFC},
    {0xFB40, 0xFBFC}, {0xFC40, 0xFC4B},
}};

using header_record = std::array<std::uint8_t, 17>;

// The name fills its 8 bytes exactly and has no terminator. Code type 1 means that a CodeTable
// follows the header, 0 that the 256 glyphs follow directly.
header_record make_header(std::uint8_t width, std::uint8_t height, std::uint8_t code_type)
{
    header_record header{};
    std::memcpy(header.data(), "FONTX2", 6);
    std::memcpy(header.data() + 6, "Q-LANTRA", 8);
    header[14] = width;
    header[15] = height;
    header[16] = code_type;
    return header;
}

// The system font, loaded and checked for plain width x height cells; empty
// when it cannot be used.
file_image load_system_font(const char* sjis_name, const char* utf8_name, int width, int height)
{
    std::int32_t size = 0;
    file_image font = load_file(find_system_font(sjis_name, utf8_name), 0, &size);
    std::uint8_t w = 0;
    std::uint8_t h = 0;
    get_btron_image_size(font, &w, &h);
    if (font.empty() || get_btron_image_format(font) != 0 || w != width || h != height)
        return {};
    return font;
}

}  // namespace

int make_fontx2_zenkaku_font()
{
    file_image font = load_system_font(zenkaku_system_font_name, zenkaku_system_font_utf8_name, 16, 16);
    if (font.empty())
        return failed;
    pending_file out;
    if (!open_pending_file(out, zenkaku_fontx2_name))
        return failed;

    // A count byte and 4 bytes an entry, low byte first: 1 + 4 * 42 = 169 bytes. The first entry,
    // 8140-81FC, becomes 40 81 FC 81. The count has to fit in its one byte, so the table cannot
    // grow past 255 entries.
    std::array<std::uint8_t, 1 + 4 * zenkaku_code_table.size()> table{};
    table[0] = static_cast<std::uint8_t>(zenkaku_code_table.size());
    for (std::size_t i = 0; i < zenkaku_code_table.size(); ++i) {
        table[1 + 4 * i] = static_cast<std::uint8_t>(zenkaku_code_table[i].start & 0xFF);
        table[2 + 4 * i] = static_cast<std::uint8_t>(zenkaku_code_table[i].start >> 8);
        table[3 + 4 * i] = static_cast<std::uint8_t>(zenkaku_code_table[i].end & 0xFF);
        table[4 + 4 * i] = static_cast<std::uint8_t>(zenkaku_code_table[i].end >> 8);
    }
    if (!write_pending_file(out, make_header(16, 16, 1)) || !write_pending_file(out, table))
        return failed;

    for (const code_block& block : zenkaku_code_table) {
        // Records carry no code: a reader finds them by counting through the CodeTable, so their
        // order and number must match it exactly. 7540 records of 32 bytes after 17 + 169 bytes
        // make a file of 241466.
        for (std::int32_t code = block.start; code <= block.end; ++code) {
            // A code the font has no glyph for gets a blank record.
            std::array<std::uint8_t, 32> glyph{};
            // A failed copy does not stop the run, and the record is written all the same; leaving
            // it out would shift every later glyph. The buffer is zeroed anew for each code, so no
            // dots carry over from the one before.
            copy_btron_font_char(font, sjis_to_jis(static_cast<std::uint32_t>(code)), glyph, CHAR_LOAD);
            if (!write_pending_file(out, glyph))
                return failed;
        }
    }
    // A failed close keeps the commit from being tried.
    if (!close_pending_file(out) || !commit_pending_file(out))
        return failed;
    return 0;
}

int make_fontx2_hankaku_font()
{
    file_image font = load_system_font(hankaku_system_font_name, hankaku_system_font_utf8_name, 8, 16);
    if (font.empty())
        return failed;
    pending_file out16;
    pending_file out19;
    if (!open_pending_file(out16, hankaku16_fontx2_name) || !open_pending_file(out19, hankaku19_fontx2_name))
        return failed;
    if (!write_pending_file(out16, make_header(8, 16, 0)) || !write_pending_file(out19, make_header(8, 19, 0)))
        return failed;

    // There is no table here, so the position is the code, and all 256 records must be written,
    // blank ones too.
    for (std::int32_t code = 0; code < 256; ++code) {
        // Rows 16-18 of the 19-dot glyph stay blank.
        std::array<std::uint8_t, 19> glyph{};
        copy_btron_font_char(font, hankaku_to_jis(code), glyph, CHAR_LOAD);
        // A row is 1 byte, so the first 16 bytes are the whole 16-row glyph. The files come to 17
        // + 256 * 16 = 4113 and 17 + 256 * 19 = 4881 bytes.
        if (!write_pending_file(out16, std::span(glyph).first(16)) || !write_pending_file(out19, glyph))
            return failed;
    }
    // Neither file replaces its target until both are complete.
    if (!close_pending_file(out16) || !close_pending_file(out19) || !commit_pending_file(out16) ||
        !commit_pending_file(out19))
        return failed;
    return 0;
}
