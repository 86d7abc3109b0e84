#include "glyf_boxes.h"

#include <algorithm>
#include <cstring>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace {

std::uint32_t be(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

}  // namespace

glyf_boxes::glyf_boxes(FT_Face face)
{
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || FT_HAS_FIXED_SIZES(face) || FT_HAS_MULTIPLE_MASTERS(face) ||
        face->size == nullptr)
        return;
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    // A length of 0 asks for the table's.
    FT_ULong glyf_length = 0;
    FT_ULong length = 0;
    if (head == nullptr || FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf_length) != 0 || glyf_length == 0 ||
        FT_Load_Sfnt_Table(face, TTAG_loca, 0, nullptr, &length) != 0)
        return;
    long_offsets_ = head->Index_To_Loc_Format != 0;
    glyf_length_ = glyf_length;
    const std::size_t entry = long_offsets_ ? 4 : 2;
    const auto glyphs = static_cast<std::size_t>(face->num_glyphs);
    // The offsets of every glyph and the end of the last.
    if (length < (glyphs + 1) * entry || length > (std::size_t{0x10000} + 1) * 4)
        return;
    loca_.resize(length);
    if (FT_Load_Sfnt_Table(face, TTAG_loca, 0, loca_.data(), &length) != 0)
        loca_.clear();
    else
        face_ = face;
}

bool glyf_boxes::read_header(std::uint32_t start, std::uint8_t* header, std::size_t size) const
{
    constexpr std::size_t window_size = std::size_t{1} << 12;
    const bool in_table = start <= glyf_length_ && glyf_length_ - start >= size;
    if (in_table && !(start >= window_start_ && start - window_start_ <= window_.size() &&
                      window_.size() - (start - window_start_) >= size)) {
        FT_ULong length = std::min<FT_ULong>(window_size, glyf_length_ - start);
        window_.resize(length);
        window_start_ = start;
        if (FT_Load_Sfnt_Table(face_, TTAG_glyf, start, window_.data(), &length) != 0)
            window_.clear();
    }
    if (in_table && start >= window_start_ && start - window_start_ <= window_.size() &&
        window_.size() - (start - window_start_) >= size) {
        std::memcpy(header, window_.data() + (start - window_start_), size);
        return true;
    }
    // Past the table's end, as FreeType reads it.
    FT_ULong length = size;
    return FT_Load_Sfnt_Table(face_, TTAG_glyf, start, header, &length) == 0;
}

std::optional<glyf_boxes::rows> glyf_boxes::rows_of(FT_UInt index) const
{
    const std::size_t entry = long_offsets_ ? 4 : 2;
    if (face_ == nullptr || (static_cast<std::size_t>(index) + 2) * entry > loca_.size())
        return std::nullopt;
    const std::uint8_t* at = loca_.data() + static_cast<std::size_t>(index) * entry;
    const std::uint32_t scale = long_offsets_ ? 1 : 2;
    const std::uint32_t start = be(at, static_cast<int>(entry)) * scale;
    const std::uint32_t end = be(at + entry, static_cast<int>(entry)) * scale;
    if (end == start)
        return rows{1, 0};
    // numberOfContours, xMin, yMin, xMax, yMax.
    std::uint8_t header[10];
    if (end < start || end - start < sizeof header || !read_header(start, header, sizeof header))
        return std::nullopt;
    const auto y_min = static_cast<std::int16_t>(be(header + 4, 2));
    const auto y_max = static_cast<std::int16_t>(be(header + 8, 2));
    if (y_max < y_min)
        return std::nullopt;
    // As FreeType scales the points and rounds the box of a 1-bit glyph
    // (its bitmap's top row and the row under it), a row wider each way.
    const FT_Fixed y_scale = face_->size->metrics.y_scale;
    const FT_Pos high = FT_MulFix(y_max, y_scale);
    const FT_Pos low = FT_MulFix(y_min, y_scale);
    const auto top = static_cast<int>((high + 32) >> 6) + 1;
    const auto under = static_cast<int>((low + 31) >> 6) - 1;
    return rows{-top, -under - 1};
}
