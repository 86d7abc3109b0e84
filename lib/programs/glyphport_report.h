#pragma once
// What a run of glyphport that wrote its output tells of it (see
// observe_glyphport_reports in programs.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Of each set written: one, or with --both the full-width and the half-width.
struct glyphport_set_report {
    std::string output;          // the file it went to
    std::size_t written = 0;     // glyphs
    std::size_t missing = 0;     // characters of the set without a glyph; counted for -v only
    std::vector<std::int32_t> clipped;  // glyphs clipped to the cell, in the output's codes
    int holding_width = 0;       // a cell that holds every glyph, where the one written does not; else 0
    int holding_height = 0;
};

struct glyphport_report {
    std::vector<glyphport_set_report> sets;
    std::vector<std::string> warnings;  // each as glyphport says it after "warning: "
};
