// Fonts made to hurt glyphport: a small file that asks FreeType for
// gigabytes, compression nested to make every seek start over, a BDF that
// FreeType refuses. Each costs what its size warrants and fails, if it fails,
// with the reason.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "font_builders.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// glyphport under `ulimit -v` (where the sanitizers leave room for one) and
// `ulimit -t 5`, both far above what the input warrants.
full_run_result limited_glyphport(const scratch_dir& dir, const std::string& args)
{
    const std::string memory = !address_sanitizer ? "ulimit -v 1000000; " : "";
    return run_program_in(dir.path, "/bin/sh", {"-c", memory + "ulimit -t 5; '" + glyphport_path + "' " + args});
}

void write_text(const fs::path& path, const std::string& text)
{
    write_file(path, bytes(text.begin(), text.end()));
}

void gzip_file(const fs::path& from, const fs::path& to)
{
    ASSERT_EQ(run_program("/bin/sh", {"-c", "gzip -c -n < '" + from.string() + "' > '" + to.string() + "'"}).status,
              0);
}

// Glyphs that each declare a box of 2040 x 256 dots and hold no rows: a
// dozen bytes of text for a quarter of a megabyte of FreeType's memory.
std::string huge_box_bdf(int glyphs)
{
    std::string text = "STARTFONT 2.1\nFONT -test-huge-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
                       "SIZE 16 75 75\nFONTBOUNDINGBOX 2040 256 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 14\n"
                       "FONT_DESCENT 2\nENDPROPERTIES\nCHARS " + std::to_string(glyphs) + "\n";
    for (int i = 0; i < glyphs; ++i)
        text += "STARTCHAR g\nENCODING " + std::to_string(0x4E00 + i) + "\nSWIDTH 500 0\nDWIDTH 8 0\n"
                "BBX 2040 256 0 0\nBITMAP\nENDCHAR\n";
    return text + "ENDFONT\n";
}

TEST(HostileFonts, AHugeBoxInASmallFileIsRefusedWithinFreeTypesBudget)
{
    scratch_dir dir;
    write_text(dir / "huge.bdf", huge_box_bdf(20000));
    write_text(dir / "huger.bdf", huge_box_bdf(60000));
    gzip_file(dir / "huger.bdf", dir / "huger.bdf.gz");
    for (const char* name : {"huge.bdf", "huger.bdf.gz"}) {
        const full_run_result r = limited_glyphport(dir, std::string(name) + " out.fnt");
        EXPECT_EQ(r.status, 1) << name;
        const std::string head = "glyphport: " + std::string(name) + ": the font needs more memory than ";
        EXPECT_TRUE(r.err.starts_with(head) && r.err.ends_with(" MiB\n")) << r.err;
        EXPECT_FALSE(fs::exists(dir / "out.fnt")) << name;
    }
}

// A PCF font of `glyphs` glyphs of `side` x `side` inked dots, U+4E00 on,
// whose metrics all point at one bitmap: a file of one glyph's bytes that
// declares them all. Little-endian tables, rows padded to bytes.
bytes shared_bitmap_pcf(int glyphs, int side)
{
    const auto le = [](bytes& to, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const auto metric = [&](bytes& to, int ascent, int descent) {
        for (const int value : {0, side, side, ascent, descent, 0})
            le(to, static_cast<std::uint32_t>(value), 2);
    };
    // The names and values, each ended by a zero byte ("\0" "1": not "\01").
    const std::string strings("CHARSET_REGISTRY\0ISO10646\0CHARSET_ENCODING\0" "1\0", 45);
    bytes properties;
    le(properties, 0, 4);  // format
    le(properties, 2, 4);
    for (const auto& [name, value] : {std::pair{0u, 17u}, std::pair{26u, 43u}}) {
        le(properties, name, 4);
        properties.push_back(1);  // a string
        le(properties, value, 4);
    }
    properties.insert(properties.end(), 2, 0);  // two properties padded to four
    le(properties, static_cast<std::uint32_t>(strings.size()), 4);
    properties.insert(properties.end(), strings.begin(), strings.end());
    bytes accelerators;
    le(accelerators, 0, 4);
    accelerators.insert(accelerators.end(), 8, 0);
    for (const int value : {side - 2, 2, 0})
        le(accelerators, static_cast<std::uint32_t>(value), 4);
    metric(accelerators, side - 2, 2);
    metric(accelerators, side - 2, 2);
    bytes metrics;
    le(metrics, 0, 4);
    le(metrics, static_cast<std::uint32_t>(glyphs), 4);
    for (int i = 0; i < glyphs; ++i)
        metric(metrics, side - 2, 2);
    const std::size_t glyph_size = static_cast<std::size_t>((side + 7) / 8) * static_cast<std::size_t>(side);
    bytes bitmaps;
    le(bitmaps, 0, 4);
    le(bitmaps, static_cast<std::uint32_t>(glyphs), 4);
    for (int i = 0; i < glyphs; ++i)
        le(bitmaps, 0, 4);
    for (int i = 0; i < 4; ++i)
        le(bitmaps, static_cast<std::uint32_t>(glyph_size), 4);
    bitmaps.insert(bitmaps.end(), glyph_size, 0xFF);
    bytes encodings;
    le(encodings, 0, 4);
    const int rows = (glyphs + 255) / 256;
    for (const int value : {0, 255, 0x4E, 0x4E + rows - 1, 0})
        le(encodings, static_cast<std::uint32_t>(value), 2);
    for (int i = 0; i < rows * 256; ++i)
        le(encodings, i < glyphs ? static_cast<std::uint32_t>(i) : 0xFFFF, 2);
    const std::pair<std::uint32_t, const bytes*> tables[] = {
        {1, &properties}, {2, &accelerators}, {4, &metrics}, {8, &bitmaps}, {32, &encodings}};
    bytes font = {1, 'f', 'c', 'p'};
    le(font, 5, 4);
    std::uint32_t at = 8 + 5 * 16;
    for (const auto& [type, table] : tables) {
        le(font, type, 4);
        le(font, 0, 4);
        le(font, static_cast<std::uint32_t>(table->size()), 4);
        le(font, at, 4);
        at += static_cast<std::uint32_t>((table->size() + 3) / 4 * 4);
    }
    for (const auto& [type, table] : tables) {
        font.insert(font.end(), table->begin(), table->end());
        font.insert(font.end(), (4 - table->size() % 4) % 4, 0);
    }
    return font;
}

// Every glyph loses ink in the cell, so each is kept whole while the cell is
// chosen: copies the file does not hold count against the budget.
TEST(HostileFonts, GlyphsSharingOneBitmapAreRefusedWithinTheBudget)
{
    scratch_dir dir;
    write_file(dir / "shared.pcf", shared_bitmap_pcf(2, 64));
    const full_run_result small = limited_glyphport(dir, "--to bdf shared.pcf small.bdf");
    ASSERT_EQ(small.status, 0) << small.err;  // the font is read as a font
    write_file(dir / "shared.pcf", shared_bitmap_pcf(300, 2048));
    const full_run_result r = limited_glyphport(dir, "--to bdf shared.pcf out.bdf");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("glyphport: shared.pcf: the font needs more memory than ")) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.bdf"));
}

TEST(HostileFonts, ABdfThatFreeTypeRefusesGetsFreeTypesReason)
{
    const std::string good = bdf_font("ISO10646", "1", 16, 14, 2, bdf_box_glyphs(0x41, 0x43, 8, 16, 2));
    std::string long_comment = good;
    long_comment.insert(long_comment.find('\n') + 1, "COMMENT " + std::string(1 << 20, 'x') + "\n");
    std::string no_endchar = good;
    no_endchar.erase(no_endchar.find("ENDCHAR\n"), 8);
    scratch_dir dir;
    for (const auto& [name, text] : {std::pair{"comment.bdf", long_comment}, std::pair{"endchar.bdf", no_endchar}}) {
        write_text(dir / name, text);
        const full_run_result r = run_program_in(dir.path, glyphport_path, {name, "out.fnt"});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_TRUE(r.err.starts_with("glyphport: " + std::string(name) + ": FreeType refuses it: ")) << r.err;
    }
}

// Layers of gzip and LZW, each inflated once: the same glyphs as the plain
// font, within a CPU limit that inflating again at every seek would pass
// many times over on a large font.
TEST(HostileFonts, NestedCompressionIsInflatedOnceALayer)
{
    scratch_dir dir;
    write_text(dir / "font.bdf", bdf_font("ISO10646", "1", 16, 14, 2, bdf_box_glyphs(0x3042, 0x3093, 16, 16, 2)));
    write_file(dir / "font.bdf.Z", lzw_compress(read_file(dir / "font.bdf")));
    gzip_file(dir / "font.bdf.Z", dir / "font.bdf.Z.gz");
    std::vector<std::pair<std::string, std::string>> packed = {{"font.bdf", "font.bdf.Z"}, {"font.bdf", "font.bdf.Z.gz"}};
    const fs::path unifont = "/usr/share/fonts/X11/misc/unifont.pcf.gz";
    if (fs::exists(unifont)) {
        fs::copy_file(unifont, dir / "unifont.pcf.gz");
        gzip_file(dir / "unifont.pcf.gz", dir / "unifont.pcf.gz.gz");
        ASSERT_EQ(run_program("/bin/sh", {"-c", "cd '" + dir.path.string() + "' && gzip -dc unifont.pcf.gz > unifont.pcf"})
                      .status,
                  0);
        write_file(dir / "unifont.pcf.Z", lzw_compress(read_file(dir / "unifont.pcf")));
        packed.insert(packed.end(), {{"unifont.pcf.gz", "unifont.pcf.gz.gz"}, {"unifont.pcf.gz", "unifont.pcf.Z"}});
    } else {
        std::printf("unifont.pcf.gz is not installed: only the small font is tried\n");
    }
    for (const auto& [plain, nested] : packed) {
        const full_run_result expected = limited_glyphport(dir, plain + " plain.fnt");
        ASSERT_EQ(expected.status, 0) << plain << ": " << expected.err;
        const full_run_result r = limited_glyphport(dir, nested + " nested.fnt");
        EXPECT_EQ(r.status, 0) << nested << ": " << r.err;
        EXPECT_EQ(read_file(dir / "nested.fnt"), read_file(dir / "plain.fnt")) << nested;
    }
}

TEST(HostileFonts, CompressionDeeperThanAnyFontIsRefused)
{
    scratch_dir dir;
    write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
    std::string name = "font.fnt";
    for (int layer = 0; layer < 5; ++layer) {
        gzip_file(dir / name, dir / (name + ".gz"));
        name += ".gz";
    }
    const full_run_result r = run_program_in(dir.path, glyphport_path, {name, "out.fnt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyphport: " + name + ": it is compressed more than 4 times over\n");
}

}  // namespace
