/*
 * Turns the bytes of a font file into glyphs, and counts the characters a set lacks. read_source
 * undoes compression and hands plain bytes to read_plain_source, which tries FONTX2, then
 * FreeType, then BTRON, or BTRON alone when the options demand it. Results of the cell readers
 * pass through bolder; FreeType's are returned as they come. Failures travel in the result's
 * error.
 */
#include "glyph_source.h"

#include <algorithm>

#include "file_image.h"
#include "fontx2_font.h"
#include "glyph_readers.h"
#include "glyph_bold.h"
#include "gzip_file.h"
#include "jis_unicode.h"

std::size_t missing_characters(const glyph_set& set, glyph_coding shown, const code_selection& keep)
{
    std::size_t missing = 0;
    for (std::int32_t code = -1; next_code(set.coding, code);) {
        const std::int32_t ucs = unicode_of(set.coding, code);
        const std::int32_t seen = shown == glyph_coding::unicode ? ucs : code;
        // The binary search needs set.codes ascending, and looks for the set's own code even when
        // `keep` is asked about the Unicode one. Codes with no Unicode value are not counted.
        if (ucs >= 0 && selects(keep, set.coding, shown, seen) &&
            !std::binary_search(set.codes.begin(), set.codes.end(), code))
            ++missing;
    }
    return missing;
}

namespace {

// The glyphs of a source read in cells, a dot bolder when asked.
source_glyphs bolder(source_glyphs result, const source_options& options)
{
    // The error test comes before embolden_cells, so a failed read keeps its own reason and its
    // cells are left untouched.
    if (options.bold && !result.error && !embolden_cells(result.set, result.clipped))
        result.error.failure = port_failure::cannot_embolden;
    return result;
}

source_glyphs read_plain_source(std::span<const std::uint8_t> file, const source_options& options)
{
    const btron_view btron = read_btron(file);
    if (options.btron) {
        if (!is_btron_font(btron)) {
            source_glyphs result;
            result.error.failure = port_failure::not_btron;
            return result;
        }
        return bolder(read_btron_glyphs(btron, options), options);
    }
    if (is_fontx2(file) != 0)
        return bolder(read_fontx2_glyphs(file, options), options);
    source_glyphs result = read_freetype_glyphs(file, options);
    // BTRON headers that hold together outweigh a driver that took the file
    // for its own and then refused it.
    const bool recognised = result.error.failure != port_failure::not_freetype;
    if (recognised && (!result.error || !is_btron_font(btron)))
        return result;
    if (is_btron_font(btron))
        return bolder(read_btron_glyphs(btron, options), options);
    // Reached only when FreeType answered not_freetype and the BTRON headers do not hold either.
    result.error.failure = port_failure::unknown_format;
    return result;
}

}  // namespace

source_glyphs read_source(std::span<const std::uint8_t> file, const source_options& options)
{
    if (!is_compressed(file))
        return read_plain_source(file, options);
    const inflated_file plain = decompress(file, max_font_file_size);
    if (plain.error) {
        source_glyphs result;
        result.error = plain.error;
        return result;
    }
    return read_plain_source(plain.view(), options);
}
