#pragma once
// A compact glyph sheet: only the glyphs of a set, in code order, a number
// of them to a line, each cell with its code above it in hexadecimal. What
// a subset holds, at a glance; the plane's own lines are glyph_sheet's.

#include <cstdint>
#include <optional>
#include <vector>

#include "glyph_set.h"
#include "glyph_sheet.h"
#include "grey_image.h"

// The code a cell is labelled with: the set's own, or the character's
// Unicode code point, JIS code or Shift_JIS code.
enum class sheet_labels { own, unicode, jis, sjis };

inline constexpr int max_sheet_columns = 256;

struct compact_sheet_options {
    int scale = 1;     // pixels a dot, 1 to max_sheet_scale
    int columns = 16;  // cells a line, 1 to max_sheet_columns
    sheet_labels labels = sheet_labels::own;
};

// Where a compact sheet's cells lie: what it is drawn by, and what tells
// which code a pixel shows.
struct compact_layout {
    std::vector<std::int32_t> codes;  // in the order of the cells, in `coding`
    glyph_coding coding = glyph_coding::jis0208;
    plane_set plane = plane_set::jis0208;  // whose characters its cells hold
    std::int64_t columns = 0;
    std::int64_t pitch_x = 0;  // a cell and the grid line after it
    std::int64_t pitch_y = 0;
    std::vector<std::int32_t> jis_roman;  // the set's, so that a cell names the character there
    sheet_labels labels = sheet_labels::own;
    int scale = 1;
    int digits = 0;  // of each label
    int zoom = 1;    // pixels a dot of a label
    std::int64_t label_height = 0;
    std::int64_t width = 0;  // the sheet's, in pixels
    std::int64_t height = 0;
};

// Lays the sheet out; the result is what drawing it would give.
font_failure lay_out_compact_sheet(const glyph_set& set, const compact_sheet_options& options,
                                   compact_layout& layout);

// Draws the rows of a laid out sheet from `top` on into `band`, as wide as
// the sheet and as high as the rows it takes; any band gives the rows that
// the whole sheet has there.
void draw_compact_band(const glyph_set& set, const compact_layout& layout, int top, pixel_rows& band);

// The laid out sheet as a picture drawn band by band, bands of about 1 MiB:
// its memory does not grow with the sheet.
grey_bands compact_sheet_bands(const glyph_set& set, const compact_layout& layout);

// Draws the sheet whole into `sheet`, which is left empty unless the result
// is none (no failure); `layout`, where given, then tells where the cells lie.
font_failure draw_compact_sheet(const glyph_set& set, const compact_sheet_options& options, grey_image& sheet,
                                compact_layout* layout = nullptr);

// The code of the cell that the pixel (x, y) of the sheet lies in, label and
// glyph alike; nothing on a grid line or in a cell without a glyph.
std::optional<std::int32_t> compact_sheet_code_at(const compact_layout& layout, std::int64_t x, std::int64_t y);
