#pragma once
// What every reader gives: the glyphs of a source as a glyph_set, and the
// options it is read with.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "code_selection.h"
#include "fontx2_view.h"
#include "glyph_set.h"
#include "font_error.h"

// How the source numbers its characters; jis1978 is JIS C 6226-1978, whose
// codes are JIS X 0208's but for its exchanged pairs of kanji.
enum class source_coding { jis0208, jis1978, shift_jis, single_byte, unicode };

enum class glyph_width { automatic, full, half };
enum class fontx2_coding { automatic, shift_jis, unicode };
// How a scalable font is drawn: unhinted, by FreeType's auto-hinter, or by
// the font's own hinting.
enum class hinting_mode { none, automatic, font };

struct source_options {
    glyph_width width = glyph_width::automatic;
    int size = 0;         // pixel size asked for; 0: none
    int face = -1;        // face of a file of several to take; -1: the first (of a FON file, the one of the size)
    int cell_width = 0;   // 0: the source's own or the pixel size's
    int cell_height = 0;
    fontx2_coding codes = fontx2_coding::automatic;  // of a FONTX2 CodeTable
    bool btron = false;   // read the file as a BTRON font
    hinting_mode hinting = hinting_mode::none;
    bool ascii = false;   // half-width 0x5C and 0x7E of a Unicode source as ASCII's
    bool jis1978 = false;  // read a JIS C 6226-1978 font, its exchanged pairs put back
    // The cells a full-width set holds: code page 932's, or JIS X 0208's alone.
    plane_set plane = plane_set::windows;
    // The codes to read, when not all are wanted; readers that pay for each
    // glyph skip the others, and the caller keeps only these in any case.
    const code_selection* keep = nullptr;
    bool bold = false;  // every glyph a dot thicker to the right
    // Whether the output numbers a set of this width (jis0208 full-width,
    // single_byte half-width) by Unicode, for a source numbered so. Where it
    // does and the source numbers its characters by Unicode, the set read is
    // coded Unicode and holds the font's own characters: in a half-width
    // one, those no wider than the cell.
    std::function<bool(glyph_coding set, source_coding coding)> unicode_codes;
    // Told the codes and cell of the set (its bits empty) by a reader that
    // draws its glyphs, a scalable font's, before it draws any: a failure
    // stops the reading with it, so that an output refused for the glyphs'
    // count or size costs no drawing.
    std::function<font_error(const glyph_set& codes)> before_drawing;
};

// The largest cell in either direction: what FONTX2 holds.
inline constexpr int max_cell_size = fontx2_max_dots;

struct source_glyphs {
    glyph_set set;  // coded jis0208 (full-width), single_byte (half-width) or unicode
    source_coding coding = source_coding::jis0208;
    std::vector<std::int32_t> clipped;  // codes of the glyphs that lost ink outside the cell
    int holding_width = 0;   // a cell that clips none of them; 0 where none does
    int holding_height = 0;
    std::string unheld;      // why no cell holds them all, where that is so
    font_error error;         // why nothing was read; none on success
    // What -v says of the source, a line each: what of it was left out and
    // why, which of its faces and strikes was taken.
    std::vector<std::string> notes;
    std::string notice;       // said without -v: which face of several was taken
    // Glyphs whose outlines --bold could not thicken (flat or empty ones),
    // kept as drawn or thickened as bitmaps.
    std::size_t thickened_as_drawn = 0;
    std::vector<std::string> warnings;  // what the user must hear of on every run
    bool ascii_only = false;  // a single-byte set of ASCII alone, not of JIS X 0201
    // Characters the selection asks for that the font holds too wide for the
    // half-width cell, left out; ascending.
    std::vector<std::int32_t> too_wide;
    // Half-width 0x5C and 0x7E whose yen sign or overline the font holds too
    // wide: their places, left without a glyph, whether asked for or not.
    std::vector<std::int32_t> wide_roman;
};
