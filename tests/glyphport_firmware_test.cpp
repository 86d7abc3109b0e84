// glyphport for a user interface on a board: both widths of a text from one
// command, the C code that draws its strings, built as firmware builds it and
// held dot by dot to the FONTX2 glyphs, and the preview picture of the text.
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "char_codes.h"
#include "font_models.h"
#include "png_decode.h"
#include "program_run.h"
#include "text_characters.h"

namespace {

namespace fs = std::filesystem;

const std::string ipa_gothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string unifont = "/usr/share/fonts/X11/misc/unifont.pcf.gz";

// The expansion ends in a GTEST_SKIP() that returns from the function it stands in, so use it in
// the test body itself: in a helper it would return from the helper alone, and the test would go
// on without the font.
#define SKIP_WITHOUT(path, package)                                                                   \
    if (!fs::exists(path))                                                                            \
    GTEST_SKIP() << (path) << " is missing; scripts/deps.sh installs " << (package)

// A user interface's strings: kanji, kana, ASCII, half-width katakana.
const std::string ui_text = "温度 25.0℃\n湿度 40%\n設定\nメニュー\nOK\nｽﾀｰﾄ\n";

// Runs in the scratch folder, so the bare file names in `args` are made there and the messages
// name them bare too, as "keeph.fnt: ..." below.
full_run_result glyphport(const scratch_dir& dir, const std::vector<std::string>& args)
{
    return run_program_in(dir.path, glyphport_path, args);
}

// These are EXPECTs, so a failed run is reported and the test goes on to its later checks. Text on
// standard error does not fail it; it is only shown when the status is not 0.
void expect_success(const full_run_result& run, const std::string& what)
{
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    EXPECT_EQ(run.out, "") << what;
}

std::string text_of(const bytes& file)
{
    return std::string(file.begin(), file.end());
}

// The bytes of the array `symbol` of a C source, as its lines of hex spell them.
bytes c_array(const std::string& source, const std::string& symbol)
{
    // The space before and the bracket after make the name exact: asked for "ui16", this passes
    // over "ui16_half[".
    const std::size_t at = source.find(" uint8_t " + symbol + "[");
    // No such array gives no bytes, which then differ from the font they are compared with.
    if (at == std::string::npos)
        return {};
    bytes out;
    // Reading starts on the line after the declaration, so a length in the brackets is not taken
    // for data, and ends at a line that begins with "};". Each step of 4 passes one "0xNN", of
    // which the two digits after "0x" are read.
    std::istringstream lines(source.substr(source.find('\n', at) + 1));
    for (std::string line; std::getline(lines, line) && line.rfind("};", 0) != 0;)
        for (std::size_t x = line.find("0x"); x != std::string::npos; x = line.find("0x", x + 4))
            out.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(x + 2, 2), nullptr, 16)));
    return out;
}

// The fonts written by --full and by --half are the reference here; the files and the C arrays of
// --both must equal them byte for byte.
TEST(glyphport_firmware, both_widths_come_from_one_command_as_from_two)
{
    SKIP_WITHOUT(ipa_gothic, "fonts-ipafont-gothic");
    scratch_dir dir;
    write_file(dir / "ui.txt", bytes(ui_text.begin(), ui_text.end()));
    const std::vector<std::string> common = {"--size", "16", "--text-file", "ui.txt", ipa_gothic};
    // Takes the options by value and puts the common arguments before them, the output last. The
    // common part already holds the input font, so options here come after it on the command line.
    const auto with = [&](std::vector<std::string> args, const std::string& output) {
        args.insert(args.begin(), common.begin(), common.end());
        args.push_back(output);
        return args;
    };
    expect_success(glyphport(dir, with({"--full"}, "full.fnt")), "full");
    expect_success(glyphport(dir, with({"--half"}, "half.fnt")), "half");
    // The second file's name is made from the first by an H before the suffix, in the case of the
    // name given: UI16H.FNT here, ui16h.fnt for the next run. The two pairs differ only in case
    // and must stay separate files.
    expect_success(glyphport(dir, with({"--both"}, "UI16.FNT")), "both");
    expect_success(glyphport(dir, with({"--both"}, "ui16.fnt")), "both, lower case");
    expect_success(glyphport(dir, with({"--both"}, "ui16.h")), "both as C");
    const bytes full = read_file(dir / "full.fnt");
    const bytes half = read_file(dir / "half.fnt");
    // A header of 17 bytes and 256 glyphs of 16 one-byte rows: 17 + 4096 = 4113, the length the C
    // header must state below.
    ASSERT_EQ(half.size(), 17u + 256 * 16);
    for (const auto& [zenkaku, hankaku] : std::vector<std::pair<std::string, std::string>>{
             {"UI16.FNT", "UI16H.FNT"}, {"ui16.fnt", "ui16h.fnt"}}) {
        EXPECT_EQ(read_file(dir / zenkaku), full) << zenkaku;
        EXPECT_EQ(read_file(dir / hankaku), half) << hankaku;
    }
    const std::string header = text_of(read_file(dir / "ui16.h"));
    EXPECT_EQ(c_array(header, "ui16"), full);
    EXPECT_EQ(c_array(header, "ui16_half"), half);
    EXPECT_NE(header.find("static const unsigned long ui16_half_length = 4113UL;\n"), std::string::npos) << header;

    // Both are written or neither: a folder where the Hankaku font would go
    // leaves the Zenkaku font as it was.
    write_file(dir / "keep.fnt", bytes{1, 2, 3});
    fs::create_directory(dir / "keeph.fnt");
    const full_run_result refused = glyphport(dir, with({"--both"}, "keep.fnt"));
    // Status 1 is a run that failed at its work; the refused command lines of the next test give
    // 2.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "glyphport: keeph.fnt: cannot write it: not a regular file\n");
    EXPECT_EQ(read_file(dir / "keep.fnt"), (bytes{1, 2, 3}));
}

// Uses a sample font of the tests' own, so it needs no installed font and is not skipped.
TEST(glyphport_firmware, both_widths_are_refused_where_they_cannot_go)
{
    scratch_dir dir;
    const std::string mincho = sample_path("shnmk16min.fnt");
    struct refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // a.txt is never written, so the case that names it passes only if the clash of options is
    // reported rather than the lacking file. The byte 0xFF can start no UTF-8 character, hence "at
    // byte 0".
    const refusal cases[] = {
        {{"--both", mincho, "out.bdf"}, "glyphport: --both writes FONTX2 or C output only\n"},
        {{"--both", "--to", "fontx2", mincho, "-"}, "glyphport: --both cannot write two fonts to standard output\n"},
        {{"--both", "--half", mincho, "out.fnt"}, "glyphport: --both and --half exclude each other\n"},
        {{"--draw", mincho, "out.fnt"}, "glyphport: --draw adds to C output only\n"},
        {{"--preview", "x", mincho, "out.fnt"}, "glyphport: --preview draws a PNG output only\n"},
        {{"--preview", "x", "--preview-file", "a.txt", mincho, "out.png"},
         "glyphport: --preview and --preview-file exclude each other\n"},
        {{"--preview-file", "-", "--text-file", "-", mincho, "out.png"},
         "glyphport: standard input cannot give both texts\n"},
        {{"--preview", "\xff", mincho, "out.png"}, "glyphport: --preview is not UTF-8 at byte 0\n"},
    };
    for (const refusal& c : cases) {
        const full_run_result run = glyphport(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        // Only the first line is compared, so more may follow it. Without a newline, find() gives
        // npos, npos + 1 is 0, and the empty string fails the comparison.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message);
    }
    // A refusal must come before an output is created, even an empty one.
    EXPECT_TRUE(list_dir(dir.path).empty());
}

// A string drawn as the device draws it, from the FONTX2 files: each
// character's glyph from the Hankaku font where it is a kept character of
// JIS X 0201, else from the Zenkaku font where its CodeTable holds it, else
// nothing; `set` holds the image's rows as the drawing code fills them.
struct drawn_text {
    // One bit a dot, the leftmost dot of a byte in its highest bit, `stride` bytes to a row.
    std::vector<std::uint8_t> image;
    // The widths in dots of the glyphs found, counted in full even where the image's edge cuts
    // them off.
    long advance = 0;
};

// `kept` must be in rising order for the binary search. A row of `width` dots must fit in `stride`
// bytes, since writes are held only to width and height: a wider one would run on into the next
// row.
drawn_text draw_as_device(const bytes& zenkaku, const bytes& hankaku, const std::vector<std::int32_t>& kept,
                          const std::string& text, int width, int height, int stride, int x, int y)
{
    drawn_text out;
    // Bytes and bits past `width` stay 0, so the comparison also finds dots the C code puts into
    // the unused end of a row.
    out.image.assign(static_cast<std::size_t>(stride * height), 0);
    const std::span utf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::int32_t c = 0;
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        // The length of the character at `at`, with its code put into `c`. A length of 0 has to
        // end the loop, because `at` would not move on.
        length = static_cast<std::size_t>(utf8_scalar(utf8.subspan(at), c));
        if (length == 0)
            break;
        // The Hankaku font has a cell for each of the 256 codes, kept or not, so the font alone
        // cannot tell that a character such as Z was left out; the list of kept characters does.
        const bool is_kept = std::binary_search(kept.begin(), kept.end(), c);
        const std::int32_t single = unicode_to_jis0201(c);
        const std::int32_t jis = unicode_to_jis0208(c);
        const bytes* font = nullptr;
        model::glyph_place place;
        if (single >= 0 && is_kept) {
            font = &hankaku;
            place = model::fontx2_glyph(hankaku, single);
        } else if (jis >= 0) {
            font = &zenkaku;
            place = model::fontx2_glyph(zenkaku, jis);
        }
        // Leaves before the advance grows, so a character without a glyph takes no room and the
        // next one closes up.
        if (font == nullptr || !place.found)
            continue;
        // Bytes 14 and 15 of a FONTX2 header are the glyph's width and height in dots.
        const int glyph_width = (*font)[14];
        const int glyph_height = (*font)[15];
        for (int row = 0; row < glyph_height; ++row)
            for (int dot = 0; dot < glyph_width; ++dot) {
                // Glyph rows are whole bytes. In a font 16 dots wide, dot 9 of row 2 is in byte
                // first + 2 * 2 + 1, under the mask 0x80 >> 1 = 0x40.
                const std::uint8_t bits =
                    (*font)[static_cast<std::size_t>(place.first + row * ((glyph_width + 7) / 8) + dot / 8)];
                // Signed, since a string may start left of or above the image. Each dot is tested
                // by itself, so a glyph is cut and not dropped: at x = -7, dots 0 to 6 of the
                // first glyph are lost and dot 7 lands in column 0.
                const long to_x = x + out.advance + dot;
                const long to_y = y + row;
                if ((bits & (0x80 >> (dot % 8))) != 0 && to_x >= 0 && to_x < width && to_y >= 0 && to_y < height)
                    out.image[static_cast<std::size_t>(to_y * stride + to_x / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (to_x % 8));
            }
        out.advance += glyph_width;
    }
    return out;
}

// The strings the program draws: every kind of character, one the font
// lacks (a snowman) and one that was not kept (Z), and two that start left
// of and run past the image's edges.
struct ui_string {
    std::string text;
    // The top left corner of the first glyph's cell, in dots; not the baseline.
    int x, y;
};
// The order counts: the test expects the first string's advance on the first line printed. The
// last string is 2 * 8 + 4 * 16 = 80 dots wide and from x = 150 would reach 230, past the image's
// 171.
const ui_string ui_strings[] = {
    {"温度 25.0℃", 3, 2}, {"メニュー", 0, 0}, {"ｽﾀｰﾄ OK", 5, 1}, {"設定☃Z%", 1, 3}, {"湿度 40%", -7, -5}, {"OKメニュー", 150, 10},
};
// 171 = 21 * 8 + 3, so the last byte in use holds three dots of the image and five bits that must
// stay 0.
constexpr int image_width = 171;  // dots: not whole bytes
// Lower than 10 + 16, so the last string is cut at the bottom as well as at the right.
constexpr int image_height = 20;
// A row needs 22 bytes; the spare one shows whether the code steps by the stride or by the width.
constexpr int image_stride = 23;  // bytes: more than a row needs

// A C program that draws each string into an image of its own and prints
// the advance and the image's bytes in hex, a line each.
std::string drawing_program(const std::string& symbol)
{
    // The program neither includes nor declares the drawing function or uint8_t; the caller puts
    // that in front, which lets one text serve all the builds.
    std::string program = "#include <stdio.h>\n#include <string.h>\n\n";
    program += "static uint8_t image[" + std::to_string(image_stride * image_height) + "];\n\n";
    program += "static void show(const char *text, long x, long y)\n{\n    size_t i;\n";
    // The image is cleared for each string, so no dots remain from the one before. The
    // declarations stand ahead of the statements because the program is also built as C89.
    program += "    long advance;\n    memset(image, 0, sizeof image);\n";
    program += "    advance = " + symbol + "_draw(image, " + std::to_string(image_stride) + ", " +
               std::to_string(image_width) + ", " + std::to_string(image_height) + ", x, y, text);\n";
    // Two lines a string, the advance and then the image, which the test reads back in pairs.
    program += "    printf(\"%ld\\n\", advance);\n    for (i = 0; i < sizeof image; ++i)\n";
    program += "        printf(\"%02x\", image[i]);\n    printf(\"\\n\");\n}\n\n";
    program += "int main(void)\n{\n";
    for (const ui_string& s : ui_strings) {
        std::string literal;
        // Each byte becomes an octal escape, so 温 is \346\270\251 and the source is plain ASCII.
        // An octal escape ends after three digits, so a digit after it cannot be drawn in, as it
        // would be with \x. The loop variable is unsigned, or bytes from 0x80 up would print as
        // negative numbers widened to int.
        for (const unsigned char c : s.text) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            literal += escaped;
        }
        program += "    show(\"" + literal + "\", " + std::to_string(s.x) + ", " + std::to_string(s.y) + ");\n";
    }
    program += "    return 0;\n}\n";
    return program;
}

// Must spell bytes as the generated program's printf does, two lower-case digits without spaces,
// since the two strings are compared as they are.
std::string hex_of(const std::vector<std::uint8_t>& image)
{
    std::string out;
    for (const std::uint8_t byte : image) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

TEST(glyphport_firmware, drawing_code_builds_as_firmware_does_and_draws_the_fonts_glyphs)
{
    SKIP_WITHOUT(ipa_gothic, "fonts-ipafont-gothic");
    scratch_dir dir;
    // Looks for both compilers, since two of the builds are C and two are C++.
    if (run_program("/bin/sh", {"-c", "command -v cc && command -v c++"}).status != 0)
        GTEST_SKIP() << "no C or C++ compiler";
    write_file(dir / "ui.txt", bytes(ui_text.begin(), ui_text.end()));
    const std::vector<std::string> common = {"--size", "16", "--both", "--text-file", "ui.txt", ipa_gothic};
    // One set of options gives the FONTX2 pair that serves as reference and the two C forms under
    // test. --draw is left out for the .FNT, where it would be refused.
    for (const std::string output : {"UI16.FNT", "ui16.h", "ui16.c"}) {
        std::vector<std::string> args = common;
        if (output != "UI16.FNT")
            args.push_back("--draw");
        args.push_back(output);
        expect_success(glyphport(dir, args), output);
    }
    // The drawing program alone, without any declaration of ui16_draw; the two sources below each
    // put their own in front.
    const std::string header = drawing_program("ui16");
    // The header twice in one file, and in a second file of the same program.
    const std::string with_header = "#include \"ui16.h\"\n#include \"ui16.h\"\n" + header;
    // Linked with with_header.c, this fails if the header defines anything with external linkage,
    // as that would be defined twice. It uses one array and does not draw, so with -Werror the
    // unused drawing code must not raise a warning either.
    const std::string other = "#include \"ui16.h\"\nint other(void);\nint other(void) { return ui16_half[0]; }\n";
    // The source file compiled alone, declared as a firmware's own header would.
    const std::string with_source = "#include <stddef.h>\n#include <stdint.h>\n"
                                    "long ui16_draw(uint8_t *image, size_t stride, long width, long height, "
                                    "long x, long y, const char *text);\n" +
                                    header;
    write_file(dir / "with_header.c", bytes(with_header.begin(), with_header.end()));
    write_file(dir / "other.c", bytes(other.begin(), other.end()));
    write_file(dir / "with_source.c", bytes(with_source.begin(), with_source.end()));
    const std::string c89 = "cc -std=c89 -Wall -Wextra -pedantic -Werror ";
    // -x c++ has the .c files read as C++. It holds for all the inputs after it, so the last build
    // needs -x none before ui16.o, or the object would be compiled as source.
    const std::string cxx = "c++ -x c++ -Wall -Wextra -pedantic -Werror ";
    std::vector<std::string> printed;
    for (const std::string& build :
         {c89 + "with_header.c other.c -o a", cxx + "with_header.c other.c -o a",
          c89 + "-c ui16.c -o ui16.o && " + c89 + "with_source.c ui16.o -o a",
          cxx + "-c ui16.c -o ui16.o && " + cxx + "with_source.c -x none ui16.o -o a"}) {
        // The steps are joined by &&, so ./a runs only if the build before it succeeded and not as
        // a program left by an earlier round.
        const run_result built = run_in(dir, "/bin/sh", {"-c", build + " 2>&1 && ./a"});
        ASSERT_EQ(built.status, 0) << build << "\n" << built.out.substr(0, 2000);
        printed.push_back(built.out);
    }
    // The four outputs must be the same, so holding the first to the fonts below holds them all.
    for (const std::string& out : printed)
        EXPECT_EQ(out, printed[0]);

    // Every dot as the FONTX2 fonts hold it.
    const bytes zenkaku = read_file(dir / "UI16.FNT");
    const bytes hankaku = read_file(dir / "UI16H.FNT");
    // The same text the fonts were cut down to, so this list says which half-width cells were
    // filled on purpose.
    const std::vector<std::int32_t> kept =
        characters_of_text(std::span(reinterpret_cast<const std::uint8_t*>(ui_text.data()), ui_text.size())).characters;
    std::istringstream lines(printed[0]);
    for (const ui_string& s : ui_strings) {
        const drawn_text expected =
            draw_as_device(zenkaku, hankaku, kept, s.text, image_width, image_height, image_stride, s.x, s.y);
        std::string advance, image;
        std::getline(lines, advance);
        std::getline(lines, image);
        EXPECT_EQ(advance, std::to_string(expected.advance)) << s.text;
        EXPECT_EQ(image, hex_of(expected.image)) << s.text;
    }
    // Kanji and kana 16 dots, ASCII and half-width katakana 8; the snowman
    // and the Z take no room.
    EXPECT_EQ(printed[0].substr(0, printed[0].find('\n')), "88");
    // An advance stands alone on its line, while an image line has 460 * 2 = 920 digits, so these
    // searches cannot match inside an image. 64 is four kana, 56 seven half-width characters, 40
    // two kanji and a percent sign.
    EXPECT_NE(printed[0].find("\n64\n"), std::string::npos);
    EXPECT_NE(printed[0].find("\n56\n"), std::string::npos);
    EXPECT_NE(printed[0].find("\n40\n"), std::string::npos);
}

TEST(glyphport_firmware, lookup_finds_the_yen_sign_and_overline_where_the_half_width_font_has_them)
{
    SKIP_WITHOUT(unifont, "xfonts-unifont");
    scratch_dir dir;
    if (run_program("/bin/sh", {"-c", "command -v cc"}).status != 0)
        GTEST_SKIP() << "no C compiler";
    expect_success(glyphport(dir, {"--half", "--draw", unifont, "half.h"}), "half");
    expect_success(glyphport(dir, {"--half", unifont, "half.fnt"}), "half");
    // Prints a glyph's width, height, offset from the start of the array and rows, or "none" for a
    // null pointer. The offset shows which cell was found, even where two cells look alike.
    const std::string program =
        "#include <stdio.h>\n#include \"half.h\"\n"
        "static void show(unsigned long c)\n{\n    unsigned w = 0, h = 0, i;\n"
        "    const uint8_t *g = half_glyph(c, &w, &h);\n    if (g == 0) { printf(\"none\\n\"); return; }\n"
        "    printf(\"%u %u %ld \", w, h, (long)(g - half));\n"
        "    for (i = 0; i < (w + 7) / 8 * h; ++i) printf(\"%02x\", g[i]);\n    printf(\"\\n\");\n}\n"
        "int main(void)\n{\n    show(0xA5); show(0x203E); show(0x5C); show(0x7E); show(0xFF71); show(0x41);\n"
        "    show(0x3042); show(0x110000UL);\n    return 0;\n}\n";
    write_file(dir / "main.c", bytes(program.begin(), program.end()));
    const run_result run =
        run_in(dir, "/bin/sh", {"-c", "cc -std=c89 -Wall -Wextra -pedantic -Werror main.c -o a 2>&1 && ./a"});
    ASSERT_EQ(run.status, 0) << run.out;
    const bytes font = read_file(dir / "half.fnt");
    // The line expected for a cell: glyphs of 16 bytes follow the 17-byte header, so 0x5C is at 17
    // + 16 * 92 = 1489.
    const auto glyph_line = [&](int code) {
        std::string line = "8 16 " + std::to_string(17 + 16 * code) + " ";
        for (int i = 0; i < 16; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", font[static_cast<std::size_t>(17 + 16 * code + i)]);
            line += pair;
        }
        return line + "\n";
    };
    // In the order of the calls: U+00A5 and U+203E are found at 0x5C and 0x7E, so the backslash
    // and tilde themselves give none. U+FF71 is at 0xB1 and A at its own code; hiragana has no
    // half-width cell, and 0x110000 is past Unicode's last code.
    EXPECT_EQ(run.out, glyph_line(0x5C) + glyph_line(0x7E) + "none\nnone\n" + glyph_line(0xB1) + glyph_line(0x41) +
                           "none\nnone\n");
}

// A font of one width draws its preview with that width, as it does when
// the width is named.
TEST(glyphport_firmware, preview_of_a_font_of_one_width_draws_with_it)
{
    // Holds characters of both widths, so each font lacks some of them, and a line end of two
    // bytes.
    const std::string shown = "abc ｱｲ 漢\r\nOK";
    for (const auto& [font, width] : {std::pair{"shnm8x16r.fnt", "--half"}, std::pair{"shnmk16min.fnt", "--full"}}) {
        scratch_dir dir;
        expect_success(glyphport(dir, {"--preview", shown, sample_path(font), "either.png"}), font);
        expect_success(glyphport(dir, {"--preview", shown, width, sample_path(font), "named.png"}), font);
        EXPECT_EQ(read_file(dir / "either.png"), read_file(dir / "named.png")) << font;
    }
}

TEST(glyphport_firmware, preview_draws_the_text_with_both_widths_on_one_baseline)
{
    SKIP_WITHOUT(ipa_gothic, "fonts-ipafont-gothic");
    scratch_dir dir;
    write_file(dir / "ui.txt", bytes(ui_text.begin(), ui_text.end()));
    // Drawn with the characters of ui.txt only. The snowman is not among them and must take no
    // room in the picture.
    const std::string shown = "温度 25.0℃\nｽﾀｰﾄ OK☃";
    write_file(dir / "shown.txt", bytes(shown.begin(), shown.end()));
    const std::vector<std::string> common = {"--size", "16", "--text-file", "ui.txt", ipa_gothic};
    auto with = [&](std::vector<std::string> more, const std::string& output) {
        std::vector<std::string> args = common;
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(output);
        return args;
    };
    expect_success(glyphport(dir, with({"--both"}, "UI16.FNT")), "fonts");
    expect_success(glyphport(dir, with({"--preview", shown, "--scale", "3"}, "preview.png")), "preview");
    expect_success(glyphport(dir, with({"--preview-file", "shown.txt", "--scale", "3"}, "file.png")), "preview file");
    const bytes png = read_file(dir / "preview.png");
    // Equal files, so decoding one of them checks both ways of giving the text.
    EXPECT_EQ(read_file(dir / "file.png"), png);
    const decoded_png picture = decode_png(png);
    ASSERT_TRUE(picture.ok) << picture.error;

    // Each line as the device draws it, a margin of one dot about them.
    const bytes zenkaku = read_file(dir / "UI16.FNT");
    const bytes hankaku = read_file(dir / "UI16H.FNT");
    const std::vector<std::int32_t> kept =
        characters_of_text(std::span(reinterpret_cast<const std::uint8_t*>(ui_text.data()), ui_text.size())).characters;
    // 200 dots are more than either line needs (88 and 56), so nothing is cut here; 25 is the
    // stride, 200 / 8.
    const drawn_text first = draw_as_device(zenkaku, hankaku, kept, "温度 25.0℃", 200, 16, 25, 0, 0);
    const drawn_text second = draw_as_device(zenkaku, hankaku, kept, "ｽﾀｰﾄ OK☃", 200, 16, 25, 0, 0);
    // The longer line sets the width: 88 dots give a picture of (88 + 2) * 3 = 270 pixels by (32 +
    // 2) * 3 = 102.
    const long width = std::max(first.advance, second.advance);
    ASSERT_EQ(picture.width, (width + 2) * 3);
    ASSERT_EQ(picture.height, (2 * 16 + 2) * 3);
    int differences = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Three pixels make a dot and the first dot is margin: x from 0 to 2 gives -1, and x
            // from 3 to 5 gives 0.
            const int dot_x = x / 3 - 1;
            const int dot_y = y / 3 - 1;
            bool ink = false;
            if (dot_x >= 0 && dot_x < width && dot_y >= 0 && dot_y < 32) {
                const drawn_text& line = dot_y < 16 ? first : second;
                ink = (line.image[static_cast<std::size_t>((dot_y % 16) * 25 + dot_x / 8)] & (0x80 >> (dot_x % 8))) != 0;
            }
            // A pixel of 0 is ink. Differences are counted and checked once, so a wrong picture
            // gives one failure and not thousands.
            differences += (picture.at(x, y) == 0) != ink;
        }
    EXPECT_EQ(differences, 0);
}

}  // namespace
