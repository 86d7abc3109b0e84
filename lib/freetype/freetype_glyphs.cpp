// Every format FreeType reads (BDF, PCF, TrueType/OpenType, Windows FNT/FON)
// as a glyph source. FreeType parses; every size and code it hands back is
// checked here before it is used.
#include "freetype_glyphs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BDF_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_WINFONTS_H

#include "glyf_boxes.h"
#include "glyph_bold.h"
#include "face_description.h"
#include "freetype_faces.h"
#include "glyph_fit.h"
#include "freetype_library.h"
#include "reader_common.h"
#include "char_codes.h"

namespace {

// A bitmap FreeType converted for us, released with its library.
struct converted_bitmap {
    FT_Library library;
    FT_Bitmap bitmap;
    explicit converted_bitmap(FT_Library owner) : library(owner) { FT_Bitmap_Init(&bitmap); }
    ~converted_bitmap() { FT_Bitmap_Done(library, &bitmap); }
    converted_bitmap(const converted_bitmap&) = delete;
    converted_bitmap& operator=(const converted_bitmap&) = delete;
};

// Far beyond any glyph of a 255-dot cell, near enough to keep the
// arithmetic on them small.
constexpr long max_glyph_extent = 1 << 14;

bool starts_with(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*text)) != *prefix)
            return false;
    return true;
}

// The cell a pixel size makes: as wide as high for full-width glyphs, half
// as wide for half-width ones.
cell_size cell_of_size(int pixels, glyph_width width)
{
    return {width == glyph_width::full ? pixels : pixels / 2, pixels};
}

// Selects the character map glyphport reads the face by and tells its coding.
// A single-byte font of another set than JIS X 0201 gives only its ASCII
// half: its upper half is not the half-width katakana. `ascii_note` says so.
// A JIS X 0213 font's cells hold its characters, unless only JIS X 0208's
// are asked for: `plane` says whose.
font_error choose_charmap(FT_Face face, const source_options& options, source_coding& coding, plane_set& plane,
                          std::string& ascii_note)
{
    const char* encoding = nullptr;
    const char* registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr && encoding != nullptr) {
        // BDF and PCF: FreeType maps only Unicode and Latin-1 fonts to
        // Unicode; others come by their own codes through a map of no encoding.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            coding = source_coding::unicode;
            return {};
        }
        if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0)
            return {font_failure::no_character_map, {}};
        const std::string charset = std::string(registry) + "-" + encoding;
        if (starts_with(registry, "JISX0208")) {
            coding = source_coding::jis0208;
            return {};
        }
        // JIS X 0213's plane 1 is JIS X 0208's plane with more characters in
        // its empty cells; plane 2's codes are those of other characters.
        if (starts_with(registry, "JISX0213")) {
            if (std::strcmp(encoding, "1") != 0)
                return {font_failure::jisx0213_plane2, charset};
            coding = source_coding::jis0208;
            if (plane != plane_set::jis0208)
                plane = plane_set::jisx0213;
            return {};
        }
        if (starts_with(registry, "JISC6226.1978")) {
            if (!options.jis1978)
                return {font_failure::jis1978_font, charset};
            coding = source_coding::jis1978;
            return {};
        }
        if (starts_with(registry, "JISX0201")) {
            coding = source_coding::single_byte;
            return {};
        }
        FT_UInt index = 0;
        FT_ULong code = FT_Get_First_Char(face, &index);
        // The map rises: its first code above 0xFF answers the question.
        FT_ULong last = code;
        for (; index != 0 && last <= 0xFF; code = FT_Get_Next_Char(face, code, &index))
            last = code;
        if (last <= 0xFF) {
            coding = source_coding::single_byte;
            ascii_note = "the character set " + charset +
                         " is not JIS X 0201: only its ASCII characters are read";
            return {};
        }
        return {font_failure::charset_unsupported, charset};
    }
    FT_WinFNT_HeaderRec header;
    if (FT_Get_WinFNT_Header(face, &header) == 0) {
        if (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0)
            return {font_failure::no_character_map, {}};
        coding = source_coding::single_byte;
        if (header.charset != FT_WinFNT_ID_CP932)
            ascii_note = "the Windows character set " + std::to_string(header.charset) +
                         " is not Shift_JIS: only its ASCII characters are read";
        return {};
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        coding = source_coding::unicode;
        return {};
    }
    if (FT_Select_Charmap(face, FT_ENCODING_SJIS) == 0) {
        coding = source_coding::shift_jis;
        return {};
    }
    return {font_failure::no_unicode_or_sjis_map, {}};
}

// The glyph index of a set code in the face, -1 where the face has none;
// `roman` as find_by_unicode sets it.
std::int64_t glyph_index(FT_Face face, source_coding coding, glyph_coding set, plane_set plane, std::int32_t code,
                         bool ascii, bool& roman)
{
    roman = false;
    auto index_of = [face](std::int64_t charcode) -> std::int64_t {
        // Kept signed: -1 must not turn into a large unsigned index.
        const std::int64_t index = FT_Get_Char_Index(face, static_cast<FT_ULong>(charcode));
        return index != 0 ? index : -1;
    };
    switch (coding) {
    case source_coding::jis0208:
        return set == glyph_coding::jis0208 ? index_of(code) : -1;
    case source_coding::jis1978:
        return set == glyph_coding::jis0208 ? index_of(jis1978_code(code)) : -1;
    case source_coding::single_byte:
        return set == glyph_coding::single_byte ? index_of(code) : -1;
    case source_coding::shift_jis:
        if (set == glyph_coding::jis0208)
            return index_of(jis_to_sjis(static_cast<std::uint32_t>(code)));
        return unicode_of(set, code) >= 0 ? index_of(code) : -1;
    case source_coding::unicode:
        return find_by_unicode(set, plane, code, ascii, index_of, roman);
    }
    return -1;
}

// The slot's bitmap as a glyph_image, converted to bytes where it is no
// plain bitmap; false for one whose sizes cannot be right.
bool slot_image(FT_Library library, FT_GlyphSlot slot, std::optional<converted_bitmap>& converted, glyph_image& image)
{
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_MONO && bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) {
        // Two- and four-bit grey, LCD and colour strikes: FreeType makes bytes of them.
        converted.emplace(library);
        if (FT_Bitmap_Convert(library, bitmap, &converted->bitmap, 1) != 0)
            return false;
        bitmap = &converted->bitmap;
    }
    if (bitmap->rows > max_glyph_extent || bitmap->width > max_glyph_extent ||
        bitmap->pitch > max_glyph_extent * 4 || bitmap->pitch < -max_glyph_extent * 4)
        return false;
    image.width = static_cast<int>(bitmap->width);
    image.rows = static_cast<int>(bitmap->rows);
    if (image.width == 0 || image.rows == 0) {
        image.bytes = {};
        return true;
    }
    if (bitmap->buffer == nullptr)
        return false;
    const std::int64_t step = bitmap->pitch < 0 ? -std::int64_t{bitmap->pitch} : bitmap->pitch;
    image.bytes = std::span<const std::uint8_t>(bitmap->buffer, static_cast<std::size_t>(step * image.rows));
    image.pitch = bitmap->pitch;
    // An upward pitch means the buffer starts with the bottom row.
    image.first = bitmap->pitch < 0 ? step * (image.rows - 1) : 0;
    image.gray = bitmap->pixel_mode == FT_PIXEL_MODE_GRAY;
    // Ink from half the darkest grey up.
    image.gray_level = bitmap->num_grays > 1 ? (bitmap->num_grays + 1) / 2 : 1;
    return glyph_image_fits(image);
}

// The font's ascent and descent in 26.6 pixels; false where it gives none
// that can be right.
bool font_box(FT_Face face, long& ascender, long& descender)
{
    ascender = face->size->metrics.ascender;
    descender = -face->size->metrics.descender;
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0 && face->ascender > 0 && face->descender <= 0) {
        const long em = face->units_per_EM;
        const long ppem = face->size->metrics.y_ppem;
        ascender = face->ascender * ppem * 64 / em;
        descender = -face->descender * ppem * 64 / em;
    }
    return ascender > 0 && descender >= 0 && ascender <= (max_glyph_extent << 6) &&
           descender <= (max_glyph_extent << 6);
}

// The row of the cell's baseline: the font's ascent, scaled to the cell
// height when ascent and descent do not add up to it. A scalable font's are
// taken unrounded: rounded apart, they may add up to a pixel more than the
// size they were drawn at.
int baseline_row(FT_Face face, int cell_height)
{
    long ascender = 0;
    long descender = 0;
    if (!font_box(face, ascender, descender))
        return default_ascent(cell_height);
    if (((ascender + descender + 32) >> 6) == cell_height)
        return static_cast<int>((ascender + 32) >> 6);
    return static_cast<int>((ascender * cell_height + (ascender + descender) / 2) / (ascender + descender));
}

// The row of the cell's baseline the font asks for: a bitmap font's own
// ascent; for a scalable one, its ascent scaled to the cell height when
// ascent and descent do not add up to it.
int preferred_baseline(FT_Face face, int cell_height)
{
    const long ascender = face->size->metrics.ascender;
    if (!FT_IS_SCALABLE(face) && ascender > 0 && ascender <= (max_glyph_extent << 6))
        return static_cast<int>((ascender + 32) >> 6);
    return baseline_row(face, cell_height);
}

// The range of rows choose_baseline may take for the cell's baseline.
void baseline_range(FT_Face face, int height, int& lowest, int& highest)
{
    lowest = 0;
    highest = height;
    long ascender = 0;
    long descender = 0;
    if (font_box(face, ascender, descender)) {
        const int above = static_cast<int>((ascender + 32) >> 6);
        const int below = static_cast<int>((descender + 32) >> 6);
        if (above + below <= height) {
            lowest = above;
            highest = height - below;
        }
    }
}

// The baseline row: where the fewest glyphs lose ink, the row the font asks
// for among equals; while the font's box fits the cell, only a row that keeps
// the box inside it, so that no glyph the box holds is cut.
int choose_baseline(FT_Face face, std::span<const ink_extent> inks, int height)
{
    int lowest = 0;
    int highest = height;
    baseline_range(face, height, lowest, highest);
    return fitting_baseline(inks, height, preferred_baseline(face, height), lowest, highest);
}

// A scalable font's glyph as drawn, its bitmap copied out of the glyph slot
// into the pool: its rows top down, each as many bytes as it needs. Small,
// for a font's worth of them is held at once (every extent is within
// max_glyph_extent).
struct loaded_glyph {
    std::int32_t code = 0;
    std::uint32_t block = 0;            // of the pool that holds its bitmap
    std::uint32_t offset = 0;           // of its first row in that block
    std::int16_t left = 0, top = 0;     // FreeType's bitmap_left and bitmap_top
    std::uint16_t width = 0, rows = 0;  // dots
    std::uint16_t advance = 0;          // dots
    std::uint16_t gray_level = 0;       // as glyph_image's
    bool gray = false;
    bool roman = false;                 // as find_by_unicode tells
};

// The loaded glyphs' bitmaps, held until the cell is chosen, in blocks of
// about 1 MiB that never move and are freed as their glyphs are placed: the
// set grows while the pool shrinks, and the two are never whole together.
struct glyph_pool {
    struct block {
        // Left uninitialised: every byte taken is written before it is read.
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0;
    };
    std::vector<block> blocks;
    // Counts the blocks: a font may declare more and larger glyphs than its
    // bytes hold (many sharing one bitmap), and copies of them all would
    // cost memory out of proportion to it.
    budget_share* share = nullptr;

    // `size` bytes at the end of the last block, in a new one when it is
    // full; none (a null span) where the budget refuses the block.
    std::span<std::uint8_t> take(std::size_t size)
    {
        constexpr std::size_t block_size = std::size_t{1} << 20;
        if (blocks.empty() || blocks.back().capacity - blocks.back().size < size) {
            const std::size_t capacity = std::max(size, block_size);
            if (share != nullptr && !share->take(capacity))
                return {};
            blocks.push_back({std::unique_ptr<std::uint8_t[]>(new std::uint8_t[capacity]), capacity, 0});
        }
        block& last = blocks.back();
        const std::span<std::uint8_t> taken(last.bytes.get() + last.size, size);
        last.size += size;
        return taken;
    }
};

// A loaded glyph's bitmap where the pool holds it.
glyph_image pooled_image(const loaded_glyph& glyph, const glyph_pool& pool)
{
    glyph_image image;
    image.width = glyph.width;
    image.rows = glyph.rows;
    image.gray = glyph.gray;
    image.gray_level = glyph.gray_level;
    const std::size_t row_bytes = dot_row_bytes(image.width, image.gray);
    image.pitch = static_cast<std::int64_t>(row_bytes);
    const glyph_pool::block& block = pool.blocks[glyph.block];
    image.bytes = std::span<const std::uint8_t>(block.bytes.get(), block.size).subspan(glyph.offset, row_bytes * glyph.rows);
    return image;
}

// The loaded glyphs' copies, in code order.
struct pooled_glyphs {
    glyph_pool pool;
    std::vector<loaded_glyph> glyphs;
};

// A strike's glyph as it was loaded for placing, in code order: its ink
// placed whole in the trial cell, or else copied into the pool.
struct strike_glyph {
    std::int32_t code = 0;
    std::uint32_t index = 0;            // of the glyph in the face
    std::int16_t left = 0, top = 0;     // FreeType's bitmap_left and bitmap_top
    std::uint16_t width = 0, rows = 0;  // dots
    std::uint16_t advance = 0;          // dots
    bool inside = false;                // its ink in the trial cell, every dot
    bool roman = false;                 // as find_by_unicode tells
};

// A strike's glyphs loaded once: placed in a trial cell as they load, those
// that lose ink there copied meanwhile, so that the cell can be measured from
// them and they can be placed again in another cell without loading any from
// the font twice. A glyph's ink is measured once, where it is first asked for.
struct strike_glyphs {
    glyph_coding set = glyph_coding::jis0208;  // whose codes they are
    int trial_baseline = 0;
    set_builder trial;  // when `trying`, every glyph in order
    bool trying = false;
    pooled_glyphs copies;
    std::vector<std::uint32_t> copied;  // the positions of the glyphs copied, ascending
    std::vector<strike_glyph> glyphs;
    std::vector<std::uint32_t> at;  // by glyph index: 1 + the position of its first glyph, 0 for none
    // A glyph's ink in 8 bytes (every extent lies within twice
    // max_glyph_extent of the origin): blank where right < left, not yet
    // measured where left is the least value.
    struct packed_ink {
        std::int16_t left = INT16_MIN, right = 0, top = 0, bottom = 0;
    };
    mutable std::vector<packed_ink> inks;  // of `glyphs`

    // Indexes the glyphs loaded, once they all are.
    void index()
    {
        std::uint32_t last = 0;
        for (const strike_glyph& glyph : glyphs)
            last = std::max(last, glyph.index);
        at.assign(glyphs.empty() ? 0 : std::size_t{last} + 1, 0);
        for (std::size_t i = glyphs.size(); i-- > 0;)
            at[glyphs[i].index] = static_cast<std::uint32_t>(i + 1);
    }

    const strike_glyph* find(std::int64_t index) const
    {
        const auto i = static_cast<std::uint64_t>(index);
        return index >= 0 && i < at.size() && at[i] != 0 ? &glyphs[at[i] - 1] : nullptr;
    }

    // The box its bitmap fills, as FreeType's metrics give it.
    static ink_extent box(const strike_glyph& glyph)
    {
        return {glyph.rows == 0 || glyph.width == 0, glyph.left, glyph.left + glyph.width - 1, -glyph.top,
                glyph.rows - glyph.top - 1};
    }

    // Its dots, and where they go from the glyph's origin on the baseline:
    // the trial cell's, which holds every one, or its copy's.
    glyph_image image(const strike_glyph& glyph, int& left, int& top) const
    {
        const auto i = static_cast<std::uint32_t>(&glyph - glyphs.data());
        if (!glyph.inside) {
            left = glyph.left;
            top = glyph.top;
            const auto copy = std::lower_bound(copied.begin(), copied.end(), i) - copied.begin();
            return pooled_image(copies.glyphs[static_cast<std::size_t>(copy)], copies.pool);
        }
        const glyph_set& placed = trial.result.set;
        left = 0;
        top = trial_baseline;
        return glyph_image{glyph_bits(placed, i), placed.cell_width, placed.cell_height, 0,
                           static_cast<std::int64_t>(glyph_row_bytes(placed))};
    }

    // Its ink, moved `shift` dots right.
    ink_extent ink(const strike_glyph& glyph, int shift = 0) const
    {
        const auto i = static_cast<std::size_t>(&glyph - glyphs.data());
        if (inks.empty())
            inks.resize(glyphs.size());
        packed_ink& packed = inks[i];
        if (packed.left == INT16_MIN) {
            int left = 0;
            int top = 0;
            const glyph_image dots = image(glyph, left, top);
            const ink_extent ink = ink_of(dots, left, top);
            packed = ink.blank ? packed_ink{0, -1, 0, 0}
                               : packed_ink{static_cast<std::int16_t>(ink.left), static_cast<std::int16_t>(ink.right),
                                            static_cast<std::int16_t>(ink.top), static_cast<std::int16_t>(ink.bottom)};
        }
        if (packed.right < packed.left)
            return {};
        return {false, packed.left + shift, packed.right + shift, packed.top, packed.bottom};
    }
};

FT_Int32 load_flags_of(hinting_mode hinting)
{
    const FT_Int32 render = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    switch (hinting) {
    case hinting_mode::none:
        break;
    case hinting_mode::automatic:
        return render | FT_LOAD_FORCE_AUTOHINT;
    case hinting_mode::font:
        return render | FT_LOAD_NO_AUTOHINT;
    }
    return render | FT_LOAD_NO_HINTING;
}

// How a glyph came out of load_glyph.
enum class glyph_load { failed, drawn, thickened_as_drawn };

// Loads and draws a glyph, a dot bolder when asked: an outline before it is
// drawn, a strike's bitmap after. An outline FreeType cannot thicken (a flat
// or empty one) is drawn as it is and thickened as a strike's bitmap would
// be; a glyph FreeType draws is never lost to --bold.
inline glyph_load load_glyph(FT_Library library, FT_Face face, FT_UInt index, FT_Int32 flags, bool bold)
{
    if (!bold)
        return FT_Load_Glyph(face, index, flags) == 0 ? glyph_load::drawn : glyph_load::failed;
    if (FT_Load_Glyph(face, index, flags & ~FT_LOAD_RENDER) != 0)
        return glyph_load::failed;
    const FT_GlyphSlot slot = face->glyph;
    glyph_load drawn = glyph_load::drawn;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (FT_Outline_EmboldenXY(&slot->outline, bold_strength, 0) != 0)
            drawn = glyph_load::thickened_as_drawn;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return glyph_load::failed;
        if (drawn == glyph_load::drawn)
            return drawn;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        return glyph_load::failed;
    // A blank glyph (a space) has nothing to thicken.
    if (slot->bitmap.buffer == nullptr || slot->bitmap.rows == 0 || slot->bitmap.width == 0)
        return drawn;
    if (FT_GlyphSlot_Own_Bitmap(slot) != 0)
        return glyph_load::failed;
    // Where even the bitmap cannot be thickened, the glyph stays as drawn.
    if (FT_Bitmap_Embolden(library, &slot->bitmap, bold_strength, 0) != 0)
        drawn = glyph_load::thickened_as_drawn;
    return drawn;
}

// A character of the face's map and its glyph there.
struct mapped_code {
    std::int32_t code = 0;
    FT_UInt index = 0;
};

// How the set is read: its coding, and in a half-width set the widest
// advance a glyph may have (0: any), past which it is a full-width glyph:
// every glyph of a Unicode set, the yen sign and overline of a single-byte
// one. A Unicode set's codes are the face's characters, its map walked once.
struct set_reading {
    glyph_coding set = glyph_coding::jis0208;
    int widest_advance = 0;
    std::vector<mapped_code> unicode_codes;  // ascending
};

// The advance of a glyph in whole dots; 0 where FreeType gives none.
long glyph_advance(FT_Face face, FT_UInt index, FT_Int32 flags)
{
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, index, flags & ~FT_LOAD_RENDER, &advance) != 0)
        return 0;
    return (advance + 0x8000) >> 16;
}

// The next character of the face's map, from -1 on, that a Unicode set
// holds, with the glyph the map gives it in `index`. False past the last.
bool next_mapped_code(FT_Face face, std::int32_t& code, FT_UInt& index)
{
    for (;;) {
        index = 0;
        const FT_ULong next =
            code < 0 ? FT_Get_First_Char(face, &index) : FT_Get_Next_Char(face, static_cast<FT_ULong>(code), &index);
        // A map that does not rise ends the walk, as does its end.
        if (index == 0 || next > 0x10FFFF || static_cast<std::int64_t>(next) <= code)
            return false;
        code = static_cast<std::int32_t>(next);
        // U+0000 is no character a text holds, nor a code a CodeTable does.
        if (code > 0 && unicode_of(glyph_coding::unicode, code) >= 0)
            return true;
    }
}

// Calls `each` with every code of the set to try, in order, up to
// `last_code`, and the glyph the face's map gives it (-1 where the code is
// no character of the map): the plane's or the single bytes, or a Unicode
// set's codes.
template <typename Each>
void each_set_code(const set_reading& reading, std::int32_t last_code, Each&& each)
{
    if (reading.set != glyph_coding::unicode) {
        for (std::int32_t code = -1; next_code(reading.set, code) && code <= last_code;)
            each(code, std::int64_t{-1});
        return;
    }
    for (const mapped_code& mapped : reading.unicode_codes) {
        if (mapped.code > last_code)
            return;
        each(mapped.code, std::int64_t{mapped.index});
    }
}

// The glyph index of a set code that is to be read, -1 where there is none
// or where its glyph is too wide for a half-width set. A Unicode set's
// character is the map's, whose glyph `mapped` is (as glyph_index finds it).
inline std::int64_t wanted_glyph(FT_Face face, source_coding coding, const set_reading& reading, std::int32_t code,
                                 std::int64_t mapped, const source_options& options, bool& roman)
{
    roman = false;
    if (options.keep != nullptr && !may_select(*options.keep, reading.set, code, options.plane))
        return -1;
    const std::int64_t index =
        mapped > 0 ? mapped : glyph_index(face, coding, reading.set, options.plane, code, options.ascii, roman);
    const bool narrow = reading.set == glyph_coding::unicode || roman;
    if (index >= 0 && reading.widest_advance > 0 && narrow &&
        glyph_advance(face, static_cast<FT_UInt>(index), load_flags_of(options.hinting)) > reading.widest_advance)
        return -1;
    return index;
}

// The codes walk_glyphs would try, in a set of the cell without bits.
glyph_set wanted_codes(FT_Face face, source_coding coding, const set_reading& reading, std::int32_t last_code,
                       const source_options& options, int cell_width, int cell_height)
{
    glyph_set codes;
    codes.coding = reading.set;
    codes.cell_width = cell_width;
    codes.cell_height = cell_height;
    bool roman = false;
    each_set_code(reading, last_code, [&](std::int32_t code, std::int64_t mapped) {
        if (wanted_glyph(face, coding, reading, code, mapped, options, roman) >= 0)
            codes.codes.push_back(code);
    });
    return codes;
}

// An image's rows into `to`, top down, each as many bytes as it needs; N is
// that count where it is small enough to unroll, 0 where only the width knows.
template <std::size_t N>
void copy_rows(const glyph_image& image, std::span<std::uint8_t> to)
{
    const std::size_t row_bytes = N > 0 ? N : dot_row_bytes(image.width, image.gray);
    // glyph_image_fits has held every row inside the image's bytes.
    const std::uint8_t* from = image.bytes.data() + image.first;
    if (image.pitch == static_cast<std::int64_t>(row_bytes)) {
        std::memcpy(to.data(), from, to.size());
        return;
    }
    std::uint8_t* out = to.data();
    for (int y = 0; y < image.rows; ++y, from += image.pitch, out += row_bytes)
        std::memcpy(out, from, row_bytes);
}

// Where a loaded glyph's bitmap goes, from the glyph's origin on the
// baseline, and how far it moves the pen.
struct glyph_origin {
    int left = 0, top = 0;  // FreeType's bitmap_left and bitmap_top
    int advance = 0;        // dots
    FT_UInt index = 0;      // of the glyph in the face
};

// Loads every glyph of the set the face holds, in code order, and hands each
// to `take` as (code, image, origin, roman); the image lives until `take`
// returns. Returns how many of them --bold thickened as drawn.
template <typename Take>
std::size_t walk_glyphs(FT_Library library, FT_Face face, source_coding coding, const set_reading& reading,
                        std::int32_t last_code, const source_options& options, Take&& take)
{
    const FT_Int32 load_flags = load_flags_of(options.hinting);
    std::size_t thickened_as_drawn = 0;
    each_set_code(reading, last_code, [&](std::int32_t code, std::int64_t mapped) {
        bool roman = false;
        const std::int64_t index = wanted_glyph(face, coding, reading, code, mapped, options, roman);
        const glyph_load loaded = index < 0 ? glyph_load::failed
                                            : load_glyph(library, face, static_cast<FT_UInt>(index), load_flags,
                                                         options.bold);
        if (loaded == glyph_load::failed)
            return;
        thickened_as_drawn += loaded == glyph_load::thickened_as_drawn;
        const FT_GlyphSlot slot = face->glyph;
        std::optional<converted_bitmap> converted;
        glyph_image image;
        if (!slot_image(library, slot, converted, image) || slot->bitmap_left < -max_glyph_extent ||
            slot->bitmap_left > max_glyph_extent || slot->bitmap_top < -max_glyph_extent ||
            slot->bitmap_top > max_glyph_extent)
            return;
        const long advance = (slot->advance.x + 32) >> 6;
        const glyph_origin origin{static_cast<int>(slot->bitmap_left), static_cast<int>(slot->bitmap_top),
                                  static_cast<int>(advance > 0 && advance <= max_glyph_extent ? advance : 0),
                                  static_cast<FT_UInt>(index)};
        take(code, image, origin, roman);
    });
    return thickened_as_drawn;
}

// A glyph of the font as the cell is chosen by: its rows (and columns), its
// set and its advance in dots.
struct font_glyph {
    ink_extent ink;
    glyph_coding set = glyph_coding::jis0208;
    int advance = 0;
    FT_UInt index = 0;  // of a strike's glyph measured by its box alone
    bool box = false;
};

// Where a strike's glyph box stands for its ink in choosing the cell: a
// box inside a cell `height` rows tall on every baseline of the range
// choose_baseline takes (the box then counts alike on each, as its ink
// would), and inside the width own_cell_where_needed gives its set, clips
// no ink that ink would not.
struct strike_boxes {
    bool on = false;
    int height = 0;
    int lowest = 0, highest = 0;
    glyph_coding own_set = glyph_coding::jis0208, width_set = glyph_coding::jis0208;
    int own_width = 0, width = 0;

    bool stands(const ink_extent& box, glyph_coding set) const
    {
        if (box.blank)
            return true;
        const int columns = std::min(set == own_set ? own_width : width, set == width_set ? width : own_width);
        return box.left >= 0 && box.right < columns && lowest + box.top >= 0 && highest + box.bottom < height;
    }
};

// Every glyph of both sets that a strike holds, whichever are kept and
// whichever set is written, for the one cell and baseline of the font at its
// size: a glyph's ink, or where `boxes` lets its box stand, that box, its
// bits unread; one that `copies` holds is measured there, not loaded again.
// Emboldening widens a glyph only, so its rows are those drawn without it.
std::vector<font_glyph> glyphs_of_both_sets(FT_Library library, FT_Face face, source_coding coding,
                                            std::int32_t last_code, const source_options& options,
                                            const strike_boxes& strike, const strike_glyphs* copies)
{
    const FT_Int32 flags = load_flags_of(options.hinting);
    std::vector<font_glyph> glyphs;
    glyphs.reserve(copies != nullptr ? copies->glyphs.size() : 0);
    // Boxes until the first that does not stand: a font whose glyphs reach
    // out of the cell is measured by ink without loading each twice.
    bool boxing = strike.on;
    for (const glyph_coding set : {glyph_coding::jis0208, glyph_coding::single_byte}) {
        // The codes of the set `copies` holds are those its glyphs were
        // looked up by: their glyph is the copy's, looked up again for none.
        const std::span<const strike_glyph> walked =
            copies != nullptr && copies->set == set ? std::span<const strike_glyph>(copies->glyphs)
                                                    : std::span<const strike_glyph>();
        std::size_t next_walked = 0;
        for (std::int32_t code = -1; next_code(set, code) && code <= last_code;) {
            while (next_walked < walked.size() && walked[next_walked].code < code)
                ++next_walked;
            const strike_glyph* copy =
                next_walked < walked.size() && walked[next_walked].code == code ? &walked[next_walked] : nullptr;
            bool roman = false;
            const std::int64_t index =
                copy != nullptr ? std::int64_t{copy->index}
                                : glyph_index(face, coding, set, options.plane, code, options.ascii, roman);
            if (index < 0)
                continue;
            if (copy == nullptr && copies != nullptr)
                copy = copies->find(index);
            if (copy != nullptr) {
                font_glyph glyph{strike_glyphs::box(*copy), set, copy->advance, static_cast<FT_UInt>(index), boxing};
                if (!boxing || !strike.stands(glyph.ink, set)) {
                    boxing = false;
                    glyph.box = false;
                    glyph.ink = copies->ink(*copy);
                }
                glyphs.push_back(glyph);
                continue;
            }
            const bool box_only = boxing;
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), box_only ? flags | FT_LOAD_BITMAP_METRICS_ONLY : flags) != 0)
                continue;
            FT_GlyphSlot slot = face->glyph;
            const long advance = (slot->advance.x + 32) >> 6;
            font_glyph glyph{{}, set, static_cast<int>(advance > 0 && advance <= max_glyph_extent ? advance : 0)};
            if (box_only) {
                const int rows = static_cast<int>(std::min<unsigned>(slot->bitmap.rows, max_glyph_extent + 1));
                const int width = static_cast<int>(std::min<unsigned>(slot->bitmap.width, max_glyph_extent + 1));
                const ink_extent box{rows == 0 || width == 0, slot->bitmap_left, slot->bitmap_left + width - 1,
                                     -slot->bitmap_top, rows - slot->bitmap_top - 1};
                if (strike.stands(box, set)) {
                    glyph.ink = box;
                    glyph.index = static_cast<FT_UInt>(index);
                    glyph.box = true;
                    glyphs.push_back(glyph);
                    continue;
                }
                boxing = false;
                if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), flags) != 0)
                    continue;
                slot = face->glyph;
            }
            std::optional<converted_bitmap> converted;
            glyph_image image;
            if (!slot_image(library, slot, converted, image))
                continue;
            glyph.ink = ink_of(image, slot->bitmap_left, slot->bitmap_top);
            glyphs.push_back(glyph);
        }
    }
    return glyphs;
}

// The ink of the glyphs glyphs_of_both_sets measured by their boxes, as it
// would have measured it, from `copies` where it holds them; a glyph whose
// bits cannot be read goes, as there.
void ink_of_boxes(FT_Library library, FT_Face face, const source_options& options, std::vector<font_glyph>& glyphs,
                  const strike_glyphs* copies)
{
    const FT_Int32 flags = load_flags_of(options.hinting);
    std::erase_if(glyphs, [&](font_glyph& glyph) {
        if (!glyph.box)
            return false;
        glyph.box = false;
        if (const strike_glyph* copy = copies != nullptr ? copies->find(glyph.index) : nullptr) {
            glyph.ink = copies->ink(*copy);
            return false;
        }
        if (FT_Load_Glyph(face, glyph.index, flags) != 0)
            return true;
        const FT_GlyphSlot slot = face->glyph;
        std::optional<converted_bitmap> converted;
        glyph_image image;
        if (!slot_image(library, slot, converted, image))
            return true;
        glyph.ink = ink_of(image, slot->bitmap_left, slot->bitmap_top);
        return false;
    });
}

std::vector<ink_extent> inks_of(std::span<const font_glyph> glyphs)
{
    std::vector<ink_extent> inks;
    inks.reserve(glyphs.size());
    for (const font_glyph& glyph : glyphs)
        inks.push_back(glyph.ink);
    return inks;
}

// A glyph's copy into the pool; false, with nothing kept, where the budget
// refuses it (the run then fails for it, once the walk is over).
bool pool_glyph(pooled_glyphs& copies, std::int32_t code, const glyph_image& image, const glyph_origin& origin,
                bool roman)
{
    loaded_glyph glyph;
    glyph.code = code;
    glyph.roman = roman;
    glyph.left = static_cast<std::int16_t>(origin.left);
    glyph.top = static_cast<std::int16_t>(origin.top);
    glyph.advance = static_cast<std::uint16_t>(origin.advance);
    const std::size_t row_bytes = dot_row_bytes(image.width, image.gray);
    const std::span<std::uint8_t> copy = copies.pool.take(row_bytes * static_cast<std::size_t>(image.rows));
    if (copy.data() == nullptr)
        return false;
    // A glyph of no dots (a strike's zero-width one) has no bytes to copy.
    switch (copy.empty() ? 0 : row_bytes) {
    case 0: break;
    case 1: copy_rows<1>(image, copy); break;
    case 2: copy_rows<2>(image, copy); break;
    case 3: copy_rows<3>(image, copy); break;
    default: copy_rows<0>(image, copy); break;
    }
    glyph.block = static_cast<std::uint32_t>(copies.pool.blocks.size() - 1);
    glyph.offset = static_cast<std::uint32_t>(copy.data() - copies.pool.blocks.back().bytes.get());
    glyph.width = static_cast<std::uint16_t>(image.width);
    glyph.rows = static_cast<std::uint16_t>(image.rows);
    glyph.gray = image.gray;
    glyph.gray_level = static_cast<std::uint16_t>(image.gray_level);
    copies.glyphs.push_back(glyph);
    return true;
}

// What a bitmap font's glyphs tell of its cell: their advances, and how many
// have ink and lose some of it in the cell.
struct advance_summary {
    bool any = false;
    bool all_wider = true;  // than the cell's width
    int widest = 0;
    std::size_t inked = 0, clipped = 0;
};

// A bitmap font whose glyphs are all wider than its pixel size implies, or
// most of them too large for that cell on the baseline chosen for it (as
// `advances` counts them), keeps the cell it was drawn in: its widest
// advance by its ascent and descent (or by its strike's height, where those
// are missing).
void own_cell_where_needed(FT_Face face, const advance_summary& advances, int& width, int& height)
{
    if (!advances.any || width > max_cell_size || height > max_cell_size)
        return;
    if (!advances.all_wider && 2 * advances.clipped <= advances.inked)
        return;
    const long ascender = face->size->metrics.ascender;
    const long descender = -face->size->metrics.descender;
    long own_height = (ascender + descender + 32) >> 6;
    if ((ascender <= 0 || descender < 0 || own_height <= 0) && face->num_fixed_sizes > 0)
        own_height = face->available_sizes[0].height;
    width = std::clamp(advances.widest, width, max_cell_size);
    height = static_cast<int>(std::clamp<long>(own_height, height, max_cell_size));
}

// The cell the clip warning names: the one that holds every glyph, no
// smaller than the cell they were placed in, made taller until the baseline
// a run with that cell would choose (`baseline_of` its rows) clips none of
// them; 0 x 0 where FONTX2 has no such cell, and `why` says why.
cell_size holding_hint(std::span<const ink_extent> inks, const std::function<int(int)>& baseline_of, int width,
                       int height, std::string& why)
{
    cell_size hold = holding_cell(inks);
    if (hold.width == 0 || hold.height == 0) {
        const bool left = std::any_of(inks.begin(), inks.end(), [](const ink_extent& ink) {
            return !ink.blank && ink.left < 0;
        });
        if (left)
            why = "no cell holds every glyph, for some have ink left of their origin";
        return {};
    }
    hold.width = std::max(hold.width, width);
    hold.height = std::max(hold.height, height);
    for (; hold.height <= max_cell_size && hold.width <= max_cell_size; ++hold.height)
        if (clipped_glyphs(inks, hold.width, hold.height, baseline_of(hold.height)) == 0)
            return hold;
    why = "no cell of FONTX2's holds every glyph: they need " + std::to_string(hold.width) + " dots across and " +
          std::to_string(holding_cell(inks).height) + " down, at most " + std::to_string(max_cell_size);
    return {};
}

// The same where the baseline is chosen from the font's glyphs `font`.
cell_size holding_hint(FT_Face face, std::span<const ink_extent> inks, std::span<const ink_extent> font, int width,
                       int height, std::string& why)
{
    return holding_hint(inks, [&](int rows) { return choose_baseline(face, font, rows); }, width, height, why);
}

// What the glyphs of one set of the font tell own_cell_where_needed of a
// cell `width` x `height` on `baseline`.
advance_summary summary_of_set(std::span<const font_glyph> glyphs, glyph_coding set, int baseline, int width,
                               int height)
{
    advance_summary advances;
    for (const font_glyph& glyph : glyphs) {
        if (glyph.set != set)
            continue;
        advances.any = true;
        advances.all_wider = advances.all_wider && glyph.advance > width;
        advances.widest = std::max(advances.widest, glyph.advance);
        advances.inked += !glyph.ink.blank;
        advances.clipped += ink_clipped(glyph.ink, width, height, baseline);
    }
    return advances;
}

// The widest advance of the face's printable ASCII characters, the
// half-width glyphs every font draws alike: a glyph wider than they are is a
// full-width one. Three quarters of the size where the face has none.
long widest_ascii(FT_Face face, source_coding coding, const source_options& options, int pixels)
{
    const FT_Int32 flags = load_flags_of(options.hinting);
    long widest = 0;
    for (std::int32_t code = 0x21; code <= 0x7E; ++code) {
        bool roman = false;
        const std::int64_t index = glyph_index(face, coding, glyph_coding::single_byte, plane_set::jis0208, code, true, roman);
        if (index >= 0)
            widest = std::max(widest, glyph_advance(face, static_cast<FT_UInt>(index), flags));
    }
    return widest > 0 ? widest : (3 * pixels + 3) / 4;
}

// Notes the characters the selection asks for that a half-width set leaves
// out as too wide: the yen sign and overline of 0x5C and 0x7E, and in a
// Unicode set every character of the text.
void note_too_wide(FT_Face face, source_coding coding, const set_reading& reading, const source_options& options,
                   source_glyphs& result)
{
    if (reading.widest_advance <= 0 || coding != source_coding::unicode)
        return;
    const FT_Int32 flags = load_flags_of(options.hinting);
    const auto wide = [&](std::int32_t character) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
        return index != 0 && glyph_advance(face, index, flags) > reading.widest_advance;
    };
    if (reading.set == glyph_coding::unicode) {
        if (options.keep != nullptr)
            for (const std::int32_t character : options.keep->text)
                if (wide(character))
                    result.too_wide.push_back(character);
        return;
    }
    if (options.ascii)
        return;
    for (const std::int32_t code : {0x5C, 0x7E}) {
        const std::int32_t character = jis0201_roman_unicode(code);
        const std::int32_t roman[] = {code};
        const bool asked = options.keep == nullptr ||
                           selects(*options.keep, reading.set, reading.set, code, roman) ||
                           selects(*options.keep, reading.set, glyph_coding::unicode, character);
        if (!wide(character))
            continue;
        result.wide_roman.push_back(code);
        if (asked)
            result.too_wide.push_back(character);
    }
}

// How far the leftmost ink of the set's glyphs lies left of their origin
// (an italic's slant): how far every glyph of a bitmap font moves right, as
// one, to keep it in the cell.
int font_overhang(std::span<const font_glyph> glyphs, glyph_coding set)
{
    int leftmost = 0;
    for (const font_glyph& glyph : glyphs)
        if (glyph.set == set && !glyph.ink.blank)
            leftmost = std::min(leftmost, glyph.ink.left);
    return -leftmost;
}

std::vector<ink_extent> shifted(std::vector<ink_extent> inks, int shift)
{
    for (ink_extent& ink : inks) {
        ink.left += shift;
        ink.right += shift;
    }
    return inks;
}

// The overhang where moving the set's glyphs by it clips fewer of them in
// the cell than leaving them, else 0. Never a glyph alone: the font keeps its
// slant and its glyphs their places to each other.
int font_shift(std::span<const font_glyph> glyphs, glyph_coding set, int width, int height, int baseline)
{
    const int overhang = font_overhang(glyphs, set);
    if (overhang == 0)
        return 0;
    std::vector<ink_extent> inks;
    for (const font_glyph& glyph : glyphs)
        if (glyph.set == set)
            inks.push_back(glyph.ink);
    const std::size_t unshifted = clipped_glyphs(inks, width, height, baseline);
    return clipped_glyphs(shifted(std::move(inks), overhang), width, height, baseline) < unshifted ? overhang : 0;
}

// Opens the file as a face of the budgeted library; none, with `error` set,
// where no driver knows the file or the one that does refuses it.
face_handle open_face(const freetype_library& owned, std::span<const std::uint8_t> file, font_error& error)
{
    FT_Face raw_face = nullptr;
    const FT_Error failed =
        FT_New_Memory_Face(owned.library, file.data(), static_cast<FT_Long>(file.size()), 0, &raw_face);
    if (failed == 0)
        return face_handle(raw_face);
    // A driver that knew the format and refused it says why; a file too
    // short for a driver to look at is just unknown.
    const FT_Error base = FT_ERROR_BASE(failed);
    const bool recognised = base != FT_Err_Unknown_File_Format && base != FT_Err_Invalid_Stream_Operation &&
                            base != FT_Err_Invalid_Stream_Read && base != FT_Err_Invalid_Stream_Seek &&
                            base != FT_Err_Invalid_Stream_Skip;
    error = !recognised             ? font_error{font_failure::not_freetype, {}}
            : owned.memory.exceeded ? exceeded_error(owned.memory)
                                    : font_error{font_failure::freetype_refuses, freetype_error_text(failed)};
    return face_handle();
}

// The face, its strike or pixel size and the charmap its codes are read by,
// with what -v says of them in `result`, and its ascii_only where only the
// ASCII half of a set can be read. The charmap may set the options' plane.
font_error choose_strike(FT_Library library, std::span<const std::uint8_t> file, source_options& options,
                         face_handle& face, source_glyphs& result, int& pixels)
{
    face_choice faces;
    font_error error = choose_face(library, file, options.face, options.size, face, faces);
    result.notes = std::move(faces.notes);
    result.notice = std::move(faces.notice);
    if (!error)
        error = choose_size(face.get(), options.size, pixels, result.notes);
    std::string ascii_note;
    if (!error)
        error = choose_charmap(face.get(), options, result.coding, options.plane, ascii_note);
    if (error)
        return error;
    // Only a set read by its ASCII half has a note from choose_charmap.
    result.ascii_only = !ascii_note.empty();
    if (result.ascii_only)
        result.notes.push_back(ascii_note);
    return {};
}

// The sets a read concerns: the one the font is made of; the one of the
// width written (that one unless the other is asked for), whose codes the
// cell is measured by; the one read, which may be Unicode; and the last code
// of each.
struct font_sets {
    glyph_width own_width = glyph_width::full;
    glyph_coding own_set = glyph_coding::jis0208;
    glyph_width width = glyph_width::full;  // of the set written
    glyph_coding width_set = glyph_coding::jis0208;
    std::int32_t jis_last_code = 0xFFFF;
    set_reading reading;
    std::int32_t last_code = 0xFFFF;  // of the set read
    std::size_t codes_left = 0;       // of a Unicode set, past its last code
};

// The codes of a Unicode set: every character of the face's map, but no
// more of them than twice its glyphs and the plane's cells, so that a map of
// many codes to few glyphs (a hostile one of every code point) costs no more
// than the font holds; `left` counts the codes past them.
std::vector<mapped_code> unicode_codes_of(FT_Face face, std::size_t& left)
{
    const std::size_t most = 2 * static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 0)) + plane_cells;
    std::vector<mapped_code> codes;
    codes.reserve(std::min<std::size_t>(most, 0x10000));
    left = 0;
    FT_UInt index = 0;
    for (std::int32_t code = -1; next_mapped_code(face, code, index);) {
        if (codes.size() == most) {
            ++left;
            continue;
        }
        codes.push_back({code, index});
    }
    return codes;
}

// The sets of the font and of the width written.
font_sets sets_of(FT_Face face, source_coding coding, const source_options& options, bool ascii_only)
{
    font_sets sets;
    sets.own_width = coding == source_coding::single_byte ? glyph_width::half : glyph_width::full;
    bool roman = false;
    if (coding == source_coding::unicode) {
        const bool full = holds_kana_or_kanji([&](std::int32_t code) {
            return glyph_index(face, coding, glyph_coding::jis0208, plane_set::jis0208, code, true, roman) >= 0;
        });
        sets.own_width = full ? glyph_width::full : glyph_width::half;
    }
    sets.own_set = sets.own_width == glyph_width::full ? glyph_coding::jis0208 : glyph_coding::single_byte;
    sets.width = options.width == glyph_width::automatic ? sets.own_width : options.width;
    sets.width_set = sets.width == glyph_width::full ? glyph_coding::jis0208 : glyph_coding::single_byte;
    sets.jis_last_code = ascii_only ? 0x7F : 0xFFFF;
    return sets;
}

// The set read into a cell `cell_width` wide: the width's, or Unicode where
// the caller keeps a Unicode font's own codes, and in a half-width set the
// widest advance a glyph may have.
void choose_reading(FT_Face face, source_coding coding, const source_options& options, int pixels, int cell_width,
                    font_sets& sets)
{
    const glyph_coding set = sets.width_set;
    if (coding == source_coding::unicode && options.unicode_codes && options.unicode_codes(set, coding))
        sets.reading.set = glyph_coding::unicode;
    else
        sets.reading.set = set;
    // Only a Unicode source's glyphs may be full-width in a half-width set.
    if (set == glyph_coding::single_byte && coding == source_coding::unicode)
        sets.reading.widest_advance =
            std::max(cell_width, static_cast<int>(widest_ascii(face, coding, options, pixels)));
    sets.last_code = sets.jis_last_code;
    if (sets.reading.set == glyph_coding::unicode) {
        sets.reading.unicode_codes = unicode_codes_of(face, sets.codes_left);
        sets.last_code = sets.codes_left > 0 ? sets.reading.unicode_codes.back().code : 0x10FFFF;
    }
}

// The cell glyphs are placed in, on its baseline, and the glyphs of the
// font they were chosen by: a strike's by their boxes where `boxes`.
struct font_cell {
    int width = 0;
    int height = 0;
    int baseline = 0;
    std::vector<font_glyph> font;
    std::vector<ink_extent> font_inks;
    int shift = 0;  // dots right every glyph of a bitmap font moves, as font_shift says
    bool boxes = false;
};

// A bitmap font's cell: the one asked for, or where its glyphs need it and
// no cell was asked for, the cell it was drawn in. The rows and baseline
// come from every glyph of both sets, so that the two widths of a font and
// any characters kept line up; the font's own cell from the set the font is
// made of for the rows and from the set written for the width. The glyphs
// are measured by their boxes where those stand for their ink, and again by
// their ink where the font's own cell has other rows; those `copies` holds
// from their copies there.
font_cell choose_cell(FT_Library library, FT_Face face, source_coding coding, const font_sets& sets,
                      const source_options& options, int pixels, cell_size asked,
                      const strike_glyphs* copies = nullptr)
{
    strike_boxes boxes{true, asked.height, 0, asked.height, sets.own_set, sets.width_set,
                       cell_of_size(pixels, sets.own_width).width, asked.width};
    baseline_range(face, asked.height, boxes.lowest, boxes.highest);
    boxes.lowest = std::clamp(boxes.lowest, 0, asked.height);
    boxes.highest = std::clamp(boxes.highest, boxes.lowest, asked.height);
    font_cell cell{asked.width, asked.height, 0,
                   glyphs_of_both_sets(library, face, coding, sets.jis_last_code, options, boxes, copies),
                   {}};
    const auto measure = [&] {
        cell.boxes = std::any_of(cell.font.begin(), cell.font.end(), [](const font_glyph& glyph) { return glyph.box; });
        cell.font_inks = inks_of(cell.font);
    };
    const auto measure_ink = [&] {
        ink_of_boxes(library, face, options, cell.font, copies);
        measure();
    };
    // The move font_shift weighs may take a box out of the cell where its
    // ink stays in.
    const auto boxes_may_shift = [&] { return cell.boxes && font_overhang(cell.font, sets.width_set) > 0; };
    measure();
    for (;;) {
        cell.width = asked.width;
        cell.baseline = choose_baseline(face, cell.font_inks, cell.height);
        if (options.cell_width != 0 || options.cell_height != 0) {
            if (boxes_may_shift()) {
                measure_ink();
                continue;
            }
            cell.shift = font_shift(cell.font, sets.width_set, cell.width, cell.height, cell.baseline);
            return cell;
        }
        int own_width = cell_of_size(pixels, sets.own_width).width;
        int rows = cell.height;
        // The font's own cell: the rows from the set the font is made of,
        // the width from the set written.
        const advance_summary own = summary_of_set(cell.font, sets.own_set, cell.baseline, own_width, rows);
        const advance_summary written = sets.width_set == sets.own_set && cell.width == own_width
                                            ? own
                                            : summary_of_set(cell.font, sets.width_set, cell.baseline, cell.width, rows);
        // A glyph that loses ink makes own_cell_where_needed count the inked
        // glyphs, which a box cannot tell.
        if (cell.boxes && (own.clipped > 0 || written.clipped > 0)) {
            measure_ink();
            continue;
        }
        own_cell_where_needed(face, own, own_width, rows);
        int ignored_rows = cell.height;
        own_cell_where_needed(face, written, cell.width, ignored_rows);
        // Other rows than those the boxes were let stand for.
        if (cell.boxes && (rows != cell.height || boxes_may_shift())) {
            measure_ink();
            continue;
        }
        if (rows != cell.height) {
            cell.height = rows;
            cell.baseline = choose_baseline(face, cell.font_inks, cell.height);
        }
        cell.shift = font_shift(cell.font, sets.width_set, cell.width, cell.height, cell.baseline);
        return cell;
    }
}

// As many glyphs as the face has (the usual count of those read), so that
// the lists are not copied and their pages touched again as they grow.
std::size_t expected_glyphs(FT_Face face)
{
    return static_cast<std::size_t>(std::clamp<FT_Long>(face->num_glyphs, 0, 0x10000));
}

// A bitmap font's glyphs, each loaded once: placed in the cell asked for on
// the baseline the font asks for as they load, and the cell then chosen with
// them (from the glyphs as loaded, but where they were emboldened: a strike's
// rows are measured without it). Nearly every font keeps that cell; one that
// does not has its glyphs placed again from the trial cells, which hold them
// whole, or from the copies of those that reach out of them. While every
// glyph lies wholly inside the cell, none is clipped and the cell holds them
// all: no ink need be measured; where one does not, every glyph's ink is, for
// the cell that would hold every glyph.
void place_bitmap_glyphs(freetype_library& owned, FT_Face face, const font_sets& sets,
                         const source_options& options, int pixels, cell_size asked, set_builder& out)
{
    budget_share copies_held(owned.memory);
    strike_glyphs loaded;
    loaded.copies.pool.share = &copies_held;
    loaded.set = sets.reading.set;
    loaded.trial_baseline = choose_baseline(face, {}, asked.height);
    const std::size_t most = sets.reading.unicode_codes.size();
    loaded.trying = loaded.trial.start(sets.reading.set, asked.width, asked.height, loaded.trial_baseline, {}, most);
    loaded.glyphs.reserve(expected_glyphs(face));
    out.result.thickened_as_drawn = walk_glyphs(
        owned.library, face, out.result.coding, sets.reading, sets.last_code, options,
        [&](std::int32_t code, const glyph_image& image, const glyph_origin& origin, bool roman) {
            const int top = loaded.trial_baseline - origin.top;
            strike_glyph glyph;
            glyph.code = code;
            glyph.index = origin.index;
            glyph.left = static_cast<std::int16_t>(origin.left);
            glyph.top = static_cast<std::int16_t>(origin.top);
            glyph.width = static_cast<std::uint16_t>(image.width);
            glyph.rows = static_cast<std::uint16_t>(image.rows);
            glyph.advance = static_cast<std::uint16_t>(origin.advance);
            glyph.roman = roman;
            if (loaded.trying) {
                const std::size_t clipped = loaded.trial.result.clipped.size();
                loaded.trial.add(code, image, origin.left, top, roman);
                glyph.inside = loaded.trial.result.clipped.size() == clipped;
            }
            if (!glyph.inside) {
                if (!pool_glyph(loaded.copies, code, image, origin, roman))
                    return;
                loaded.copied.push_back(static_cast<std::uint32_t>(loaded.glyphs.size()));
            }
            loaded.glyphs.push_back(glyph);
        });
    // A glyph refused for the budget would otherwise go missing unsaid.
    if (owned.memory.exceeded) {
        out.result.error = exceeded_error(owned.memory);
        return;
    }
    loaded.index();
    const strike_glyphs* const measured = options.bold ? nullptr : &loaded;
    const font_cell cell =
        choose_cell(owned.library, face, out.result.coding, sets, options, pixels, asked, measured);
    if (owned.memory.exceeded) {
        out.result.error = exceeded_error(owned.memory);
        return;
    }
    if (cell.shift > 0)
        out.result.notes.push_back("the glyphs move " + std::to_string(cell.shift) +
                                   " dots right, all alike, so that their ink left of the origin stays in the cell");
    const std::vector<strike_glyph>& glyphs = loaded.glyphs;
    const bool as_tried = loaded.trying && cell.width == asked.width && cell.height == asked.height &&
                          cell.baseline == loaded.trial_baseline && cell.shift == 0;
    set_builder placed;
    const bool placing =
        as_tried || placed.start(sets.reading.set, cell.width, cell.height, cell.baseline, face_family(face), most);
    const bool measuring = !placing || std::any_of(glyphs.begin(), glyphs.end(), [&](const strike_glyph& glyph) {
        const int left = glyph.left + cell.shift;
        const int top = cell.baseline - glyph.top;
        return left < 0 || top < 0 || glyph.width > cell.width - left || glyph.rows > cell.height - top;
    });
    // A font left where it was is held by the cell in which it moves by its
    // overhang, as it would there.
    const int held_shift = font_overhang(cell.font, sets.width_set) - cell.shift;
    // A glyph whose ink lies left of its origin even there is held by no
    // cell: the hint needs no other glyph's ink, nor the font's.
    const int held_left = cell.shift + std::max(held_shift, 0);
    const auto held_by_none = [&](const strike_glyph& glyph) {
        if (glyph.left + held_left >= 0)
            return false;
        const ink_extent ink = loaded.ink(glyph, held_left);
        return !ink.blank && ink.left < 0;
    };
    const auto unheld = measuring ? std::find_if(glyphs.begin(), glyphs.end(), held_by_none) : glyphs.end();
    // Where the glyphs are held: the inks measured, moved where they move.
    std::vector<ink_extent> moved;
    std::span<const ink_extent> inks;
    if (unheld != glyphs.end()) {
        moved.push_back(loaded.ink(*unheld, held_left));
        inks = moved;
    } else if (measuring) {
        moved.reserve(glyphs.size());
        for (const strike_glyph& glyph : glyphs)
            moved.push_back(loaded.ink(glyph, held_left));
        inks = moved;
    }
    // The hint looks at taller cells, where only the font's ink will do.
    std::vector<ink_extent> font_inks;
    if (measuring && cell.boxes && unheld == glyphs.end()) {
        std::vector<font_glyph> font = cell.font;
        ink_of_boxes(owned.library, face, options, font, measured);
        font_inks = inks_of(font);
    }
    const cell_size hold = measuring ? holding_hint(face, inks, cell.boxes ? font_inks : cell.font_inks, cell.width,
                                                    cell.height, out.result.unheld)
                                     : cell_size{cell.width, cell.height};
    out.result.holding_width = hold.width;
    out.result.holding_height = hold.height;
    if (!placing) {
        out.result.error = placed.result.error;  // the cell's, refused by start
        return;
    }
    if (as_tried) {
        out.result.set = std::move(loaded.trial.result.set);
        out.result.clipped = std::move(loaded.trial.result.clipped);
        out.result.set.name = face_family(face);
    } else {
        for (const strike_glyph& glyph : glyphs) {
            int left = 0;
            int top = 0;
            const glyph_image dots = loaded.image(glyph, left, top);
            placed.add(glyph.code, dots, left + cell.shift, cell.baseline - top, glyph.roman);
        }
        out.result.set = std::move(placed.result.set);
        out.result.clipped = std::move(placed.result.clipped);
    }
    out.result.set.about = describe_face(face);
}

// A scalable font's baseline in a cell of its width at the rows asked for
// and, for the clip warning, at more rows. The rows come from every glyph
// of both sets; glyphs drawn already (the codes `drawn` of the set written,
// ascending, with their ink) stand for themselves. Where the font's box
// leaves the baseline one row to take, the glyphs are not measured at all:
// a run of a few characters costs what they cost. Elsewhere a glyph is
// loaded for its box where the choice may turn on it, and drawn for its
// ink only where its box cannot tell.
class outline_baselines {
public:
    outline_baselines(FT_Library library, FT_Face face, source_coding coding, const font_sets& sets,
                      const source_options& options, int height, std::span<const std::int32_t> drawn,
                      std::span<const ink_extent> drawn_inks)
        : library_(library), face_(face), coding_(coding), sets_(sets), options_(options), height_(height),
          drawn_(drawn), drawn_inks_(drawn_inks)
    {
    }

    // The baseline of a cell `height` rows tall, no fewer than those asked for.
    int at(int height)
    {
        int lowest = 0;
        int highest = height;
        baseline_range(face_, height, lowest, highest);
        lowest = std::clamp(lowest, 0, height);
        if (std::clamp(highest, lowest, height) == lowest)
            return lowest;
        if (!listed_)
            list();
        return known_baseline(rows_, height, preferred_baseline(face_, height), lowest, highest,
                              [&](std::size_t i, known_rows& rows) { tighten(indices_[i], rows); });
    }

private:
    // Every glyph of both sets but those drawn, whose ink stands beside
    // them, and those whose glyf header puts them inside the rows every
    // baseline leaves at the rows asked for (and so in every taller cell),
    // which count alike on each baseline and are left out.
    void list()
    {
        const glyph_coding measured_set = drawn_.empty() ? glyph_coding::unicode : sets_.width_set;
        int lowest = 0;
        int highest = height_;
        baseline_range(face_, height_, lowest, highest);
        if (options_.hinting == hinting_mode::none)
            boxes_.emplace(face_);
        // A range of every row leaves no glyph of ink inside on each.
        const bool inside = boxes_ && highest - lowest < height_;
        for (const glyph_coding set : {glyph_coding::jis0208, glyph_coding::single_byte}) {
            for (std::int32_t code = -1; next_code(set, code) && code <= sets_.jis_last_code;) {
                bool roman = false;
                const std::int64_t index =
                    glyph_index(face_, coding_, set, options_.plane, code, options_.ascii, roman);
                if (index < 0 ||
                    (set == measured_set && std::binary_search(drawn_.begin(), drawn_.end(), code)))
                    continue;
                if (const auto rows = inside ? boxes_->rows_of(static_cast<FT_UInt>(index)) : std::nullopt;
                    rows && (rows->top > rows->bottom ||
                             (lowest + rows->top >= 0 && highest + rows->bottom < height_)))
                    continue;
                rows_.emplace_back();
                indices_.push_back(static_cast<FT_UInt>(index));
            }
        }
        for (const ink_extent& ink : drawn_inks_) {
            rows_.push_back({known_rows::known::ink, ink});
            indices_.push_back(0);
        }
        listed_ = true;
    }

    // A glyph's box from its points read or its outline loaded, or its ink
    // drawn where the box is known or tells nothing (a strike's bitmap is
    // its ink at once); a glyph that cannot be loaded or drawn has none.
    void tighten(FT_UInt index, known_rows& rows) const
    {
        const FT_Int32 render_flags = load_flags_of(options_.hinting);
        const bool boxed = rows.what == known_rows::known::box;
        if (const auto box = boxes_ && !boxed ? boxes_->bitmap_rows_of(index) : std::nullopt) {
            // A glyph of no outline draws nothing.
            rows = box->top > box->bottom ? known_rows{known_rows::known::ink, {}}
                                          : known_rows{known_rows::known::box, {false, 0, 0, box->top, box->bottom}};
            return;
        }
        rows = {known_rows::known::ink, {}};
        if (!boxed) {
            if (FT_Load_Glyph(face_, index, render_flags & ~FT_LOAD_RENDER) != 0)
                return;
            const FT_GlyphSlot slot = face_->glyph;
            if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
                rows.rows = slot_ink(slot);
                return;
            }
            if (slot->bitmap.rows > 0 && slot->bitmap.width > 0) {
                const int top = slot->bitmap_top;
                rows = {known_rows::known::box, {false, 0, 0, -top, static_cast<int>(slot->bitmap.rows) - top - 1}};
                return;
            }
        }
        if (FT_Load_Glyph(face_, index, render_flags) == 0)
            rows.rows = slot_ink(face_->glyph);
    }

    // The ink of the glyph in the slot, none where its bitmap cannot be read.
    ink_extent slot_ink(FT_GlyphSlot slot) const
    {
        std::optional<converted_bitmap> converted;
        glyph_image image;
        return slot_image(library_, slot, converted, image) ? ink_of(image, slot->bitmap_left, slot->bitmap_top)
                                                             : ink_extent{};
    }

    FT_Library library_;
    FT_Face face_;
    source_coding coding_;
    const font_sets& sets_;
    const source_options& options_;
    int height_;
    std::span<const std::int32_t> drawn_;
    std::span<const ink_extent> drawn_inks_;
    bool listed_ = false;
    std::optional<glyf_boxes> boxes_;  // of an unhinted TrueType font
    std::vector<known_rows> rows_;
    std::vector<FT_UInt> indices_;  // of the glyphs rows_ tells of
};

// A scalable font's glyphs, drawn into the pool with their ink measured,
// then placed in the cell chosen with them: those drawn stand for
// themselves among the font's, unless emboldening may have given one another
// row or they are read by another set's codes.
void place_scalable_glyphs(freetype_library& owned, FT_Face face, const font_sets& sets,
                           const source_options& options, cell_size asked, set_builder& out)
{
    budget_share copies_held(owned.memory);
    std::vector<ink_extent> inks;
    pooled_glyphs copies;
    copies.pool.share = &copies_held;
    inks.reserve(expected_glyphs(face));
    copies.glyphs.reserve(expected_glyphs(face));
    out.result.thickened_as_drawn = walk_glyphs(
        owned.library, face, out.result.coding, sets.reading, sets.last_code, options,
        [&](std::int32_t code, const glyph_image& image, const glyph_origin& origin, bool roman) {
            if (pool_glyph(copies, code, image, origin, roman))
                inks.push_back(ink_of(image, origin.left, origin.top));
        });
    if (owned.memory.exceeded) {
        out.result.error = exceeded_error(owned.memory);
        return;
    }
    const bool drawn_stand = sets.reading.set == sets.width_set && !options.bold;
    std::vector<std::int32_t> drawn;
    if (drawn_stand)
        for (const loaded_glyph& glyph : copies.glyphs)
            drawn.push_back(glyph.code);
    outline_baselines baselines(owned.library, face, out.result.coding, sets, options, asked.height, drawn,
                                drawn_stand ? std::span<const ink_extent>(inks) : std::span<const ink_extent>());
    const int baseline = baselines.at(asked.height);
    const cell_size hold = holding_hint(inks, [&](int rows) { return baselines.at(rows); }, asked.width,
                                        asked.height, out.result.unheld);
    out.result.holding_width = hold.width;
    out.result.holding_height = hold.height;
    if (!out.start(sets.reading.set, asked.width, asked.height, baseline, face_family(face)))
        return;
    out.result.set.about = describe_face(face);
    const std::vector<loaded_glyph>& glyphs = copies.glyphs;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const loaded_glyph& glyph = glyphs[i];
        out.add(glyph.code, pooled_image(glyph, copies.pool), glyph.left, baseline - glyph.top, glyph.roman);
        if (i + 1 == glyphs.size() || glyphs[i + 1].block != glyph.block)
            copies.pool.blocks[glyph.block] = {};
    }
}

}  // namespace

source_glyphs read_freetype_glyphs(std::span<const std::uint8_t> file, const source_options& given)
{
    source_options options = given;  // its plane as the font's character set has it
    set_builder out;
    freetype_library owned(freetype_budget(file.size()));
    if (owned.library == nullptr) {
        out.result.error.failure = font_failure::freetype_cannot_start;
        return out.result;
    }
    face_handle face = open_face(owned, file, out.result.error);
    if (!face)
        return out.result;
    int pixels = 0;
    out.result.error = choose_strike(owned.library, file, options, face, out.result, pixels);
    if (out.result.error)
        return out.result;
    const source_coding coding = out.result.coding;
    font_sets sets = sets_of(face.get(), coding, options, out.result.ascii_only);
    const cell_size asked = cell_to_read(options, cell_of_size(pixels, sets.width));
    choose_reading(face.get(), coding, options, pixels, asked.width, sets);
    if (sets.codes_left > 0)
        out.result.warnings.push_back("the character map holds " + counted(sets.codes_left, "code") +
                                      " more than the font has glyphs for: they are left out");
    note_too_wide(face.get(), coding, sets.reading, options, out.result);
    // A scalable font's cell is known before its glyphs are drawn.
    const bool scalable = FT_IS_SCALABLE(face.get());
    if (scalable && options.before_drawing) {
        out.result.error = options.before_drawing(
            wanted_codes(face.get(), coding, sets.reading, sets.last_code, options, asked.width, asked.height));
        if (out.result.error)
            return out.result;
    }
    // The cell and its baseline are chosen before any glyph is placed: a
    // scalable font's glyphs are kept as they are drawn and placed after
    // them, a bitmap font's placed at once.
    if (scalable)
        place_scalable_glyphs(owned, face.get(), sets, options, asked, out);
    else
        place_bitmap_glyphs(owned, face.get(), sets, options, pixels, asked, out);
    out.result.set.plane = options.plane;
    return std::move(out.result);
}

std::string describe_freetype_font(std::span<const std::uint8_t> file, const source_options& options)
{
    freetype_library owned(freetype_budget(file.size()));
    if (owned.library == nullptr)
        return "";
    font_error error;
    face_handle face = open_face(owned, file, error);
    if (!face)
        return "";
    face_choice faces;
    if (choose_face(owned.library, file, options.face, options.size, face, faces))
        return "";
    std::string text = font_identity(face.get());
    source_coding coding = source_coding::unicode;
    std::string ascii_note;
    plane_set plane = options.plane;
    if (choose_charmap(face.get(), options, coding, plane, ascii_note))
        return text + "; glyphport reads fonts of JIS X 0208, JIS X 0201 or Unicode, and the ASCII of other "
                      "single-byte sets";
    // The characters of each set it has, as read_freetype_glyphs would look them up.
    std::size_t full = 0;
    std::size_t half = 0;
    bool roman = false;
    for (std::int32_t code = -1; next_code(glyph_coding::jis0208, code);)
        full += glyph_index(face.get(), coding, glyph_coding::jis0208, plane, code, options.ascii, roman) >= 0;
    for (std::int32_t code = -1; next_code(glyph_coding::single_byte, code) && (ascii_note.empty() || code <= 0x7F);)
        half += glyph_index(face.get(), coding, glyph_coding::single_byte, plane, code, options.ascii, roman) >= 0;
    if (full == 0 && half == 0)
        return text + "; it has no character of the full-width or the half-width set";
    const auto count = [](std::size_t n, const char* set, const char* option) {
        return (n == 0 ? std::string("none") : std::to_string(n)) + " " + set +
               (n > 0 ? std::string(" (") + option + ")" : "");
    };
    return text + "; of its characters " + count(full, "full-width", "--full") + " and " +
           count(half, "half-width", "--half") + " can be taken";
}
