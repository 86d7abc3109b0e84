#pragma once
// The formats glyphport writes, each one entry of one table: what --to calls
// it, the endings of the file names that choose it, what --help says of it,
// the codes it shows and how its bytes are made. The parser, --help and the
// run all read this table, and nothing else lists the formats.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.h"
#include "code_selection.h"
#include "font_error.h"
#include "glyph_set.h"
#include "glyphport_settings.h"
#include "reader_interface.h"

// A file to be written: its name and its bytes, made as they are written.
struct planned_file {
    std::string name;
    std::function<bool(const byte_sink&)> write;
};

// What is to be written, checked before any of it is.
struct output_plan {
    std::vector<planned_file> files;  // OUTPUT, and with --both a FONTX2 output's half-width font
    std::vector<std::string> warnings;
    std::vector<std::size_t> left_out;  // of each set, in order, the glyphs its file has no code for
    font_error error;       // why there is nothing to write
    font_error write_error; // why the writer may give up while writing
};

// A check of the codes and cell of a set before any glyph of it is drawn
// (see source_options::before_drawing).
using drawing_check = std::function<font_error(const glyph_set& codes)>;

struct output_kind {
    std::string_view name;                     // what --to calls it
    std::array<std::string_view, 2> suffixes;  // an empty one stands for none
    std::string_view help;
    std::string_view usual_suffix;  // of a name made for it, as the web page's downloads are
    bool is_sheet;       // a picture of the glyphs, not a font
    bool takes_symbol;   // --symbol names its array, and --draw adds the code that draws with it
    bool takes_both;     // --both writes both sets
    bool takes_preview;  // --preview draws it
    // Whether it shows the codes of a full-width or half-width set read from
    // a source numbered `source` in Unicode instead of the set's own.
    bool (*shows_unicode)(const command_line& cl, bool full_width, source_coding source);
    // The plan of the sets written: one, or both widths (the full-width set
    // first) with --both and for a preview.
    output_plan (*plan)(const command_line& cl, std::span<const glyph_set* const> sets);
    // The check it makes before the glyphs are drawn; null, or an empty
    // check, for none. `keep` stays while the reader runs.
    drawing_check (*before_drawing)(const command_line& cl, const code_selection& keep);
};

extern const std::span<const output_kind> output_kinds;

// The format --to names, or null.
const output_kind* output_named(std::string_view name);
// The format a file name's ending tells (in any case), or null.
const output_kind* output_of_file(const std::string& name);

// The file a FONTX2 output's half-width font goes to with --both: OUTPUT
// with an h before its suffix (H where the suffix is in capitals).
std::string half_width_output(const std::string& output);

// The coding the output shows its codes in: the set's own unless Unicode is
// asked for (a BDF of a Unicode source asks by default).
glyph_coding output_coding(const command_line& cl, glyph_coding read, source_coding source);
