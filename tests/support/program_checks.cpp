/*
 * Runs one of five font programs inside this process on a prepared directory and compares its exit
 * status and the files it leaves with a prediction. program_case_from turns fuzz bytes into a
 * case; check_program hands the case to run_case, which lays the files out, reads them back, runs
 * the program and compares the whole directory afterwards. The prediction comes from a second
 * implementation of the conversions, built on the font models and fed from the case's bytes, not
 * from the program's files. The directory must be the current one, since files are named relative
 * to it, and its contents are lost.
 */
#include "program_checks.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "btron_font.h"
#include "file_image.h"
#include "file_size_limit.h"
#include "font_builders.h"
#include "font_models.h"
#include "fontx2_font.h"
#include "glyphharvest.h"
#include "char_codes.h"
#include "program_run.h"
#include "programs.h"
#include "system_font.h"

namespace font_checks {

// A fuzz input: a control byte (program, names, file size limit, directory
// in the way, old outputs, which output), an option byte (links, both
// spellings), the length of the FONTX2 part for glyphgraft, the file size
// limit above the input's own length (so that the input can still be saved
// when a run under the limit breaks down), and a count of zero bytes
// appended to the system font; then the files.
program_case program_case_from(std::span<const std::uint8_t> data)
{
    program_case c;
    const std::uint32_t control = read_u8(data, 0);
    const std::uint32_t options = read_u8(data, 1);
    // Values 5 to 7 wrap to 0 to 2, so no control byte is refused.
    c.which = static_cast<program>((control & 7) % 5);
    c.utf8_names = (control & 0x08) != 0;
    // An input of 100 bytes with 50 in this field gives a limit of 150. Without the bit the limit
    // keeps its default; run_case takes a negative one as no limit.
    if ((control & 0x10) != 0)
        c.size_limit = static_cast<std::int64_t>(data.size()) + read_u16(data, 4);
    c.directory_in_the_way = (control & 0x20) != 0;
    c.old_outputs = (control & 0x40) != 0;
    c.second_output = (control & 0x80) != 0;
    c.linked_system_fonts = (options & 0x01) != 0;
    c.both_spellings = (options & 0x02) != 0;
    c.linked_outputs = (options & 0x04) != 0;
    // An input shorter than the header gives an empty payload; subspan must not start past the
    // end.
    const auto payload = data.subspan(std::min(data.size(), program_case_header));
    // A split beyond the payload gives it all to the FONTX2 font and leaves the system font
    // nothing but padding.
    const std::size_t split = std::min<std::size_t>(read_u16(data, 2), payload.size());
    const std::size_t padding = read_u16(data, 6);
    switch (c.which) {
    case program::cellscope:
    case program::gridscope:
        c.font.assign(payload.begin(), payload.end());
        break;
    case program::glyphgraft:
        c.font.assign(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(split));
        c.system.assign(payload.begin() + static_cast<std::ptrdiff_t>(split), payload.end());
        // The limit is at least the input's length, so without padding the system font would fit
        // under it in every case, and a graft stopped by the limit would not be tried.
        c.system.resize(c.system.size() + padding);
        break;
    case program::harvest_zenkaku:
    case program::harvest_hankaku:
        c.system.assign(payload.begin(), payload.end());
        c.system.resize(c.system.size() + padding);
        break;
    }
    return c;
}


namespace {

using model::btron_grid;
using model::fontx2_declared_bytes;
using model::fontx2_glyph;
using model::fontx2_glyph_bytes;
using model::fontx2_row_bytes;
using model::fontx2_slots;
using model::glyph_place;

file_entry file_with(std::vector<std::uint8_t> bytes)
{
    return {file_entry::kind::file, std::move(bytes)};
}

}  // namespace

file_tree read_tree(const std::filesystem::path& dir)
{
    file_tree tree;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Links must be tested first, because is_directory follows them and would record a link to
        // a directory as a directory. The target's text is kept, not what it leads to, so a link
        // to nothing can be recorded too.
        if (entry.is_symlink()) {
            const std::string target = std::filesystem::read_symlink(entry.path()).string();
            tree[name] = {file_entry::kind::link, std::vector<std::uint8_t>(target.begin(), target.end())};
        } else if (entry.is_directory()) {
            // What a directory holds is not recorded; it is compared by name and kind alone.
            tree[name] = {file_entry::kind::directory, {}};
        } else {
            tree[name] = file_with(read_file(entry.path()));
        }
    }
    return tree;
}

// Lays a tree out in an empty directory.
void write_tree(const std::filesystem::path& dir, const file_tree& tree)
{
    // The order of entries does not matter: a link may be made before its target exists.
    for (const auto& [name, entry] : tree) {
        switch (entry.kind) {
        case file_entry::kind::file:
            write_file(dir / name, entry.bytes);
            break;
        case file_entry::kind::directory:
            std::filesystem::create_directory(dir / name);
            break;
        case file_entry::kind::link:
            std::filesystem::create_symlink(std::string(entry.bytes.begin(), entry.bytes.end()), dir / name);
            break;
        }
    }
}

namespace {

// Collects the differences into one message before the breach, so a single failure shows the whole
// state of the directory. The first loop finds missing and changed entries, the second those
// nobody expected, such as a temporary file left behind.
void check_same_files(const file_tree& actual, const file_tree& expected, const char* file, int line)
{
    if (actual == expected)
        return;
    std::string what = "the files are as the case expects:";
    for (const auto& [name, entry] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end())
            what += " '" + name + "' is missing;";
        else if (found->second != entry)
            what += " '" + name + "' is " + found->second.describe() + ", not " + entry.describe() + ";";
    }
    for (const auto& entry : actual)
        if (expected.count(entry.first) == 0)
            what += " '" + entry.first + "' is left over;";
    breach(what.c_str(), file, line);
}


// A program's run in-process, as its main makes it.
int run_program_main(int (*program_main)(int, char**), std::vector<std::string> args)
{
    // The pointers lead into the strings of args, which is this function's own copy, so the
    // program may change its arguments as a real main may. args must not grow or shrink once they
    // are taken.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // C and C++ promise a null pointer at argv[argc]; it is not counted in argc.
    argv.push_back(nullptr);
    return program_main(static_cast<int>(args.size()), argv.data());
}

// The model of the conversions.

struct sjis_block {
    // Both ends belong to the block.
    std::uint32_t start;
    std::uint32_t end;
};

// The blocks a harvested Zenkaku font holds, in file order: 42 entries with 7540 codes in all.
// Changing one moves the glyphs after it and changes the file length of 241466 that run_case
// expects.
std::vector<sjis_block> harvest_code_table()
{
    std::vector<sjis_block> table = {{0x8140, 0x81FC}, {0x824F, 0x82F1}, {0x8340, 0x83D6}, {0x8440, 0x84BE},
                                     {0x889F, 0x88FC}};
    // Steps from 0x9F straight to 0xE0, as the bytes between are not lead bytes in Shift_JIS. That
    // makes 23 + 11 = 34 blocks of 189 codes; 0x7F, which is no trail byte, takes a slot in each
    // as well.
    for (std::uint32_t lead = 0x89; lead <= 0xEA; lead = lead == 0x9F ? 0xE0 : lead + 1)
        table.push_back({lead << 8 | 0x40, lead << 8 | 0xFC});
    table.push_back({0xFA40, 0xFAFC});
    table.push_back({0xFB40, 0xFBFC});
    table.push_back({0xFC40, 0xFC4B});
    return table;
}

// A system font the converters may use: format 0 and cells of the kind's size.
bool system_font_fits(std::span<const std::uint8_t> system, std::uint32_t width, std::uint32_t height)
{
    // Uses the grid for the header's offset alone and does not ask whether it is usable. A font
    // with r = 1 and 16-dot cells can therefore pass; it has no cells, so a harvest from it is
    // blank and a graft stores nothing, yet both are expected to succeed.
    const std::int64_t header = btron_grid(system).header;
    return !system.empty() && read_u8(system, 110) == 0 && read_u8(system, header + 1) == width &&
           read_u8(system, header) == height;
}

// A FONTX2 file glyphgraft takes: whole, of a known kind, with rows as wide
// as the system font's cells and glyphs of at least one byte that fit its
// 32-byte buffer.
bool fontx2_graftable(std::span<const std::uint8_t> font)
{
    if (font.size() < 17 || std::memcmp(font.data(), "FONTX2", 6) != 0)
        return false;
    // The kind is tested before the declared length, whose -1 for an unknown kind would otherwise
    // pass as short enough. Widths count in whole bytes, so a Zenkaku font may be 9 to 16 dots
    // wide. At two bytes a row it may be 16 rows high, a Hankaku font 32.
    const std::uint32_t kind = read_u8(font, 16);
    return (kind == 0 || kind == 1) && fontx2_row_bytes(font) == (kind == 0 ? 1 : 2) &&
           fontx2_glyph_bytes(font) > 0 && fontx2_glyph_bytes(font) <= 32 &&
           fontx2_declared_bytes(font) <= static_cast<std::int64_t>(font.size());
}

// The system font after a graft, and in `stored` the number of glyphs that
// went into cells.
std::vector<std::uint8_t> grafted_system_font(std::span<const std::uint8_t> font, std::vector<std::uint8_t> system,
                                              std::int64_t& stored)
{
    stored = 0;
    // JIS code 0 stands for no character: nothing goes there.
    const auto move = [&](const glyph_place& glyph, std::int32_t jis) {
        if (!glyph.found || jis == 0)
            return;
        // Zeroed for each glyph, so a glyph shorter than the cell leaves blank lines below it: one
        // of 8 x 14 fills 14 lines of a 16-line cell and clears the other two. Of a 19-line glyph
        // the last three lines are dropped. The copy relies on fontx2_graftable having held glyphs
        // to 32 bytes.
        std::array<std::uint8_t, 32> buffer{};
        std::memcpy(buffer.data(), font.data() + glyph.first, static_cast<std::size_t>(glyph.size()));
        // Looked up anew each time: a cell may overlap the header.
        const glyph_place cell = btron_grid(system).cell(jis);
        // The cell size was right at the start, but an earlier glyph may have overwritten the
        // header and changed it, so it is tested again for each glyph.
        if (!cell.found || cell.size() > 32)
            return;
        for (std::int64_t y = 0; y < cell.lines; ++y)
            std::memcpy(system.data() + cell.first + y * cell.pitch, buffer.data() + y * cell.line_bytes,
                        static_cast<std::size_t>(cell.line_bytes));
        // Counts transfers, not distinct cells: two codes that lead to one cell count twice, and
        // the later glyph stays.
        ++stored;
    };
    if (read_u8(font, 16) == 0) {
        for (std::int32_t code = 0; code < 256; ++code)
            move(fontx2_glyph(font, code), hankaku_to_jis(code));
    } else {
        // Goes through the entries in table order, which decides the result when codes share a
        // cell. A code held by two entries is moved twice, both times with the first entry's
        // glyph. The counter is wider than 16 bits, so an entry ending at 0xFFFF still ends the
        // loop, and one whose end is below its start is passed over.
        for (std::uint32_t i = 0; i < read_u8(font, 17); ++i)
            for (std::uint32_t code = read_u16(font, 18 + 4 * i); code <= read_u16(font, 20 + 4 * i); ++code)
                move(fontx2_glyph(font, static_cast<std::int32_t>(code), true), sjis_to_jis(code));
    }
    return system;
}

std::vector<std::uint8_t> harvest_header(std::uint8_t width, std::uint8_t height, std::uint8_t kind)
{
    // Six bytes of signature and eight of name, so width, height and kind land at offsets 14 to
    // 16, where the FONTX2 model reads them.
    std::vector<std::uint8_t> header = {'F', 'O', 'N', 'T', 'X', '2', 'Q', '-', 'L', 'A', 'N', 'T', 'R', 'A'};
    header.insert(header.end(), {width, height, kind});
    return header;
}

// A record as the maker writes it: the cell when the transfer takes it,
// otherwise blank; JIS code 0 stands for no character and is blank too.
void append_cell(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> system, const btron_grid& grid,
                        std::int32_t jis, std::int64_t bytes)
{
    const glyph_place cell = jis != 0 ? grid.cell(jis) : glyph_place{};
    // The record is added as zeros before the cell is looked at, so returning early leaves it
    // blank and later records keep their places. Lines are then packed without the gaps of the
    // system font's pitch.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(bytes));
    if (!cell.found || cell.size() > bytes)
        return;
    for (std::int64_t y = 0; y < cell.lines; ++y)
        std::memcpy(out.data() + at + y * cell.line_bytes, system.data() + cell.first + y * cell.pitch,
                    static_cast<std::size_t>(cell.line_bytes));
}

std::vector<std::uint8_t> harvested_zenkaku(std::span<const std::uint8_t> system)
{
    const std::vector<sjis_block> table = harvest_code_table();
    const btron_grid grid(system);
    std::vector<std::uint8_t> out = harvest_header(16, 16, 1);
    // 17 header bytes, the entry count, 42 entries of 4 bytes and 7540 glyphs of 32: 18 + 168 +
    // 241280 = 241466.
    out.reserve(241466);
    out.push_back(static_cast<std::uint8_t>(table.size()));
    // Start before end, low byte first: 0x8140-0x81FC is stored as 40 81 FC 81. The glyphs must
    // follow in the same order, as a slot is found by counting through the entries.
    for (const sjis_block& block : table)
        out.insert(out.end(), {static_cast<std::uint8_t>(block.start), static_cast<std::uint8_t>(block.start >> 8),
                               static_cast<std::uint8_t>(block.end), static_cast<std::uint8_t>(block.end >> 8)});
    for (const sjis_block& block : table)
        for (std::uint32_t code = block.start; code <= block.end; ++code)
            append_cell(out, system, grid, sjis_to_jis(code), 32);
    return out;
}

std::vector<std::uint8_t> harvested_hankaku(std::span<const std::uint8_t> system, std::uint8_t height)
{
    const btron_grid grid(system);
    std::vector<std::uint8_t> out = harvest_header(8, height, 0);
    for (std::int32_t code = 0; code < 256; ++code) {
        append_cell(out, system, grid, hankaku_to_jis(code), 16);
        // Cells have 16 lines, so a height of 19 adds three blank rows below each glyph, and the
        // file has 17 + 256 * 19 = 4881 bytes. The height must not be below 16, or the unsigned
        // difference wraps to a huge size.
        out.resize(out.size() + (height - 16u));
    }
    return out;
}


// Where a run writes `name`: the file behind a link that points to one or
// to nothing (the file is then created), or the name itself.
std::string written_name(const file_tree& tree, const std::string& name)
{
    // Follows one link, within the directory. When it leads to a directory or to another link, the
    // name itself is returned. The tree must be the one from before the run, as a run may create
    // the target.
    const auto found = tree.find(name);
    if (found == tree.end() || found->second.kind != file_entry::kind::link)
        return name;
    const std::string target(found->second.bytes.begin(), found->second.bytes.end());
    const auto behind = tree.find(target);
    return behind == tree.end() || behind->second.kind == file_entry::kind::file ? target : name;
}

// Runs one case in `dir`, which must be the current directory and holds
// nothing of value: it is emptied first.

program_result run_case(const program_case& c, const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    // Must come before the removal below, which would otherwise empty some other directory.
    FONT_CHECK(fs::equivalent(fs::current_path(), dir));
    for (const auto& entry : fs::directory_iterator(dir))
        fs::remove_all(entry.path());

    // An unknown kind counts as Hankaku here; fontx2_graftable turns such a font down later.
    const bool zenkaku_font = read_u8(c.font, 16) == 1;
    const std::string sjis_names[] = {zenkaku_system_font_name, hankaku_system_font_name};
    const std::string utf8_names[] = {zenkaku_system_font_utf8_name, hankaku_system_font_utf8_name};
    const std::string* names = c.utf8_names ? utf8_names : sjis_names;
    const std::string* other_names = c.utf8_names ? sjis_names : utf8_names;
    // The Shift_JIS spelling wins when both are there.
    const std::string* used_names = c.utf8_names && !c.both_spellings ? utf8_names : sjis_names;
    const std::string outputs[] = {zenkaku_fontx2_name, hankaku16_fontx2_name, hankaku19_fontx2_name};
    std::string in_the_way;
    // For glyphgraft the directory takes the place of the system font it would change, for a
    // harvest that of an output.
    if (c.directory_in_the_way) {
        if (c.which == program::glyphgraft)
            in_the_way = used_names[zenkaku_font ? 0 : 1];
        else if (c.which == program::harvest_zenkaku)
            in_the_way = zenkaku_fontx2_name;
        else if (c.which == program::harvest_hankaku)
            in_the_way = c.second_output ? hankaku19_fontx2_name : hankaku16_fontx2_name;
    }

    file_tree layout;
    layout[font_file_name] = file_with(c.font);
    if (c.which != program::cellscope && c.which != program::gridscope) {
        const std::string behind[] = {"real-zenkaku.000", "real-hankaku.000"};
        // Both system fonts get the same bytes, so at most one has the cell size that its kind
        // needs. A second spelling is a copy as well, so which file changed tells which spelling
        // was taken.
        for (int kind = 0; kind < 2; ++kind) {
            if (c.linked_system_fonts) {
                layout[behind[kind]] = file_with(c.system);
                layout[names[kind]] = {file_entry::kind::link,
                                       std::vector<std::uint8_t>(behind[kind].begin(), behind[kind].end())};
            } else {
                layout[names[kind]] = file_with(c.system);
            }
            if (c.both_spellings)
                layout[other_names[kind]] = file_with(c.system);
        }
    }
    for (const std::string& name : outputs) {
        const std::string old = "old " + name;
        // Links without old outputs lead to nothing, which is how a case has the program create
        // the file behind a link.
        if (c.old_outputs)
            layout[c.linked_outputs ? old : name] = file_with({'o', 'l', 'd'});
        if (c.linked_outputs)
            layout[name] = {file_entry::kind::link, std::vector<std::uint8_t>(old.begin(), old.end())};
    }
    // Comes last so that the directory replaces a file or link already laid out under that name.
    if (!in_the_way.empty())
        layout[in_the_way] = {file_entry::kind::directory, {}};
    write_tree(dir, layout);

    program_result result;
    result.before = read_tree(dir);
    // Starts as the directory before the run and is changed only after a run that ended with 0. A
    // failed run must therefore leave the files as they were.
    file_tree expected = result.before;
    const bool limited = c.size_limit >= 0;
    switch (c.which) {
    case program::cellscope:
    case program::gridscope: {
        std::int32_t size = -1;
        const file_image image = load_file(font_file_name, 0, &size);
        FONT_CHECK(image == c.font && size == static_cast<std::int64_t>(image.size()));
        // Half of 101 bytes is 50, but an empty or one-byte font gives 0, which load_file takes as
        // no limit; hence the two expected sizes below.
        const std::int32_t limit = static_cast<std::int32_t>(c.font.size() / 2);
        const file_image head = load_file(font_file_name, limit, &size);
        FONT_CHECK(head.size() == (limit > 0 ? static_cast<std::size_t>(limit) : c.font.size()));
        FONT_CHECK(std::equal(head.begin(), head.end(), c.font.begin()));
        // Without a place for the size, load_file is expected to return an empty image even though
        // the file is there.
        FONT_CHECK(load_file(font_file_name, 0, nullptr).empty());
        result.status = run_program_main(c.which == program::cellscope ? cellscope_main : gridscope_main,
                                         {c.which == program::cellscope ? "cellscope" : "gridscope", font_file_name, "-d"});
        // Expected for whatever font the case holds, and the files must stay unchanged.
        FONT_CHECK(result.status == 255);
        break;
    }
    // A harvested font weighs 7540 * 43 = 324220, far below the bound of 4194304. A case above it
    // returns with `before` filled in and the program not run.
    case program::glyphgraft: {
        // The walk is linear in the CodeTable for every code it holds; long
        // walks cost time and show nothing new.
        if (zenkaku_font && fontx2_slots(c.font) * (read_u8(c.font, 17) + 1) > (1 << 22))
            return result;
        const std::string target = written_name(result.before, used_names[zenkaku_font ? 0 : 1]);
        const bool fits = fontx2_graftable(c.font) && in_the_way.empty() &&
                          system_font_fits(c.system, zenkaku_font ? 16 : 8, 16);
        // Even a graft that changes one cell is expected to need room for the whole system font.
        const bool room = !limited || static_cast<std::int64_t>(c.system.size()) <= c.size_limit;
        {
            // The inner block ends the limit's life with the program's run, so the checks after it
            // work without one.
            const file_size_limit limit(c.size_limit);
            result.status = run_program_main(glyphgraft_main, {"glyphgraft", font_file_name});
        }
        // A font with no glyph for any cell writes nothing, so no limit stops it.
        std::int64_t stored = 0;
        // Works on a copy of the case's bytes, as the file may already have been changed by the
        // run. An unfit font leaves stored at 0.
        const std::vector<std::uint8_t> grafted = fits ? grafted_system_font(c.font, c.system, stored) : c.system;
        FONT_CHECK(result.status == (fits && (room || stored == 0) ? 0 : 255));
        if (result.status == 0 && stored > 0) {
            FONT_CHECK(read_file(target).size() == c.system.size());
            expected[target] = file_with(grafted);
        }
        break;
    }
    case program::harvest_zenkaku:
    case program::harvest_hankaku: {
        const bool zenkaku = c.which == program::harvest_zenkaku;
        // A directory in place of either Hankaku output fails the whole run, and the other output
        // must then stay unwritten too.
        const bool fits = in_the_way.empty() && system_font_fits(c.system, zenkaku ? 16 : 8, 16);
        // For Hankaku the larger output decides. A limit of 4500 would hold the first file of 4113
        // bytes but not the second of 4881, and the run must then fail with neither one changed.
        const bool room = !limited || c.size_limit >= (zenkaku ? 241466 : 4881);
        {
            const file_size_limit limit(c.size_limit);
            result.status = run_program_main(glyphharvest_main, {"glyphharvest", zenkaku ? "z" : "h"});
        }
        FONT_CHECK(result.status == (fits && room ? 0 : 255));
        // Tests the length against a fixed number first, apart from the model's bytes, so a length
        // that model and program both got wrong still shows.
        const auto output = [&](const std::string& name, std::vector<std::uint8_t> bytes, std::size_t size) {
            const std::string written = written_name(result.before, name);
            FONT_CHECK(read_file(written).size() == size);
            expected[written] = file_with(std::move(bytes));
        };
        if (result.status == 0 && zenkaku) {
            output(zenkaku_fontx2_name, harvested_zenkaku(c.system), 241466);
        } else if (result.status == 0) {
            output(hankaku16_fontx2_name, harvested_hankaku(c.system, 16), 4113);
            output(hankaku19_fontx2_name, harvested_hankaku(c.system, 19), 4881);
        }
        break;
    }
    }
    // The program printed into this process's own buffer, and an abort after the comparison below
    // need not write that out.
    std::fflush(stdout);
    result.files = read_tree(dir);
    check_same_files(result.files, expected, __FILE__, __LINE__);
    return result;
}


}  // namespace

program_result check_program(const program_case& c, const std::filesystem::path& dir, breach_policy policy)
{
    try {
        // Exceptions other than check_failure pass to the caller untouched, whatever the policy.
        return run_case(c, dir);
    } catch (const check_failure& failure) {
        apply_policy(failure, policy);
    }
    // Not reached after a breach, since apply_policy aborts or throws.
    return {};
}

}  // namespace font_checks
