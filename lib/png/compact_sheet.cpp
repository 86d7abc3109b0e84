#include "compact_sheet.h"

#include <algorithm>
#include <cstring>

#include "label_text.h"
#include "char_codes.h"
#include "code_selection.h"

namespace {

// The label of a code of the set; -1 for a code with none in that coding.
// A Unicode label names the character that is there: the yen sign or
// overline where the set holds them.
std::int64_t label_of(const glyph_set& set, sheet_labels labels, std::int32_t code)
{
    const code_names names = names_of_code(set.coding, code);
    switch (labels) {
    case sheet_labels::own:
        return code;
    case sheet_labels::unicode:
        return character_of_code(set.coding, code, set.jis_roman);
    case sheet_labels::jis:
        return names.jis;
    case sheet_labels::sjis:
        return names.sjis;
    }
    return code;
}


void fill(grey_image& image, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
          std::uint8_t grey)
{
    for (std::int64_t row = y; row < y + height; ++row)
        std::memset(image.pixels.data() + row * image.width + x, grey, static_cast<std::size_t>(width));
}

}  // namespace

sheet_result draw_compact_sheet(const glyph_set& set, const compact_sheet_options& options, grey_image& sheet,
                                compact_layout* layout)
{
    sheet = {};
    if (!is_sheet_set(set) || options.scale < 1 || options.scale > max_sheet_scale || options.columns < 1 ||
        options.columns > max_sheet_columns)
        return sheet_result::invalid_set;
    if (set.codes.empty())
        return sheet_result::no_glyph_in_range;
    const int scale = options.scale;
    int digits = set.coding == glyph_coding::single_byte && options.labels != sheet_labels::unicode ? 2 : 4;
    for (const std::int32_t code : set.codes)
        digits = std::max(digits, hex_digits_of(static_cast<std::uint32_t>(std::max<std::int64_t>(0, label_of(set, options.labels, code)))));

    // Each cell: its label over its glyph, as wide as the wider of the two.
    const std::int64_t glyph_width = std::int64_t{set.cell_width} * scale;
    const std::int64_t glyph_height = std::int64_t{set.cell_height} * scale;
    const int zoom = std::max(1, std::min(scale, 2));
    const std::int64_t label_height = (hex_digit_height + 2) * zoom;
    const std::int64_t inner_width = std::max<std::int64_t>(glyph_width, hex_text_width(digits, zoom) + 2 * zoom);
    const std::int64_t pitch_x = inner_width + 1;
    const std::int64_t pitch_y = label_height + glyph_height + 1;
    const auto count = static_cast<std::int64_t>(set.codes.size());
    const std::int64_t columns = std::min<std::int64_t>(options.columns, count);
    const std::int64_t lines = (count + columns - 1) / columns;
    const std::int64_t width = columns * pitch_x + 1;
    const std::int64_t height = lines * pitch_y + 1;
    if (width > max_sheet_side || height > max_sheet_side || width * height > max_sheet_pixels)
        return sheet_result::too_large;

    sheet.width = static_cast<int>(width);
    sheet.height = static_cast<int>(height);
    sheet.pixels.assign(static_cast<std::size_t>(width * height), sheet_grid);
    const std::size_t row_bytes = glyph_row_bytes(set);
    for (std::int64_t cell = 0; cell < lines * columns; ++cell) {
        const std::int64_t x = cell % columns * pitch_x + 1;
        const std::int64_t y = cell / columns * pitch_y + 1;
        if (cell >= count) {
            fill(sheet, x, y, inner_width, pitch_y - 1, sheet_no_glyph);
            continue;
        }
        const auto index = static_cast<std::size_t>(cell);
        fill(sheet, x, y, inner_width, label_height, sheet_paper);
        const std::int64_t label = label_of(set, options.labels, set.codes[index]);
        if (label >= 0)
            draw_hex_text(sheet, static_cast<int>(x + (inner_width - hex_text_width(digits, zoom)) / 2),
                          static_cast<int>(y + zoom), static_cast<std::uint32_t>(label), digits, zoom, sheet_ink);
        const std::int64_t glyph_x = x + (inner_width - glyph_width) / 2;
        const std::int64_t glyph_y = y + label_height;
        fill(sheet, x, glyph_y, inner_width, glyph_height, sheet_no_glyph);
        const auto bits = glyph_bits(set, index);
        for (int row = 0; row < set.cell_height; ++row) {
            std::uint8_t* const out = sheet.pixels.data() + (glyph_y + std::int64_t{row} * scale) * width + glyph_x;
            draw_dot_row(out, bits.subspan(static_cast<std::size_t>(row) * row_bytes, row_bytes), set.cell_width, scale);
            for (int copy = 1; copy < scale; ++copy)
                std::memcpy(out + std::int64_t{copy} * width, out, static_cast<std::size_t>(glyph_width));
        }
    }
    if (layout != nullptr)
        *layout = compact_layout{set.codes, set.coding, columns, pitch_x, pitch_y, set.jis_roman};
    return sheet_result::drawn;
}

std::optional<std::int32_t> compact_sheet_code_at(const compact_layout& layout, std::int64_t x, std::int64_t y)
{
    // The first grid line stands at 0; each cell ends on the line after it.
    if (x < 1 || y < 1 || layout.pitch_x < 2 || layout.pitch_y < 2 || layout.columns < 1)
        return std::nullopt;
    const std::int64_t column = (x - 1) / layout.pitch_x;
    const std::int64_t line = (y - 1) / layout.pitch_y;
    if (column >= layout.columns || (x - 1) % layout.pitch_x == layout.pitch_x - 1 ||
        (y - 1) % layout.pitch_y == layout.pitch_y - 1)
        return std::nullopt;
    const std::int64_t cell = line * layout.columns + column;
    if (cell >= static_cast<std::int64_t>(layout.codes.size()))
        return std::nullopt;
    return layout.codes[static_cast<std::size_t>(cell)];
}
