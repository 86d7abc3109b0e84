#pragma once
// The characters of a UTF-8 text, for glyphport's --text and --text-file.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct text_characters {
    std::vector<std::int32_t> characters;  // Unicode scalars, ascending, no repeats
    std::int64_t bad_offset = -1;          // byte offset of the first sequence that is no UTF-8; -1: none
};

// The Unicode scalar whose UTF-8 sequence starts `text`, and the sequence's
// length; 0 when it is no UTF-8 or the text ends inside it.
int utf8_scalar(std::span<const std::uint8_t> text, std::int32_t& scalar);

// The byte offset of the text's first sequence that is no UTF-8; -1: none.
std::int64_t utf8_error_offset(std::span<const std::uint8_t> text);

// A text read a piece at a time: each character is kept once, as it is read,
// so a text costs memory by the characters it holds, not by its length.
struct text_reader {
    std::vector<std::uint64_t> seen;     // a bit for each scalar met, made at the first
    std::array<std::uint8_t, 4> held{};  // the start of a sequence that the piece cut off
    int held_length = 0;
    std::int64_t offset = 0;  // bytes read before `held`
    std::int64_t bad_offset = -1;
};

// Reads the next piece of the text; after a sequence that is no UTF-8 the
// rest is not looked at.
void read_text(text_reader& reader, std::span<const std::uint8_t> piece);

// The characters read; a sequence cut off by the end of the text is no UTF-8.
text_characters text_read(text_reader& reader);

// Every character of the text but line ends, other controls and byte order
// marks. Overlong forms, surrogates and code points above U+10FFFF are no UTF-8.
text_characters characters_of_text(std::span<const std::uint8_t> text);

// Merges `more` into the ascending `characters`, keeping them unrepeated.
void add_characters(std::vector<std::int32_t>& characters, const std::vector<std::int32_t>& more);

// One Unicode scalar in UTF-8.
std::string utf8_of(std::int32_t scalar);
