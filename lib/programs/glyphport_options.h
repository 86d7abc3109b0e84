#pragma once
// glyphport's options: one table of them, the parser that reads a command
// line by it, and --help, which prints it.
#include <string>
#include <string_view>
#include <vector>

#include "glyphport_settings.h"

extern const char glyphport_usage_line[];

// Parses the arguments into `cl`; stops at --help and --version. Why the
// command line cannot be run, or empty when it can.
std::string parse_command_line(int argc, char** argv, command_line& cl);

void print_help();

// What the value of an option may be: a number (--size), each side of a
// cell (--cell) or the length of a name (--name), from `least` to `most`.
// The table of options states each once, for --help and the web page.
enum class bounded { none, number, side, length };
struct value_bounds {
    bounded what = bounded::none;
    int least = 0;
    int most = 0;
};
struct bounded_option {
    std::string_view name;
    value_bounds bounds;
};
std::vector<bounded_option> bounded_options();
