#pragma once
// Any font glyphport reads, reduced to a glyph_set of its full-width
// (JIS X 0208) or half-width (single-byte) characters.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "glyph_set.h"
#include "reader_interface.h"

source_glyphs read_source(std::span<const std::uint8_t> file, const source_options& options);

// Characters of the repertoire of a set as read_source gives it (the 6879 of
// JIS X 0208 for a full-width set, the 158 of JIS X 0201 for a half-width
// one) that have no glyph, counting those that `keep` selects with the codes
// shown in the coding `shown` (the set's own, or Unicode).
std::size_t missing_characters(const glyph_set& set, glyph_coding shown, const code_selection& keep);

// What the font is and what of it can be taken, for a refusal; empty where
// the file is no font FreeType reads.
std::string describe_source(std::span<const std::uint8_t> file, const source_options& options);
