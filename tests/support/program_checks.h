#pragma once

// The four programs' main paths, run in-process in a scratch directory on
// files laid out for one case, with the contract of the converters checked
// byte for byte: a run that fails leaves every file as it was and no
// temporary file behind; a run that succeeds writes exactly what a model of
// the conversion gives, and nothing else changes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "font_checks.h"

namespace font_checks {

enum class program { cellscope, gridscope, glyphgraft, harvest_zenkaku, harvest_hankaku };

struct program_case {
    program which = program::cellscope;
    std::vector<std::uint8_t> font;    // the file named on the command line
    std::vector<std::uint8_t> system;  // the contents of both system fonts
    bool utf8_names = false;           // the system fonts under their UTF-8 names
    bool both_spellings = false;       // and copies under the other spelling too
    bool linked_system_fonts = false;  // the names are links to files beside them
    std::int64_t size_limit = -1;      // RLIMIT_FSIZE while a converter runs; -1: none
    // glyphgraft: the system font it would use is a directory;
    // glyphharvest: an output is (the 19-dot one when second_output is set).
    bool directory_in_the_way = false;
    bool second_output = false;
    bool old_outputs = false;     // the output files exist before the run
    bool linked_outputs = false;  // the output names are links, dangling unless old_outputs
};

constexpr char font_file_name[] = "font.fnt";
constexpr std::size_t program_case_header = 8;

// The case a fuzz input describes; see program_checks.cpp for the layout.
program_case program_case_from(std::span<const std::uint8_t> data);

// One entry of a directory: a file and its bytes, a subdirectory, or a
// symbolic link and where it points.
struct file_entry {
    enum class kind { file, directory, link } kind = kind::file;
    std::vector<std::uint8_t> bytes;

    bool operator==(const file_entry&) const = default;
    std::string describe() const
    {
        switch (kind) {
        case kind::file:
            return "a file of " + std::to_string(bytes.size()) + " bytes";
        case kind::directory:
            return "a directory";
        case kind::link:
            return "a link to '" + std::string(bytes.begin(), bytes.end()) + "'";
        }
        return "?";
    }
};

using file_tree = std::map<std::string, file_entry>;

// The entries of a directory, and the same laid out in an empty one.
file_tree read_tree(const std::filesystem::path& dir);
void write_tree(const std::filesystem::path& dir, const file_tree& tree);

struct program_result {
    int status = 255;
    file_tree before;  // the scratch directory as the run found it
    file_tree files;   // and as it left it
};

// Runs one case in `dir`, which must be the current directory and holds
// nothing of value: it is emptied first.
program_result check_program(const program_case& c, const std::filesystem::path& dir, breach_policy policy);

}  // namespace font_checks
