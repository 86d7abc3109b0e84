// Small fonts of both formats, cut at every byte and with every header field
// at its extremes, through the four programs' mains in-process: no crash and
// no sanitizer report, a converter fails unless its input is whole, and a
// failed run changes no file and leaves none behind.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "capture_stdout.h"
#include "font_builders.h"
#include "program_checks.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using font_checks::program;
using font_checks::program_case;
using font_checks::program_result;

struct font {
    const char* name;
    bytes image;
    bool zenkaku;
};

// The fixtures are built once; every run takes its own copy.
const font& fontx2_hankaku_font()
{
    static const font f{"8x16 FONTX2", fontx2_hankaku(8, 16), false};
    return f;
}

const font& fontx2_zenkaku_font()
{
    static const font f{"16x16 FONTX2", fontx2_zenkaku(16, 16, {{0x8140, 0x8141}, {0x889F, 0x88A0}, {0x9040, 0x9041}}),
                        true};
    return f;
}

// Two JIS rows by their code range, but a bitmap of one band only, so that
// a dump or a conversion meets cells that lie past the end of the file.
font make_system_font(bool zenkaku)
{
    btron_params p;
    p.top = 0x2121;
    p.bottom = 0x2221;
    p.width = zenkaku ? 16 : 8;
    p.row_bytes = 16;
    p.cells = 16 / (p.width / 8);
    return {zenkaku ? "16x16 BTRON" : "8x16 BTRON", btron_font(p), zenkaku};
}

const font& btron_system_font(bool zenkaku)
{
    static const font hankaku = make_system_font(false);
    static const font zenkaku_font = make_system_font(true);
    return zenkaku ? zenkaku_font : hankaku;
}

// The runs a file goes through: a FONTX2 file through cellscope and, into a
// whole system font of its kind, glyphgraft; a system font through
// gridscope, glyphgraft with a whole FONTX2 file of its kind, and the
// glyphharvest maker of its kind.
std::vector<program_case> cases_for(const font& f, bool fontx2)
{
    std::vector<program_case> cases(3);
    if (fontx2) {
        cases.resize(2);
        cases[0].which = program::cellscope;
        cases[0].font = f.image;
        cases[1].which = program::glyphgraft;
        cases[1].font = f.image;
        cases[1].system = btron_system_font(f.zenkaku).image;
        return cases;
    }
    cases[0].which = program::gridscope;
    cases[0].font = f.image;
    cases[1].which = program::glyphgraft;
    cases[1].font = f.zenkaku ? fontx2_zenkaku_font().image : fontx2_hankaku_font().image;
    cases[1].system = f.image;
    cases[2].which = f.zenkaku ? program::harvest_zenkaku : program::harvest_hankaku;
    cases[2].system = f.image;
    return cases;
}

// `file` replaced by `image` in the case.
program_case with_file(program_case c, const bytes& image, bool fontx2)
{
    if (fontx2 || c.which == program::gridscope)
        c.font = image;
    else
        c.system = image;
    return c;
}

const char* program_name(program p)
{
    switch (p) {
    case program::cellscope:
        return "cellscope -d";
    case program::gridscope:
        return "gridscope -d";
    case program::glyphgraft:
        return "glyphgraft";
    case program::harvest_zenkaku:
        return "glyphharvest z";
    case program::harvest_hankaku:
        return "glyphharvest h";
    }
    return "?";
}

std::string cut_name(const font& f, std::size_t cut)
{
    return std::string(f.name) + " cut to " + std::to_string(cut) + " bytes";
}

struct sweep {
    scratch_dir dir{scratch_place::memory};
    fs::path out = dir.path.parent_path() / (dir.path.filename().string() + ".out");
    int files = 0;
    int succeeded = 0;

    sweep() = default;
    ~sweep() { fs::remove(out); }
    sweep(const sweep&) = delete;
    sweep& operator=(const sweep&) = delete;

    // `what` names the file in the report of a failed check.
    program_result run(const program_case& c, const std::string& what)
    {
        try {
            const cwd_guard here(dir.path);
            const stdout_redirect quiet(out.c_str());
            const program_result result = font_checks::check_program(c, dir.path, font_checks::breach_policy::report);
            succeeded += result.status == 0 ? 1 : 0;
            return result;
        } catch (const std::exception& e) {
            throw std::runtime_error(what + " through " + program_name(c.which) + ": " + e.what());
        }
    }

};

TEST(TruncationSweep, ACutFontx2FileIsRefusedAndChangesNothing)
{
    sweep s;
    for (const font* f_ : {&fontx2_hankaku_font(), &fontx2_zenkaku_font()}) {
        const font& f = *f_;
        for (std::size_t cut = 0; cut <= f.image.size(); ++cut) {
            const bytes image(f.image.begin(), f.image.begin() + static_cast<std::ptrdiff_t>(cut));
            ++s.files;
            for (const program_case& c : cases_for(f, true)) {
                const program_result result = s.run(with_file(c, image, true), cut_name(f, cut));
                if (c.which == program::glyphgraft) {
                    ASSERT_EQ(result.status, cut == f.image.size() ? 0 : 255) << cut_name(f, cut);
                }
            }
        }
    }
    std::printf("%d cut FONTX2 files run\n", s.files);
    RecordProperty("files", s.files);
}

TEST(TruncationSweep, ACutSystemFontNeverBreaksAConverter)
{
    sweep s;
    for (const font* f_ : {&btron_system_font(false), &btron_system_font(true)}) {
        const font& f = *f_;
        for (std::size_t cut = 0; cut <= f.image.size(); ++cut) {
            const bytes image(f.image.begin(), f.image.begin() + static_cast<std::ptrdiff_t>(cut));
            ++s.files;
            for (const program_case& c : cases_for(f, false))
                s.run(with_file(c, image, false), cut_name(f, cut));
        }
    }
    // Cuts inside the bitmap still convert, around the cells that are gone.
    EXPECT_GT(s.succeeded, 0);
    std::printf("%d cut system fonts run, %d conversions succeeded\n", s.files, s.succeeded);
    RecordProperty("files", s.files);
}

struct field {
    const char* name;
    std::size_t offset;
    std::size_t bytes;
    enum kind { unsigned_number, signed_number, text } kind = unsigned_number;
};

// The field at 0, with all bits set, and at its largest value.
std::vector<bytes> extremes(const bytes& image, const field& f)
{
    std::vector<bytes> images;
    const auto put = [&](std::uint8_t fill, std::uint8_t top) {
        bytes copy = image;
        for (std::size_t i = 0; i < f.bytes; ++i)
            copy[f.offset + i] = i + 1 == f.bytes ? top : fill;
        images.push_back(copy);
    };
    put(0x00, 0x00);
    put(0xFF, 0xFF);
    if (f.kind == field::signed_number)
        put(0xFF, 0x7F);
    return images;
}

std::vector<field> fontx2_fields(bool zenkaku)
{
    std::vector<field> fields = {
        {"signature", 0, 6, field::text}, {"FontName", 6, 8, field::text}, {"XSize", 14, 1},
        {"YSize", 15, 1},                 {"CodeType", 16, 1},
    };
    if (zenkaku) {
        fields.push_back({"block count", 17, 1});
        for (std::size_t i = 0; i < 3; ++i) {
            fields.push_back({"block start", 18 + 4 * i, 2});
            fields.push_back({"block end", 20 + 4 * i, 2});
        }
    }
    return fields;
}

std::vector<field> btron_fields()
{
    return {
        {"character set", 0, 2},
        {"font class", 2, 2},
        {"font attribute", 4, 2},
        {"font size", 6, 1},
        {"max. width", 7, 1},
        {"base position", 8, 1},
        {"leading", 9, 1},
        {"family name", 10, 24, field::text},
        {"base font class", 34, 2},
        {"base family name", 36, 24, field::text},
        {"font name (detail)", 60, 40, field::text},
        {"char. code (top)", 100, 2},
        {"char. code (bottom)", 102, 2},
        {"reserved", 104, 2, field::signed_number},
        {"reserved", 106, 2, field::signed_number},
        {"reserved", 108, 2, field::signed_number},
        {"format of char. image", 110, 1},
        {"format of char. width", 111, 1},
        {"data size", 112, 4, field::signed_number},
        {"offset of char. image data", 116, 4, field::signed_number},
        {"offset of char. width data", 120, 4, field::signed_number},
        {"offset of note", 124, 4, field::signed_number},
        {"height of image", 128, 1},
        {"width of image", 129, 1},
        {"bitmap row byte", 130, 2, field::signed_number},
        {"bitmap left margin", 132, 2, field::signed_number},
        {"bitmap data byte offset", 134, 2, field::signed_number},
    };
}

TEST(MutationSweep, EveryHeaderFieldAtItsExtremes)
{
    sweep s;
    const struct {
        const font& f;
        bool fontx2;
        std::vector<field> fields;
    } fonts[] = {
        {fontx2_hankaku_font(), true, fontx2_fields(false)},
        {fontx2_zenkaku_font(), true, fontx2_fields(true)},
        {btron_system_font(false), false, btron_fields()},
        {btron_system_font(true), false, btron_fields()},
    };
    for (const auto& [f, fontx2, fields] : fonts) {
        for (const field& fd : fields) {
            for (const bytes& image : extremes(f.image, fd)) {
                ++s.files;
                for (const program_case& c : cases_for(f, fontx2))
                    s.run(with_file(c, image, fontx2), std::string(f.name) + " with its " + fd.name + " at offset " +
                                                           std::to_string(fd.offset) + " set to " +
                                                           std::to_string(image[fd.offset + fd.bytes - 1]));
            }
        }
    }
    std::printf("%d mutated files run, %d conversions succeeded\n", s.files, s.succeeded);
    RecordProperty("files", s.files);
}

}  // namespace
