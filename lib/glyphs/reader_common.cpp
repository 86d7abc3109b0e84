#include "reader_common.h"

#include <algorithm>

bool set_builder::start(glyph_coding coding, int cell_width, int cell_height, int ascent, std::string name)
{
    if (cell_width < 1 || cell_height < 1) {
        result.error.failure = port_failure::no_dots;
        return false;
    }
    if (cell_width > max_cell_size || cell_height > max_cell_size) {
        result.error = {port_failure::cell_too_large, std::to_string(cell_width) + "x" + std::to_string(cell_height)};
        return false;
    }
    glyph_set& set = result.set;
    set.coding = coding;
    set.cell_width = cell_width;
    set.cell_height = cell_height;
    set.ascent = std::clamp(ascent, 0, cell_height);
    set.name = std::move(name);
    // Room for every code the coding holds, taken at once: the pages of what
    // is never filled are never touched, and the set does not move as it grows.
    const std::size_t codes = coding == glyph_coding::single_byte ? 256 : plane_cells;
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

port_error no_face(int asked, long faces)
{
    return {port_failure::no_such_face,
            std::to_string(asked) + ": the file has " + std::to_string(faces) + (faces == 1 ? " face" : " faces") +
                (faces > 1 ? " (0 to " + std::to_string(faces - 1) + ")" : "")};
}

port_error no_strike(int size, const std::string& sizes)
{
    return {port_failure::no_strike, std::to_string(size) + " pixels (" + sizes + ")"};
}

bool is_kana_or_kanji(std::int32_t jis)
{
    const std::int32_t row = jis >> 8;
    return row == 0x24 || row == 0x25 || (row >= 0x30 && row <= 0x74);
}
