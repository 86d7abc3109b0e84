#include "programs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bdf_write.h"
#include "c_source_write.h"
#include "code_selection.h"
#include "compact_sheet.h"
#include "file_image.h"
#include "fontx2_view.h"
#include "fontx2_write.h"
#include "glyph_recode.h"
#include "glyph_sheet.h"
#include "input_formats.h"
#include "pending_file.h"
#include "platform.h"
#include "port_error.h"
#include "program_failures.h"
#include "png_write.h"
#include "text_characters.h"

namespace {

constexpr int status_error = 1;
constexpr int status_usage = 2;

const char usage_line[] = "usage: glyphport [options] INPUT OUTPUT\n";

const char help_intro[] =
    "Converts a bitmap or scalable font into FONTX2, FONTX2 as C source or BDF,\n"
    "or draws its glyphs as PNG.\n"
    "\n"
    "INPUT is a FONTX2 or BTRON font, or a BDF, PCF, TrueType/OpenType or\n"
    "Windows FNT/FON font; - reads standard input. OUTPUT is written in the\n"
    "format its name ends in, or that --to names (- writes standard output):\n"
    "\n";

glyphport_sheet_observer sheet_observer = nullptr;
glyphport_compact_sheet_observer compact_sheet_observer = nullptr;

enum class output_format { unknown, fontx2, bdf, png, c };
enum class bdf_encoding { automatic, jis, unicode };
enum class run_request { run, help, version };

struct command_line {
    std::string input;
    std::string output;
    output_format format = output_format::unknown;
    source_options source;
    fontx2_coding codes = fontx2_coding::automatic;
    bdf_encoding encoding = bdf_encoding::automatic;
    std::optional<std::string> name;
    code_selection keep;
    std::vector<std::string> text_files;
    std::string symbol;                  // of C output; empty: from the output's name
    std::vector<std::string> arguments;  // as given, for the comment of C output
    int scale = 0;  // of a sheet; 0: as the cell height suggests
    bool compact = false;  // a compact sheet, of the glyphs kept alone
    compact_sheet_options compact_options;
    bool verbose = false;
    run_request request = run_request::run;
};

// Why the command line cannot be run; empty when it can.
using usage_error = std::string;

bool parse_number(std::string_view text, int base, std::int64_t limit, std::int64_t& value)
{
    // Eight digits hold every number an option takes, and cannot overflow.
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)) != 0)
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (digit < 0)
            return false;
        value = value * base + digit;
    }
    return value <= limit;
}

bool starts_with_any_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool ends_with(const std::string& name, std::string_view suffix)
{
    return name.size() >= suffix.size() &&
           starts_with_any_case(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

// The formats glyphport writes: what --to calls each, the endings of the
// file names it is told by, and what --help says of it.
struct output_kind {
    output_format format;
    std::string_view name;
    std::array<std::string_view, 2> suffixes;  // an empty one stands for none
    std::string_view help;
};

constexpr output_kind output_kinds[] = {
    {output_format::fontx2, "fontx2", {".fnt", ".qlt"}, "FONTX2"},
    {output_format::c, "c", {".c", ".h"}, "FONTX2 as a C array, a header or a source file"},
    {output_format::bdf, "bdf", {".bdf", ""}, "BDF 2.1"},
    {output_format::png, "png", {".png", ""}, "a PNG sheet of the glyphs"},
};

output_format format_named(std::string_view name)
{
    for (const output_kind& kind : output_kinds)
        if (kind.name == name)
            return kind.format;
    return output_format::unknown;
}

output_format format_of_file(const std::string& name)
{
    for (const output_kind& kind : output_kinds)
        for (const std::string_view suffix : kind.suffixes)
            if (!suffix.empty() && ends_with(name, suffix))
                return kind.format;
    return output_format::unknown;
}

usage_error set_format(command_line& cl, std::string_view value)
{
    cl.format = format_named(value);
    return cl.format == output_format::unknown ? "unknown output format '" + std::string(value) + "'" : "";
}

usage_error set_size(command_line& cl, std::string_view value)
{
    std::int64_t number = 0;
    if (!parse_number(value, 10, max_cell_size, number) || number < 1)
        return "--size takes a pixel size from 1 to 255";
    cl.source.size = static_cast<int>(number);
    return "";
}

usage_error set_cell(command_line& cl, std::string_view value)
{
    const auto x = value.find('x');
    std::int64_t width = 0;
    std::int64_t height = 0;
    // No glyph set holds a cell larger than FONTX2's.
    if (x == std::string_view::npos || !parse_number(value.substr(0, x), 10, max_cell_size, width) ||
        !parse_number(value.substr(x + 1), 10, max_cell_size, height) || width < 1 || height < 1)
        return "--cell takes WIDTHxHEIGHT in dots, each from 1 to " + std::to_string(max_cell_size);
    cl.source.cell_width = static_cast<int>(width);
    cl.source.cell_height = static_cast<int>(height);
    return "";
}

usage_error set_name(command_line& cl, std::string_view value)
{
    if (value.empty() || value.size() > fontx2_name_size ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return "--name takes 1 to 8 printable ASCII characters";
    cl.name = std::string(value);
    return "";
}

usage_error set_codes(command_line& cl, std::string_view value)
{
    if (value != "sjis" && value != "unicode")
        return "--codes takes sjis or unicode";
    cl.codes = value == "sjis" ? fontx2_coding::shift_jis : fontx2_coding::unicode;
    cl.source.codes = cl.codes;
    return "";
}

usage_error set_encoding(command_line& cl, std::string_view value)
{
    if (value != "jis" && value != "unicode")
        return "--encoding takes jis or unicode";
    cl.encoding = value == "jis" ? bdf_encoding::jis : bdf_encoding::unicode;
    return "";
}


// FROM-TO in the output's codes, U+FROM-U+TO in Unicode or sjis:FROM-TO in
// Shift_JIS; each one adds to the codes kept.
usage_error add_range(command_line& cl, std::string_view value)
{
    std::vector<code_range>* ranges = &cl.keep.codes;
    std::string_view prefix;
    std::int64_t limit = 0x10FFFF;
    if (starts_with_any_case(value, "u+")) {
        ranges = &cl.keep.unicode;
        prefix = value.substr(0, 2);
    } else if (starts_with_any_case(value, "sjis:")) {
        ranges = &cl.keep.shift_jis;
        prefix = value.substr(0, 5);
        limit = 0xFFFF;
    }
    value.remove_prefix(prefix.size());
    const auto dash = value.find('-');
    std::string_view to = dash == std::string_view::npos ? "" : value.substr(dash + 1);
    if (prefix.size() == 2 && starts_with_any_case(to, "u+"))
        to.remove_prefix(2);
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (dash == std::string_view::npos || !parse_number(value.substr(0, dash), 16, limit, first) ||
        !parse_number(to, 16, limit, last) || last < first)
        return "--range takes FROM-TO, two hexadecimal codes, U+FROM-U+TO or sjis:FROM-TO";
    ranges->push_back({static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)});
    return "";
}

usage_error add_text(command_line& cl, std::string_view value)
{
    const text_characters text =
        characters_of_text(std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
    if (text.bad_offset >= 0)
        return "--text is not UTF-8 at byte " + std::to_string(text.bad_offset);
    if (text.characters.empty())
        return "--text: no character to keep";
    add_characters(cl.keep.text, text.characters);
    cl.keep.has_text = true;
    return "";
}

usage_error set_scale(command_line& cl, std::string_view value)
{
    std::int64_t number = 0;
    if (!parse_number(value, 10, max_sheet_scale, number) || number < 1)
        return "--scale takes a whole number from 1 to " + std::to_string(max_sheet_scale);
    cl.scale = static_cast<int>(number);
    return "";
}

usage_error set_hinting(command_line& cl, std::string_view value)
{
    if (value == "none")
        cl.source.hinting = hinting_mode::none;
    else if (value == "auto")
        cl.source.hinting = hinting_mode::automatic;
    else if (value == "font")
        cl.source.hinting = hinting_mode::font;
    else
        return "--hinting takes none, auto or font";
    return "";
}

// One option: how it is written, what it sets and how --help explains it.
struct option_spec {
    std::string_view name;
    std::string_view value;    // what --help calls its value; empty for an option without one
    std::string_view setting;  // options of one setting exclude each other; empty: may repeat
    std::string_view help;     // '\n' between the lines of --help
    usage_error (*apply)(command_line& cl, std::string_view value);
};

const option_spec options[] = {
    {"--to", "FORMAT", "--to", "output format, of those above", set_format},
    {"--from", "btron", "--from", "read INPUT as a BTRON font",
     [](command_line& cl, std::string_view value) -> usage_error {
         cl.source.btron = value == "btron";
         return cl.source.btron ? "" : "unknown input format '" + std::string(value) + "'";
     }},
    {"--full", "", "width", "convert the full-width (JIS X 0208) set",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.width = glyph_width::full;
         return "";
     }},
    {"--half", "", "width", "convert the half-width (single-byte) set; default: as\nthe source holds",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.width = glyph_width::half;
         return "";
     }},
    {"--ascii", "", "", "half-width 0x5C and 0x7E as ASCII's backslash and tilde\n(default from a Unicode source: the yen sign and\noverline of JIS X 0201, where the font has them)",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.ascii = true;
         return "";
     }},
    {"--bold", "", "--bold", "thicken every glyph by one dot",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.bold = true;
         return "";
     }},
    {"--size", "PX", "--size", "pixel size of a scalable font, or the strike to take", set_size},
    {"--cell", "WxH", "--cell",
     "output cell in dots (default: the source's, or PX x PX\nfull-width and PX/2 x PX half-width)", set_cell},
    {"--name", "NAME", "--name", "FONTX2 FontName, at most 8 ASCII characters", set_name},
    {"--codes", "sjis|unicode", "--codes", "coding of FONTX2 CodeTables read and written", set_codes},
    {"--encoding", "jis|unicode", "--encoding", "codes of BDF output (default: as the source's)", set_encoding},
    {"--range", "FROM-TO", "",
     "keep the codes from FROM to TO (hexadecimal): the output's\ncodes, U+FROM-U+TO Unicode, sjis:FROM-TO Shift_JIS", add_range},
    {"--text", "STRING", "", "keep the characters of STRING (UTF-8)", add_text},
    {"--text-file", "FILE", "", "keep the characters of a UTF-8 text file; - reads\nstandard input",
     [](command_line& cl, std::string_view value) -> usage_error {
         cl.text_files.emplace_back(value);
         cl.keep.has_text = true;
         return "";
     }},
    {"--hinting", "none|auto|font", "--hinting",
     "how an outline is drawn: unhinted, by FreeType's\nauto-hinter or by the font's own hinting (default: none)",
     set_hinting},
    {"--scale", "N", "--scale",
     "pixels a dot of a PNG sheet, 1 to 64 (default 2 for\ncells up to 16 dots high, else 1)", set_scale},
    {"--compact", "", "--compact", "a sheet of the glyphs kept alone, in code order, each\nlabelled (the default for --text and --text-file)",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.compact = true;
         return "";
     }},
    {"--columns", "N", "--columns", "cells a line of a compact sheet, 1 to 256 (default 16)",
     [](command_line& cl, std::string_view value) -> usage_error {
         std::int64_t number = 0;
         if (!parse_number(value, 10, max_sheet_columns, number) || number < 1)
             return "--columns takes a whole number from 1 to " + std::to_string(max_sheet_columns);
         cl.compact = true;
         cl.compact_options.columns = static_cast<int>(number);
         return "";
     }},
    {"--labels", "unicode|jis|sjis", "--labels", "codes a compact sheet labels its cells with (default:\nthe output's)",
     [](command_line& cl, std::string_view value) -> usage_error {
         if (value != "unicode" && value != "jis" && value != "sjis")
             return "--labels takes unicode, jis or sjis";
         cl.compact = true;
         cl.compact_options.labels = value == "unicode" ? sheet_labels::unicode
                                     : value == "jis"   ? sheet_labels::jis
                                                        : sheet_labels::sjis;
         return "";
     }},
    {"--symbol", "NAME", "--symbol", "name of the array of C output (default: from OUTPUT)",
     [](command_line& cl, std::string_view value) -> usage_error {
         if (!is_c_symbol(value))
             return "--symbol takes a C identifier that is no keyword or reserved name";
         cl.symbol = std::string(value);
         return "";
     }},
    {"-v", "", "", "print a summary line on standard error",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.verbose = true;
         return "";
     }},
    {"--help", "", "", "print this help and exit",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.request = run_request::help;
         return "";
     }},
    {"--version", "", "", "print the version and exit",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.request = run_request::version;
         return "";
     }},
};

const option_spec* option_named(std::string_view name)
{
    for (const option_spec& option : options)
        if (option.name == name)
            return &option;
    return nullptr;
}

void print_help()
{
    std::fputs(usage_line, stdout);
    std::fputs(help_intro, stdout);
    for (const output_kind& kind : output_kinds) {
        std::string endings;
        for (const std::string_view suffix : kind.suffixes) {
            if (!endings.empty() && !suffix.empty())
                endings += ' ';
            endings += suffix;
        }
        std::printf("  %-8.*s %-10s %.*s\n", static_cast<int>(kind.name.size()), kind.name.data(), endings.c_str(),
                    static_cast<int>(kind.help.size()), kind.help.data());
    }
    std::fputs("\n", stdout);
    constexpr std::size_t help_column = 21;
    // Printed piece by piece: GCC 12 warns falsely about joined strings here.
    const auto indent = [](std::size_t column) { std::printf("%*s", static_cast<int>(column), ""); };
    for (const option_spec& option : options) {
        std::size_t column = 2 + option.name.size();
        std::printf("  %.*s", static_cast<int>(option.name.size()), option.name.data());
        if (!option.value.empty()) {
            std::printf(" %.*s", static_cast<int>(option.value.size()), option.value.data());
            column += 1 + option.value.size();
        }
        if (column + 1 > help_column) {
            std::fputc('\n', stdout);
            indent(help_column);
        } else {
            indent(help_column - column);
        }
        for (const char c : option.help) {
            std::fputc(c, stdout);
            if (c == '\n')
                indent(help_column);
        }
        std::fputc('\n', stdout);
    }
}

// Parses the arguments; stops at --help and --version.
usage_error parse_command_line(int argc, char** argv, command_line& cl)
{
    std::vector<std::string> operands;
    std::vector<const option_spec*> given;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options_end || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        const auto equals = arg.find('=');
        const option_spec* option = option_named(arg.substr(0, equals));
        if (option == nullptr || (option->value.empty() && equals != std::string_view::npos))
            return "unknown option '" + std::string(arg) + "'";
        std::string_view value;
        if (option->value.empty())
            value = {};
        else if (equals != std::string_view::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        else
            return "option '" + std::string(option->name) + "' needs a value";
        if (!option->setting.empty()) {
            for (const option_spec* earlier : given) {
                if (earlier->setting != option->setting)
                    continue;
                return earlier == option ? std::string(option->name) + " may be given only once"
                                         : std::string(earlier->name) + " and " + std::string(option->name) +
                                               " exclude each other";
            }
            given.push_back(option);
        }
        usage_error error = option->apply(cl, value);
        if (!error.empty() || cl.request != run_request::run)
            return error;
    }
    if (operands.size() != 2)
        return operands.size() < 2 ? "an INPUT and an OUTPUT are needed" : "too many arguments";
    cl.input = operands[0];
    cl.output = operands[1];
    if (cl.input == "-" && std::find(cl.text_files.begin(), cl.text_files.end(), "-") != cl.text_files.end())
        return "standard input cannot give both the font and the text";
    if (cl.format == output_format::unknown) {
        if (cl.output == "-")
            return "writing to standard output needs --to";
        cl.format = format_of_file(cl.output);
        if (cl.format == output_format::unknown)
            return "cannot tell the format of '" + cl.output + "' by its name; use --to";
    }
    if (!cl.symbol.empty() && cl.format != output_format::c)
        return "--symbol names the array of C output only";
    cl.arguments.assign(argv + 1, argv + argc);
    return "";
}

void say(const std::string& file, const std::string& message)
{
    std::fprintf(stderr, "glyphport: %s: %s\n", file.c_str(), message.c_str());
}

void say(const std::string& file, const port_error& error)
{
    say(file, port_error_text(error));
}

// A file read whole, or why it cannot be.
struct loaded_input {
    file_image image;
    port_error error;
};

loaded_input load_input(const std::string& name)
{
    load_failure why = load_failure::none;
    loaded_input out;
    if (name == "-") {
        out.image = load_standard_input(&why);
        out.error.failure = port_failure::empty_standard_input;
    } else {
        const file_kind kind = kind_of_file(name.c_str());
        if (kind != file_kind::regular) {
            out.error.failure = kind == file_kind::missing ? port_failure::no_such_file : port_failure::not_regular_file;
            return out;
        }
        std::int32_t size = 0;
        out.image = load_file(name.c_str(), 0, &size, &why);
        out.error.failure = port_failure::unreadable;
    }
    if (!out.image.empty())
        out.error = {};
    else if (!load_failure_text(why).empty())
        out.error = {port_failure::load_refused, load_failure_text(why)};
    return out;
}

// Writes the output through `write`, to standard output or to a file that
// replaces its target only once complete; why it could not: a failed write
// with the system's reason where there is one (see write_failure_reason), or
// `gave_up` where the writer gave up on its own.
port_error write_output(const std::string& name, const std::function<bool(const byte_sink&)>& write,
                        const port_error& gave_up)
{
    port_error failed;
    errno = 0;
    // Taken where the write failed, before anything else can set errno.
    const auto fail = [&] {
        if (!failed)
            failed = {port_failure::cannot_write,
                      name == "-" ? (errno != 0 ? std::strerror(errno) : "") : write_failure_reason(name.c_str())};
        return false;
    };
    const auto not_written = [&] { return failed ? failed : gave_up ? gave_up : port_error{port_failure::cannot_write, {}}; };
    if (name == "-") {
        const byte_sink out = [&](std::span<const std::uint8_t> bytes) {
            return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() || fail();
        };
        const bool written = write(out);
        if (!failed && std::fflush(stdout) != 0)
            fail();
        return written && !failed ? port_error{} : not_written();
    }
    // Runs that replace files in one folder take turns.
    replace_lock lock("glyphport");
    const char* const targets[] = {name.c_str()};
    if (!lock_targets(lock, targets))
        return {port_failure::cannot_write, "another run kept its folder busy"};
    errno = 0;
    pending_file file;
    if (!open_pending_file(file, name.c_str())) {
        fail();
        return failed;
    }
    const byte_sink out = [&](std::span<const std::uint8_t> bytes) { return write_pending_file(file, bytes) || fail(); };
    if (!write(out))
        return not_written();
    if (!close_pending_file(file) || !commit_pending_file(file))
        fail();
    return failed;
}

// The coding the output shows its codes in: the set's own unless Unicode is
// asked for (a BDF of a Unicode source asks by default).
glyph_coding output_coding(const command_line& cl, glyph_coding read, source_coding source)
{
    bool unicode = false;
    const bool full_width = read == glyph_coding::jis0208;
    switch (cl.format) {
    case output_format::fontx2:
    case output_format::c:
        unicode = full_width && cl.codes == fontx2_coding::unicode;
        break;
    case output_format::bdf:
        unicode = cl.encoding == bdf_encoding::unicode ||
                  (cl.encoding == bdf_encoding::automatic && source == source_coding::unicode);
        break;
    case output_format::png:
        unicode = full_width && (cl.codes == fontx2_coding::unicode || cl.encoding == bdf_encoding::unicode);
        break;
    case output_format::unknown:
        break;
    }
    return unicode ? glyph_coding::unicode : read;
}

// A sheet of the whole plane's lines; a text's characters, seldom neighbours
// on the plane, and --compact make a compact one.
bool plane_sheet(const command_line& cl)
{
    return cl.format == output_format::png && !cl.compact && !cl.keep.has_text;
}

sheet_options plane_sheet_options(const command_line& cl, const glyph_set& set)
{
    sheet_options options{cl.scale > 0 ? cl.scale : default_sheet_scale(set)};
    // A single range of the output's codes draws as a range always has.
    const code_selection& keep = cl.keep;
    if (keep.codes.size() == 1 && keep.shift_jis.empty() && keep.unicode.empty() && !keep.has_text) {
        options.first = keep.codes[0].start;
        options.last = keep.codes[0].end;
    }
    return options;
}

// A sheet refused, as glyphport's part tells a failure.
port_error sheet_error(sheet_result result)
{
    return {port_failure::sheet_refused, sheet_result_text(result)};
}

// Why the plane's sheet of the codes a reader is about to draw would be
// refused; none when it would not.
port_error sheet_refusal(const command_line& cl, const code_selection& keep, const glyph_set& read)
{
    // A sheet's coding does not depend on how the source numbers its characters.
    const glyph_coding coding = output_coding(cl, read.coding, source_coding::jis0208);
    glyph_set shown;
    shown.coding = coding;
    shown.cell_width = read.cell_width;
    shown.cell_height = read.cell_height;
    for (const std::int32_t code : read.codes) {
        const std::int32_t written = recode_glyph_code(read, coding, code);
        if (written >= 0 && selects(keep, read.coding, coding, written))
            shown.codes.push_back(written);
    }
    std::sort(shown.codes.begin(), shown.codes.end());
    sheet_layout layout;
    const sheet_result laid_out = lay_out_sheet_of_codes(shown, plane_sheet_options(cl, shown), layout);
    return laid_out == sheet_result::too_large ? sheet_error(laid_out) : port_error{};
}

struct output_plan {
    std::function<bool(const byte_sink&)> write;  // the output's bytes, made as they are written
    std::vector<std::string> warnings;
    port_error error;       // why there is nothing to write
    port_error write_error; // why the writer may give up while writing
};

// An argument as a POSIX shell would take it back.
std::string shell_word(const std::string& word)
{
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return std::isalnum(byte) != 0 || byte >= 0x80 || std::string_view("+-./:=@_,").find(c) != std::string_view::npos;
    });
    if (plain)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What the C source of a FONTX2 file says around its bytes: a header for
// .h, else a source file of its own.
c_source c_source_of(const command_line& cl, const glyph_set& set, std::size_t size)
{
    std::string command = "glyphport";
    for (const std::string& argument : cl.arguments) {
        // Appended piece by piece: GCC 12 warns falsely of " " + a string here.
        command += ' ';
        command += shell_word(argument);
    }
    const bool full_width = set.coding != glyph_coding::single_byte;
    const std::vector<std::string> comment = {
        "FONTX2 font " + std::string(full_width ? "Zenkaku" : "Hankaku") + " of " + std::to_string(set.codes.size()) +
            " glyphs, " + std::to_string(set.cell_width) + "x" + std::to_string(set.cell_height) + " dots, from " +
            (set.name.empty() ? std::string("a font without a name") : set.name),
        "made by: " + command,
    };
    const c_source_form form = ends_with(cl.output, ".h") ? c_source_form::header : c_source_form::source;
    return c_source{cl.symbol.empty() ? c_symbol_of_file(cl.output) : cl.symbol, form, comment, size};
}

// What is to be written, checked before any of it is: the one place where
// each output format joins.
output_plan plan_output(const command_line& cl, const glyph_set& set)
{
    output_plan out;
    switch (cl.format) {
    case output_format::fontx2:
    case output_format::c: {
        fontx2_plan fontx2 = plan_fontx2(set, fontx2_name_of(cl.name ? *cl.name : set.name));
        if (fontx2.filled > 0)
            out.warnings.push_back(std::to_string(fontx2.filled) +
                                   " blank glyphs fill gaps to keep the CodeTable within 255 entries");
        if (fontx2.dropped > 0)
            out.warnings.push_back(std::to_string(fontx2.dropped) + " glyphs have no code a CodeTable holds");
        if (cl.format == output_format::c) {
            const c_source source = c_source_of(cl, set, fontx2.file_size());
            out.write = [&set, source, fontx2 = std::move(fontx2)](const byte_sink& sink) {
                return write_c_source(
                    source, [&](const byte_sink& bytes) { return write_fontx2(set, fontx2, bytes); }, sink);
            };
        } else {
            out.write = [&set, fontx2 = std::move(fontx2)](const byte_sink& sink) {
                return write_fontx2(set, fontx2, sink);
            };
        }
        break;
    }
    case output_format::png: {
        const sheet_options options = plane_sheet_options(cl, set);
        out.write_error.failure = port_failure::cannot_encode_sheet;
        // A compact sheet, of a subset, is drawn whole; a plane's sheet a band
        // at a time.
        if (!plane_sheet(cl)) {
            compact_sheet_options compact_options = cl.compact_options;
            compact_options.scale = options.scale;
            grey_image sheet;
            compact_layout cells;
            const sheet_result drawn = draw_compact_sheet(set, compact_options, sheet, &cells);
            if (drawn != sheet_result::drawn) {
                out.error = sheet_error(drawn);
                break;
            }
            if (compact_sheet_observer != nullptr)
                compact_sheet_observer(cells);
            out.write = [sheet = std::move(sheet)](const byte_sink& sink) {
                const std::vector<std::uint8_t> png = encode_png(sheet);
                return !png.empty() && sink(png);
            };
            break;
        }
        sheet_layout layout;
        const sheet_result laid_out = lay_out_glyph_sheet(set, options, layout);
        if (laid_out != sheet_result::drawn) {
            out.error = sheet_error(laid_out);
            break;
        }
        if (sheet_observer != nullptr)
            sheet_observer(set, options);
        out.write = [&set, layout = std::move(layout)](const byte_sink& sink) {
            return write_png(sheet_bands(set, layout), sink);
        };
        break;
    }
    case output_format::bdf:
        if (!bdf_writable(set))
            out.error.failure = port_failure::no_output;
        out.write = [&set](const byte_sink& sink) { return write_bdf(set, sink); };
        break;
    case output_format::unknown:
        break;
    }
    return out;
}

// How many glyphs were clipped, the first few of them, and the cell that
// would have held them all.
std::string clip_warning(const std::vector<std::int32_t>& clipped, const glyph_set& set, const source_glyphs& source)
{
    std::string text = std::to_string(clipped.size()) + " glyphs clipped to the " + std::to_string(set.cell_width) +
                       "x" + std::to_string(set.cell_height) + " cell (";
    constexpr std::size_t named = 5;
    for (std::size_t i = 0; i < clipped.size() && i < named; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%s0x%X", i > 0 ? ", " : "", static_cast<unsigned>(clipped[i]));
        text += code;
    }
    text += clipped.size() > named ? ", ...)" : ")";
    if (source.holding_width > 0 && source.holding_height > 0 &&
        (source.holding_width > set.cell_width || source.holding_height > set.cell_height))
        text += "; --cell " + std::to_string(std::max(source.holding_width, set.cell_width)) + "x" +
                std::to_string(std::max(source.holding_height, set.cell_height)) + " holds every glyph";
    return text;
}

// Adds the characters of the text files to `keep`; false, with the error
// said, when one cannot be read or holds none.
bool read_text_files(const command_line& cl, code_selection& keep)
{
    for (const std::string& name : cl.text_files) {
        loaded_input file = load_input(name);
        port_error& error = file.error;
        const text_characters text = characters_of_text(file.image);
        if (!error && text.bad_offset >= 0)
            error = {port_failure::text_not_utf8, std::to_string(text.bad_offset)};
        else if (!error && text.characters.empty())
            error.failure = port_failure::no_character_to_keep;
        else if (error && kind_of_file(name.c_str()) == file_kind::regular) {
            std::error_code failed;
            if (std::filesystem::file_size(name, failed) == 0 && !failed)
                error = {port_failure::no_character_to_keep, {}};
        }
        if (error) {
            say(name, error);
            return false;
        }
        add_characters(keep.text, text.characters);
    }
    return true;
}

std::string character_list(const std::vector<std::int32_t>& characters, std::size_t shown)
{
    std::string out;
    for (std::size_t i = 0; i < characters.size() && i < shown; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(characters[i]));
        out += (i == 0 ? ": " : ", ") + std::string(code) + " " + utf8_of(characters[i]);
    }
    if (characters.size() > shown)
        out += ", and " + std::to_string(characters.size() - shown) + " more";
    return out;
}

// The warnings of the characters of the text that the set has no place for
// or the font no glyph for; -v names them all, and those the other set holds.
std::vector<std::string> text_warnings(const command_line& cl, const code_selection& keep, const glyph_set& set)
{
    std::vector<std::string> lines;
    std::vector<std::int32_t> outside;
    std::vector<std::int32_t> other_set;
    std::vector<std::int32_t> lacking;
    const glyph_coding other = set.coding == glyph_coding::jis0208 ? glyph_coding::single_byte : glyph_coding::jis0208;
    for (const std::int32_t c : keep.text) {
        const std::int32_t code = code_of_character(set.coding, c);
        if (code >= 0 && !std::binary_search(set.codes.begin(), set.codes.end(), code))
            lacking.push_back(c);
        else if (code < 0)
            (code_of_character(other, c) >= 0 ? other_set : outside).push_back(c);
    }
    const std::size_t shown = cl.verbose ? std::numeric_limits<std::size_t>::max() : 8;
    if (!outside.empty())
        lines.push_back("warning: " + std::to_string(outside.size()) +
                        " characters of the text are in neither JIS X 0208 nor JIS X 0201" +
                        character_list(outside, shown));
    if (!lacking.empty())
        lines.push_back("warning: " + std::to_string(lacking.size()) +
                        " characters of the text have no glyph in the font" + character_list(lacking, shown));
    if (!other_set.empty() && cl.verbose)
        lines.push_back(std::to_string(other_set.size()) + " characters of the text belong to the " +
                        (other == glyph_coding::jis0208 ? "full-width" : "half-width") + " set" +
                        character_list(other_set, shown));
    return lines;
}

int run(const command_line& cl)
{
    code_selection keep = cl.keep;
    if (!read_text_files(cl, keep))
        return status_error;
    const loaded_input input = load_input(cl.input);
    if (input.error) {
        say(cl.input, input.error);
        return status_error;
    }
    const file_image& file = input.image;
    source_options options = cl.source;
    options.keep = keep.chooses_all() ? nullptr : &keep;
    if (plane_sheet(cl))
        options.before_drawing = [&](const glyph_set& codes) { return sheet_refusal(cl, keep, codes); };
    source_glyphs source = read_source(file, options);
    if (source.error) {
        // A sheet refused before drawing is the output's failure.
        say(source.error.failure == port_failure::sheet_refused ? cl.output : cl.input, source.error);
        return status_error;
    }
    glyph_set read_codes;  // the codes as read, for the clipped ones
    read_codes.coding = source.set.coding;
    read_codes.jis_roman = source.set.jis_roman;
    const glyph_coding coding = output_coding(cl, source.set.coding, source.coding);
    const std::size_t missing = cl.verbose ? missing_characters(source.set, coding, keep) : 0;
    const std::vector<std::string> text_notes =
        keep.has_text ? text_warnings(cl, keep, source.set) : std::vector<std::string>{};
    std::size_t dropped = 0;
    glyph_set set =
        coding == source.set.coding ? std::move(source.set) : recode_glyph_set(std::move(source.set), coding, dropped);
    if (!keep.chooses_all())
        set = glyph_set_kept(std::move(set),
                             [&](std::int32_t code) { return selects(keep, read_codes.coding, coding, code); });
    if (set.codes.empty()) {
        say(cl.input, port_error{keep.has_text          ? port_failure::no_glyph_for_characters
                                 : keep.chooses_all() ? port_failure::no_glyph_in_source
                                                      : port_failure::no_glyph_in_range,
                                 {}});
        return status_error;
    }
    const output_plan out = plan_output(cl, set);
    if (out.error) {
        say(cl.output, out.error);
        return status_error;
    }
    if (const port_error failed = write_output(cl.output, out.write, out.write_error)) {
        say(cl.output, failed);
        return status_error;
    }
    // Only the clipped glyphs that were written count.
    std::vector<std::int32_t> clipped;
    for (const std::int32_t code : source.clipped) {
        const std::int32_t written = recode_glyph_code(read_codes, coding, code);
        if (std::binary_search(set.codes.begin(), set.codes.end(), written))
            clipped.push_back(written);
    }
    if (!clipped.empty())
        say(cl.input, "warning: " + clip_warning(clipped, set, source));
    if (dropped > 0)
        say(cl.input, "warning: " + std::to_string(dropped) + " glyphs have no Unicode code point and were left out");
    for (const std::string& note : text_notes)
        say(cl.input, note);
    for (const std::string& warning : out.warnings)
        say(cl.output, "warning: " + warning);
    if (cl.verbose && !source.note.empty())
        say(cl.input, source.note);
    if (cl.verbose && source.thickened_as_drawn > 0)
        say(cl.input, std::to_string(source.thickened_as_drawn) +
                          " glyphs whose outlines cannot be thickened (flat or empty) thickened as drawn");
    if (cl.verbose)
        say(cl.output, std::to_string(set.codes.size()) + " glyphs written, " + std::to_string(missing) +
                           " characters of the set without a glyph, " + std::to_string(clipped.size()) +
                           " glyphs clipped");
    return 0;
}

}  // namespace

void observe_glyphport_sheets(glyphport_sheet_observer observer)
{
    sheet_observer = observer;
}

void observe_glyphport_compact_sheets(glyphport_compact_sheet_observer observer)
{
    compact_sheet_observer = observer;
}

int glyphport_main(int argc, char** argv)
{
    command_line cl;
    const usage_error error = parse_command_line(argc, argv, cl);
    if (error.empty() && cl.request != run_request::run) {
        if (cl.request == run_request::help)
            print_help();
        else
            std::printf("glyphport %s\n", GLYPHPORT_VERSION);
        return std::fflush(stdout) == 0 ? 0 : status_error;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "glyphport: %s\n%s", error.c_str(), usage_line);
        return status_usage;
    }
    return run_program_body("glyphport", "", status_error, [&] { return run(cl); });
}
