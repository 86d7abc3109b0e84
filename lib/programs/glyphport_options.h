#pragma once
// glyphport's options: one table of them, the parser that reads a command
// line by it, and --help, which prints it.
#include <string>

#include "glyphport_settings.h"

extern const char glyphport_usage_line[];

// Parses the arguments into `cl`; stops at --help and --version. Why the
// command line cannot be run, or empty when it can.
std::string parse_command_line(int argc, char** argv, command_line& cl);

void print_help();
