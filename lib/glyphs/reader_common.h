#pragma once
// What the readers of each source format share, below them all; private to
// input_formats.
#include <cstdint>
#include <span>
#include <string>

#include "btron_view.h"
#include "glyph_fit.h"
#include "glyph_image.h"
#include "glyph_place.h"
#include "reader_interface.h"
#include "char_codes.h"

// Fills a glyph_set in ascending code order.
struct set_builder {
    source_glyphs result;

    // Starts the set; false (with the error set) for a cell of no dots or one
    // larger than FONTX2 holds. `most` bounds the codes a Unicode set will
    // hold, where the caller knows it.
    bool start(glyph_coding coding, int cell_width, int cell_height, int ascent, std::string name,
               std::size_t most = 0);
    // Appends a glyph with its image's top-left dot at (left, top) of the cell.
    void add(std::int32_t code, const glyph_image& image, int left, int top);
    // Appends it as add() does and notes that it holds JIS X 0201's own
    // character of the code (see find_by_unicode) where `roman` is set.
    void add(std::int32_t code, const glyph_image& image, int left, int top, bool roman)
    {
        if (roman)
            result.set.jis_roman.push_back(code);
        add(code, image, left, top);
    }
};

// A glyph of a FONTX2 or BTRON image, `width` dots of it.
inline glyph_image image_at(std::span<const std::uint8_t> file, const glyph_place& place, int width)
{
    return glyph_image{file, width, static_cast<int>(place.lines), place.first, place.pitch};
}

// Looks a set code's character up in a Unicode source, under its standard
// code point and then under the alternate that fonts also use; `find` gives
// the source's handle of a code point, or -1. Half-width 0x5C and 0x7E are
// looked for first as JIS X 0201 reads them (yen sign, overline) unless
// `ascii`; `roman` tells when that is what was found. A cell's character is
// the plane set's.
template <typename Find>
std::int64_t find_by_unicode(glyph_coding coding, plane_set plane, std::int32_t code, bool ascii, Find find,
                             bool& roman)
{
    roman = false;
    if (coding == glyph_coding::single_byte && !ascii) {
        const std::int32_t own = jis0201_roman_unicode(code);
        const std::int64_t found = own >= 0 ? find(own) : -1;
        if (found >= 0) {
            roman = true;
            return found;
        }
    }
    const std::int32_t ucs = unicode_of(coding, code, plane);
    if (ucs < 0)
        return -1;
    const std::int64_t found = find(ucs);
    if (found >= 0)
        return found;
    const std::int32_t alternate = unicode_alternate(ucs);
    return alternate >= 0 ? find(alternate) : -1;
}

// Whose characters a full-width source's cells hold, once it is read with
// `asked` (source_options::plane): JIS X 0208's alone when asked, and then
// only its cells are kept; a JIS X 0213 font's own; else code page 932's
// where the source has an inked glyph of a character only that set holds, and JIS X
// 0208's where it has none, which is what it was then made for (a Unicode
// source then keeps no cell beyond JIS X 0208's).
void settle_plane(source_glyphs& read, plane_set asked);

// True for a JIS code of kana (rows 4 and 5) or kanji: what makes a Unicode
// font full-width by default.
bool is_kana_or_kanji(std::int32_t jis);

// Why a --face cannot be had: how many faces the file has.
font_error no_face(int asked, long faces);

// Why a --size cannot be had: the sizes the font has, as a list.
font_error no_strike(int size, const std::string& sizes);

// The same for a font of one size only: none when `size` is none or that one.
inline font_error size_of_one_size_font(int size, int own)
{
    return size == 0 || size == own ? font_error{} : no_strike(size, std::to_string(own));
}

// True when the source has a glyph for any kana or kanji; `has` tells it of a
// JIS code.
template <typename Has>
bool holds_kana_or_kanji(Has has)
{
    for (std::int32_t code = -1; next_code(glyph_coding::jis0208, code);)
        if (is_kana_or_kanji(code) && has(code))
            return true;
    return false;
}

// The cell a set is read into: each side as --cell gives it, else the
// source's own (a bitmap font's cell, or what a pixel size makes).
inline cell_size cell_to_read(const source_options& options, cell_size own)
{
    return {options.cell_width > 0 ? options.cell_width : own.width,
            options.cell_height > 0 ? options.cell_height : own.height};
}

// The baseline of a cell whose source does not place one: an eighth of the
// cell below it.
inline int default_ascent(int cell_height)
{
    return cell_height - cell_height / 8;
}

// A font whose cell holds glyphs at most half as wide as high is half-width.
inline glyph_width width_of_cell(int width, int height)
{
    return 2 * width <= height ? glyph_width::half : glyph_width::full;
}

source_glyphs read_fontx2_glyphs(std::span<const std::uint8_t> file, const source_options& options);
source_glyphs read_btron_glyphs(const btron_view& font, const source_options& options);
// A BTRON font of plain cells whose code range lies in the JIS plane.
bool is_btron_font(const btron_view& font);
