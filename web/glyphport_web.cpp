// glyphport for the web page, compiled to WebAssembly: the program itself,
// run by its arguments in a worker, and what the page asks about its last
// sheet between runs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <zlib.h>

#include "compact_sheet.h"
#include "glyph_sheet.h"
#include "grey_image.h"
#include "pixel_rows.h"
#include "glyphport_options.h"
#include "glyphport_outputs.h"
#include "glyphport_report.h"
#include "char_codes.h"
#include "code_selection.h"
#include "platform.h"
#include "programs.h"

// The module is built without exceptions, so std::bad_alloc could not reach
// the program's handler: a failed allocation says what the native program
// says and ends the instance, which the worker then replaces.
void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size > 0 ? size : 1))
        return block;
    std::fputs("glyphport: out of memory\n", stderr);
    std::abort();
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

// The worker's: whether it shows sheets, and the sheet's rows and greys,
// copied out, which go to the page at once, while glyphport goes on to
// encode the file.
EM_JS(int, web_shows_sheets, (), { return Module['on_sheet'] !== undefined ? 1 : 0; });
EM_JS(void, web_sheet_drawn,
      (const std::uint8_t* rows, std::size_t size, int width, int height, int depth, const std::uint8_t* greys,
       int count),
      {
          Module['on_sheet'](HEAPU8.slice(rows, rows + size), width, height, depth,
                             HEAPU8.slice(greys, greys + count));
      });

namespace {

// The sheet for the page, drawn as glyphport draws it for its file: each
// pixel the index of its grey among those the sheet shows, in the fewest
// bits a pixel that hold them (a whole plane in 2 bits is 2 MB).
void show_sheet(const grey_bands& picture)
{
    if (web_shows_sheets() == 0)
        return;
    pixel_rows rows;
    rows.width = picture.width;
    rows.height = picture.height;
    rows.value_of.fill(-1);
    std::vector<std::uint8_t> greys;
    for (std::size_t grey = 0; grey < picture.greys.size(); ++grey)
        if (picture.greys[grey]) {
            rows.value_of[grey] = static_cast<std::int16_t>(greys.size());
            greys.push_back(static_cast<std::uint8_t>(grey));
        }
    rows.depth = 1;
    while ((std::size_t{1} << rows.depth) < greys.size())
        rows.depth *= 2;
    rows.row_bytes = packed_row_bytes(rows.width, rows.depth);
    std::vector<std::uint8_t> bytes(rows.row_bytes * static_cast<std::size_t>(rows.height));
    rows.bytes = bytes;
    picture.draw(0, rows);
    web_sheet_drawn(bytes.data(), bytes.size(), rows.width, rows.height, rows.depth, greys.data(),
                    static_cast<int>(greys.size()));
}

// The last sheet drawn: a plane's, or a compact one's.
sheet_layout last_sheet;
compact_layout last_compact_sheet;
bool last_was_compact = false;

void keep_sheet(const glyph_set& set, const sheet_layout& layout)
{
    last_sheet = layout;
    last_was_compact = false;
    show_sheet(sheet_bands(set, layout));
}

void keep_compact_sheet(const glyph_set& set, const compact_layout& layout)
{
    last_compact_sheet = layout;
    last_was_compact = true;
    show_sheet(compact_sheet_bands(set, layout));
}

// The report of the last run that wrote its output, as JSON; "null" for a
// run that wrote none.
std::string last_report = "null";

// Text as a JSON string.
std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

template <typename List, typename Each>
std::string json_list(const List& list, Each each)
{
    std::string out = "[";
    for (const auto& item : list)
        out += (out.size() > 1 ? "," : "") + each(item);
    return out + "]";
}

void keep_report(const glyphport_report& report)
{
    const auto number = [](auto n) { return std::to_string(n); };
    const auto set = [&](const glyphport_set_report& written) {
        const std::string holding =
            written.holding_width > 0
                ? "[" + number(written.holding_width) + "," + number(written.holding_height) + "]"
                : "null";
        return "{\"output\":" + json_string(written.output) + ",\"written\":" + number(written.written) +
               ",\"missing\":" + number(written.missing) + ",\"clipped\":" + json_list(written.clipped, number) +
               ",\"holding\":" + holding + "}";
    };
    last_report =
        "{\"sets\":" + json_list(report.sets, set) + ",\"warnings\":" + json_list(report.warnings, json_string) + "}";
}

}  // namespace

int main(int argc, char** argv)
{
    start_program(argc, argv);
    observe_glyphport_sheets(keep_sheet);
    observe_glyphport_compact_sheets(keep_compact_sheet);
    observe_glyphport_reports(keep_report);
    last_report = "null";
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
    const glyph_coding coding = last_was_compact ? last_compact_sheet.coding : last_sheet.coding;
    const plane_set plane = last_was_compact ? last_compact_sheet.plane : last_sheet.plane;
    const code_names names = names_of_code(coding, *code, plane);
    cell[0] = *code;
    cell[1] = names.jis;
    cell[2] = names.sjis;
    // The character that is there: a half-width 0x5C or 0x7E may hold the yen sign or overline.
    cell[3] = character_of_code(coding, *code, last_was_compact ? last_compact_sheet.jis_roman : last_sheet.jis_roman,
                                plane);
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

// The report of the last run, as keep_report makes it.
EMSCRIPTEN_KEEPALIVE const char* web_report()
{
    return last_report.c_str();
}

// What the page builds its controls from, as JSON: the outputs, the sheet
// first (it shows at once), with the ending of the name each is given; and
// the bounds of the options' values.
EMSCRIPTEN_KEEPALIVE const char* web_facts()
{
    static std::string text;
    std::string outputs = "[";
    for (const bool sheet : {true, false})
        for (const output_kind& kind : output_kinds)
            if (kind.is_sheet == sheet)
                outputs += (outputs.size() > 1 ? "," : "") + std::string("{\"name\":") + json_string(kind.name) +
                           ",\"suffix\":" + json_string(kind.usual_suffix) + ",\"help\":" + json_string(kind.help) +
                           ",\"sheet\":" + (kind.is_sheet ? "true" : "false") +
                           ",\"both\":" + (kind.takes_both ? "true" : "false") + "}";
    outputs += "]";
    const std::string bounds = json_list(bounded_options(), [](const bounded_option& option) {
        const char* const what = option.bounds.what == bounded::number ? "number"
                                 : option.bounds.what == bounded::side ? "side"
                                                                       : "length";
        return "{\"option\":" + json_string(option.name) + ",\"of\":\"" + what +
               "\",\"least\":" + std::to_string(option.bounds.least) +
               ",\"most\":" + std::to_string(option.bounds.most) + "}";
    });
    text = "{\"outputs\":" + outputs + ",\"bounds\":" + bounds + "}";
    return text.c_str();
}
}
