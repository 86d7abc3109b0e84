#pragma once

// The programs, whole but for the platform's start-up: each takes its
// command line as main does and returns its exit status. Their mains, the
// fuzz targets and the tests all run these.

// cellscope FILE [-d]: a FONTX2 font's header and CodeTable, with -d every glyph.
int cellscope_main(int argc, char** argv);
// gridscope FILE [-d]: a BTRON font's font header and image header, with -d
// every glyph of the 94 x 94 JIS plane that it holds.
int gridscope_main(int argc, char** argv);
// glyphgraft FONTX2FILE: every glyph into the system font of its kind.
int glyphgraft_main(int argc, char** argv);
// glyphharvest z|h: FONTX2 fonts from the full-width or half-width system font.
int glyphharvest_main(int argc, char** argv);
// glyphport [options] INPUT OUTPUT: a font of any format it reads into
// FONTX2, BDF or C source, or drawn as a PNG sheet.
int glyphport_main(int argc, char** argv);

// Called with each glyph sheet glyphport draws, laid out, before it is
// written: the web page shows the sheet from it before its file is encoded,
// and tells which code a pixel shows. None unless set.
struct glyph_set;
struct sheet_layout;
using glyphport_sheet_observer = void (*)(const glyph_set& set, const sheet_layout& layout);
void observe_glyphport_sheets(glyphport_sheet_observer observer);
// The same for each compact sheet.
struct compact_layout;
using glyphport_compact_sheet_observer = void (*)(const glyph_set& set, const compact_layout& layout);
void observe_glyphport_compact_sheets(glyphport_compact_sheet_observer observer);
// Called at the end of each run of glyphport that wrote its output, with
// what its -v summary and its warnings tell, as data: the web page shows it
// without reading the lines. None unless set.
struct glyphport_report;
using glyphport_report_observer = void (*)(const glyphport_report& report);
void observe_glyphport_reports(glyphport_report_observer observer);
