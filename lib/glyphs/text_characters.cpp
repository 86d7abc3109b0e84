#include "text_characters.h"

#include <algorithm>
#include <iterator>

namespace {

bool ignored(std::int32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF || c == 0x2028 || c == 0x2029;
}

}  // namespace

text_scalars scalars_of_text(std::span<const std::uint8_t> text)
{
    text_scalars out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::uint8_t lead = text[at];
        int length = 1;
        std::int32_t c = lead;
        std::int32_t lowest = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            lowest = 0x10000;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            lowest = 0x800;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
            lowest = 0x80;
        } else if (lead >= 0x80) {
            length = 0;
        }
        bool good = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
        for (int i = 1; good && i < length; ++i) {
            const std::uint8_t next = text[at + static_cast<std::size_t>(i)];
            good = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!good || c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.bad_offset = static_cast<std::int64_t>(at);
            out.scalars.clear();
            return out;
        }
        out.scalars.push_back(c);
        at += static_cast<std::size_t>(length);
    }
    return out;
}

text_characters characters_of_text(std::span<const std::uint8_t> text)
{
    text_scalars scalars = scalars_of_text(text);
    text_characters out;
    out.bad_offset = scalars.bad_offset;
    out.characters = std::move(scalars.scalars);
    std::erase_if(out.characters, ignored);
    std::sort(out.characters.begin(), out.characters.end());
    out.characters.erase(std::unique(out.characters.begin(), out.characters.end()), out.characters.end());
    return out;
}

void add_characters(std::vector<std::int32_t>& characters, const std::vector<std::int32_t>& more)
{
    std::vector<std::int32_t> merged;
    merged.reserve(characters.size() + more.size());
    std::set_union(characters.begin(), characters.end(), more.begin(), more.end(), std::back_inserter(merged));
    characters = std::move(merged);
}

std::string utf8_of(std::int32_t c)
{
    std::string out;
    const auto byte = [&out](std::int32_t value) { out += static_cast<char>(static_cast<std::uint8_t>(value)); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
    return out;
}
