// glyphport on small BDF fonts made here, read through FreeType: what is
// looked up, where it is placed, and what the output says about its source.
#include <algorithm>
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

// The glyph's rows as bytes, as a cell of its own box holds them.
bytes bits_of(const bdf_glyph& glyph)
{
    bytes out;
    for (const std::string& row : glyph.rows)
        for (std::size_t i = 0; i + 1 < row.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoul(row.substr(i, 2), nullptr, 16)));
    return out;
}

// What -v says of a BDF font written as `name` and ported to `output`: the
// lines before its summary of the output; the failure where it fails.
std::string source_notes(const scratch_dir& dir, const std::string& name, const std::string& font,
                         const std::string& output)
{
    write_text(dir / name, font);
    const full_run_result run = glyphport(dir, {"-v", name, output});
    if (run.status != 0)
        return "status " + std::to_string(run.status) + ": " + run.err;
    return run.err.substr(0, run.err.find("glyphport: " + output + ": "));
}

// The 95 printable ASCII characters of an 8 x 16 font.
std::vector<bdf_glyph> ascii_glyphs()
{
    return bdf_box_glyphs(0x20, 0x7E, 8, 16, 2);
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
    EXPECT_EQ(dumped_glyphs(cellscope_path, dir / "out.fnt"), expected);
}

struct baseline_case {
    const char* what;
    int ascent, descent;  // the font's
    int glyph_height, glyph_descent;
    int top_row;  // where the glyph's top row lands in the 16-line cell
};

TEST(glyphport_sources, a_bitmap_font_is_placed_on_the_baseline_that_cuts_no_glyph_its_box_holds)
{
    const baseline_case cases[] = {
        // Ascent and descent add up to more than the cell, yet the glyphs fit on the font's ascent.
        {"own_ascent_when_it_fits", 14, 4, 16, 2, 0},
        // They fit on no other baseline than 14.
        {"fewest_cut", 15, 3, 16, 2, 0},
        // Room to spare: the font's ascent among the baselines that fit.
        {"ties_keep_the_ascent", 12, 2, 10, 0, 2},
    };
    for (const baseline_case& c : cases) {
        scratch_dir dir;
        const bdf_glyph glyph = bdf_box_glyph(0x4F9B, 16, c.glyph_height, c.glyph_descent, 1);
        write_text(dir / "font.bdf", bdf_font("ISO10646", "1", 16, c.ascent, c.descent, {glyph}));
        const full_run_result run = glyphport(dir, {"font.bdf", "out.fnt"});
        ASSERT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        bytes cell(32);
        const bytes rows = bits_of(glyph);
        std::copy(rows.begin(), rows.end(), cell.begin() + 2 * c.top_row);
        EXPECT_EQ(dumped_glyphs(cellscope_path, dir / "out.fnt"), (std::map<std::uint32_t, std::string>{
                                                       {0x3621, glyph_text(0x3621, cell, 2)}}))
            << c.what;
    }
}

TEST(glyphport_sources, glyphs_beyond_a_box_that_fits_the_cell_do_not_move_the_baseline)
{
    // Two glyphs that hang below the box would fit on a higher baseline, but
    // the one the box holds would lose its top there.
    scratch_dir dir;
    const std::vector<bdf_glyph> glyphs = {bdf_box_glyph(0x4E00, 16, 16, 4, 1), bdf_box_glyph(0x4E01, 16, 8, 6, 2),
                                           bdf_box_glyph(0x4E03, 16, 8, 6, 3)};
    write_text(dir / "font.bdf", bdf_font("ISO10646", "1", 16, 12, 4, glyphs));
    const full_run_result run = glyphport(dir, {"font.bdf", "out.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find(" (")), "glyphport: font.bdf: warning: 2 glyphs clipped to the 16x16 cell");
    EXPECT_EQ(dumped_glyphs(cellscope_path, dir / "out.fnt").at(0x306C), glyph_text(0x306C, bits_of(glyphs[0]), 2));
}

TEST(glyphport_sources, every_glyph_counts_for_the_baseline_whether_it_comes_before_or_after_one_that_leaves_the_cell)
{
    // A font of ascent 15: glyphs standing one line below the baseline fit
    // only on row 15, those standing two below only on row 14. The first
    // glyphs fit row 15; the baseline is where most glyphs fit.
    struct order_case {
        const char* what;
        std::vector<int> descents;  // of the glyphs in code order
        int baseline;
        const char* clipped;
    };
    const order_case cases[] = {
        {"the_first_outnumber_the_rest", {1, 1, 1, 2, 2}, 15, "2 glyphs clipped"},
        {"the_rest_outnumber_the_first", {1, 2, 2, 2}, 14, "1 glyph clipped"},
    };
    const std::int32_t codes[] = {0x4E00, 0x4E01, 0x4E03, 0x4E07, 0x4E08};
    for (const order_case& c : cases) {
        scratch_dir dir;
        std::vector<bdf_glyph> glyphs;
        for (std::size_t i = 0; i < c.descents.size(); ++i)
            glyphs.push_back(bdf_box_glyph(codes[i], 16, 16, c.descents[i], static_cast<std::uint32_t>(i + 1)));
        write_text(dir / "font.bdf", bdf_font("ISO10646", "1", 16, 15, 3, glyphs));
        const full_run_result run = glyphport(dir, {"font.bdf", "out.fnt"});
        ASSERT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_EQ(run.err.substr(0, run.err.find(" (")),
                  std::string("glyphport: font.bdf: warning: ") + c.clipped + " to the 16x16 cell")
            << c.what;
        EXPECT_NE(run.err.find("; --cell 16x17 holds every glyph"), std::string::npos) << c.what << run.err;
        // The first glyph (一, JIS 0x306C), its top row cut where the baseline is 14.
        const bytes rows = bits_of(glyphs[0]);
        bytes cell(32);
        const std::size_t cut = static_cast<std::size_t>(15 - c.baseline);
        std::copy(rows.begin() + static_cast<std::ptrdiff_t>(2 * cut), rows.end(), cell.begin());
        EXPECT_EQ(dumped_glyphs(cellscope_path, dir / "out.fnt").at(0x306C), glyph_text(0x306C, cell, 2)) << c.what;
    }
}

TEST(glyphport_sources, a_bitmap_font_wider_than_its_size_keeps_its_own_cell_and_a_clip_says_which_cell_holds_all)
{
    scratch_dir dir;
    std::vector<bdf_glyph> glyphs = bdf_box_glyphs(0x41, 0x43, 9, 14, 3);
    write_text(dir / "wide.bdf", bdf_font("ISO10646", "1", 14, 11, 3, glyphs));
    const full_run_result run = glyphport(dir, {"wide.bdf", "wide.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const bytes font = read_file(dir / "wide.fnt");
    ASSERT_EQ(font.size(), 17u + 256 * 28) << "9 x 14, not 7 x 14";
    EXPECT_EQ(font[14], 9);
    EXPECT_EQ(part(font, 17 + 28 * 0x42, 28), bits_of(glyphs[1]));

    // One glyph taller than the cell its font gives.
    glyphs[2] = bdf_box_glyph(0x43, 8, 18, 3, 0x43);
    write_text(dir / "tall.bdf", bdf_font("ISO10646", "1", 16, 13, 3, glyphs));
    EXPECT_EQ(glyphport(dir, {"--cell", "9x16", "tall.bdf", "tall.fnt"}).err,
              "glyphport: tall.bdf: warning: 1 glyph clipped to the 9x16 cell (0x43); --cell 9x18 holds every "
              "glyph\n");
}

TEST(glyphport_sources, bold_keeps_a_blank_glyph_of_a_strike)
{
    // A space has no bitmap to thicken; it is still a glyph of the font.
    scratch_dir dir;
    const std::vector<bdf_glyph> glyphs = {bdf_glyph{0x20, 0, 0, 0, 0, {}, 8}, bdf_box_glyph(0x41, 7, 16, 2, 1)};
    write_text(dir / "space.bdf", bdf_font("ISO10646", "1", 16, 14, 2, glyphs));
    const full_run_result run = glyphport(dir, {"-v", "--bold", "space.bdf", "out.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "glyphport: out.fnt: 2 glyphs written, 156 characters of the set without a glyph, 0 glyphs "
                       "clipped\n");
}

TEST(glyphport_sources, a_strike_whose_pixel_size_is_more_than_its_box_is_taken_at_the_box)
{
    // 8 x 16 glyphs in a box of 16 rows, under a PIXEL_SIZE of 24.
    scratch_dir dir;
    EXPECT_EQ(source_notes(dir, "lying.bdf",
                           bdf_font("JISX0201.1976", "0", 24, 14, 2, bdf_box_glyphs(0x21, 0x7E, 8, 16, 2)), "out.fnt"),
              "glyphport: lying.bdf: the strike's PIXEL_SIZE of 24 is more than its box of 16 rows (ascent and "
              "descent): taken as a strike of 16 pixels\n");
    const bytes font = read_file(dir / "out.fnt");
    ASSERT_EQ(font.size(), 17u + 256 * 16);
    EXPECT_EQ(font[14], 8);
    EXPECT_EQ(font[15], 16);
    // Either size names the strike.
    for (const char* size : {"16", "24"}) {
        const full_run_result sized = glyphport(dir, {"--size", size, "lying.bdf", "sized.fnt"});
        EXPECT_EQ(sized.status, 0) << size << ": " << sized.err;
        EXPECT_EQ(read_file(dir / "sized.fnt"), font) << size;
    }
    EXPECT_EQ(glyphport(dir, {"--size", "12", "lying.bdf", "none.fnt"}).err,
              "glyphport: lying.bdf: no strike of 12 pixels (16) (a BDF font of JISX0201.1976-0, one face (a face "
              "without a name, Regular): a strike of 16 pixels; of its characters none full-width and 94 half-width "
              "(--half) can be taken)\n");
}

// The glyphs of a slanted font: `width` dots wide from `left` of the origin.
std::vector<bdf_glyph> slanted_glyphs(int width, int left)
{
    std::vector<bdf_glyph> glyphs = bdf_box_glyphs(0x41, 0x43, width, 16, 2);
    for (bdf_glyph& glyph : glyphs) {
        glyph.x = left;
        glyph.advance = 8;
    }
    return glyphs;
}

TEST(glyphport_sources, a_slanted_font_moves_as_one_so_that_its_ink_left_of_the_origin_stays_in_the_cell)
{
    scratch_dir dir;
    // 8 dots from 2 left of the origin: moved 2 right, each fills the 8 x 16 cell.
    const std::vector<bdf_glyph> italic = slanted_glyphs(8, -2);
    EXPECT_EQ(source_notes(dir, "italic.bdf", bdf_font("ISO10646", "1", 16, 14, 2, italic), "italic.fnt"),
              "glyphport: italic.bdf: the glyphs move 2 dots right, all alike, so that their ink left of the origin "
              "stays in the cell\n");
    const bytes font = read_file(dir / "italic.fnt");
    for (std::size_t i = 0; i < italic.size(); ++i)
        EXPECT_EQ(part(font, 17 + 16 * (0x41 + i), 16), bits_of(italic[i])) << i;

    // 10 dots: the 8-dot cell clips them moved or not, so they stay; the
    // cell the warning names holds them moved, and clips none.
    write_text(dir / "wide.bdf", bdf_font("ISO10646", "1", 16, 14, 2, slanted_glyphs(10, -2)));
    const full_run_result wide = glyphport(dir, {"wide.bdf", "wide.fnt"});
    EXPECT_EQ(wide.err, "glyphport: wide.bdf: warning: 3 glyphs clipped to the 8x16 cell (0x41, 0x42, 0x43); --cell "
                        "10x16 holds every glyph\n");
    const full_run_result held = glyphport(dir, {"--cell", hinted_cell(wide.err), "wide.bdf", "held.fnt"});
    EXPECT_EQ(held.status, 0);
    EXPECT_EQ(held.err, "");

    // Wider than FONTX2's largest cell once moved: the warning says so.
    write_text(dir / "vast.bdf", bdf_font("ISO10646", "1", 16, 14, 2, slanted_glyphs(260, -10)));
    EXPECT_EQ(glyphport(dir, {"--cell", "250x16", "vast.bdf", "vast.fnt"}).err,
              "glyphport: vast.bdf: warning: 3 glyphs clipped to the 250x16 cell (0x41, 0x42, 0x43); no cell of "
              "FONTX2's holds every glyph: they need 260 dots across and 16 down, at most 255\n");
}

TEST(glyphport_sources, a_refused_font_is_named_with_what_of_it_can_be_taken)
{
    // Phonetic letters only: no character of either set.
    scratch_dir dir;
    write_text(dir / "phonetic.bdf", bdf_font("ISO10646", "1", 16, 14, 2, bdf_box_glyphs(0x250, 0x25F, 8, 16, 2)));
    write_text(dir / "latin.bdf", bdf_font("ISO10646", "1", 16, 14, 2, ascii_glyphs()));
    write_text(dir / "hangul.bdf", bdf_font("KSC5601.1987", "0", 16, 14, 2, bdf_box_glyphs(0x3021, 0x3030, 16, 16, 2)));
    const std::string face = " one face (a face without a name, Regular): a strike of 16 pixels; ";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"phonetic.bdf", "out.fnt"},
         "glyphport: phonetic.bdf: no glyph of the set in the source (a BDF font of ISO10646-1," + face +
             "it has no character of the full-width or the half-width set)\n"},
        {{"--full", "latin.bdf", "out.fnt"},
         "glyphport: latin.bdf: no glyph of the set in the source (a BDF font of ISO10646-1," + face +
             "of its characters none full-width and 95 half-width (--half) can be taken)\n"},
        {{"--range", "7F-FF", "latin.bdf", "out.fnt"},
         "glyphport: latin.bdf: no glyph of the set in the range (a BDF font of ISO10646-1," + face +
             "of its characters none full-width and 95 half-width (--half) can be taken)\n"},
        {{"hangul.bdf", "out.fnt"},
         "glyphport: hangul.bdf: the character set KSC5601.1987-0 is not supported (a BDF font of KSC5601.1987-0," +
             face + "glyphport reads fonts of JIS X 0208, JIS X 0201 or Unicode, and the ASCII of other single-byte "
             "sets)\n"},
    };
    for (const auto& c : cases) {
        const full_run_result run = glyphport(dir, c.args);
        EXPECT_EQ(run.status, 1) << c.args[c.args.size() - 2];
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(dir / "out.fnt"));
    }
}

TEST(glyphport_sources, a_bitmap_font_larger_than_fontx2_holds_is_refused_however_wide_its_glyphs)
{
    // Glyphs narrower and wider than the 300-pixel strike: the font's own
    // cell is too large either way.
    for (const int width : {290, 340}) {
        scratch_dir dir;
        write_text(dir / "big.bdf",
                   bdf_font("ISO10646", "1", 300, 240, 60, {bdf_box_glyph(0x4E00, width, 300, 60, 1)}));
        const full_run_result run = glyphport(dir, {"big.bdf", "big.fnt"});
        EXPECT_EQ(run.status, 1) << width;
        EXPECT_NE(run.err.find("is larger than FONTX2 holds (255x255)"), std::string::npos) << width << run.err;
        EXPECT_FALSE(fs::exists(dir / "big.fnt")) << width;
    }
}

TEST(glyphport_sources, a_single_byte_font_of_another_set_gives_its_ascii_half_only)
{
    scratch_dir dir;
    const std::vector<bdf_glyph> glyphs = {bdf_box_glyph(0x41, 8, 16, 2, 1), bdf_box_glyph(0xC0, 8, 16, 2, 2)};
    write_text(dir / "latin2.bdf", bdf_font("ISO8859", "2", 16, 14, 2, glyphs));
    const full_run_result run = glyphport(dir, {"-v", "latin2.bdf", "out.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "glyphport: latin2.bdf: the character set ISO8859-2 is not JIS X 0201: only its ASCII "
                       "characters are read\nglyphport: out.fnt: 1 glyph written, 157 characters of the set "
                       "without a glyph, 0 glyphs clipped\n");
    const bytes font = read_file(dir / "out.fnt");
    EXPECT_EQ(part(font, 17 + 16 * 0x41, 16), bits_of(glyphs[0]));
    EXPECT_EQ(part(font, 17 + 16 * 0xC0, 16), bytes(16)) << "not a katakana";

    // A JIS X 0201 font fills the katakana codes.
    write_text(dir / "kana.bdf", bdf_font("JISX0201.1976", "0", 16, 14, 2, glyphs));
    ASSERT_EQ(glyphport(dir, {"kana.bdf", "kana.fnt"}).status, 0);
    EXPECT_EQ(part(read_file(dir / "kana.fnt"), 17 + 16 * 0xC0, 16), bits_of(glyphs[1]));
}

TEST(glyphport_sources, half_width_yen_sign_and_overline_of_a_unicode_font_unless_ascii_is_asked_for)
{
    const std::vector<bdf_glyph> glyphs = {bdf_box_glyph(0x5C, 8, 16, 2, 1), bdf_box_glyph(0x7E, 8, 16, 2, 2),
                                           bdf_box_glyph(0xA5, 8, 16, 2, 3), bdf_box_glyph(0x203E, 8, 16, 2, 4)};
    struct yen_case {
        const char* what;
        std::size_t glyph_count;  // of the font's four
        std::vector<std::string> options;
        std::size_t at_5c, at_7e;  // which glyph lands there
    };
    const yen_case cases[] = {
        {"jis_x_0201", 4, {}, 2, 3},
        {"ascii", 4, {"--ascii"}, 0, 1},
        {"without_overline", 3, {}, 2, 1},
    };
    for (const yen_case& c : cases) {
        scratch_dir dir;
        write_text(dir / "font.bdf", bdf_font("ISO10646", "1", 16, 14, 2, {glyphs.begin(), glyphs.begin() +
                                                                             static_cast<std::ptrdiff_t>(c.glyph_count)}));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"font.bdf", "out.fnt"});
        ASSERT_EQ(glyphport(dir, args).status, 0) << c.what;
        const bytes font = read_file(dir / "out.fnt");
        EXPECT_EQ(part(font, 17 + 16 * 0x5C, 16), bits_of(glyphs[c.at_5c])) << c.what;
        EXPECT_EQ(part(font, 17 + 16 * 0x7E, 16), bits_of(glyphs[c.at_7e])) << c.what;
        // A Unicode BDF keeps each glyph under its own code point.
        args.back() = "out.bdf";
        ASSERT_EQ(glyphport(dir, args).status, 0) << c.what;
        const std::string bdf = run_program("/bin/cat", {(dir / "out.bdf").string()}).out;
        EXPECT_NE(bdf.find("ENCODING " + std::to_string(glyphs[c.at_5c].code) + "\n"), std::string::npos) << c.what;
    }
}

TEST(glyphport_sources, bdf_output_keeps_what_the_source_says_of_itself)
{
    scratch_dir dir;
    const std::string properties = "FOUNDRY \"Maker\"\nFAMILY_NAME \"Gothic\"\nWEIGHT_NAME \"Bold\"\nSLANT \"I\"\n"
                                   "SETWIDTH_NAME \"Condensed\"\nADD_STYLE_NAME \"Sans\"\n"
                                   "COPYRIGHT \"(C) \"\"Someone\"\"\"\nNOTICE \"GPL\"\n";
    write_text(dir / "font.bdf",
               bdf_font("JISX0208.1990", "0", 16, 14, 2, {bdf_box_glyph(0x3021, 16, 16, 2, 1)}, properties));
    const full_run_result run = glyphport(dir, {"font.bdf", "out.bdf"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bdf = run_program("/bin/cat", {(dir / "out.bdf").string()}).out;
    EXPECT_NE(bdf.find("\nFONT -Maker-Gothic-Bold-I-Condensed-Sans-16-161-72-72-c-160-JISX0208.1990-0\n"),
              std::string::npos)
        << bdf.substr(0, 400);
    for (const std::string line :
         {"FAMILY_NAME \"Gothic\"", "FOUNDRY \"Maker\"", "WEIGHT_NAME \"Bold\"", "SLANT \"I\"",
          "SETWIDTH_NAME \"Condensed\"", "ADD_STYLE_NAME \"Sans\"", "COPYRIGHT \"(C) \"\"Someone\"\"\"",
          "NOTICE \"GPL\"", "CHARSET_REGISTRY \"JISX0208.1990\""})
        EXPECT_NE(bdf.find("\n" + line + "\n"), std::string::npos) << line;

    // Read back, it says the same of itself.
    ASSERT_EQ(glyphport(dir, {"out.bdf", "again.bdf"}).status, 0);
    EXPECT_EQ(run_program("/bin/cat", {(dir / "again.bdf").string()}).out, bdf);
}

// A UI font of one size: ASCII and Latin half-width, kanji and a character
// beyond the Basic Multilingual Plane full-width.
std::vector<bdf_glyph> mixed_glyphs()
{
    std::vector<bdf_glyph> glyphs = bdf_box_glyphs(0x20, 0x7E, 8, 16, 2);
    for (const std::int32_t code : {0xFC, 0x414})  // ü, Д
        glyphs.push_back(bdf_box_glyph(code, 8, 16, 2, static_cast<std::uint32_t>(code)));
    for (const std::int32_t code : {0x4E9C, 0x8A2D, 0x20B9F})  // 亜, 設, 𠮟
        glyphs.push_back(bdf_box_glyph(code, 16, 16, 2, static_cast<std::uint32_t>(code)));
    return glyphs;
}

// The CodeTable of a Zenkaku FONTX2 file, entry by entry.
std::vector<std::pair<int, int>> code_table_of(const bytes& font)
{
    std::vector<std::pair<int, int>> table;
    for (std::size_t i = 0; i < font.at(17); ++i)
        table.emplace_back(font.at(18 + 4 * i) | font.at(19 + 4 * i) << 8, font.at(20 + 4 * i) | font.at(21 + 4 * i) << 8);
    return table;
}

TEST(glyphport_sources, a_unicode_output_holds_any_character_of_the_font)
{
    scratch_dir dir;
    const std::vector<bdf_glyph> glyphs = mixed_glyphs();
    write_text(dir / "ui.bdf", bdf_font("ISO10646", "1", 16, 14, 2, glyphs));
    const auto glyph_of = [&](std::int32_t code) {
        return *std::find_if(glyphs.begin(), glyphs.end(), [&](const bdf_glyph& g) { return g.code == code; });
    };

    // ASCII, Latin, Cyrillic and kanji in one Unicode FONTX2; the character
    // beyond 16 bits is named and left out.
    const full_run_result run = glyphport(dir, {"--codes", "unicode", "--text", "Aü Д亜設𠮟", "ui.bdf", "ui.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "glyphport: ui.fnt: warning: 1 glyph has no code a CodeTable holds: U+20B9F 𠮟\n");
    const bytes font = read_file(dir / "ui.fnt");
    EXPECT_EQ(code_table_of(font), (std::vector<std::pair<int, int>>{
                                       {0x20, 0x20}, {0x41, 0x41}, {0xFC, 0xFC}, {0x414, 0x414}, {0x4E9C, 0x4E9C},
                                       {0x8A2D, 0x8A2D}}));
    // A half-width glyph sits at the left of the one cell, the right half blank.
    const std::size_t glyphs_at = 18 + 4 * 6;
    const bytes a = bits_of(glyph_of(0x41));
    for (std::size_t row = 0; row < 16; ++row) {
        EXPECT_EQ(font.at(glyphs_at + 32 + 2 * row), a.at(row)) << row;
        EXPECT_EQ(font.at(glyphs_at + 32 + 2 * row + 1), 0) << row;
    }
    EXPECT_EQ(part(font, glyphs_at + 4 * 32, 32), bits_of(glyph_of(0x4E9C)));
    // -v counts what the file holds.
    const full_run_result verbose = glyphport(dir, {"-v", "--codes", "unicode", "--text", "Aü Д亜設𠮟", "ui.bdf", "v.fnt"});
    EXPECT_NE(verbose.err.find("v.fnt: 6 glyphs written, 0 characters of the set without a glyph"), std::string::npos)
        << verbose.err;
    // Read back, the Unicode FONTX2 gives all of them again.
    ASSERT_EQ(glyphport(dir, {"--codes", "unicode", "ui.fnt", "back.fnt"}).status, 0);
    EXPECT_EQ(read_file(dir / "back.fnt"), font);

    // A range of Unicode codes, and a whole font; BDF keeps 𠮟 too.
    ASSERT_EQ(glyphport(dir, {"--full", "--codes", "unicode", "--range", "U+0041-U+005A", "ui.bdf", "az.fnt"}).status, 0);
    EXPECT_EQ(code_table_of(read_file(dir / "az.fnt")), (std::vector<std::pair<int, int>>{{0x41, 0x5A}}));
    ASSERT_EQ(glyphport(dir, {"--encoding", "unicode", "ui.bdf", "all.bdf"}).status, 0);
    const std::string bdf = run_program("/bin/cat", {(dir / "all.bdf").string()}).out;
    EXPECT_NE(bdf.find("CHARS " + std::to_string(glyphs.size()) + "\n"), std::string::npos);
    EXPECT_NE(bdf.find("ENCODING 134047\n"), std::string::npos);

    // A Shift_JIS output keeps its sets.
    const full_run_result sjis = glyphport(dir, {"--text", "ü亜", "ui.bdf", "sjis.fnt"});
    ASSERT_EQ(sjis.status, 0) << sjis.err;
    EXPECT_EQ(code_table_of(read_file(dir / "sjis.fnt")), (std::vector<std::pair<int, int>>{{0x889F, 0x889F}}));
    EXPECT_NE(sjis.err.find("1 character of the text is in neither JIS X 0208 nor JIS X 0201: U+00FC ü"),
              std::string::npos)
        << sjis.err;
}

TEST(glyphport_sources, a_half_width_yen_sign_is_selected_named_and_never_cut)
{
    // ASCII 8 dots wide, the yen sign and overline full-width, as some
    // Japanese fonts draw them.
    std::vector<bdf_glyph> wide = bdf_box_glyphs(0x20, 0x7E, 8, 16, 2);
    wide.push_back(bdf_box_glyph(0xA5, 16, 16, 2, 0xA5));
    wide.push_back(bdf_box_glyph(0x203E, 16, 16, 2, 0x203E));
    wide.push_back(bdf_box_glyph(0x4E9C, 16, 16, 2, 0x4E9C));
    scratch_dir dir;
    write_text(dir / "wide.bdf", bdf_font("ISO10646", "1", 16, 14, 2, wide));
    const full_run_result run = glyphport(dir, {"--half", "--text", "A¥~\\", "wide.bdf", "h.fnt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "glyphport: wide.bdf: warning: 1 character is full-width in the font and left out of the "
                       "half-width cell (--ascii takes \\ and ~): U+00A5 ¥\n"
                       "glyphport: wide.bdf: warning: 2 characters of the text are in neither JIS X 0208 nor "
                       "JIS X 0201 (--ascii puts \\ and ~ at 0x5C and 0x7E): U+005C \\, U+007E ~\n");
    const bytes font = read_file(dir / "h.fnt");
    EXPECT_EQ(part(font, 17 + 16 * 0x5C, 16), bytes(16)) << "no half of a yen sign";
    EXPECT_EQ(part(font, 17 + 16 * 0x41, 16), bits_of(wide[0x41 - 0x20]));
    // A full-width set tells the yen sign of the text as the half-width set's.
    const full_run_result full = glyphport(dir, {"-v", "--full", "--text", "亜¥", "wide.bdf", "f.fnt"});
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.err.find("neither"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("1 character of the text belongs to the half-width set: U+00A5 ¥"), std::string::npos)
        << full.err;
    // --ascii takes the backslash and tilde.
    ASSERT_EQ(glyphport(dir, {"--half", "--ascii", "--text", "~\\", "wide.bdf", "a.fnt"}).status, 0);
    EXPECT_EQ(part(read_file(dir / "a.fnt"), 17 + 16 * 0x5C, 16), bits_of(wide[0x5C - 0x20]));
    // A Unicode BDF of the half-width cell names it too and keeps the rest.
    const full_run_result bdf_run = glyphport(dir, {"--half", "--encoding", "unicode", "--text", "A¥~\\", "wide.bdf", "h.bdf"});
    ASSERT_EQ(bdf_run.status, 0) << bdf_run.err;
    EXPECT_NE(bdf_run.err.find("left out of the half-width cell: U+00A5 ¥"), std::string::npos) << bdf_run.err;
    const std::string bdf = run_program("/bin/cat", {(dir / "h.bdf").string()}).out;
    EXPECT_NE(bdf.find("CHARS 3\n"), std::string::npos) << bdf.substr(0, 600);

    // Where the font's yen sign fits, the text's ¥ selects 0x5C, and a
    // Unicode BDF holds all four characters.
    std::vector<bdf_glyph> narrow = bdf_box_glyphs(0x20, 0x7E, 8, 16, 2);
    narrow.push_back(bdf_box_glyph(0xA5, 8, 16, 2, 0xA5));
    write_text(dir / "narrow.bdf", bdf_font("ISO10646", "1", 16, 14, 2, narrow));
    ASSERT_EQ(glyphport(dir, {"--half", "--text", "¥", "narrow.bdf", "y.fnt"}).status, 0);
    EXPECT_EQ(part(read_file(dir / "y.fnt"), 17 + 16 * 0x5C, 16), bits_of(narrow.back()));
    ASSERT_EQ(glyphport(dir, {"--half", "--encoding", "unicode", "--text", "A¥~\\", "narrow.bdf", "n.bdf"}).status, 0);
    const std::string all = run_program("/bin/cat", {(dir / "n.bdf").string()}).out;
    for (const char* code : {"65", "92", "126", "165"})
        EXPECT_NE(all.find("ENCODING " + std::string(code) + "\n"), std::string::npos) << code;

    // A JIS X 0201 font's 0x5C is its yen sign, in a text and in Unicode.
    write_text(dir / "roman.bdf", bdf_font("JISX0201.1976", "0", 16, 14, 2, bdf_box_glyphs(0x20, 0x7E, 8, 16, 2)));
    ASSERT_EQ(glyphport(dir, {"--text", "¥", "--encoding", "unicode", "roman.bdf", "r.bdf"}).status, 0);
    const std::string roman = run_program("/bin/cat", {(dir / "r.bdf").string()}).out;
    EXPECT_NE(roman.find("CHARS 1\nSTARTCHAR"), std::string::npos) << roman.substr(0, 600);
    EXPECT_NE(roman.find("ENCODING 165\n"), std::string::npos);
}

TEST(glyphport_sources, a_map_of_every_code_point_to_one_glyph_costs_no_more_than_the_font_holds)
{
    // The fuzz seed's font: a TrueType font of one glyph whose map (format
    // 13) gives it to all 1,114,112 code points; its first four bytes are the
    // fuzzer's options.
    const bytes seed = read_file(fs::path(FUZZ_DIR) / "corpus" / "glyphport" / "ttf-every-code");
    ASSERT_GT(seed.size(), 4u);
    scratch_dir dir;
    write_file(dir / "every.ttf", bytes(seed.begin() + 4, seed.end()));
    const full_run_result run = glyphport(dir, {"--size", "16", "--encoding", "unicode", "every.ttf", "out.bdf"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: the character map holds 1103223 codes more than the font has glyphs for: "
                           "they are left out"),
              std::string::npos)
        << run.err;
    const std::string bdf = run_program("/bin/cat", {(dir / "out.bdf").string()}).out;
    EXPECT_NE(bdf.find("CHARS 8840\n"), std::string::npos) << "twice the glyphs and the plane's cells";
}

TEST(glyphport_sources, a_strike_glyph_of_no_dots_is_measured_as_blank)
{
    // The fuzz seed's font: a PCF strike one of whose glyphs has rows but
    // no width, so its bitmap has no bytes; measuring its ink read before
    // the bitmap. Its first four bytes are the fuzzer's options.
    const bytes seed = read_file(fs::path(FUZZ_DIR) / "corpus" / "glyphport" / "pcf-zero-width-glyph");
    ASSERT_GT(seed.size(), 4u);
    scratch_dir dir;
    write_file(dir / "strike.pcf", bytes(seed.begin() + 4, seed.end()));
    for (const char* output : {"out.fnt", "out.bdf"}) {
        const full_run_result run = glyphport(dir, {"strike.pcf", output});
        EXPECT_EQ(run.status, 0) << output << ": " << run.err;
    }
}

}  // namespace
