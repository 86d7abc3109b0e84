#pragma once
// The characters of a UTF-8 text, for glyphport's --text and --text-file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct text_characters {
    std::vector<std::int32_t> characters;  // Unicode scalars, ascending, no repeats
    std::int64_t bad_offset = -1;          // byte offset of the first sequence that is no UTF-8; -1: none
};

struct text_scalars {
    std::vector<std::int32_t> scalars;  // Unicode scalars in the order of the text, controls included
    std::int64_t bad_offset = -1;       // as text_characters'
};

// The text decoded, as characters_of_text takes it.
text_scalars scalars_of_text(std::span<const std::uint8_t> text);

// Every character of the text but line ends, other controls and byte order
// marks. Overlong forms, surrogates and code points above U+10FFFF are no UTF-8.
text_characters characters_of_text(std::span<const std::uint8_t> text);

// Merges `more` into the ascending `characters`, keeping them unrepeated.
void add_characters(std::vector<std::int32_t>& characters, const std::vector<std::int32_t>& more);

// One Unicode scalar in UTF-8.
std::string utf8_of(std::int32_t scalar);
