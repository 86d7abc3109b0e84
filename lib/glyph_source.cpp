/*
 * Recognises a font's format, hands the bytes to the matching reader and gathers the glyphs in one
 * set of equal cells. A set is begun with set_builder::start, which fixes the cell size, and then
 * grows by one code and one cell for each add. The remaining functions map codes to Unicode and
 * count what a finished set lacks.
 */
#include "glyph_source.h"

#include <algorithm>

#include "fontx2_font.h"
#include "glyph_readers.h"
#include "gzip_file.h"
#include "jis_unicode.h"

bool set_builder::start(glyph_coding coding, int cell_width, int cell_height, int ascent, std::string name)
{
    if (cell_width < 1 || cell_height < 1) {
        result.error = "the glyphs have no dots";
        return false;
    }
    if (cell_width > max_cell_size || cell_height > max_cell_size) {
        result.error = "a cell of " + std::to_string(cell_width) + "x" + std::to_string(cell_height) +
                       " is larger than FONTX2 holds (255x255)";
        return false;
    }
    glyph_set& set = result.set;
    set.coding = coding;
    set.cell_width = cell_width;
    set.cell_height = cell_height;
    // The baseline has to stay within the cell: an ascent of 20 in a 16-dot cell becomes 16.
    set.ascent = std::clamp(ascent, 0, cell_height);
    set.name = std::move(name);
    return true;
}

void set_builder::add(std::int32_t code, const glyph_image& image, int left, int top)
{
    glyph_set& set = result.set;
    const std::size_t size = glyph_bytes(set);
    set.codes.push_back(code);
    // The new bytes are zero, which place_glyph needs because it only sets bits. The span is taken
    // after the resize, since growing may move the storage. Codes and cells stay in step, the n-th
    // code owning the n-th cell.
    set.bits.resize(set.bits.size() + size);
    const std::span<std::uint8_t> cell = std::span(set.bits).last(size);
    if (place_glyph(image, left, top, cell, set.cell_width, set.cell_height))
        result.clipped.push_back(code);
}

std::int32_t unicode_of(glyph_coding coding, std::int32_t code)
{
    switch (coding) {
    case glyph_coding::jis0208:
        return jis0208_to_unicode(code);
    case glyph_coding::single_byte:
        return jis0201_to_unicode(code);
    case glyph_coding::unicode:
        return code;
    }
    return -1;
}

bool is_kana_or_kanji(std::int32_t jis)
{
    // The high byte is the row: 0x2422 gives 0x24, hiragana; 0x25 is katakana, and 0x30 to 0x74
    // are kanji.
    const std::int32_t row = jis >> 8;
    return row == 0x24 || row == 0x25 || (row >= 0x30 && row <= 0x74);
}

std::size_t missing_characters(const glyph_set& set, glyph_coding shown, std::int32_t from, std::int32_t to)
{
    std::size_t missing = 0;
    for (std::int32_t code = -1; next_code(set.coding, code);) {
        const std::int32_t ucs = unicode_of(set.coding, code);
        const std::int32_t seen = shown == glyph_coding::unicode ? ucs : code;
        // A code without a Unicode value is not counted, even when the range is in the set's own
        // coding. The binary search needs the set's codes in ascending order.
        if (ucs >= 0 && seen >= from && seen <= to &&
            !std::binary_search(set.codes.begin(), set.codes.end(), code))
            ++missing;
    }
    return missing;
}

namespace {

source_glyphs read_plain_source(std::span<const std::uint8_t> file, const source_options& options)
{
    if (options.btron) {
        if (!is_btron_font(file)) {
            source_glyphs result;
            result.error = "not a BTRON font of plain glyph cells";
            return result;
        }
        return read_btron_glyphs(file, options);
    }
    if (is_fontx2(file) != 0)
        return read_fontx2_glyphs(file, options);
    bool recognised = false;
    // A recognised font is returned even if reading it failed, so its own error survives instead
    // of "unknown font format". BTRON is tried last unless the options ask for it.
    source_glyphs result = read_freetype_glyphs(file, options, recognised);
    if (recognised)
        return result;
    if (is_btron_font(file))
        return read_btron_glyphs(file, options);
    result.error = "unknown font format";
    return result;
}

}  // namespace

source_glyphs read_source(std::span<const std::uint8_t> file, const source_options& options)
{
    if (!is_gzip(file))
        return read_plain_source(file, options);
    // Whole in memory: FreeType's own decompression would inflate the file
    // again from its start for every glyph it reads out of order. Only once:
    // a gzip file may hold itself.
    source_glyphs result;
    const std::vector<std::uint8_t> plain = gunzip(file, max_font_file_size, result.error);
    if (!result.error.empty())
        return result;
    return read_plain_source(plain, options);
}
