// One input is an option byte and a font file of any format glyphport reads
// (FONTX2, BTRON, BDF text and whatever else FreeType takes). The glyph set
// it gives, the FONTX2 file written from it and its glyph sheet must hold
// together.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "font_checks.h"
#include "fontx2_font.h"
#include "fontx2_write.h"
#include "glyph_recode.h"
#include "glyph_sheet.h"
#include "glyph_source.h"
#include "png_write.h"

namespace {

// The option byte, as fuzz/make_corpus.py writes it.
source_options options_of(std::uint8_t byte)
{
    source_options options;
    options.width = static_cast<glyph_width>(std::min(byte & 3, 2));
    options.codes = static_cast<fontx2_coding>(std::min((byte >> 2) & 3, 2));
    options.btron = (byte & 0x10) != 0;
    constexpr int cells[4][2] = {{0, 0}, {8, 8}, {13, 17}, {24, 24}};
    options.cell_width = cells[byte >> 6][0];
    options.cell_height = cells[byte >> 6][1];
    options.size = 16;
    return options;
}

void check_set(const glyph_set& set)
{
    FONT_CHECK(set.cell_width >= 1 && set.cell_width <= max_cell_size);
    FONT_CHECK(set.cell_height >= 1 && set.cell_height <= max_cell_size);
    FONT_CHECK(set.bits.size() == set.codes.size() * glyph_bytes(set));
    FONT_CHECK(std::adjacent_find(set.codes.begin(), set.codes.end(), std::greater_equal<>()) == set.codes.end());
    // Padding bits past the cell's width stay clear.
    const int spare = static_cast<int>(glyph_row_bytes(set) * 8) - set.cell_width;
    const auto mask = static_cast<std::uint8_t>((1u << spare) - 1);
    for (std::size_t i = glyph_row_bytes(set) - 1; i < set.bits.size(); i += glyph_row_bytes(set))
        FONT_CHECK((set.bits[i] & mask) == 0);
}

// The sheet holds only its four greys; a small one is also encoded (the
// thorough deflate would slow the fuzzer down on large ones).
void check_sheet(const glyph_set& set)
{
    grey_image sheet;
    const sheet_result result = draw_glyph_sheet(set, {.scale = 1}, sheet);
    FONT_CHECK(result == sheet_result::drawn || result == sheet_result::too_large);
    if (result != sheet_result::drawn)
        return;
    FONT_CHECK(sheet.width > 0 && sheet.height > 0);
    FONT_CHECK(sheet.pixels.size() == static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height));
    for (const std::uint8_t grey : sheet.pixels)
        FONT_CHECK(grey == sheet_ink || grey == sheet_paper || grey == sheet_grid || grey == sheet_no_glyph);
    if (sheet.pixels.size() <= (std::size_t{1} << 16)) {
        const std::vector<std::uint8_t> png = encode_png(sheet);
        FONT_CHECK(png.size() > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G');
    }
}

void check_input(std::span<const std::uint8_t> input)
{
    const std::uint8_t option_byte = input[0];
    const source_glyphs source = read_source(input.subspan(1), options_of(option_byte));
    if (!source.error.empty()) {
        FONT_CHECK(source.set.codes.empty() || source.set.cell_width > 0);
        return;
    }
    check_set(source.set);
    FONT_CHECK(source.set.coding != glyph_coding::unicode);
    FONT_CHECK(source.clipped.size() <= source.set.codes.size());
    FONT_CHECK(std::is_sorted(source.clipped.begin(), source.clipped.end()));

    glyph_set set = source.set;
    if ((option_byte & 0x20) != 0 && set.coding == glyph_coding::jis0208) {
        std::size_t dropped = 0;
        set = recode_glyph_set(source.set, glyph_coding::unicode, dropped);
        check_set(set);
        FONT_CHECK(set.codes.size() + dropped == source.set.codes.size());
    }
    if (set.codes.empty())
        return;
    fontx2_output out = fontx2_file(set, fontx2_name_of(set.name));
    FONT_CHECK(is_fontx2(out.bytes) == 1);
    FONT_CHECK(get_fontx2_declared_size(out.bytes) == static_cast<std::int64_t>(out.bytes.size()));
    FONT_CHECK(set.coding == glyph_coding::single_byte || get_fontx2_block_count(out.bytes) > 0);
    check_sheet(set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    try {
        check_input(std::span(data, size));
    } catch (const font_checks::check_failure& failure) {
        font_checks::apply_policy(failure, font_checks::breach_policy::abort);
    }
    return 0;
}
