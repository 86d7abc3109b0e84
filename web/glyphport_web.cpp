// glyphport for the web page, compiled to WebAssembly: the program itself,
// run by its arguments in a worker, and what the page asks about its last
// sheet between runs.
#include <cstdint>
#include <cstdio>
#include <string>

#include <emscripten/emscripten.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <zlib.h>

#include "compact_sheet.h"
#include "glyph_sheet.h"
#include "char_codes.h"
#include "platform.h"
#include "programs.h"

namespace {

// The last sheet drawn: a plane's, or a compact one's.
sheet_layout last_sheet;
compact_layout last_compact_sheet;
bool last_was_compact = false;

void keep_layout(const glyph_set& set, const sheet_options& options)
{
    lay_out_glyph_sheet(set, options, last_sheet);
    last_was_compact = false;
}

void keep_compact_layout(const compact_layout& layout)
{
    last_compact_sheet = layout;
    last_was_compact = true;
}

}  // namespace

int main(int argc, char** argv)
{
    start_program(argc, argv);
    observe_glyphport_sheets(keep_layout);
    observe_glyphport_compact_sheets(keep_compact_layout);
    return glyphport_main(argc, argv);
}

extern "C" {

// The cell under the pixel (x, y) of the last sheet drawn: its code as the
// sheet labels it, then its JIS, Shift_JIS and Unicode codes, -1 where it has
// none; null off the cells.
EMSCRIPTEN_KEEPALIVE const std::int32_t* web_sheet_cell(double x, double y)
{
    static std::int32_t cell[4];
    const auto at_x = static_cast<std::int64_t>(x);
    const auto at_y = static_cast<std::int64_t>(y);
    const auto code = last_was_compact ? compact_sheet_code_at(last_compact_sheet, at_x, at_y)
                                       : sheet_code_at(last_sheet, at_x, at_y);
    if (!code)
        return nullptr;
    const code_names names = names_of_code(last_was_compact ? last_compact_sheet.coding : last_sheet.coding, *code);
    cell[0] = *code;
    cell[1] = names.jis;
    cell[2] = names.sjis;
    cell[3] = names.unicode;
    return cell;
}

// What the module holds, for the page's footer.
EMSCRIPTEN_KEEPALIVE const char* web_versions()
{
    static std::string text;
    FT_Library library = nullptr;
    FT_Int major = 0;
    FT_Int minor = 0;
    FT_Int patch = 0;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
    }
    text = "glyphport " GLYPHPORT_VERSION ", FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(patch) + ", libpng " + png_get_libpng_ver(nullptr) + ", zlib " + zlibVersion();
    return text.c_str();
}
}
