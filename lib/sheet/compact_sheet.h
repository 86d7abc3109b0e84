#pragma once
// A compact glyph sheet: only the glyphs of a set, in code order, a number
// of them to a line, each cell with its code above it in hexadecimal. What
// a subset holds, at a glance; the plane's own lines are glyph_sheet's.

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

// Draws the sheet into `sheet`, which is left empty unless the result is `drawn`.
sheet_result draw_compact_sheet(const glyph_set& set, const compact_sheet_options& options, grey_image& sheet);
