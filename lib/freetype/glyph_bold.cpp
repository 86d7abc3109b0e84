/*
 * Thickens every glyph of a set by one dot to the right, within cells whose size stays the same.
 * Each cell is lent to FreeType as a 1-bit bitmap, a copy of it is emboldened, and the dots that
 * fit are written back over the cleared cell. Codes that lose dots are gathered and joined to the
 * caller's list only once all glyphs are done.
 */
#include "glyph_bold.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

namespace {

struct library_closer {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

bool dot(const FT_Bitmap& bitmap, unsigned row, unsigned column)
{
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    // The leftmost dot is the highest bit of its byte.
    return ((line[column / 8] >> (7 - column % 8)) & 1) != 0;
}

}  // namespace

bool embolden_cells(glyph_set& set, std::vector<std::int32_t>& clipped)
{
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0)
        return false;
    const std::unique_ptr<FT_LibraryRec_, library_closer> library(raw);
    const std::size_t row_bytes = glyph_row_bytes(set);
    const std::size_t size = glyph_bytes(set);
    std::vector<std::int32_t> cut;
    for (std::size_t i = 0; i < set.codes.size(); ++i) {
        std::uint8_t* cell = set.bits.data() + i * size;
        FT_Bitmap source;
        FT_Bitmap_Init(&source);
        source.rows = static_cast<unsigned>(set.cell_height);
        source.width = static_cast<unsigned>(set.cell_width);
        source.pitch = static_cast<int>(row_bytes);
        // Only borrowed from the set, so source is never passed to FT_Bitmap_Done; emboldening
        // works on the copy because it may replace the buffer.
        source.buffer = cell;
        source.pixel_mode = FT_PIXEL_MODE_MONO;
        source.num_grays = 2;
        FT_Bitmap bold;
        FT_Bitmap_Init(&bold);
        const bool made = FT_Bitmap_Copy(library.get(), &source, &bold) == 0 &&
                          FT_Bitmap_Embolden(library.get(), &bold, bold_strength, 0) == 0 &&
                          bold.pixel_mode == FT_PIXEL_MODE_MONO && bold.rows == source.rows &&
                          bold.width >= source.width && bold.pitch > 0;
        // A failure leaves clipped as it was, though the cells before this one are already bold.
        if (!made) {
            FT_Bitmap_Done(library.get(), &bold);
            return false;
        }
        // The glyph keeps its left edge; what grows past the cell is lost.
        std::fill(cell, cell + size, std::uint8_t{0});
        bool lost = false;
        for (unsigned row = 0; row < bold.rows; ++row)
            for (unsigned column = 0; column < bold.width; ++column) {
                if (!dot(bold, row, column))
                    continue;
                // In a cell 8 dots wide the bold bitmap has 9 columns: column 7 sets bit 0x01 of
                // byte 0, and a dot in column 8 counts as lost.
                if (column < source.width)
                    cell[row * row_bytes + column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
                else
                    lost = true;
            }
        FT_Bitmap_Done(library.get(), &bold);
        if (lost)
            cut.push_back(set.codes[i]);
    }
    std::vector<std::int32_t> merged;
    // The union needs both lists ascending; cut follows the order of set.codes, so those must
    // ascend too. A code in both lists is kept once.
    std::set_union(clipped.begin(), clipped.end(), cut.begin(), cut.end(), std::back_inserter(merged));
    clipped = std::move(merged);
    return true;
}
