#pragma once

// Expected output of the dumps and reports, built here independently of the
// library, and the comparison of long texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font_builders.h"

// printf into a string of at most 255 bytes.
__attribute__((__format__(__printf__, 1, 2))) std::string format(const char* pattern, ...);

// Large outputs: report the first difference instead of both texts whole.
void expect_same_text(const std::string& actual, const std::string& expected, const std::string& what = "");

// The dump text of one glyph: ">" and the heading, then a line for every
// `row_bytes` bytes of the pattern, a blank or an asterisk a bit, top bit first.
std::string dump_text(const std::string& heading, const bytes& pattern, std::size_t row_bytes);

// The same under the code in at least four hex digits, as the dumps head it.
std::string glyph_text(std::uint32_t code, const bytes& pattern, std::size_t row_bytes);

struct glyph_block {
    std::uint32_t code = 0;
    std::string text;  // heading line and rows
};

// Cuts a dump (the output after the report) into its glyphs.
std::vector<glyph_block> split_glyphs(std::string_view dump);

// Rows of exactly `width` blanks and asterisks, `rows` of them after the heading.
bool well_formed(const glyph_block& block, int rows, std::size_t width);
