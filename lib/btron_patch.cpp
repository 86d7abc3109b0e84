#include "btron_patch.h"

#include <array>

#include "btron_font.h"
#include "file_image.h"
#include "fontx2_font.h"
#include "hankaku_table.h"
#include "jis_code.h"

namespace {

constexpr int failed = 255;
using glyph_buffer = std::array<std::uint8_t, 32>;

// Glyphs pass through the buffer byte for byte, so the FONTX2 rows must be as
// wide as the cell's and a pattern must fit the buffer; the file must also hold
// every glyph its header declares. A font of no rows holds no glyph at all, and
// storing its blank patterns would wipe every cell.
bool fits_system_font(std::span<const std::uint8_t> fontx2, std::int32_t cell_row_bytes)
{
    const std::int32_t glyph_size = get_fontx2_glyph_size(fontx2);
    return get_fontx2_row_bytes(fontx2) == cell_row_bytes && glyph_size > 0 &&
           glyph_size <= static_cast<std::int32_t>(glyph_buffer{}.size()) &&
           get_fontx2_declared_size(fontx2) <= static_cast<std::int64_t>(fontx2.size());
}

bool has_cells(std::span<const std::uint8_t> btron, int width, int height)
{
    std::uint8_t w = 0;
    std::uint8_t h = 0;
    get_btron_image_size(btron, &w, &h);
    return get_btron_image_format(btron) == 0 && w == width && h == height;
}

// A glyph shorter than the cell leaves the cleared buffer's blank rows below
// it, and a code whose glyph cannot be loaded keeps the cell as it was.
void store_glyph(std::int32_t loaded, std::span<std::uint8_t> btron, std::int32_t jis, glyph_buffer& glyph)
{
    if (loaded >= 0)
        copy_btron_font_char(btron, jis, glyph, CHAR_STORE);
}

int save_status(const char* name, std::span<const std::uint8_t> btron)
{
    return save_file(name, btron) >= 0 ? 0 : failed;
}

}  // namespace

int patch_btron_hankaku_font(std::span<std::uint8_t> fontx2)
{
    if (!fits_system_font(fontx2, 1))
        return failed;
    // The font is written back under the name it was read by.
    const char* name = find_system_font(hankaku_system_font_name, hankaku_system_font_utf8_name);
    std::int32_t size = 0;
    file_image btron = load_file(name, 0, &size);
    if (btron.empty() || !has_cells(btron, 8, 16))
        return failed;
    for (std::int32_t code = 0; code < 256; ++code) {
        glyph_buffer glyph{};
        store_glyph(copy_fontx2_hankaku_char(fontx2, code, glyph, CHAR_LOAD), btron, hankaku_to_jis(code), glyph);
    }
    return save_status(name, btron);
}

int patch_btron_zenkaku_font(std::span<std::uint8_t> fontx2)
{
    if (!fits_system_font(fontx2, 2))
        return failed;
    const char* name = find_system_font(zenkaku_system_font_name, zenkaku_system_font_utf8_name);
    std::int32_t size = 0;
    file_image btron = load_file(name, 0, &size);
    if (btron.empty() || !has_cells(btron, 16, 16))
        return failed;
    // Found once, not by a CodeTable walk for every code.
    const fontx2_plane_index index = index_fontx2_plane(fontx2);
    const int blocks = get_fontx2_block_count(fontx2);
    for (int i = 0; i < blocks; ++i) {
        std::uint16_t start = 0;
        std::uint16_t end = 0;
        get_fontx2_block(fontx2, static_cast<std::uint8_t>(i), &start, &end);
        // Counted wider than 16 bits, so a block ending at 0xFFFF ends.
        for (std::int32_t code = start; code <= end; ++code) {
            const std::int32_t jis = sjis_to_jis(static_cast<std::uint32_t>(code));
            glyph_buffer glyph{};
            store_glyph(copy_fontx2_plane_char(fontx2, index, jis, glyph, CHAR_LOAD), btron, jis, glyph);
        }
    }
    return save_status(name, btron);
}

int patch_btron_font(std::span<std::uint8_t> fontx2)
{
    if (!is_fontx2(fontx2))
        return failed;
    if (is_fontx2_hankaku(fontx2))
        return patch_btron_hankaku_font(fontx2);
    if (is_fontx2_zenkaku(fontx2))
        return patch_btron_zenkaku_font(fontx2);
    return failed;
}
