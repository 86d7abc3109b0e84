/*
 * Turns the arguments into a command_line and prints the help, both from one table of options.
 * parse_command_line sorts arguments into operands and options, finds each option in the table and
 * lets its apply function check and store the value. Rules that involve several options or the
 * output format wait until all arguments are read, so the order of options does not matter to
 * them. Errors travel as text, and an empty text means none. An empty text also comes back for
 * help and version, so the caller has to look at the request before it starts a run.
 */
#include "glyphport_options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "c_source_write.h"
#include "fontx2_view.h"
#include "glyph_sheet.h"
#include "glyphport_outputs.h"
#include "text_characters.h"

const char glyphport_usage_line[] = "usage: glyphport [options] INPUT OUTPUT\n";

namespace {

const char help_intro[] =
    "Converts a bitmap or scalable font into FONTX2, FONTX2 as C source or BDF,\n"
    "or draws its glyphs as PNG.\n"
    "\n"
    "INPUT is a FONTX2 or BTRON font, or a BDF, PCF, TrueType/OpenType or\n"
    "Windows FNT/FON font; - reads standard input. OUTPUT is written in the\n"
    "format its name ends in, or that --to names (- writes standard output):\n"
    "\n";

// Why the command line cannot be run; empty when it can.
using usage_error = std::string;

// Takes bare digits only: a sign, a space or a "0x" fails. Callers check the lower bound
// themselves. `value` may be changed even when the result is false, so it is to be used only after
// true.
bool parse_number(std::string_view text, int base, std::int64_t limit, std::int64_t& value)
{
    // Eight digits hold every number an option takes, and cannot overflow.
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (const char c : text) {
        int digit = -1;
        // In base 16 "1F" gives 1, then 1 * 16 + 15 = 31. In base 10 the F leaves digit at -1 and
        // the text is refused.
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

// Folds the case of `text` only, so `prefix` must be given in lower case.
bool starts_with_any_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

usage_error set_format(command_line& cl, std::string_view value)
{
    // An unknown name leaves kind null. The error returned with it ends the parse, so the null is
    // not mistaken there for a missing --to.
    cl.kind = output_named(value);
    return cl.kind == nullptr ? "unknown output format '" + std::string(value) + "'" : "";
}

usage_error set_size(command_line& cl, std::string_view value)
{
    std::int64_t number = 0;
    if (!parse_number(value, 10, max_cell_size, number) || number < 1)
        return "--size takes a pixel size from 1 to " + std::to_string(max_cell_size);
    cl.source.size = static_cast<int>(number);
    return "";
}

usage_error set_cell(command_line& cl, std::string_view value)
{
    // "8x16" splits at index 1 into 8 and 16. Only a small x separates them, and a second one
    // fails as a digit of the height.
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
    // Bytes above 0x7F fail whether char is signed or not: they are either negative, below 0x20,
    // or larger than 0x7E.
    if (value.empty() || value.size() > fontx2_name_size ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return "--name takes 1 to " + std::to_string(fontx2_name_size) + " printable ASCII characters";
    cl.name = std::string(value);
    return "";
}

usage_error set_codes(command_line& cl, std::string_view value)
{
    if (value != "sjis" && value != "unicode")
        return "--codes takes sjis or unicode";
    // One setting for both directions: it lies in the source options, and --help gives it for
    // CodeTables read and written.
    cl.source.codes = value == "sjis" ? fontx2_coding::shift_jis : fontx2_coding::unicode;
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
    // Without a prefix the codes go to the list in the output's coding. A prefix chooses another
    // list, and sjis: also lowers the limit to two bytes.
    std::vector<code_range>* ranges = &cl.keep.codes;
    std::string_view prefix;
    std::int64_t limit = 0x10FFFF;
    if (starts_with_any_case(value, "u+")) {
        ranges = &cl.keep.unicode;
        // Kept as a view of the characters as typed. Its length later removes it from the value
        // and tells U+ (2) from sjis: (5) and from no prefix (0).
        prefix = value.substr(0, 2);
    } else if (starts_with_any_case(value, "sjis:")) {
        ranges = &cl.keep.shift_jis;
        prefix = value.substr(0, 5);
        limit = 0xFFFF;
    }
    value.remove_prefix(prefix.size());
    const auto dash = value.find('-');
    std::string_view to = dash == std::string_view::npos ? "" : value.substr(dash + 1);
    // The second U+ may be left out: "U+4E00-U+4E2D" and "U+4E00-4E2D" both give 0x4E00 to 0x4E2D.
    // After a bare or sjis: start it is not removed, and the U then fails as a digit.
    if (prefix.size() == 2 && starts_with_any_case(to, "u+"))
        to.remove_prefix(2);
    std::int64_t first = 0;
    std::int64_t last = 0;
    // Both ends belong to the range, so FROM may equal TO. A reversed range is refused, not
    // swapped.
    if (dash == std::string_view::npos || !parse_number(value.substr(0, dash), 16, limit, first) ||
        !parse_number(to, 16, limit, last) || last < first)
        return "--range takes FROM-TO, two hexadecimal codes, U+FROM-U+TO or sjis:FROM-TO";
    // The limits above keep both values within 32 bits, so the casts lose nothing.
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
    // Adds to the characters of earlier --text options, which is why this option has no setting in
    // the table and may repeat.
    add_characters(cl.keep.text, text.characters);
    // Also decides which error is given when no glyph is left: one about the characters instead of
    // one about the range.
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

// The most faces FreeType numbers in a collection.
constexpr int max_face = 0xFFFF;

// One option: how it is written, what it sets and how --help explains it.
struct option_spec {
    std::string_view name;
    std::string_view value;    // what --help calls its value; empty for an option without one
    std::string_view setting;  // options of one setting exclude each other; empty: may repeat
    std::string_view help;     // '\n' between the lines of --help; {most} stands for bounds.most
    // Checks the value and stores it, and returns the error or an empty text. An option without a
    // value gets an empty one. The lambdas in the table capture nothing, so they convert to this
    // plain pointer.
    usage_error (*apply)(command_line& cl, std::string_view value);
    // Read by print_help and bounded_options but not by the parser. apply checks the limit itself,
    // so a changed limit has to be changed in both places.
    value_bounds bounds = {};
};

// The order here is the order of --help. A setting shared by several entries, such as "width" for
// --full, --half and --both, allows one of them in a command. An entry whose setting is its own
// name may be given once, and an empty setting lets it repeat.
const option_spec options[] = {
    {"--to", "FORMAT", "--to", "output format, of those above", set_format},
    {"--from", "btron", "--from", "read INPUT as a BTRON font",
     [](command_line& cl, std::string_view value) -> usage_error {
         // Assigned before it is judged: any other value sets false and returns the error that
         // ends the parse.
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
    {"--both", "", "width",
     "both sets: the full-width font to OUTPUT and the\nhalf-width one beside it (NAMEh.fnt for NAME.fnt), or\nboth arrays in one C file",
     [](command_line& cl, std::string_view) -> usage_error {
         // Leaves the source width alone; the run sees this flag and reads the full-width set
         // first, then the half-width one.
         cl.both = true;
         return "";
     }},
    {"--ascii", "", "", "half-width 0x5C and 0x7E as ASCII's backslash and tilde\n(default: the yen sign and overline of JIS X 0201,\nfrom a Unicode source where the font has them)",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.ascii = true;
         return "";
     }},
    {"--strict-jis", "", "--strict-jis", "the full-width set of JIS X 0208 alone (default: with\nthe cells code page 932 and JIS X 0213 fonts add)",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.plane = plane_set::jis0208;
         return "";
     }},
    {"--jis78", "", "--jis78", "read a JIS C 6226-1978 font as JIS X 0208, its 22\nexchanged pairs of kanji at their JIS X 0208 codes",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.jis1978 = true;
         return "";
     }},
    {"--bold", "", "--bold", "thicken every glyph by one dot",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.source.bold = true;
         return "";
     }},
    {"--size", "PX", "--size", "pixel size of a scalable font, or the strike to take", set_size,
     {bounded::number, 1, max_cell_size}},
    {"--face", "N", "--face", "face of a font collection to take, from 0 (default 0;\n-v lists them)",
     [](command_line& cl, std::string_view value) -> usage_error {
         std::int64_t number = 0;
         if (!parse_number(value, 10, max_face, number))
             return "--face takes a face number from 0 to " + std::to_string(max_face);
         cl.source.face = static_cast<int>(number);
         return "";
     },
     {bounded::number, 0, max_face}},
    {"--cell", "WxH", "--cell",
     "output cell in dots (default: the source's, or PX x PX\nfull-width and PX/2 x PX half-width)", set_cell,
     {bounded::side, 1, max_cell_size}},
    {"--name", "NAME", "--name", "FONTX2 FontName, at most {most} ASCII characters", set_name,
     {bounded::length, 1, fontx2_name_size}},
    {"--codes", "sjis|unicode", "--codes", "coding of FONTX2 CodeTables read and written", set_codes},
    {"--encoding", "jis|unicode", "--encoding", "codes of BDF output (default: as the source's)", set_encoding},
    {"--range", "FROM-TO", "",
     "keep the codes from FROM to TO (hexadecimal): the output's\ncodes, U+FROM-U+TO Unicode, sjis:FROM-TO Shift_JIS", add_range},
    {"--text", "STRING", "", "keep the characters of STRING (UTF-8)", add_text},
    {"--text-file", "FILE", "", "keep the characters of a UTF-8 text file; - reads\nstandard input",
     [](command_line& cl, std::string_view value) -> usage_error {
         // Only the name is kept here. The file is read when the run starts, after the output has
         // been compared with every input, so that an output that is also a text is refused first.
         cl.text_files.emplace_back(value);
         cl.keep.has_text = true;
         return "";
     }},
    {"--hinting", "none|auto|font", "--hinting",
     "how an outline is drawn: unhinted, by FreeType's\nauto-hinter or by the font's own hinting (default: none)",
     set_hinting},
    {"--scale", "N", "--scale",
     "pixels a dot of a PNG sheet, 1 to {most} (default 2 for\ncells up to 16 dots high, else 1)", set_scale,
     {bounded::number, 1, max_sheet_scale}},
    {"--compact", "", "--compact", "a sheet of the glyphs kept alone, in code order, each\nlabelled (the default for --text and --text-file)",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.compact = true;
         return "";
     }},
    {"--columns", "N", "--columns", "cells a line of a compact sheet, 1 to {most} (default 16)",
     [](command_line& cl, std::string_view value) -> usage_error {
         std::int64_t number = 0;
         if (!parse_number(value, 10, max_sheet_columns, number) || number < 1)
             return "--columns takes a whole number from 1 to " + std::to_string(max_sheet_columns);
         // A column count has a meaning only on a compact sheet, so the option asks for one
         // without --compact.
         cl.compact = true;
         cl.compact_options.columns = static_cast<int>(number);
         return "";
     },
     {bounded::number, 1, max_sheet_columns}},
    {"--labels", "unicode|jis|sjis", "--labels", "codes a compact sheet labels its cells with (default:\nthe output's)",
     [](command_line& cl, std::string_view value) -> usage_error {
         if (value != "unicode" && value != "jis" && value != "sjis")
             return "--labels takes unicode, jis or sjis";
         // Asks for a compact sheet as --columns does, since only its cells carry labels.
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
    {"--draw", "", "--draw",
     "add to C output the functions that find a character's\nglyph and draw UTF-8 text into a 1-bit image",
     [](command_line& cl, std::string_view) -> usage_error {
         cl.draw = true;
         return "";
     }},
    {"--preview", "TEXT", "preview", "draw TEXT (UTF-8) into a PNG output as a device would,\nline by line, with the fonts the command writes",
     [](command_line& cl, std::string_view value) -> usage_error {
         const std::span bytes(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
         // Checked here because the text is at hand, while the text of --preview-file can be
         // checked only once the run has read it.
         if (const std::int64_t bad = utf8_error_offset(bytes); bad >= 0)
             return "--preview is not UTF-8 at byte " + std::to_string(bad);
         cl.preview = true;
         cl.preview_text.assign(bytes.begin(), bytes.end());
         return "";
     }},
    {"--preview-file", "FILE", "preview", "the same with the text of a UTF-8 file; - reads\nstandard input",
     [](command_line& cl, std::string_view value) -> usage_error {
         cl.preview = true;
         // The run loads the file into preview_text later. The name also serves below to choose
         // the option named in an error.
         cl.preview_file = std::string(value);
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

// Finds exact names only, with no abbreviations. The result points into the table, so two uses of
// one option give equal pointers, which the test for repeats relies on.
const option_spec* option_named(std::string_view name)
{
    for (const option_spec& option : options)
        if (option.name == name)
            return &option;
    return nullptr;
}

}  // namespace

void print_help()
{
    std::fputs(glyphport_usage_line, stdout);
    std::fputs(help_intro, stdout);
    for (const output_kind& kind : output_kinds) {
        std::string endings;
        for (const std::string_view suffix : kind.suffixes) {
            // An empty suffix adds neither a space nor text, so a kind with unused places in its
            // list prints no stray gaps.
            if (!endings.empty() && !suffix.empty())
                endings += ' ';
            endings += suffix;
        }
        // Printed by length, as a string_view promises no ending zero.
        std::printf("  %-8.*s %-10s %.*s\n", static_cast<int>(kind.name.size()), kind.name.data(), endings.c_str(),
                    static_cast<int>(kind.help.size()), kind.help.data());
    }
    std::fputs("\n", stdout);
    constexpr std::size_t help_column = 21;
    // Printed piece by piece: GCC 12 warns falsely about joined strings here.
    const auto indent = [](std::size_t column) { std::printf("%*s", static_cast<int>(column), ""); };
    for (const option_spec& option : options) {
        // Counts the characters printed on this line, starting with the two spaces of the indent.
        std::size_t column = 2 + option.name.size();
        std::printf("  %.*s", static_cast<int>(option.name.size()), option.name.data());
        if (!option.value.empty()) {
            std::printf(" %.*s", static_cast<int>(option.value.size()), option.value.data());
            column += 1 + option.value.size();
        }
        // At least one space must remain before the help text. "--to FORMAT" ends at column 13 and
        // gets 8 spaces. "--preview-file FILE" ends at 21, so its help starts on the next line.
        if (column + 1 > help_column) {
            std::fputc('\n', stdout);
            indent(help_column);
        } else {
            indent(help_column - column);
        }
        std::string help(option.help);
        // Fills in the bound of the entry itself, so the help shows the number the table holds.
        // Only the first {most} of a text is replaced.
        if (const auto most = help.find("{most}"); most != std::string::npos)
            help.replace(most, 6, std::to_string(option.bounds.most));
        for (const char c : help) {
            std::fputc(c, stdout);
            // Keeps the following lines of a help text under its first one.
            if (c == '\n')
                indent(help_column);
        }
        std::fputc('\n', stdout);
    }
}

std::vector<bounded_option> bounded_options()
{
    std::vector<bounded_option> out;
    for (const option_spec& option : options)
        if (option.bounds.what != bounded::none)
            out.push_back({option.name, option.bounds});
    return out;
}

// Fills `cl` as it goes, so after an error it may hold part of the command and should not be run.
// Input, output and kind are complete only when the whole function has passed with the request
// still being a run.
std::string parse_command_line(int argc, char** argv, command_line& cl)
{
    std::vector<std::string> operands;
    std::vector<const option_spec*> given;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is an operand because it names a standard stream. An empty argument is one
        // too, and so is everything after "--", even a second "--".
        if (options_end || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        const auto equals = arg.find('=');
        // Without an equals sign the position is npos and substr gives the whole argument. Only
        // the first sign splits, so "--text=a=b" has the value "a=b".
        const option_spec* option = option_named(arg.substr(0, equals));
        // An option without a value refuses even an empty one: "--bold=" is reported as unknown.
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
            // Looks for an earlier option of the same setting. "--full --full" is reported as
            // given twice, while "--full --both" names the two that exclude each other.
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
        // --help and --version end the parse at once with an empty error: later arguments are not
        // looked at, and no operands are needed.
        if (!error.empty() || cl.request != run_request::run)
            return error;
    }
    if (operands.size() != 2)
        return operands.size() < 2 ? "an INPUT and an OUTPUT are needed" : "too many arguments";
    cl.input = operands[0];
    cl.output = operands[1];
    // Standard input can be read through only once, so of the font, the kept texts and the preview
    // text only one may come from it. The two checks further down cover the preview.
    if (cl.input == "-" && std::find(cl.text_files.begin(), cl.text_files.end(), "-") != cl.text_files.end())
        return "standard input cannot give both the font and the text";
    // --to has priority; the ending of the output's name is used only without it. Standard output
    // has no ending to go by.
    if (cl.kind == nullptr) {
        if (cl.output == "-")
            return "writing to standard output needs --to";
        cl.kind = output_of_file(cl.output);
        if (cl.kind == nullptr)
            return "cannot tell the format of '" + cl.output + "' by its name; use --to";
    }
    // From here on kind is set, and its flags tell what the format can take. takes_symbol marks C
    // output.
    if (!cl.symbol.empty() && !cl.kind->takes_symbol)
        return "--symbol names the array of C output only";
    if (cl.both && !cl.kind->takes_both)
        return "--both writes FONTX2 or C output only";
    // C output is exempt because both arrays go into one file. Other formats need a second file
    // named after the first, and "-" gives no such name.
    if (cl.both && cl.output == "-" && !cl.kind->takes_symbol)
        return "--both cannot write two fonts to standard output";
    if (cl.draw && !cl.kind->takes_symbol)
        return "--draw adds to C output only";
    // Names the option that was used. Both share one setting, so they cannot have been given
    // together.
    if (cl.preview && !cl.kind->takes_preview)
        return std::string(cl.preview_file.empty() ? "--preview" : "--preview-file") + " draws a PNG output only";
    if (cl.input == "-" && cl.preview_file == "-")
        return "standard input cannot give both the font and the text";
    if (cl.preview_file == "-" && std::find(cl.text_files.begin(), cl.text_files.end(), "-") != cl.text_files.end())
        return "standard input cannot give both texts";
    // Keeps the arguments as typed, without the program name. Two operands have been found by now,
    // so argc is at least 3 and the range is valid.
    cl.arguments.assign(argv + 1, argv + argc);
    return "";
}

