#include "glyf_boxes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include FT_FONT_FORMATS_H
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
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || FT_HAS_MULTIPLE_MASTERS(face) || face->size == nullptr)
        return;
    // A font of 'CFF ' outlines is drawn from them, whatever 'glyf' it carries.
    const char* format = FT_Get_Font_Format(face);
    if (format == nullptr || std::strcmp(format, "TrueType") != 0)
        return;
    // FreeType draws a face's strike of the size, where it has one, from its
    // bitmaps: one whose height in pixels rounds to the size.
    headers_ = !FT_HAS_FIXED_SIZES(face);
    points_ = true;
    for (int i = 0; i < face->num_fixed_sizes && face->available_sizes != nullptr; ++i)
        points_ = points_ && (face->available_sizes[i].y_ppem + 32) >> 6 != face->size->metrics.y_ppem;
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
    if (const std::uint8_t* bytes = glyph_bytes(start, static_cast<std::uint32_t>(size))) {
        std::memcpy(header, bytes, size);
        return true;
    }
    // Past the table's end, as FreeType reads it.
    FT_ULong length = size;
    return FT_Load_Sfnt_Table(face_, TTAG_glyf, start, header, &length) == 0;
}

bool glyf_boxes::entry_of(FT_UInt index, std::uint32_t& start, std::uint32_t& end) const
{
    const std::size_t entry = long_offsets_ ? 4 : 2;
    if (face_ == nullptr || (static_cast<std::size_t>(index) + 2) * entry > loca_.size())
        return false;
    const std::uint8_t* at = loca_.data() + static_cast<std::size_t>(index) * entry;
    const std::uint32_t scale = long_offsets_ ? 1 : 2;
    start = be(at, static_cast<int>(entry)) * scale;
    end = be(at + entry, static_cast<int>(entry)) * scale;
    return true;
}

std::optional<glyf_boxes::rows> glyf_boxes::rows_of(FT_UInt index) const
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (!headers_ || !entry_of(index, start, end))
        return std::nullopt;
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

const std::uint8_t* glyf_boxes::glyph_bytes(std::uint32_t start, std::uint32_t size) const
{
    constexpr std::size_t window_size = std::size_t{1} << 12;
    if (start > glyf_length_ || glyf_length_ - start < size)
        return nullptr;
    if (!(start >= window_start_ && start - window_start_ <= window_.size() &&
          window_.size() - (start - window_start_) >= size)) {
        FT_ULong length = std::min<FT_ULong>(std::max<FT_ULong>(window_size, size), glyf_length_ - start);
        window_.resize(length);
        window_start_ = start;
        if (FT_Load_Sfnt_Table(face_, TTAG_glyf, start, window_.data(), &length) != 0 || length < size) {
            window_.clear();
            return nullptr;
        }
    }
    return window_.data() + (start - window_start_);
}

std::optional<glyf_boxes::rows> glyf_boxes::bitmap_rows_of(FT_UInt index) const
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // A tricky font is hinted however it is loaded.
    if (!points_ || !entry_of(index, start, end) || FT_IS_TRICKY(face_) || end < start)
        return std::nullopt;
    if (end == start)
        return rows{1, 0};
    // A glyph larger than its points could need (whose entry a hostile
    // 'loca' stretches) is left to FreeType: each is copied here.
    const std::uint32_t size = end - start;
    constexpr std::uint32_t largest = std::uint32_t{1} << 16;
    const std::uint8_t* const glyph = size >= 10 && size <= largest ? glyph_bytes(start, size) : nullptr;
    if (glyph == nullptr)
        return std::nullopt;
    const auto contours = static_cast<std::int16_t>(be(glyph, 2));
    if (contours < 0)
        return std::nullopt;
    // The contours' last points, the instructions, then each point's flag
    // (a repeated one once with its count), its x and its y.
    std::size_t at = 10 + 2 * static_cast<std::size_t>(contours);
    if (at + 2 > size)
        return std::nullopt;
    const std::size_t points = contours == 0 ? 0 : be(glyph + at - 2, 2) + std::size_t{1};
    at += 2 + be(glyph + at, 2);
    if (points == 0)
        return rows{1, 0};
    // The flags, a repeated one stored once with its count, and the bytes of
    // the x coordinates, to find where the y coordinates begin.
    if (flags_.size() < points)
        flags_.resize(points);
    std::uint8_t* const flags = flags_.data();
    std::size_t x_bytes = 0;
    for (std::size_t point = 0; point < points;) {
        if (at >= size)
            return std::nullopt;
        const std::uint8_t flag = glyph[at++];
        std::size_t times = 1;
        flags[point++] = flag;
        if ((flag & 0x08) != 0) {
            if (at >= size)
                return std::nullopt;
            const std::size_t repeats = std::min<std::size_t>(glyph[at++], points - point);
            std::memset(flags + point, flag, repeats);
            point += repeats;
            times += repeats;
        }
        x_bytes += times * ((flag & 0x02) != 0 ? 1 : (flag & 0x10) != 0 ? 0 : 2);
    }
    // Each y is a byte with its sign in the flag, two bytes, or the last y again.
    at += x_bytes;
    long y = 0;
    long high = std::numeric_limits<long>::min();
    long low = std::numeric_limits<long>::max();
    for (std::size_t point = 0; point < points; ++point) {
        const std::uint8_t flag = flags[point];
        if ((flag & 0x04) != 0) {
            if (at >= size)
                return std::nullopt;
            const long step = glyph[at++];
            y += (flag & 0x20) != 0 ? step : -step;
        } else if ((flag & 0x20) == 0) {
            if (at + 2 > size)
                return std::nullopt;
            y += static_cast<std::int16_t>(glyph[at] << 8 | glyph[at + 1]);
            at += 2;
        }
        high = std::max(high, y);
        low = std::min(low, y);
    }
    // FreeType scales each point, and its 1-bit bitmap takes the rows whose
    // middle the scaled box holds, a row at least.
    const FT_Fixed y_scale = face_->size->metrics.y_scale;
    const FT_Pos y_max = FT_MulFix(high, y_scale);
    const FT_Pos y_min = FT_MulFix(low, y_scale);
    long top = y_max >> 6;
    long bottom = y_min >> 6;
    top += ((y_max & 63) + 32) >> 6;
    bottom += ((y_min & 63) + 31) >> 6;
    if (top == bottom) {
        if ((((y_min & 63) + 31) & 63) - 31 + (((y_max & 63) + 32) & 63) - 32 < 0)
            bottom -= 1;
        else
            top += 1;
    }
    if (top > (1 << 20) || bottom < -(1 << 20))
        return std::nullopt;
    return rows{static_cast<int>(-top), static_cast<int>(-bottom - 1)};
}
