/*
 * Builds expected dump text from pattern bytes, compares it with actual output, and takes dumps
 * apart again. The single-glyph builder passes its hex heading through the formatter into the
 * general dump builder, while the splitter cuts a whole dump into blocks that the shape check
 * takes one at a time. Mismatches are reported as non-fatal gtest failures, so a test goes on
 * after them.
 */
#include "expected_text.h"

#include <cstdarg>
#include <cstdio>

#include <gtest/gtest.h>

std::string format(const char* pattern, ...)
{
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

void expect_same_text(const std::string& actual, const std::string& expected, const std::string& what)
{
    if (actual == expected)
        return;
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // A difference at byte 100 shows bytes 60 to 139 of each text. The start never passes the end
    // of the shorter text, as substr requires.
    const std::size_t from = at < 40 ? 0 : at - 40;
    ADD_FAILURE() << what << ": outputs differ at byte " << at << " (lengths " << actual.size() << " and "
                  << expected.size() << ")\nactual:   ..." << actual.substr(from, 80) << "\nexpected: ..."
                  << expected.substr(from, 80);
}

std::string dump_text(const std::string& heading, const bytes& pattern, std::size_t row_bytes)
{
    std::string text = ">" + heading + "\n";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        for (int bit = 7; bit >= 0; --bit)
            text += (pattern[i] >> bit) & 1 ? '*' : ' ';
        if ((i + 1) % row_bytes == 0)
            text += '\n';
    }
    return text;
}

std::string glyph_text(std::uint32_t code, const bytes& pattern, std::size_t row_bytes)
{
    return dump_text(format("%04x", code), pattern, row_bytes);
}

std::vector<glyph_block> split_glyphs(std::string_view dump)
{
    std::vector<glyph_block> blocks;
    std::size_t pos = 0;
    while (pos < dump.size()) {
        std::size_t end = dump.find('\n', pos);
        // One past the newline, so a block keeps its line breaks and can be compared with
        // dump_text directly. A last line without one runs to the end.
        end = end == std::string_view::npos ? dump.size() : end + 1;
        const std::string_view line = dump.substr(pos, end - pos);
        if (line.starts_with('>'))
            blocks.push_back({static_cast<std::uint32_t>(std::stoul(std::string(line.substr(1)), nullptr, 16)),
                              std::string(line)});
        else if (!blocks.empty())
            blocks.back().text += line;
        else
            ADD_FAILURE() << "text before the first glyph: " << line;
        pos = end;
    }
    return blocks;
}

bool well_formed(const glyph_block& block, int rows, std::size_t width)
{
    std::size_t pos = block.text.find('\n') + 1;
    int count = 0;
    while (pos < block.text.size()) {
        const std::size_t end = block.text.find('\n', pos);
        // The newline itself is outside the set, so a search result before `end` means a foreign
        // character within the row.
        if (end == std::string::npos || end - pos != width ||
            block.text.find_first_not_of(" *", pos) < end)
            return false;
        ++count;
        pos = end + 1;
    }
    return count == rows;
}
