#include "programs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_selection.h"
#include "file_image.h"
#include "glyph_recode.h"
#include "glyphport_files.h"
#include "glyphport_options.h"
#include "glyphport_outputs.h"
#include "glyphport_report.h"
#include "glyphport_settings.h"
#include "glyphport_warnings.h"
#include "input_formats.h"
#include "platform.h"
#include "font_error.h"
#include "program_failures.h"
#include "text_characters.h"

namespace {

constexpr int status_error = 1;
constexpr int status_usage = 2;

glyphport_report_observer report_observer = nullptr;

void say(const std::string& file, const std::string& message)
{
    std::fprintf(stderr, "glyphport: %s: %s\n", file.c_str(), message.c_str());
}

void say(const std::string& file, const font_error& error)
{
    say(file, font_error_text(error));
}

// A refusal of the font, and what the font is and what of it can be taken,
// where FreeType reads it.
void refuse_font(const command_line& cl, const file_image& file, const font_error& error)
{
    const std::string font = describe_source(file, cl.source);
    say(cl.input, font_error_text(error) + (font.empty() ? "" : " (" + font + ")"));
}

// The codes the run keeps: those of the options and the characters of the
// text files; nothing, with the error said, when a file cannot be read or
// holds none.
std::optional<code_selection> codes_to_keep(const command_line& cl)
{
    code_selection keep = cl.keep;
    for (const std::string& name : cl.text_files) {
        font_error error;
        const text_characters text = read_text_file(name, error);
        if (error) {
            say(name, error);
            return std::nullopt;
        }
        add_characters(keep.text, text.characters);
    }
    return keep;
}

// The glyphs of the font, read for the codes kept and checked by the output
// before any is drawn.
source_glyphs read_glyphs(const command_line& cl, const code_selection& keep, const file_image& file,
                          glyph_width width)
{
    source_options options = cl.source;
    options.width = width;
    options.keep = keep.chooses_all() ? nullptr : &keep;
    options.unicode_codes = [&cl](glyph_coding read, source_coding source) {
        return output_coding(cl, read, source) == glyph_coding::unicode;
    };
    if (cl.kind->before_drawing != nullptr)
        options.before_drawing = cl.kind->before_drawing(cl, keep);
    return read_source(file, options);
}

// A set made ready for its output: recoded to the output's coding and cut
// to the codes kept, with what its warnings tell.
struct converted_set {
    glyph_set set;
    glyph_set read_codes;  // the coding of the codes as read, for the clipped ones
    source_glyphs source;  // the rest of what was read: the clipped codes, the cell that holds all, the note
    std::size_t missing = 0;  // characters of the set without a glyph, for -v
    std::size_t dropped = 0;  // glyphs with no code in the output's coding
    std::size_t left_out = 0;  // glyphs the output's file has no code for
};

converted_set convert(const command_line& cl, const code_selection& keep, source_glyphs source)
{
    converted_set out;
    out.read_codes.coding = source.set.coding;
    out.read_codes.jis_roman = source.set.jis_roman;
    out.read_codes.plane = source.set.plane;
    const glyph_coding coding = output_coding(cl, source.set.coding, source.coding);
    out.missing = cl.verbose ? missing_characters(source.set, coding, keep) : 0;
    out.set = coding == source.set.coding ? std::move(source.set)
                                          : recode_glyph_set(std::move(source.set), coding, out.dropped);
    if (!keep.chooses_all())
        out.set = glyph_set_kept(std::move(out.set), [&](std::int32_t code) {
            return selects(keep, out.read_codes.coding, coding, code, out.read_codes.jis_roman, out.read_codes.plane);
        });
    out.source = std::move(source);
    return out;
}

// Why no glyph is left of the set.
font_failure none_kept(const code_selection& keep)
{
    return keep.has_text          ? font_failure::no_glyph_for_characters
           : keep.chooses_all() ? font_failure::no_glyph_in_source
                                : font_failure::no_glyph_in_range;
}

// The output planned and written; the warnings of its plan, or nothing with
// the error said. Each set of `converted` that is written learns how many of
// its glyphs the file left out.
std::optional<std::vector<std::string>> write_sets(const command_line& cl, std::span<const glyph_set* const> sets,
                                                   std::span<converted_set> converted)
{
    const output_plan out = cl.kind->plan(cl, sets);
    if (out.error) {
        say(cl.output, out.error);
        return std::nullopt;
    }
    std::vector<output_file> files;
    for (const planned_file& file : out.files)
        files.push_back({file.name, file.write});
    const auto [name, failed] = write_outputs(files, out.write_error);
    if (failed) {
        say(name, failed);
        return std::nullopt;
    }
    for (std::size_t k = 0; k < out.left_out.size() && k < sets.size(); ++k)
        for (converted_set& set : converted)
            if (&set.set == sets[k])
                set.left_out = out.left_out[k];
    return out.warnings;
}

// The clipped glyphs that were written, in the output's codes.
std::vector<std::int32_t> clipped_written(const converted_set& converted)
{
    std::vector<std::int32_t> clipped;
    const glyph_set& set = converted.set;
    for (const std::int32_t code : converted.source.clipped) {
        const std::int32_t written = recode_glyph_code(converted.read_codes, set.coding, code);
        if (std::binary_search(set.codes.begin(), set.codes.end(), written))
            clipped.push_back(written);
    }
    return clipped;
}

// Says a warning of the run and keeps it for its report.
void warn(glyphport_report& report, const std::string& file, const std::string& warning)
{
    say(file, "warning: " + warning);
    report.warnings.push_back(warning);
}

// The warnings a set's reading and writing leave: its clipped glyphs and the
// glyphs left out.
void warn_of_set(const command_line& cl, const converted_set& converted, glyphport_report& report)
{
    const std::vector<std::int32_t> clipped = clipped_written(converted);
    if (!clipped.empty())
        warn(report, cl.input, clip_warning(clipped, converted.set, converted.source));
    if (converted.dropped > 0)
        warn(report, cl.input,
             counted(converted.dropped, "glyph") + (converted.dropped == 1 ? " has" : " have") +
                 " no Unicode code point and " + (converted.dropped == 1 ? "was" : "were") + " left out");
}

// After every warning: what the reader noted of the source (`with_notes`)
// and with -v a summary of `output`. The report keeps the set's counts.
void report_set(const command_line& cl, const converted_set& converted, const std::string& output,
                glyphport_report& report, bool with_notes)
{
    const std::vector<std::int32_t> clipped = clipped_written(converted);
    glyphport_set_report& set = report.sets.emplace_back();
    set.output = output;
    set.written = converted.set.codes.size() - converted.left_out;
    set.missing = converted.missing;
    set.clipped = clipped;
    if (const std::optional<cell_size> hold = cell_holding_all(converted.set, converted.source)) {
        set.holding_width = hold->width;
        set.holding_height = hold->height;
    }
    if (!cl.verbose) {
        if (with_notes && !converted.source.notice.empty())
            say(cl.input, converted.source.notice);
        return;
    }
    for (const std::string& note : with_notes ? converted.source.notes : std::vector<std::string>{})
        say(cl.input, note);
    if (converted.source.thickened_as_drawn > 0)
        say(cl.input, counted(converted.source.thickened_as_drawn, "glyph") + " whose " +
                          (converted.source.thickened_as_drawn == 1 ? "outline" : "outlines") +
                          " cannot be thickened (flat or empty) thickened as drawn");
    say(output, counted(set.written, "glyph") + " written, " +
                    counted(converted.missing, "character") + " of the set without a glyph, " +
                    counted(clipped.size(), "glyph") + " clipped");
}

// The widths the run reads: both for --both and for a preview that names
// neither, else the one asked for or the source's own.
std::vector<glyph_width> widths_read(const command_line& cl)
{
    if (cl.both || (cl.preview && cl.source.width == glyph_width::automatic))
        return {glyph_width::full, glyph_width::half};
    return {cl.source.width};
}

// The text of --preview-file, kept as its bytes: the picture walks them, so
// the text costs its length once. False, with the error said, when it cannot
// be read or is no UTF-8.
bool read_preview_file(command_line& cl)
{
    if (cl.preview_file.empty())
        return true;
    loaded_input file = load_input(cl.preview_file);
    font_error error = file.error;
    if (const std::int64_t bad = utf8_error_offset(file.image); !error && bad >= 0)
        error = {font_failure::text_not_utf8, std::to_string(bad)};
    if (error && kind_of_file(cl.preview_file.c_str()) == file_kind::regular) {
        std::error_code failed;
        if (std::filesystem::file_size(cl.preview_file, failed) == 0 && !failed)
            error = {};  // an empty text draws an empty line
    }
    if (error) {
        say(cl.preview_file, error);
        return false;
    }
    cl.preview_text = std::move(file.image);
    return true;
}

int run(command_line cl)
{
    // Writing over the font or a text would lose it: refused before either is read.
    std::vector<std::string> texts = cl.text_files;
    if (!cl.preview_file.empty())
        texts.push_back(cl.preview_file);
    for (const std::string& output : {cl.output, cl.both ? half_width_output(cl.output) : std::string("-")}) {
        if (const font_error same = output_among_inputs(output, cl.input, texts)) {
            say(output, same);
            return status_error;
        }
    }
    const std::optional<code_selection> keep = codes_to_keep(cl);
    if (!keep || !read_preview_file(cl))
        return status_error;
    const loaded_input input = load_input(cl.input);
    if (input.error) {
        say(cl.input, input.error);
        return status_error;
    }
    std::vector<source_glyphs> sources;
    const std::vector<glyph_width> widths = widths_read(cl);
    for (const glyph_width width : widths) {
        sources.push_back(read_glyphs(cl, *keep, input.image, width));
        const font_error& error = sources.back().error;
        // A preview of a Hankaku font draws with its one width.
        if (error.failure == font_failure::hankaku_not_full_width && widths.size() > 1 && !cl.both) {
            sources.pop_back();
            continue;
        }
        if (error) {
            // A sheet refused before drawing is the output's failure.
            if (is_sheet_failure(error.failure))
                say(cl.output, error);
            else
                refuse_font(cl, input.image, error);
            return status_error;
        }
    }
    // The text's characters that no set read has a place or a glyph for.
    std::vector<const source_glyphs*> read;
    for (const source_glyphs& source : sources)
        read.push_back(&source);
    const text_notes text = text_warnings(cl.verbose, *keep, read, cl.source.plane);
    glyphport_report report;
    for (const std::string& warning : reading_warnings(cl.verbose, read))
        warn(report, cl.input, warning);
    std::vector<converted_set> converted;
    for (source_glyphs& source : sources)
        converted.push_back(convert(cl, *keep, std::move(source)));
    // A preview draws the widths that have glyphs; the fonts written need
    // every width they name.
    std::vector<const glyph_set*> sets;
    for (const converted_set& set : converted)
        if (!set.set.codes.empty() || !cl.preview)
            sets.push_back(&set.set);
    const auto tell_text = [&](bool with_other_set) {
        for (const std::string& note : text.warnings)
            warn(report, cl.input, note);
        if (with_other_set && !text.other_set.empty())
            say(cl.input, text.other_set);
    };
    if (sets.empty() || std::any_of(sets.begin(), sets.end(), [](const glyph_set* set) { return set->codes.empty(); })) {
        // Why the text's characters are not among them.
        tell_text(true);
        refuse_font(cl, input.image, font_error{none_kept(*keep), {}});
        return status_error;
    }
    const std::optional<std::vector<std::string>> warnings = write_sets(cl, sets, converted);
    if (!warnings)
        return status_error;
    // The order of a run of one set: its warnings, the text's, the
    // output's, then what -v adds.
    for (const converted_set& set : converted)
        warn_of_set(cl, set, report);
    tell_text(cl.verbose);
    for (const std::string& warning : *warnings)
        warn(report, cl.output, warning);
    for (std::size_t i = 0; i < converted.size(); ++i) {
        const bool half_file = i == 1 && cl.both && !cl.kind->takes_symbol;
        // What the reader notes of the source is said once.
        const bool new_notes = i == 0 || converted[i].source.notes != converted[0].source.notes ||
                               converted[i].source.notice != converted[0].source.notice;
        report_set(cl, converted[i], half_file ? half_width_output(cl.output) : cl.output, report, new_notes);
    }
    if (report_observer != nullptr)
        report_observer(report);
    return 0;
}

}  // namespace

void observe_glyphport_reports(glyphport_report_observer observer)
{
    report_observer = observer;
}

int glyphport_main(int argc, char** argv)
{
    command_line cl;
    const std::string error = parse_command_line(argc, argv, cl);
    if (error.empty() && cl.request != run_request::run) {
        if (cl.request == run_request::help)
            print_help();
        else
            std::printf("glyphport %s\n", GLYPHPORT_VERSION);
        return std::fflush(stdout) == 0 ? 0 : status_error;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "glyphport: %s\n%s", error.c_str(), glyphport_usage_line);
        return status_usage;
    }
    return run_program_body("glyphport", "", status_error, [&] { return run(std::move(cl)); });
}
