#pragma once
// What a glyphport command line asks for, as its options leave it: plain
// data that the parser fills and every later step reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "code_selection.h"
#include "compact_sheet.h"
#include "file_image.h"
#include "reader_interface.h"

struct output_kind;  // of glyphport_outputs.h

enum class bdf_encoding { automatic, jis, unicode };
enum class run_request { run, help, version };

struct command_line {
    std::string input;
    std::string output;
    const output_kind* kind = nullptr;  // the output's format; null until --to or OUTPUT tells it
    source_options source;  // its codes, --codes, are also those of the CodeTable written
    bdf_encoding encoding = bdf_encoding::automatic;
    std::optional<std::string> name;
    code_selection keep;
    std::vector<std::string> text_files;
    std::string symbol;                  // of C output; empty: from the output's name
    std::vector<std::string> arguments;  // as given, for the comment of C output
    int scale = 0;  // of a sheet; 0: as the cell height suggests
    bool compact = false;  // a compact sheet, of the glyphs kept alone
    compact_sheet_options compact_options;
    bool both = false;      // both sets: the full-width font to OUTPUT, the half-width one beside it
    bool draw = false;      // C output carries the code that draws a text
    bool preview = false;   // a PNG output is a picture of a text, drawn as a device draws it
    file_image preview_text;   // its UTF-8, checked, from --preview
    std::string preview_file;  // or from this file, whose bytes it holds once read
    bool verbose = false;
    run_request request = run_request::run;
};
