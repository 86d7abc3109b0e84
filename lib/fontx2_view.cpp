/*
 * Parses a FONTX2 image into a view that holds the header fields, the CodeTable entries and the
 * place and number of the glyph slots, and turns a header back into bytes. read_fontx2 does the
 * parsing in one go, and the size and slot functions work from its result without reading the
 * table again. The view refers to the caller's image, which must outlive it.
 */
#include "fontx2_view.h"

#include <algorithm>
#include <cstring>

#include "image_bytes.h"
#include "jis_code.h"

fontx2_header read_fontx2_header(std::span<const std::uint8_t> image)
{
    fontx2_header header;
    for (std::size_t i = 0; i < fontx2_signature_size; ++i)
        header.signature[i] = byte_at(image, static_cast<std::int64_t>(fontx2_signature_offset + i));
    for (std::size_t i = 0; i < fontx2_name_size; ++i)
        header.name[i] = byte_at(image, static_cast<std::int64_t>(fontx2_name_offset + i));
    header.width = byte_at(image, fontx2_width_offset);
    header.height = byte_at(image, fontx2_height_offset);
    header.code_type = byte_at(image, fontx2_code_type_offset);
    return header;
}

std::array<std::uint8_t, fontx2_header_size> fontx2_header_record(const fontx2_header& header)
{
    std::array<std::uint8_t, fontx2_header_size> record{};
    std::copy(header.signature.begin(), header.signature.end(), record.begin() + fontx2_signature_offset);
    std::copy(header.name.begin(), header.name.end(), record.begin() + fontx2_name_offset);
    record[fontx2_width_offset] = header.width;
    record[fontx2_height_offset] = header.height;
    record[fontx2_code_type_offset] = header.code_type;
    return record;
}

bool fontx2_signed(std::span<const std::uint8_t> image)
{
    return image.size() >= fontx2_header_size &&
           std::memcmp(image.data() + fontx2_signature_offset, fontx2_signature, fontx2_signature_size) == 0;
}

fontx2_view read_fontx2(std::span<const std::uint8_t> image)
{
    fontx2_view font;
    font.image = image;
    font.header = read_fontx2_header(image);
    // Only noted, not enforced: an image without the signature is parsed all the same.
    font.signed_fontx2 = fontx2_signed(image);
    font.kind = font.header.code_type == 0   ? fontx2_kind::hankaku
                : font.header.code_type == 1 ? fontx2_kind::zenkaku
                                             : fontx2_kind::other;
    font.row_bytes = fontx2_row_bytes(font.header);
    font.glyph_size = fontx2_glyph_size(font.header);
    font.inside = image.size() >= fontx2_header_size;
    switch (font.kind) {
    case fontx2_kind::hankaku:
        font.glyph_area = fontx2_header_size;
        font.slots = 256;
        break;
    case fontx2_kind::zenkaku: {
        const int count = byte_at(image, fontx2_block_count_offset);
        font.glyph_area = fontx2_entry_offset(count);
        // For a full-width font the table has to fit as well as the header. Entries are still
        // listed when it does not, but inside is then false and slots_inside is not worked out.
        font.inside = image_range(image, 0, font.glyph_area);
        font.entries.reserve(static_cast<std::size_t>(count));
        std::int32_t last_end = -1;
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = fontx2_entry_offset(i);
            // The third value is the entry's first slot, the count of codes before it: after
            // 8140-81FC with 189 codes, the next entry begins at slot 189.
            fontx2_entry entry{u16_at(image, at), u16_at(image, at + 2), font.slots};
            font.slots += fontx2_entry_slots(entry);
            // An empty entry affects neither the order test nor last_end, so it cannot make a
            // sorted table look unsorted.
            if (fontx2_entry_slots(entry) > 0) {
                font.ascending = font.ascending && entry.start > last_end;
                last_end = entry.end;
            }
            font.entries.push_back(entry);
        }
        break;
    }
    case fontx2_kind::other:
        break;
    }
    if (font.inside) {
        const auto room = static_cast<std::int64_t>(image.size()) - font.glyph_area;
        // The division rounds down, so a glyph cut off at the end is not counted: 100 bytes of
        // room hold 3 glyphs of 32. Glyphs of size 0 take no room, so all slots count and no
        // division by 0 takes place.
        font.slots_inside = font.glyph_size > 0 ? std::min(font.slots, room / font.glyph_size) : font.slots;
    }
    return font;
}

// Counts all the slots the font declares, including those beyond the end of the image;
// slots_inside tells how many are really there.
std::int64_t fontx2_declared_size(const fontx2_view& font)
{
    if (font.kind == fontx2_kind::other)
        return -1;
    return font.glyph_area + font.slots * font.glyph_size;
}

std::optional<std::span<const std::uint8_t>> fontx2_slot_bytes(const fontx2_view& font, std::int64_t slot)
{
    const std::optional<glyph_place> place = fontx2_slot_glyph(font, slot);
    if (!place)
        return std::nullopt;
    // A window onto the image, not a copy, so it shows later changes to those bytes and is valid
    // only as long as they are.
    return font.image.subspan(static_cast<std::size_t>(place->first), static_cast<std::size_t>(font.glyph_size));
}
