#include "glyphharvest.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "btron_view.h"
#include "char_transfer.h"
#include "exit_status.h"
#include "fontx2_view.h"
#include "fontx2_write.h"
#include "char_codes.h"
#include "image_bytes.h"
#include "pending_file.h"
#include "program_failures.h"
#include "programs.h"
#include "system_font.h"

namespace {

// The fixed CodeTable of the full-width file: 7540 codes, 0x7F trail bytes included.
constexpr std::array<code_range, 42> zenkaku_code_table = {{
    {0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x8340, 0x83D6}, {0x8440, 0x84BE}, {0x889F, 0x88FC},
    {0x8940, 0x89FC}, {0x8A40, 0x8AFC}, {0x8B40, 0x8BFC}, {0x8C40, 0x8CFC}, {0x8D40, 0x8DFC},
    {0x8E40, 0x8EFC}, {0x8F40, 0x8FFC}, {0x9040, 0x90FC}, {0x9140, 0x91FC}, {0x9240, 0x92FC},
    {0x9340, 0x93FC}, {0x9440, 0x94FC}, {0x9540, 0x95FC}, {0x9640, 0x96FC}, {0x9740, 0x97FC},
    {0x9840, 0x98FC}, {0x9940, 0x99FC}, {0x9A40, 0x9AFC}, {0x9B40, 0x9BFC}, {0x9C40, 0x9CFC},
    {0x9D40, 0x9DFC}, {0x9E40, 0x9EFC}, {0x9F40, 0x9FFC}, {0xE040, 0xE0FC}, {0xE140, 0xE1FC},
    {0xE240, 0xE2FC}, {0xE340, 0xE3FC}, {0xE440, 0xE4FC}, {0xE540, 0xE5FC}, {0xE640, 0xE6FC},
    {0xE740, 0xE7FC}, {0xE840, 0xE8FC}, {0xE940, 0xE9FC}, {0xEA40, 0xEAFC}, {0xFA40, 0xFAFC},
    {0xFB40, 0xFBFC}, {0xFC40, 0xFC4B},
}};

// The FontName of every file harvested.
constexpr std::string_view harvest_name = "Q-LANTRA";

// The cell of a JIS code into the start of the record; a code the font has no
// cell for leaves the record as it was.
void load_cell(system_font& system, const btron_view& cells, std::int32_t jis, std::span<std::uint8_t> record)
{
    if (const std::optional<glyph_place> cell = system_font_cell(cells, jis))
        copy_glyph(system.image, *cell, record, CHAR_LOAD);
}

// Fails a write of `name`, with the reason.
int write_failed(const char* name, font_error* why)
{
    if (why != nullptr)
        *why = write_failure(name, name);
    return status_failed;
}

// make_fontx2_zenkaku_font, with the reason of a failure in `why` when it is
// not null.
int harvest_zenkaku(font_error* why)
{
    std::optional<system_font> system = load_system_font(system_font_kind::zenkaku, why);
    if (!system)
        return status_failed;
    const btron_view& cells = system->cells;
    // The system font is read unlocked: a graft replaces it in one step.
    replace_lock lock("glyphharvest");
    const char* const outputs[] = {zenkaku_fontx2_name};
    if (!lock_targets(lock, outputs))
        return status_failed;
    errno = 0;
    pending_file out;
    if (!open_pending_file(out, zenkaku_fontx2_name) ||
        !write_pending_file(out, fontx2_head(harvest_name, 16, 16, 1, zenkaku_code_table)))
        return write_failed(zenkaku_fontx2_name, why);

    for (const code_range& block : zenkaku_code_table) {
        for (std::int32_t code = block.start; code <= block.end; ++code) {
            // A code the font has no glyph for gets a blank record.
            std::array<std::uint8_t, 32> glyph{};
            load_cell(*system, cells, sjis_to_jis(code), glyph);
            if (!write_pending_file(out, glyph))
                return write_failed(zenkaku_fontx2_name, why);
        }
    }
    if (!close_pending_file(out) || !commit_pending_file(out))
        return write_failed(zenkaku_fontx2_name, why);
    return 0;
}

// make_fontx2_hankaku_font, with the reason as harvest_zenkaku gives it.
int harvest_hankaku(font_error* why)
{
    std::optional<system_font> system = load_system_font(system_font_kind::hankaku, why);
    if (!system)
        return status_failed;
    const btron_view& cells = system->cells;
    replace_lock lock("glyphharvest");
    const char* const names[] = {hankaku16_fontx2_name, hankaku19_fontx2_name};
    if (!lock_targets(lock, names))
        return status_failed;
    errno = 0;
    pending_file out16;
    pending_file out19;
    if (!open_pending_file(out16, hankaku16_fontx2_name) || !write_pending_file(out16, fontx2_head(harvest_name, 8, 16, 0)))
        return write_failed(hankaku16_fontx2_name, why);
    if (!open_pending_file(out19, hankaku19_fontx2_name) || !write_pending_file(out19, fontx2_head(harvest_name, 8, 19, 0)))
        return write_failed(hankaku19_fontx2_name, why);

    for (std::int32_t code = 0; code < 256; ++code) {
        // Rows 16-18 of the 19-dot glyph stay blank.
        std::array<std::uint8_t, 19> glyph{};
        load_cell(*system, cells, hankaku_to_jis(code), glyph);
        if (!write_pending_file(out16, std::span(glyph).first(16)))
            return write_failed(hankaku16_fontx2_name, why);
        if (!write_pending_file(out19, glyph))
            return write_failed(hankaku19_fontx2_name, why);
    }
    // Both files replace their targets, or neither does.
    pending_file* const outputs[] = {&out16, &out19};
    if (!close_pending_file(out16))
        return write_failed(hankaku16_fontx2_name, why);
    if (!close_pending_file(out19) || !commit_pending_files(outputs))
        return write_failed(hankaku19_fontx2_name, why);
    return 0;
}

// The status, with its reason on standard error when it is a failure: every
// one is about the system font or a file written.
int said(int status, const font_error& why)
{
    if (status != 0 && why)
        std::fprintf(stderr, "glyphharvest: %s: %s\n", why.about.c_str(), font_error_text(why).c_str());
    return status;
}

}  // namespace

int make_fontx2_zenkaku_font()
{
    return harvest_zenkaku(nullptr);
}

int make_fontx2_hankaku_font()
{
    return harvest_hankaku(nullptr);
}

namespace {

int run_glyphharvest(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: glyphharvest [z|h]\n");
        return status_failed;
    }
    font_error why;
    switch (argv[1][0]) {
    case 'h':
        return report_failed(said(harvest_hankaku(&why), why));
    case 'z':
        return report_failed(said(harvest_zenkaku(&why), why));
    default:
        std::printf("option error\n");
        return status_failed;
    }
}

}  // namespace

int glyphharvest_main(int argc, char** argv)
{
    return run_program_body("glyphharvest", "failed.\n", status_failed,
                            [&] { return run_glyphharvest(argc, argv); });
}
