// glyphport on small BDF fonts made here, read through FreeType: what is
// looked up, where it is placed, and what the output says about its source.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_text.h"
#include "font_builders.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

full_run_result glyphport(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_program_in(dir.path, glyphport_path, args);
}

void write_text(const fs::path& path, const std::string& text)
{
    write_file(path, bytes(text.begin(), text.end()));
}

std::map<std::uint32_t, std::string> dumped_glyphs(const fs::path& font)
{
    const std::string text = run_program(cellscope_path, {font.string(), "-d"}).out;
    const std::size_t first = text.find("\n>");
    std::map<std::uint32_t, std::string> glyphs;
    if (first != std::string::npos)
        for (const glyph_block& block : split_glyphs(std::string_view(text).substr(first + 1)))
            glyphs[block.code] = block.text;
    return glyphs;
}

// The glyph's rows as bytes, as a cell of its own box holds them.
bytes bits_of(const bdf_glyph& glyph)
{
    bytes out;
    for (const std::string& row : glyph.rows)
        for (std::size_t i = 0; i + 1 < row.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoul(row.substr(i, 2), nullptr, 16)));
    return out;
}

// The 95 printable ASCII characters of an 8 x 16 font.
std::vector<bdf_glyph> ascii_glyphs()
{
    std::vector<bdf_glyph> glyphs;
    for (std::int32_t code = 0x20; code <= 0x7E; ++code)
        glyphs.push_back(bdf_box_glyph(code, 8, 16, 2, static_cast<std::uint32_t>(code)));
    return glyphs;
}

TEST(glyphport_sources, a_font_without_kana_or_kanji_becomes_half_width_of_its_own_glyphs)
{
    scratch_dir dir;
    write_text(dir / "ascii.bdf", bdf_font("ISO10646", "1", 16, 14, 2, ascii_glyphs()));
    const full_run_result run = glyphport(dir, {"-v", "ascii.bdf", "ascii.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "glyphport: ascii.fnt: 95 glyphs written, 63 characters of the set without a glyph, "
                       "0 glyphs clipped\n");
    const bytes font = read_file(dir / "ascii.fnt");
    ASSERT_EQ(font.size(), 17u + 256 * 16);
    EXPECT_EQ(font[14], 8);
    EXPECT_EQ(font[16], 0) << "Hankaku";
    for (const bdf_glyph& glyph : ascii_glyphs())
        EXPECT_EQ(part(font, 17 + 16 * static_cast<std::size_t>(glyph.code), 16), bits_of(glyph)) << glyph.code;
    EXPECT_EQ(part(font, 17 + 16 * 0xB1, 16), bytes(16)) << "no katakana";
}

TEST(glyphport_sources, unicode_sources_give_jis_characters_under_their_alternate_code_points)
{
    // Each JIS character held only under the code point other fonts use.
    const std::vector<std::pair<std::uint32_t, std::int32_t>> alternates = {
        {0x213D, 0x2014}, {0x2141, 0xFF5E}, {0x2142, 0x2225}, {0x215D, 0xFF0D},
        {0x2171, 0xFFE0}, {0x2172, 0xFFE1}, {0x224C, 0xFFE2}, {0x3021, 0x4E9C},
    };
    std::vector<bdf_glyph> glyphs;
    std::map<std::uint32_t, std::string> expected;
    for (std::uint32_t n = 0; n < alternates.size(); ++n) {
        glyphs.push_back(bdf_box_glyph(alternates[n].second, 16, 16, 2, n));
        expected[alternates[n].first] = glyph_text(alternates[n].first, bits_of(glyphs.back()), 2);
    }
    std::sort(glyphs.begin(), glyphs.end(), [](const bdf_glyph& a, const bdf_glyph& b) { return a.code < b.code; });
    scratch_dir dir;
    write_text(dir / "alternates.bdf", bdf_font("ISO10646", "1", 16, 14, 2, glyphs));
    const full_run_result run = glyphport(dir, {"alternates.bdf", "out.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dumped_glyphs(dir / "out.fnt"), expected);
}

}  // namespace
