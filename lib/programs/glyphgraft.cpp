#include "glyphgraft.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "btron_view.h"
#include "exit_status.h"
#include "file_image.h"
#include "fontx2_view.h"
#include "char_codes.h"
#include "program_failures.h"
#include "programs.h"
#include "system_font.h"

namespace {

using glyph_buffer = std::array<std::uint8_t, 32>;

// Glyphs pass through the buffer byte for byte, so the FONTX2 lines must be
// as wide as the cell's and a pattern must fit the buffer; the file must also
// hold every glyph its header declares. A font of no lines holds no glyph at
// all, and storing its blank patterns would wipe every cell.
// None when it fits, else why not.
font_error misfit_for_system_font(const fontx2_view& font, system_font_kind kind)
{
    if (font.row_bytes != system_font_line_bytes(kind) || font.glyph_size <= 0 ||
        font.glyph_size > static_cast<std::int32_t>(glyph_buffer{}.size()))
        return {font_failure::glyphs_misfit, size_text(font.header.width, font.header.height),
                size_text(system_font_cell_width(kind), system_font_cell_height(kind))};
    if (fontx2_declared_size(font) > static_cast<std::int64_t>(font.image.size()))
        return {font_failure::shorter_than_header};
    return {};
}

// The two code walks: each hands every FONTX2 glyph it looks up (nothing
// where the font has none) with the JIS code of the cell it goes to.
template <typename Visit>
void walk_hankaku(const fontx2_view& font, Visit visit)
{
    for (std::int32_t code = 0; code < 256; ++code)
        visit(fontx2_hankaku_glyph(font, code), hankaku_to_jis(code));
}

template <typename Visit>
void walk_zenkaku(const fontx2_view& font, Visit visit)
{
    fontx2_cursor cursor;
    for (const fontx2_entry& entry : font.entries) {
        // Counted wider than 16 bits, so an entry ending at 0xFFFF ends.
        for (std::int32_t code = entry.start; code <= entry.end; ++code) {
            // Found by the code itself: the user area (lead bytes 0xF0-0xFC)
            // has JIS rows above 0x7E, and those have no way back.
            visit(fontx2_code_glyph(font, code, cursor), sjis_to_jis(code));
        }
    }
}

// Copies every glyph of the kind's walk into its cell of the system font and
// writes that font back. A code with no glyph or no cell changes no cell; when
// no glyph went in, the font is not written at all.
int graft(std::span<std::uint8_t> fontx2, const fontx2_view& font, system_font_kind kind, std::int64_t* stored,
          font_error* why = nullptr)
{
    const auto fail = [why](font_error error) {
        if (why != nullptr)
            *why = std::move(error);
        return status_failed;
    };
    if (font_error misfit = misfit_for_system_font(font, kind))
        return fail(std::move(misfit));
    // Held from before the font is read until it has been replaced.
    replace_lock lock("glyphgraft");
    if (!lock_system_font(kind, lock))
        return status_failed;
    font_error unfit;
    std::optional<system_font> system = load_system_font(kind, &unfit);
    if (!system)
        return fail(unfit);
    btron_view& cells = system->cells;
    std::int64_t glyphs = 0;
    const auto store = [&](const std::optional<glyph_place>& glyph, std::int32_t jis) {
        if (!glyph)
            return;
        const std::optional<glyph_place> cell = system_font_cell(cells, jis);
        if (!cell)
            return;
        // A glyph shorter than the cell leaves blank lines below it.
        glyph_buffer pattern{};
        copy_glyph(fontx2, *glyph, pattern, CHAR_LOAD);
        copy_glyph(system->image, *cell, pattern, CHAR_STORE);
        ++glyphs;
        // A cell may lie over the headers that place the cells.
        if (btron_cell_overlaps_layout(cells, *cell))
            cells = read_btron(system->image);
    };
    if (kind == system_font_kind::hankaku)
        walk_hankaku(font, store);
    else
        walk_zenkaku(font, store);
    if (stored != nullptr)
        *stored = glyphs;
    if (glyphs == 0)
        return 0;
    errno = 0;
    if (save_file(system->name, system->image) < 0) {
        return fail(write_failure(system_font_display_name(kind), system->name));
    }
    return 0;
}

}  // namespace

int patch_btron_hankaku_font(std::span<std::uint8_t> fontx2)
{
    return graft(fontx2, read_fontx2(fontx2), system_font_kind::hankaku, nullptr);
}

int patch_btron_zenkaku_font(std::span<std::uint8_t> fontx2)
{
    return graft(fontx2, read_fontx2(fontx2), system_font_kind::zenkaku, nullptr);
}

int patch_btron_font(std::span<std::uint8_t> fontx2, std::int64_t* stored, font_error* why)
{
    const fontx2_view font = read_fontx2(fontx2);
    if (!font.has_signature) {
        if (why != nullptr)
            *why = {font_failure::not_fontx2};
        return status_failed;
    }
    switch (font.kind) {
    case fontx2_kind::hankaku:
        return graft(fontx2, font, system_font_kind::hankaku, stored, why);
    case fontx2_kind::zenkaku:
        return graft(fontx2, font, system_font_kind::zenkaku, stored, why);
    case fontx2_kind::other:
        break;
    }
    if (why != nullptr)
        *why = {font_failure::fontx2_code_type, std::to_string(font.header.code_type)};
    return status_failed;
}

namespace {

// Smaller glyphs fill the top left of each cell and leave the rest blank.
// Nothing is allocated here: the system font has been replaced already.
void say_if_smaller(const char* name, const fontx2_header& header)
{
    const system_font_kind kind = header.code_type == 1 ? system_font_kind::zenkaku : system_font_kind::hankaku;
    if (header.width < system_font_cell_width(kind) || header.height < system_font_cell_height(kind))
        std::fprintf(stderr, "glyphgraft: %s: its %dx%d glyphs fill the top left of the system font's %dx%d cells\n",
                     name, header.width, header.height, system_font_cell_width(kind), system_font_cell_height(kind));
}

int run_glyphgraft(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: glyphgraft [fontname]\n");
        return status_failed;
    }
    std::int32_t size = 0;
    errno = 0;
    font_error failure;
    file_image fontx2 = load_file(argv[1], 0, &size, &failure);
    if (fontx2.empty()) {
        tell_load_failure("glyphgraft", argv[1], failure);
        return report_failed(status_failed);
    }
    std::int64_t stored = 0;
    font_error why;
    const int status = patch_btron_font(fontx2, &stored, &why);
    // A failure about no other file is about the FONTX2 font itself.
    if (status != 0 && why)
        std::fprintf(stderr, "glyphgraft: %s: %s\n", why.about.empty() ? argv[1] : why.about.c_str(),
                     font_error_text(why).c_str());
    // A font of codes from another character set would otherwise seem grafted.
    if (status == 0 && stored == 0)
        std::fprintf(stderr, "glyphgraft: no glyph of %s has a code in the system font; nothing changed\n", argv[1]);
    if (status == 0 && stored > 0)
        say_if_smaller(argv[1], read_fontx2_header(fontx2));
    return report_failed(status);
}

}  // namespace

int glyphgraft_main(int argc, char** argv)
{
    return run_program_body("glyphgraft", "failed.\n", status_failed, [&] { return run_glyphgraft(argc, argv); });
}
