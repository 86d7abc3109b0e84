/*
 * Generates C text that looks up glyphs in FONTX2 arrays and draws UTF-8 strings with them. The
 * sets and plans are first turned into byte offsets, then the characters of all the fonts are
 * merged into one map ordered by code point. That map is printed as two parallel tables, which the
 * generated lookup searches by halving. The fixed parts are templates in which '@' stands for the
 * symbol. The offsets are right only if each array is written by the very plan given here.
 */
#include "c_draw_code.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>

#include "text_glyphs.h"

namespace {

constexpr std::size_t values_a_line = 8;

// The text with every `@` made the symbol.
std::string named(std::string_view text, const std::string& symbol)
{
    // Every '@' is replaced, so a template cannot hold one that is meant to stay.
    std::string out;
    for (const char c : text) {
        if (c == '@')
            out += symbol;
        else
            out += c;
    }
    return out;
}

// Where each glyph of the set lies in the file its plan writes: its offset
// (0 for none).
std::vector<std::size_t> glyph_offsets(const glyph_set& set, const fontx2_plan& plan)
{
    // Zero can stand for no glyph because a record starts at the head's size or later, which needs
    // a head that is not empty.
    std::vector<std::size_t> offsets(set.codes.size(), 0);
    std::size_t record = 0;
    // Blank pieces advance the record number too, since their records take room in the file. With
    // a head of 20 bytes and records of 32, a glyph after two blank records lies at 20 + 2 * 32 =
    // 84.
    for (const fontx2_piece& piece : plan.body) {
        for (std::size_t i = 0; i < piece.count; ++i, ++record) {
            if (!piece.blank && piece.first + i < offsets.size())
                offsets[piece.first + i] = plan.head.size() + record * plan.record_size;
        }
    }
    return offsets;
}

// Prints the values as the lines of an initializer: in hexadecimal padded to hex_digits, or in
// decimal with the suffix UL when that is 0. Nine values make a line of eight and a line of one,
// with no comma after the ninth.
template <typename Value>
void append_values(std::string& out, const std::vector<Value>& values, int hex_digits)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += i % values_a_line == 0 ? "    " : " ";
        // Room for the longest case: the 20 digits of a 64-bit value, UL and the closing zero make
        // 23.
        char text[24];
        if (hex_digits > 0)
            std::snprintf(text, sizeof text, "0x%0*lX", hex_digits, static_cast<unsigned long>(values[i]));
        else
            std::snprintf(text, sizeof text, "%luUL", static_cast<unsigned long>(values[i]));
        out += text;
        if (i + 1 < values.size())
            out += ',';
        if ((i + 1) % values_a_line == 0 || i + 1 == values.size())
            out += '\n';
    }
}

// Sets the dots of one glyph that fall inside the image.
constexpr std::string_view put_function = R"(
/* Sets the dots of a glyph whose top left corner is at (x, y) that fall
   inside the image. */
static void @_put(uint8_t *image, size_t stride, long width, long height, long x, long y, const uint8_t *glyph,
    unsigned glyph_width, unsigned glyph_height)
{
    const unsigned row_bytes = (glyph_width + 7) / 8;
    unsigned row;
    for (row = 0; row < glyph_height; ++row) {
        const long to_y = y + (long)row;
        unsigned dot;
        if (to_y < 0 || to_y >= height)
            continue;
        for (dot = 0; dot < glyph_width; ++dot) {
            const long to_x = x + (long)dot;
            if (to_x >= 0 && to_x < width && (glyph[row * row_bytes + dot / 8] & (0x80 >> (dot % 8))) != 0)
                image[(size_t)to_y * stride + (size_t)to_x / 8] |= (uint8_t)(0x80 >> (to_x % 8));
        }
    }
}
)";

constexpr std::string_view draw_comment = R"(
/* Draws the UTF-8 text into a 1-bit image of `height` rows of `stride`
   bytes, `width` dots wide, the leftmost dot of a byte in its high bit:
   from (x, y), the top left corner of the first character's cell, to the
   right, each glyph's dots set and none cleared, those outside the image
   left out. A character the fonts lack and bytes that are no UTF-8 draw
   nothing and take no room. Returns the dots the text advances. */
)";

// The bytes E3 81 82 give 3, then 0xC1, then 0x3042. `least` refuses overlong forms: C0 80 decodes
// to 0, below 0x80, and is skipped. A sequence cut short by the end of the string stops at the
// zero byte, which is no continuation byte, so the loop does not read past it.
constexpr std::string_view draw_body = R"({
    const unsigned char *p = (const unsigned char *)text;
    long advance = 0;
    while (*p != 0) {
        unsigned long c = *p++;
        unsigned long least = 0;
        int more = 0;
        const uint8_t *glyph;
        unsigned glyph_width, glyph_height;
        if (c >= 0xF8 || (c >= 0x80 && c < 0xC0))
            continue;
        if (c >= 0xF0) {
            more = 3;
            least = 0x10000UL;
            c &= 0x07;
        } else if (c >= 0xE0) {
            more = 2;
            least = 0x800;
            c &= 0x0F;
        } else if (c >= 0xC0) {
            more = 1;
            least = 0x80;
            c &= 0x1F;
        }
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            c = c << 6 | (unsigned long)(*p++ & 0x3F);
        if (more > 0 || c < least || c > 0x10FFFFUL || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        glyph = @_glyph(c, &glyph_width, &glyph_height);
        if (glyph == 0)
            continue;
        @_put(image, stride, width, height, x + advance, y, glyph, glyph_width, glyph_height);
        advance += (long)glyph_width;
    }
    return advance;
}
)";

constexpr std::string_view glyph_comment = R"(
/* The glyph of a Unicode code point: its rows from the top, (*width + 7) / 8
   bytes each, the leftmost dot in the high bit of the first; 0, with
   *width and *height as they were, when the fonts hold none. */
)";

// The signatures stand apart from the bodies because a source file needs each twice: at the
// definition and, with a semicolon, in the declarations.
constexpr std::string_view glyph_signature =
    "const uint8_t *@_glyph(unsigned long code_point, unsigned *width, unsigned *height)";
constexpr std::string_view draw_signature =
    "long @_draw(uint8_t *image, size_t stride, long width, long height, long x, long y, const char *text)";

}  // namespace

// Each font's set and plan must be non-null. The order of `fonts` numbers them, and the generated
// tables and lookup both depend on that number.
c_draw_code c_drawing_code(const c_source& source, std::span<const drawn_font> fonts)
{
    // Where each character's glyph lies in its font's array.
    std::vector<const glyph_set*> sets;
    // Kept in the order of `sets`, so that a merged glyph's font number and index lead straight to
    // its offset.
    std::vector<std::vector<std::size_t>> offsets;
    for (const drawn_font& font : fonts) {
        sets.push_back(font.set);
        offsets.push_back(glyph_offsets(*font.set, *font.plan));
    }
    struct place {
        std::size_t font = 0;
        std::size_t offset = 0;
    };
    // An ordered map, because the generated search needs ascending code points and the choice of
    // the table's type below takes the last one as the largest.
    std::map<std::int32_t, place> places;
    // A character whose glyph the plan did not write gets no entry; otherwise the lookup would
    // return the start of the array, which is no glyph.
    for (const auto& [character, glyph] : glyphs_by_character(sets))
        if (offsets[glyph.font][glyph.index] > 0)
            places[character] = {glyph.font, offsets[glyph.font][glyph.index]};
    const std::string& symbol = source.symbol;
    const bool header = source.form == c_source_form::header;
    const std::string scope = header ? "static " : "";
    c_draw_code out;
    std::string& code = out.code;

    // Built apart from `code`, since the tables it reads have to come before it in the output.
    std::string glyph = named(glyph_comment, symbol) + scope + named(glyph_signature, symbol) + "\n{\n";
    // C has no arrays of length zero, so with no character the tables are left out and the lookup
    // just returns 0. The casts to void keep its unused parameters from being warned of.
    if (places.empty()) {
        glyph += "    (void)code_point;\n    (void)width;\n    (void)height;\n    return 0;\n}\n";
    } else {
        std::vector<std::uint32_t> code_points;
        std::vector<std::uint32_t> where;  // the offset times the fonts, plus the font
        for (const auto& [code_point, at] : places) {
            // Offset and font share one number, which must fit in 32 bits. With two fonts, offset
            // 84 in font 1 becomes 84 * 2 + 1 = 169; the lookup gets back 169 / 2 = 84 and 169 % 2
            // = 1.
            code_points.push_back(static_cast<std::uint32_t>(code_point));
            where.push_back(static_cast<std::uint32_t>(at.offset * fonts.size() + at.font));
        }
        const bool wide = code_points.back() > 0xFFFF;
        const std::string count = std::to_string(code_points.size());
        code += "\n/* The characters the fonts hold, by code point, and where each one's glyph\n"
                "   lies: its offset in the font's array";
        code += fonts.size() > 1 ? " times " + std::to_string(fonts.size()) + ", plus the font (0 " +
                                       fonts[0].array + ", 1 " + fonts[1].array + "). */\n"
                                 : ". */\n";
        code += "static const " + std::string(wide ? "uint32_t " : "uint16_t ") + symbol + "_chars[" + count +
                "] = {\n";
        append_values(code, code_points, wide ? 6 : 4);
        code += "};\nstatic const uint32_t " + symbol + "_places[" + count + "] = {\n";
        append_values(code, where, 0);
        code += "};\n";
        // The search keeps the answer between low and high, with high itself outside the part
        // still to be searched. It ends at the first entry not below the code point, or at the
        // count when all are below it.
        glyph += "    size_t low = 0;\n    size_t high = " + count + ";\n    uint32_t at;\n";
        glyph += named("    while (low < high) {\n"
                       "        const size_t middle = low + (high - low) / 2;\n"
                       "        if (@_chars[middle] < code_point)\n"
                       "            low = middle + 1;\n"
                       "        else\n"
                       "            high = middle;\n"
                       "    }\n",
                       symbol);
        // The count is compared first: reading the table at that index would go past its end.
        glyph += "    if (low == " + count + " || " + symbol + "_chars[low] != code_point)\n        return 0;\n";
        glyph += "    at = " + symbol + "_places[low];\n";
        const std::string fonts_count = std::to_string(fonts.size());
        // Each font but the last gets a test of the remainder; the last returns without one, so
        // every path of the generated function ends in a return. With a single font `at` is the
        // plain offset and needs no division.
        for (std::size_t f = 0; f < fonts.size(); ++f) {
            const glyph_set& set = *fonts[f].set;
            const bool last = f + 1 == fonts.size();
            const std::string indent = last ? "    " : "        ";
            std::string found = indent + "*width = " + std::to_string(set.cell_width) + ";\n" + indent + "*height = " +
                                std::to_string(set.cell_height) + ";\n" + indent + "return " + fonts[f].array + " + " +
                                (fonts.size() > 1 ? "at / " + fonts_count : std::string("at")) + ";\n";
            if (!last)
                found = "    if (at % " + fonts_count + " == " + std::to_string(f) + ") {\n" + found + "    }\n";
            glyph += found;
        }
        glyph += "}\n";
    }
    // The lookup and the dot setter come before the drawer that calls them, as a header carries no
    // declarations of them.
    code += glyph;
    code += named(put_function, symbol);
    code += named(draw_comment, symbol) + scope + named(draw_signature, symbol) + "\n" + named(draw_body, symbol);
    // Pointing at the drawer is enough for all three static functions, because it calls the other
    // two.
    if (header)
        code += named("\n/* Taken, so that a program that draws no text is warned of none of this. */\n"
                      "static long (*const @_drawer)(uint8_t *, size_t, long, long, long, long, const char *) = "
                      "@_draw;\n",
                      symbol);
    else
        out.declarations = named(std::string(glyph_signature) + ";\n" + std::string(draw_signature) + ";\n", symbol);
    return out;
}
