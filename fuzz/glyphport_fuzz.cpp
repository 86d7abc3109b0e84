// One input is four option bytes and a font file of any format glyphport
// reads (FONTX2, BTRON, BDF text and whatever else FreeType takes). The first
// byte chooses how the library reads it: the glyph set it gives, the FONTX2
// file written from it and its glyph sheet must hold together. The others
// choose a command line of glyphport itself, which converts the file to
// standard output: it ends with status 0 or 1, and what it writes is of the
// format asked for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "font_checks.h"
#include "fontx2_font.h"
#include "fontx2_write.h"
#include "glyph_recode.h"
#include "glyph_sheet.h"
#include "input_formats.h"
#include "png_write.h"
#include "program_run.h"
#include "programs.h"

namespace {

constexpr std::size_t head_size = 4;

// The pixel sizes the fuzzer may ask for: none, every usual one, and a few odd.
constexpr int sizes[8] = {0, 16, 8, 12, 14, 24, 10, 32};

// The first option byte, as fuzz/make_corpus.py writes it; the size comes
// from the second.
source_options options_of(std::uint8_t byte, std::uint8_t args)
{
    source_options options;
    options.width = static_cast<glyph_width>(std::min(byte & 3, 2));
    options.codes = static_cast<fontx2_coding>(std::min((byte >> 2) & 3, 2));
    options.btron = (byte & 0x10) != 0;
    constexpr int cells[4][2] = {{0, 0}, {8, 8}, {13, 17}, {24, 24}};
    options.cell_width = cells[byte >> 6][0];
    options.cell_height = cells[byte >> 6][1];
    options.size = sizes[args & 7];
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
    const font_failure result = draw_glyph_sheet(set, {.scale = 1}, sheet);
    FONT_CHECK(result == font_failure::none || result == font_failure::sheet_too_large);
    if (result != font_failure::none)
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

void check_library(std::span<const std::uint8_t> input)
{
    const std::uint8_t option_byte = input[0];
    const source_glyphs source = read_source(input.subspan(head_size), options_of(option_byte, input[1]));
    if (source.error) {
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
        // Kept: the codes that have a code point of their own; a cell that
        // repeats a lower one's character goes uncounted.
        const auto kept = std::count_if(source.set.codes.begin(), source.set.codes.end(), [&](std::int32_t code) {
            return recode_glyph_code(source.set, glyph_coding::unicode, code) >= 0;
        });
        FONT_CHECK(set.codes.size() == static_cast<std::size_t>(kept));
        FONT_CHECK(set.codes.size() + dropped <= source.set.codes.size());
    }
    if (set.codes.empty())
        return;
    fontx2_output out = fontx2_file(set, fontx2_name_of(set.name));
    FONT_CHECK(is_fontx2(out.bytes) == 1);
    FONT_CHECK(get_fontx2_declared_size(out.bytes) == static_cast<std::int64_t>(out.bytes.size()));
    FONT_CHECK(set.coding == glyph_coding::single_byte || get_fontx2_block_count(out.bytes) > 0);
    check_sheet(set);
}

std::optional<scratch_dir> scratch;
int captured = -1;  // standard output, kept in memory for each run

// The command line that bytes 1 to 3 choose: byte 1 the size (bits 0-2), the
// width (3-4: the source's, --full, --half, or for C both with the drawing
// code and for PNG a picture of a text), -v (5), the format (6-7: fontx2,
// bdf, png, c); byte 2 the
// CodeTable coding (0-1), the BDF codes (2-3), --ascii (4), --bold (5),
// --from btron (6), a range of codes (7); byte 3 the cell, or with a range
// its first row. Byte 0 adds an option where its value is one the library
// reads as another: bits 0-1 set, an option that bits 6-7 choose (--face 1,
// --jis78, --strict-jis, --text of a UI's line); bits 2-3 set, one that bits
// 4-5 choose (--compact, --hinting auto, --labels unicode, --columns 3).
std::vector<std::string> command_of(std::span<const std::uint8_t> head, const std::string& font)
{
    static const std::vector<std::string> sources[] = {
        {"--face", "1"},
        {"--jis78"},
        {"--strict-jis"},
        {"--text", "\xE6\xB8\xA9\xE5\xBA\xA6 25.0\xE2\x84\x83 \xEF\xBD\xB1 OK \xE2\x91\xA0"}};
    static const std::vector<std::string> sheets[] = {
        {"--compact"}, {"--hinting", "auto"}, {"--labels", "unicode"}, {"--columns", "3"}};
    static const char* const formats[] = {"fontx2", "bdf", "png", "c"};
    static const char* const widths[] = {nullptr, "--full", "--half", nullptr};
    static const char* const codings[] = {nullptr, "sjis", "unicode", nullptr};
    std::vector<std::string> args = {"glyphport", "--to", formats[head[1] >> 6]};
    if (const int size = sizes[head[1] & 7]; size > 0)
        args.insert(args.end(), {"--size", std::to_string(size)});
    const int width = (head[1] >> 3) & 3;
    const std::string format = args[2];
    if (widths[width] != nullptr)
        args.emplace_back(widths[width]);
    else if (width == 3 && format == "c")
        args.insert(args.end(), {"--both", "--draw"});
    else if (width == 3 && format == "png")
        args.insert(args.end(), {"--preview", "\xE6\xB8\xA9\xE5\xBA\xA6 25.0\n\xEF\xBD\xB1 OK"});
    if ((head[1] & 0x20) != 0)
        args.emplace_back("-v");
    if (const char* codes = codings[head[2] & 3])
        args.insert(args.end(), {"--codes", codes});
    if (const char* codes = codings[(head[2] >> 2) & 3])
        args.insert(args.end(), {"--encoding", std::string(codes) == "sjis" ? "jis" : codes});
    if ((head[2] & 0x10) != 0)
        args.emplace_back("--ascii");
    if ((head[2] & 0x20) != 0)
        args.emplace_back("--bold");
    if ((head[2] & 0x40) != 0)
        args.insert(args.end(), {"--from", "btron"});
    if ((head[0] & 3) == 3)
        args.insert(args.end(), sources[head[0] >> 6].begin(), sources[head[0] >> 6].end());
    if ((head[0] & 0x0C) == 0x0C)
        args.insert(args.end(), sheets[(head[0] >> 4) & 3].begin(), sheets[(head[0] >> 4) & 3].end());
    char text[16];
    if ((head[2] & 0x80) != 0) {
        // Two rows of the JIS plane, or the codes below 0x100.
        const int row = 0x20 + head[3] % 0x5F;
        std::snprintf(text, sizeof text, "%X-%X", row == 0x20 ? 0 : row << 8, row == 0x20 ? 0xFF : (row << 8) + 0x17E);
        args.insert(args.end(), {"--range", text});
    } else if (head[3] != 0) {
        std::snprintf(text, sizeof text, "%dx%d", 1 + (head[3] & 0x0F) * 2, 1 + (head[3] >> 4) * 2);
        args.insert(args.end(), {"--cell", text});
    }
    args.insert(args.end(), {font, "-"});
    return args;
}

// glyphport on the font, its output taken from standard output.
void check_program(std::span<const std::uint8_t> input)
{
    const std::string font = (scratch->path / "font").string();
    write_file(font, bytes(input.begin() + head_size, input.end()));
    std::vector<std::string> args = command_of(input.first(head_size), font);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    if (ftruncate(captured, 0) != 0 || lseek(captured, 0, SEEK_SET) != 0)
        std::abort();
    const int status = glyphport_main(static_cast<int>(argv.size()) - 1, argv.data());
    std::fflush(stdout);
    FONT_CHECK(status == 0 || status == 1);
    if (status != 0)
        return;
    const off_t size = lseek(captured, 0, SEEK_CUR);
    FONT_CHECK(size > 0);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    FONT_CHECK(pread(captured, out.data(), out.size(), 0) == size);
    const std::string format = args[2];
    if (format == "fontx2") {
        FONT_CHECK(is_fontx2(out) == 1);
        FONT_CHECK(get_fontx2_declared_size(out) == static_cast<std::int64_t>(out.size()));
    } else if (format == "bdf") {
        const std::string text(out.begin(), out.end());
        FONT_CHECK(text.starts_with("STARTFONT 2.1\n") && text.ends_with("ENDFONT\n"));
    } else if (format == "png") {
        FONT_CHECK(out.size() > 8 && out[1] == 'P' && out[2] == 'N' && out[3] == 'G');
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A RAM-backed scratch folder for the font, and standard output in
    // memory (the fuzzer's -close_fd_mask=2 throws glyphport's messages away).
    scratch.emplace(scratch_place::memory);
    captured = memfd_create("glyphport-output", 0);
    if (captured < 0 || dup2(captured, STDOUT_FILENO) < 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < head_size)
        return 0;
    try {
        check_library(std::span(data, size));
        check_program(std::span(data, size));
    } catch (const font_checks::check_failure& failure) {
        font_checks::apply_policy(failure, font_checks::breach_policy::abort);
    }
    return 0;
}
