#include "reader_common.h"

#include <algorithm>

#include "glyph_recode.h"

void settle_plane(source_glyphs& read, plane_set asked)
{
    glyph_set& set = read.set;
    if (set.coding != glyph_coding::jis0208) {
        set.plane = plane_set::jis0208;
        return;
    }
    const auto in_jis0208 = [](std::int32_t code) { return jis0208_to_unicode(code) >= 0; };
    if (asked == plane_set::jis0208) {
        set = glyph_set_kept(std::move(set), in_jis0208);
        std::erase_if(read.clipped, [&](std::int32_t code) { return !in_jis0208(code); });
        set.plane = plane_set::jis0208;
        return;
    }
    if (set.plane == plane_set::jisx0213)
        return;
    // An inked glyph of code page 932's own, not one of the characters its
    // row 13 and rows 89-92 repeat from JIS X 0208: a font that fills every
    // cell (a BTRON font, many FONTX2 ones) leaves the cells it lacks blank.
    // Most cells are JIS X 0208's, so that is asked first.
    bool windows = false;
    for (std::size_t i = 0; i < set.codes.size() && !windows; ++i) {
        const std::int32_t code = set.codes[i];
        if (in_jis0208(code))
            continue;
        const std::int32_t ucs = plane_to_unicode(plane_set::windows, code);
        const std::span<const std::uint8_t> bits = glyph_bits(set, i);
        windows = ucs >= 0 && code_of_character(glyph_coding::jis0208, ucs) < 0 &&
                  std::any_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b != 0; });
    }
    set.plane = windows ? plane_set::windows : plane_set::jis0208;
    // Repeats alone, found by their characters, do not make a font of code
    // page 932; a font read by its codes keeps every cell it has.
    if (!windows && read.coding == source_coding::unicode) {
        set = glyph_set_kept(std::move(set), in_jis0208);
        std::erase_if(read.clipped, [&](std::int32_t code) { return !in_jis0208(code); });
    }
}

bool set_builder::start(glyph_coding coding, int cell_width, int cell_height, int ascent, std::string name,
                        std::size_t most)
{
    if (cell_width < 1 || cell_height < 1) {
        result.error.failure = font_failure::no_dots;
        return false;
    }
    if (cell_width > max_cell_size || cell_height > max_cell_size) {
        result.error = {font_failure::cell_too_large, size_text(cell_width, cell_height)};
        return false;
    }
    glyph_set& set = result.set;
    set.coding = coding;
    set.cell_width = cell_width;
    set.cell_height = cell_height;
    set.ascent = std::clamp(ascent, 0, cell_height);
    set.name = std::move(name);
    // Room for every code the coding holds (a Unicode set's as many as the
    // caller says, where more than the plane's), taken at once: the pages of
    // what is never filled are never touched, and the set does not move as
    // it grows.
    const std::size_t codes = coding == glyph_coding::single_byte ? 256
                              : coding == glyph_coding::unicode    ? std::max(most, plane_cells)
                                                                   : plane_cells;
    set.codes.reserve(codes);
    set.bits.reserve(codes * glyph_bytes(set));
    return true;
}

void set_builder::add(std::int32_t code, const glyph_image& image, int left, int top)
{
    glyph_set& set = result.set;
    const std::size_t size = glyph_bytes(set);
    set.codes.push_back(code);
    set.bits.resize(set.bits.size() + size);
    const std::span<std::uint8_t> cell = std::span(set.bits).last(size);
    if (or_glyph_into_cell(image, left, top, cell, set.cell_width, set.cell_height))
        result.clipped.push_back(code);
}

font_error no_face(int asked, long faces)
{
    return {font_failure::no_such_face,
            std::to_string(asked) + ": the file has " + std::to_string(faces) + (faces == 1 ? " face" : " faces") +
                (faces > 1 ? " (0 to " + std::to_string(faces - 1) + ")" : "")};
}

font_error no_strike(int size, const std::string& sizes)
{
    return {font_failure::no_strike, std::to_string(size) + " pixels (" + sizes + ")"};
}

bool is_kana_or_kanji(std::int32_t jis)
{
    const std::int32_t row = jis >> 8;
    return row == 0x24 || row == 0x25 || (row >= 0x30 && row <= 0x74);
}
