#pragma once
// The warnings of a run that wrote its output: glyphs clipped, and the
// characters of the text that were not kept.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code_selection.h"
#include "glyph_fit.h"
#include "glyph_set.h"
#include "reader_interface.h"

// The cell that holds every glyph where the set's own does not.
std::optional<cell_size> cell_holding_all(const glyph_set& set, const source_glyphs& source);

// The characters as a list for a message, each as its code point and
// itself: ": U+0041 A, ..." of the first `shown`, and how many more.
std::string character_list(const std::vector<std::int32_t>& characters, std::size_t shown);

// How many glyphs were clipped, the first few of them, and the cell that
// would have held them all.
std::string clip_warning(const std::vector<std::int32_t>& clipped, const glyph_set& set, const source_glyphs& source);

// What is said of the characters of a text that the sets read lack.
struct text_notes {
    std::vector<std::string> warnings;
    // Of a run of one set, those the other set holds: told with -v, and where
    // no glyph is kept at all, which they may be why. Empty: none.
    std::string other_set;
};

// The warnings of the characters of the text that none of the sets read has
// a place for, or whose set the font has no glyph for; `verbose` names them
// all. A full-width set places them in its own cells, or in those `asked`
// (source_options::plane).
text_notes text_warnings(bool verbose, const code_selection& keep, std::span<const source_glyphs* const> sources,
                         plane_set asked);

// What the readers of the sets must say on every run, before a failure it
// may explain, as warnings: the characters a half-width set leaves out as
// full-width, and the readers' own, each once.
std::vector<std::string> reading_warnings(bool verbose, std::span<const source_glyphs* const> sources);
