#pragma once
// The characters a run of glyphport keeps: ranges of codes and the
// characters of texts, which add up. No choice at all keeps every code.
#include <cstdint>
#include <span>
#include <vector>

#include "char_codes.h"
#include "glyph_set.h"

struct code_selection {
    std::vector<code_range> codes;      // in the coding of the output, as --range FROM-TO
    std::vector<code_range> shift_jis;  // Shift_JIS codes (single-byte codes in a half-width set)
    std::vector<code_range> unicode;    // Unicode code points
    std::vector<std::int32_t> text;     // Unicode scalars, ascending, no repeats
    bool has_text = false;              // a text was given, even one of no character

    bool chooses_all() const { return codes.empty() && shift_jis.empty() && unicode.empty() && !has_text; }
};

// The character a set code holds: a half-width set's 0x5C and 0x7E hold the
// yen sign and overline where `roman` (glyph_set::jis_roman) lists them; a
// cell of the plane, the plane set's (glyph_set::plane).
std::int32_t character_of_code(glyph_coding set, std::int32_t code, std::span<const std::int32_t> roman = {},
                               plane_set plane = plane_set::jis0208);

// Whether `code`, shown in the coding `shown` (the set's own or Unicode), of
// a set coded `set` is kept; `roman` and `plane` as character_of_code. A
// character of the text is found under its alternate code point too.
bool selects(const code_selection& selection, glyph_coding set, glyph_coding shown, std::int32_t code,
             std::span<const std::int32_t> roman = {}, plane_set plane = plane_set::jis0208);

// Whether a set code may be kept by the output in either coding: what a
// reader needs to know before the output's coding is chosen.
bool may_select(const code_selection& selection, glyph_coding set, std::int32_t code,
                plane_set plane = plane_set::jis0208);
