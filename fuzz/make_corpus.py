#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: small fonts of both formats,
well formed and otherwise, and program cases made of them.

    python3 fuzz/make_corpus.py

The files are checked in; run this again only to change the seeds.
"""

import gzip
import struct
import subprocess
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE / "corpus"


def glyph_byte(n, i):
    return (n * 7 + i * 13 + 1) & 0xFF


def fontx2_header(xsize, ysize, code_type, name=b"SEEDFONT"):
    return b"FONTX2" + name[:8].ljust(8, b" ") + bytes([xsize, ysize, code_type])


def fontx2_hankaku(xsize, ysize):
    g = (xsize + 7) // 8 * ysize
    return fontx2_header(xsize, ysize, 0) + bytes(glyph_byte(n, i) for n in range(256) for i in range(g))


def fontx2_zenkaku(xsize, ysize, blocks, slots=None):
    g = (xsize + 7) // 8 * ysize
    image = fontx2_header(xsize, ysize, 1) + bytes([len(blocks)])
    for start, end in blocks:
        image += struct.pack("<HH", start, end)
    if slots is None:
        slots = sum(end - start + 1 for start, end in blocks if end >= start)
    return image + bytes(glyph_byte(k, i) for k in range(slots) for i in range(g))


def btron_font(top, bottom, width, height, row_bytes, image_offset=128, data_offset=8, left_margin=0,
               cells=None, fmt=0):
    """A grid bitmap of the cells from top to bottom; cell k holds glyph_byte(k, i)."""
    b = width // 8
    if cells is None:
        d = bottom - top
        cells = ((d >> 8) & 0xFF) * 94 + (d & 0xFF) + 1
    per_band = row_bytes // b
    bands = (cells + per_band - 1) // per_band
    size = max(128, image_offset + 8, image_offset + data_offset + bands * height * row_bytes)
    image = bytearray(size)
    struct.pack_into("<HHH", image, 0, 0xFE21, 1, 0)
    image[6], image[7], image[8] = height, width, height - 2
    image[10:21] = b"Seed Family"
    image[60:71] = b"seed detail"
    struct.pack_into("<HH", image, 100, top, bottom)
    image[110] = fmt
    struct.pack_into("<iiii", image, 112, size - 128, image_offset, 0, 0)
    struct.pack_into("<BBhhh", image, image_offset, height, width, row_bytes, left_margin, data_offset)
    base = image_offset + data_offset
    for k in range(cells):
        first = base + (k % per_band) * b + (k // per_band) * height * row_bytes
        for y in range(height):
            for x in range(b):
                image[first + y * row_bytes + x] = glyph_byte(k, y * b + x)
    return bytes(image)


def bdf_font(registry, encoding, glyphs):
    """A BDF text of 8 x 8 glyphs, each (code, bbx, rows in hex)."""
    lines = ["STARTFONT 2.1", "FONT -seed-fixed-medium-r-normal--8-80-75-75-c-80-%s-%s" % (registry, encoding),
             "SIZE 8 75 75", "FONTBOUNDINGBOX 8 8 0 -1", "STARTPROPERTIES 4", "FONT_ASCENT 7", "FONT_DESCENT 1",
             'CHARSET_REGISTRY "%s"' % registry, 'CHARSET_ENCODING "%s"' % encoding, "ENDPROPERTIES",
             "CHARS %d" % len(glyphs)]
    for code, bbx, rows in glyphs:
        lines += ["STARTCHAR c%04x" % code, "ENCODING %d" % code, "SWIDTH 1000 0", "DWIDTH 8 0",
                  "BBX %s" % bbx, "BITMAP"] + rows + ["ENDCHAR"]
    return ("\n".join(lines + ["ENDFONT", ""])).encode()


# glyphport's option byte: bits 0-1 the set (automatic, full, half), 2-3 the
# CodeTable coding (automatic, Shift_JIS, Unicode), 4 --from btron, 5 Unicode
# output codes, 6-7 the cell (the source's, 8 x 8, 13 x 17, 24 x 24).
FULL, HALF, SJIS_TABLE, UNICODE_TABLE, FROM_BTRON, UNICODE_OUT = 1, 2, 4, 8, 16, 32
CELL_8X8, CELL_13X17 = 0x40, 0x80


# The three bytes of glyphport's command line (see command_of in
# glyphport_fuzz.cpp): byte 1 the size (bits 0-2: none, 16, 8, 12, 14, 24,
# 10, 32), the width (3-4), -v (5), the format (6-7: fontx2, bdf, png, c);
# byte 2 the CodeTable coding (0-1), the BDF codes (2-3), --ascii, --bold,
# --from btron, a range (4-7); byte 3 the cell, or the range's row.
SIZE_16, SIZE_8, VERBOSE, TO_BDF, TO_PNG, TO_C = 1, 2, 0x20, 0x40, 0x80, 0xC0
ASCII, BOLD, ARG_BTRON, RANGE = 0x10, 0x20, 0x40, 0x80
# Byte 1's width 3: --both --draw for C, --preview for PNG. Byte 2's
# --codes unicode and --encoding unicode.
BOTH_OR_PREVIEW, CODES_UNICODE, ENCODING_UNICODE = 0x18, 0x02, 0x08
# The option byte's values that add an option of glyphport's alone: bits 0-1
# set and bits 6-7 the option, bits 2-3 set and bits 4-5 the sheet's option.
FACE_1, JIS78, STRICT_JIS, UI_TEXT = 0x03, 0x43, 0x83, 0xC3
COMPACT, LABELS_UNICODE = 0x0C, 0x2C


def glyphport_case(options, font, args=(0, 0, 0)):
    return bytes([options, *args]) + font


def truetype_font(glyphs, every_code=False):
    """A TrueType font of square outlines, each glyph (code, x0, y0, x1, y1) in a 1024-unit em;
    with every_code, a map of format 13 that gives every code point the first glyph instead."""
    upem, count = 1024, len(glyphs) + 1
    outlines = [b""]
    for _code, x0, y0, x1, y1 in glyphs:
        points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        xs, ys, last = b"", b"", (0, 0)
        for x, y in points:
            xs += struct.pack(">h", x - last[0])
            ys += struct.pack(">h", y - last[1])
            last = (x, y)
        outline = struct.pack(">hhhhhHH", 1, x0, y0, x1, y1, 3, 0) + bytes([1] * 4) + xs + ys
        outlines.append(outline + bytes(len(outline) % 2))
    glyf = b"".join(outlines)
    offsets = [0]
    for outline in outlines:
        offsets.append(offsets[-1] + len(outline))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, upem, 0, 0,
                       0, -128, 1024, 896, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihhh Hhhh hhh hhhh hH".replace(" ", ""), 0x10000, 896, -128, 0, upem, 0, 0, 1024,
                       1, 0, 0, 0, 0, 0, 0, 0, count)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x10000, count, 4, 1, 0, 0, 2, 0, 0, 0, 0, 64, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", upem, 0) for _ in range(count))
    segments = sorted((code, g + 1) for g, (code, *_box) in enumerate(glyphs)) + [(0xFFFF, 0)]
    n = len(segments)
    ends = b"".join(struct.pack(">H", c) for c, _ in segments)
    deltas = b"".join(struct.pack(">H", (g - c) & 0xFFFF if c != 0xFFFF else 1) for c, g in segments)
    subtable = struct.pack(">HHHHHHH", 4, 0, 0, 2 * n, 2, 0, 0) + ends + b"\0\0" + ends + deltas + bytes(2 * n)
    subtable = subtable[:2] + struct.pack(">H", len(subtable)) + subtable[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable
    if every_code:
        cmap = struct.pack(">HHHHI", 0, 1, 3, 10, 12) + struct.pack(">HHIIIIII", 13, 0, 28, 0, 1, 0, 0x10FFFF, 1)
    family = "Seed".encode("utf-16-be")
    name = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 1, len(family), 0) + family
    post = struct.pack(">IIhhIIIII", 0x30000, 0, -100, 50, 1, 0, 0, 0, 0)
    tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx, b"loca": loca,
              b"maxp": maxp, b"name": name, b"post": post}
    out = struct.pack(">IHHHH", 0x10000, len(tables), 128, 3, len(tables) * 16 - 128)
    offset = 12 + 16 * len(tables)
    body = b""
    for tag, data in tables.items():
        out += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + bytes(-len(data) % 4)
    return out + body


def font_collection(fonts):
    """The TrueType fonts as one collection, each face's tables its own copy."""
    out = bytearray(struct.pack(">4sII", b"ttcf", 0x10000, len(fonts)) + bytes(4 * len(fonts)))
    directories = []
    for f, font in enumerate(fonts):
        tables = struct.unpack(">H", font[4:6])[0]
        struct.pack_into(">I", out, 12 + 4 * f, len(out))
        directories.append(len(out))
        out += font[:12 + 16 * tables]
    for f, font in enumerate(fonts):
        tables = struct.unpack(">H", font[4:6])[0]
        for t in range(tables):
            offset, length = struct.unpack(">II", font[12 + 16 * t + 8:12 + 16 * t + 16])
            out += bytes(-len(out) % 4)
            struct.pack_into(">I", out, directories[f] + 12 + 16 * t + 8, len(out))
            out += font[offset:offset + length]
    return bytes(out)


def pcf_of(bdf):
    """The BDF font as PCF, by bdftopcf."""
    with tempfile.TemporaryDirectory() as scratch:
        source = Path(scratch) / "font.bdf"
        source.write_bytes(bdf)
        return subprocess.run(["bdftopcf", str(source)], check=True, capture_output=True).stdout


PROGRAMS = {"cellscope": 0, "gridscope": 1, "glyphgraft": 2, "harvest_z": 3, "harvest_h": 4}
# The control byte's flags, and the option byte's shifted left by 8.
UTF8_NAMES, SIZE_LIMIT, IN_THE_WAY, OLD_OUTPUTS, SECOND_OUTPUT = 0x08, 0x10, 0x20, 0x40, 0x80
LINKED_SYSTEM_FONTS, BOTH_SPELLINGS, LINKED_OUTPUTS = 0x100, 0x200, 0x400


def program_case(program, first, second=b"", flags=0, limit_extra=0, padding=0):
    control = PROGRAMS[program] | (flags & 0xFF)
    return struct.pack("<BBHHH", control, flags >> 8, len(first), limit_extra, padding) + first + second


def main():
    hankaku_8x4 = fontx2_hankaku(8, 4)
    hankaku_12x3 = fontx2_hankaku(12, 3)
    hankaku_8x2 = fontx2_hankaku(8, 2)
    zenkaku_16 = fontx2_zenkaku(16, 16, [(0x8140, 0x8143), (0x889F, 0x88A1), (0x9040, 0x9041)])
    # A trail byte 0x7F, an entry that runs backwards, lead bytes past 0xEF.
    zenkaku_odd = fontx2_zenkaku(12, 10, [(0x817D, 0x8181), (0x8250, 0x8240), (0xF040, 0xF041)])
    zenkaku_24 = fontx2_zenkaku(24, 24, [(0x8140, 0x8141)])
    zenkaku_short = fontx2_zenkaku(16, 16, [(0x8140, 0x814F)], slots=3)
    other_kind = fontx2_header(8, 8, 2) + bytes(16)

    btron_8x16 = btron_font(0x2121, 0x2130, 8, 16, 16)
    btron_16 = btron_font(0x2121, 0x2130, 16, 16, 32)
    # Three-byte cells, a band row that is no multiple of them, a gap before
    # the bitmap and a top whose low byte is above 0x21.
    btron_odd = btron_font(0x2160, 0x217E, 24, 12, 40, image_offset=132, data_offset=12, left_margin=3)
    btron_format_1 = btron_font(0x2121, 0x2121, 16, 16, 2, fmt=1)
    btron_too_big = btron_font(0x2121, 0x2121, 128, 17, 16)

    bdf_jis = bdf_font("JISX0208.1983", "0", [(0x2121, "8 8 0 -1", ["FF", "81", "81", "81", "81", "81", "81", "FF"]),
                                               (0x3021, "10 3 -2 6", ["FFC0", "0000", "AA80"])])
    bdf_unicode = bdf_font("ISO10646", "1", [(0x41, "5 7 1 0", ["20", "50", "88", "F8", "88", "88", "88"]),
                                             (0x4E9C, "8 8 0 -1", ["7E"] * 8)])
    zenkaku_unicode = fontx2_zenkaku(16, 16, [(0x3000, 0x3001), (0x4E00, 0x4E00), (0xFF5E, 0xFF5E)])
    truetype = truetype_font([(0x3042, 100, -100, 900, 800), (0x4E9C, 200, 0, 800, 700), (0x41, 100, 0, 400, 700)])
    # The characters of the fuzzer's UI text and preview, full-width boxes
    # and half-width bars; ① is a cell of code page 932's row 13.
    ui_full = [0x6E29, 0x5EA6, 0x2103, 0x2460]
    ui_half = [0x20, 0x2E, 0x30, 0x32, 0x35, 0x4B, 0x4F, 0xFF71]
    truetype_ui = truetype_font([(c, 100, -100, 900, 800) for c in ui_full] +
                                [(c, 100, 0, 400, 700) for c in ui_half])
    bdf_ui = bdf_font("ISO10646", "1", [(c, "8 8 0 -1", ["FF", "81", "81", "81", "81", "81", "81", "FF"])
                                        for c in ui_full] +
                                       [(c, "4 7 1 0", ["60", "90", "90", "F0", "90", "90", "90"]) for c in ui_half])
    # 0x3646 and 0x4B6A are one of the pairs exchanged since 1978.
    bdf_jis78 = bdf_font("JISC6226.1978", "0", [(c, "8 8 0 -1", ["FF", "81", "81", "81", "81", "81", "81", "FF"])
                                                for c in (0x2121, 0x3646, 0x4B6A)])

    seeds = {
        "fontx2_font": {
            "hankaku-8x4": hankaku_8x4,
            "hankaku-12x3": hankaku_12x3,
            "zenkaku-16": zenkaku_16,
            "zenkaku-odd": zenkaku_odd,
            "zenkaku-24": zenkaku_24,
            "zenkaku-short": zenkaku_short,
            "other-kind": other_kind,
        },
        "btron_font": {
            "btron-8x16": btron_8x16,
            "btron-16": btron_16,
            "btron-odd": btron_odd,
            "btron-format-1": btron_format_1,
            "btron-too-big": btron_too_big,
        },
        "glyphport": {
            "ttf": glyphport_case(0, truetype, (SIZE_16 | VERBOSE, 0, 0)),
            "ttf-half-bdf": glyphport_case(HALF, truetype, (SIZE_8 | TO_BDF | 0x10, 0x08, 0)),
            "ttf-bold-png": glyphport_case(0, truetype, (5 | TO_PNG, BOLD | RANGE, 0x04)),
            # Every code point mapped to one glyph: a Unicode output reads no
            # more codes than the font has glyphs for.
            "ttf-every-code": glyphport_case(FULL | UNICODE_OUT,
                                             truetype_font([(0x41, 100, 0, 900, 800)], every_code=True),
                                             (SIZE_16 | TO_BDF, 0, 0)),
            "pcf-jis": glyphport_case(0, pcf_of(bdf_jis), (TO_C, 0x01, 0)),
            "pcf-unicode-gz": glyphport_case(HALF, gzip.compress(pcf_of(bdf_unicode), mtime=0), (TO_BDF, ASCII, 0x33)),
            "bdf-jis-bdf": glyphport_case(0, bdf_jis, (TO_BDF | VERBOSE, 0x04, 0)),
            "fontx2-unicode-png": glyphport_case(UNICODE_TABLE, zenkaku_unicode, (TO_PNG, 0x02 | RANGE, 0x0F)),
            "fontx2-hankaku": glyphport_case(0, hankaku_12x3),
            "fontx2-zenkaku-odd": glyphport_case(CELL_13X17, zenkaku_odd),
            "fontx2-zenkaku-short": glyphport_case(FULL | UNICODE_OUT, zenkaku_short),
            "fontx2-unicode": glyphport_case(UNICODE_TABLE | UNICODE_OUT, zenkaku_unicode),
            "btron-odd": glyphport_case(FROM_BTRON, btron_odd),
            "btron-half": glyphport_case(HALF | CELL_8X8, btron_8x16),
            "bdf-jis": glyphport_case(0, bdf_jis),
            "bdf-unicode": glyphport_case(HALF | CELL_8X8, bdf_unicode),
            "ttc-face-both-draw": glyphport_case(FACE_1, font_collection([truetype, truetype_ui]),
                                                 (SIZE_16 | BOTH_OR_PREVIEW | TO_C, 0, 0)),
            "ttf-text-both-draw": glyphport_case(UI_TEXT, truetype_ui, (SIZE_16 | BOTH_OR_PREVIEW | TO_C, 0, 0)),
            "ttf-strict-jis-compact": glyphport_case(STRICT_JIS | COMPACT, truetype_ui, (SIZE_16 | 0x08 | TO_PNG, 0, 0)),
            "bdf-unicode-preview": glyphport_case(LABELS_UNICODE, bdf_ui, (BOTH_OR_PREVIEW | TO_PNG, 0, 0)),
            "bdf-unicode-text-fontx2": glyphport_case(UI_TEXT, bdf_ui, (0x08, CODES_UNICODE, 0)),
            "bdf-unicode-draw": glyphport_case(0, bdf_ui, (BOTH_OR_PREVIEW | TO_C, 0, 0)),
            "bdf-jis78": glyphport_case(JIS78, bdf_jis78, (TO_BDF, ENCODING_UNICODE, 0)),
        },
        "programs": {
            "cellscope-hankaku": program_case("cellscope", hankaku_8x2),
            "cellscope-zenkaku": program_case("cellscope", zenkaku_odd),
            "gridscope": program_case("gridscope", btron_odd),
            "glyphgraft-hankaku": program_case("glyphgraft", hankaku_8x2, btron_8x16),
            "glyphgraft-zenkaku": program_case("glyphgraft", zenkaku_16, btron_16),
            "glyphgraft-zenkaku-utf8": program_case("glyphgraft", zenkaku_16, btron_16, UTF8_NAMES),
            "glyphgraft-linked": program_case("glyphgraft", zenkaku_16, btron_16, LINKED_SYSTEM_FONTS),
            "glyphgraft-both-spellings": program_case("glyphgraft", hankaku_8x2, btron_8x16,
                                                      UTF8_NAMES | BOTH_SPELLINGS),
            "glyphgraft-full-disk": program_case("glyphgraft", zenkaku_16, btron_16, SIZE_LIMIT, 0, 1000),
            "glyphgraft-format-1": program_case("glyphgraft", zenkaku_16, btron_format_1),
            "harvest-z": program_case("harvest_z", btron_16),
            "harvest-z-format-1": program_case("harvest_z", btron_format_1),
            "harvest-z-full-disk": program_case("harvest_z", btron_16, b"", SIZE_LIMIT | OLD_OUTPUTS, 60000),
            "harvest-z-linked": program_case("harvest_z", btron_16, b"",
                                             LINKED_SYSTEM_FONTS | OLD_OUTPUTS | LINKED_OUTPUTS),
            "harvest-h": program_case("harvest_h", btron_8x16, b"", UTF8_NAMES | OLD_OUTPUTS),
            "harvest-h-dangling-links": program_case("harvest_h", btron_8x16, b"", LINKED_OUTPUTS),
            "harvest-h-in-the-way": program_case("harvest_h", btron_8x16, b"", IN_THE_WAY | SECOND_OUTPUT),
            "harvest-h-full-disk": program_case("harvest_h", btron_8x16, b"", SIZE_LIMIT, 4200),
        },
    }
    for target, files in seeds.items():
        directory = CORPUS / target
        # The seeds the fuzzer found, which no function here makes, stay.
        directory.mkdir(parents=True, exist_ok=True)
        for name, content in files.items():
            (directory / name).write_bytes(content)


if __name__ == "__main__":
    main()
