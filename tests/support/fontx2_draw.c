/*
 * Draws a string with a FONTX2 font compiled into the program, as the
 * display driver of a small board does, and independent of the library: it
 * walks the font's header and CodeTable itself to find each character's
 * glyph. Built with FONT_HEADER naming the C header glyphport wrote and FONT
 * the array in it.
 *
 *   fontx2_draw STRING      a Zenkaku font of Unicode codes, STRING in UTF-8
 *   fontx2_draw -s STRING   a Zenkaku font of Shift_JIS codes, STRING in Shift_JIS
 *
 * Prints for each character a line "code XXXX" (its code in the font's
 * coding) and then its rows of '#' and '.', XSize of them a row; "missing"
 * for a character the table does not hold. Ends with status 0, or 1 for a
 * font or string it cannot read.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include FONT_HEADER

static unsigned read16(const uint8_t* p)
{
    return (unsigned)p[0] | (unsigned)p[1] << 8;
}

/* The glyph of a code: the CodeTable's entries in order, each glyph after
   those of the entries before it. */
static const uint8_t* glyph_of(const uint8_t* font, unsigned long length, unsigned code)
{
    const unsigned width = font[14];
    const unsigned height = font[15];
    const unsigned long size = (unsigned long)(width + 7) / 8 * height;
    const unsigned entries = font[17];
    const unsigned long glyphs = 18 + 4UL * entries;
    unsigned long slot = 0;
    unsigned i;
    if (length < glyphs)
        return NULL;
    for (i = 0; i < entries; ++i) {
        const unsigned start = read16(font + 18 + 4 * i);
        const unsigned end = read16(font + 20 + 4 * i);
        if (end < start)
            continue;
        if (code >= start && code <= end) {
            const unsigned long at = glyphs + (slot + (code - start)) * size;
            return at + size <= length ? font + at : NULL;
        }
        slot += end - start + 1;
    }
    return NULL;
}

/* The next character of the string and how many bytes it took; 0 for a
   malformed one. */
static int next_character(const unsigned char* s, int shift_jis, unsigned* code)
{
    if (shift_jis) {
        if ((s[0] >= 0x81 && s[0] <= 0x9F) || (s[0] >= 0xE0 && s[0] <= 0xFC)) {
            if (s[1] == 0)
                return 0;
            *code = (unsigned)s[0] << 8 | s[1];
            return 2;
        }
        *code = s[0];
        return 1;
    }
    if (s[0] < 0x80) {
        *code = s[0];
        return 1;
    }
    if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
        *code = (unsigned)(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
        return 2;
    }
    if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
        *code = (unsigned)(s[0] & 0x0F) << 12 | (unsigned)(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        return 3;
    }
    return 0;
}

int main(int argc, char** argv)
{
    const int shift_jis = argc == 3 && strcmp(argv[1], "-s") == 0;
    const unsigned char* s;
    const unsigned width = FONT[14];
    const unsigned height = FONT[15];
    if (argc != 2 + shift_jis || sizeof FONT < 18 || memcmp(FONT, "FONTX2", 6) != 0 || FONT[16] != 1)
        return 1;
    for (s = (const unsigned char*)argv[argc - 1]; *s != 0;) {
        unsigned code = 0;
        const int taken = next_character(s, shift_jis, &code);
        const uint8_t* glyph;
        unsigned y, x;
        if (taken == 0)
            return 1;
        s += taken;
        printf("code %04X\n", code);
        glyph = glyph_of(FONT, sizeof FONT, code);
        if (glyph == NULL) {
            printf("missing\n");
            continue;
        }
        for (y = 0; y < height; ++y) {
            const uint8_t* row = glyph + y * ((width + 7) / 8);
            for (x = 0; x < width; ++x)
                putchar(row[x / 8] & (0x80 >> (x % 8)) ? '#' : '.');
            putchar('\n');
        }
    }
    return 0;
}
