/*
 * Builds one map from Unicode code point to glyph by walking the sets in two passes, later entries
 * replacing earlier ones.
 */
#include "text_glyphs.h"

#include "glyph_recode.h"

std::map<std::int32_t, text_glyph> glyphs_by_character(std::span<const glyph_set* const> fonts)
{
    std::map<std::int32_t, text_glyph> glyphs;
    // Half-width fonts go last, so that theirs stand where both hold one.
    for (const bool half : {false, true}) {
        for (std::size_t f = 0; f < fonts.size(); ++f) {
            const glyph_set& set = *fonts[f];
            if ((set.coding == glyph_coding::single_byte) != half)
                continue;
            for (std::size_t i = 0; i < set.codes.size(); ++i) {
                const std::int32_t c = recode_glyph_code(set, glyph_coding::unicode, set.codes[i]);
                // The lower bound also drops negative results, and plain assignment lets the later
                // font win.
                if (c >= 0x20 && !(c >= 0x7F && c < 0xA0))
                    glyphs[c] = {f, i};
            }
        }
    }
    return glyphs;
}
