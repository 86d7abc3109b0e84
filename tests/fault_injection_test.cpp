// Real I/O faults at every point where a converter writes: a file-size limit
// at each record boundary of the harvested files and at many points of the
// grafted system font, and names that are directories or missing. Whatever
// fails, every file stays byte for byte as it was and no temporary remains.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "glyphgraft.h"
#include "file_size_limit.h"
#include "glyphharvest.h"
#include "platform.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Runs `convert` in a child in `dir` with writes limited to `limit` bytes a
// file; its status, or -1 when it did not end normally.
template <typename Convert>
int limited_run(const fs::path& dir, std::int64_t limit, Convert&& convert)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The programs' own start-up, which makes a write past the limit fail.
        int argc = 0;
        char** argv = nullptr;
        start_program(argc, argv);
        if (chdir(dir.c_str()) != 0 || !limit_file_size(limit))
            _exit(201);
        _exit(convert());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bytes sample(const std::string& name)
{
    return read_file(fs::path(SAMPLES_DIR) / name);
}

// The sanitizer build proves memory safety on a sample of the limits; the
// plain build tries every one.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int64_t boundary_stride = 97;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::int64_t boundary_stride = 97;
#else
constexpr std::int64_t boundary_stride = 1;
#endif
#else
constexpr std::int64_t boundary_stride = 1;
#endif

// Limits at which a file of `records` after a `head` ends part way: no byte
// at all, the header cut, and every record boundary.
std::vector<std::int64_t> record_limits(std::int64_t head, std::int64_t record, std::int64_t size)
{
    std::vector<std::int64_t> limits = {0, 1, head - 1};
    for (std::int64_t at = head; at < size; at += record * boundary_stride)
        limits.push_back(at);
    limits.push_back(size - 1);
    return limits;
}

struct harvest_case {
    const char* option;
    const char* system_font_sample;
    bool zenkaku;
    std::vector<std::pair<std::string, std::int64_t>> outputs;  // name, size written
    std::vector<std::int64_t> limits;
};

void PrintTo(const harvest_case& c, std::ostream* os)
{
    *os << "glyphharvest " << c.option << " on " << c.system_font_sample;
}

class HarvestFaults : public ::testing::TestWithParam<harvest_case> {};

TEST_P(HarvestFaults, FailingAtEveryRecordBoundaryChangesNothing)
{
    const harvest_case& c = GetParam();
    scratch_dir dir;
    write_file(dir / (c.zenkaku ? zenkaku_system_font : hankaku_system_font), sample(c.system_font_sample));
    for (const auto& [name, size] : c.outputs)
        write_file(dir / name, bytes(5, static_cast<std::uint8_t>(name.size())));
    const auto before = snapshot(dir.path);
    const auto make = c.zenkaku ? make_fontx2_zenkaku_font : make_fontx2_hankaku_font;

    for (const std::int64_t limit : c.limits) {
        ASSERT_EQ(limited_run(dir.path, limit, make), 255) << c.option << " limit " << limit;
        ASSERT_TRUE(snapshot(dir.path) == before) << c.option << " limit " << limit;
    }
    // The limit alone made it fail.
    EXPECT_EQ(limited_run(dir.path, c.outputs.back().second, make), 0) << c.option;
    for (const auto& [name, size] : c.outputs)
        EXPECT_EQ(fs::file_size(dir / name), static_cast<std::uintmax_t>(size)) << name;
    RecordProperty("faults", static_cast<int>(c.limits.size()));
    std::printf("glyphharvest %s: %zu injected write faults\n", c.option, c.limits.size());
}

std::vector<std::int64_t> hankaku_limits()
{
    std::vector<std::int64_t> limits = record_limits(17, 16, 4113);
    for (const std::int64_t at : record_limits(17, 19, 4881))
        limits.push_back(at);
    return limits;
}

INSTANTIATE_TEST_SUITE_P(
    Options, HarvestFaults,
    ::testing::Values(harvest_case{"z", "mincho16.btron", true, {{"jpnzn16x.qlt", 241466}},
                                   record_limits(186, 32, 241466)},
                      harvest_case{"h", "eisu8x16.btron", false,
                                   {{"jpnhn16x.qlt", 4113}, {"jpnhn19x.qlt", 4881}}, hankaku_limits()}),
    [](const auto& info) { return std::string(info.param.option); });

TEST(FaultInjection, GraftFailingAtManyPointsOfTheSaveChangesNothing)
{
    // A blank system font, so that the graft changes it: the sample's grid
    // bitmap begins right after its font header and 8-byte image header.
    constexpr std::ptrdiff_t sample_grid = 128 + 8;
    bytes blank = sample("mincho16.btron");
    std::fill(blank.begin() + sample_grid, blank.end(), 0);
    scratch_dir dir;
    write_file(dir / zenkaku_system_font, blank);
    write_file(dir / "font.fnt", sample("shnmk16min.fnt"));
    const auto before = snapshot(dir.path);
    bytes fontx2 = sample("shnmk16min.fnt");
    const auto graft = [&] { return patch_btron_zenkaku_font(fontx2); };

    const auto size = static_cast<std::int64_t>(blank.size());
    std::vector<std::int64_t> limits;
    for (std::int64_t limit = 0; limit < size; limit += limit < 4096 ? 512 : 4093 * boundary_stride)
        limits.push_back(limit);
    limits.push_back(size - 1);
    for (const std::int64_t limit : limits) {
        ASSERT_EQ(limited_run(dir.path, limit, graft), 255) << "limit " << limit;
        ASSERT_TRUE(snapshot(dir.path) == before) << "limit " << limit;
    }
    EXPECT_EQ(limited_run(dir.path, size, graft), 0);
    EXPECT_TRUE(snapshot(dir.path) != before);
    std::printf("glyphgraft: %zu injected write faults\n", limits.size());
}

TEST(FaultInjection, SystemFontMissingOrADirectory)
{
    for (const bool as_directory : {false, true}) {
        scratch_dir dir;
        write_file(dir / "font.fnt", sample("shnmk16min.fnt"));
        write_file(dir / "jpnzn16x.qlt", bytes{1, 2, 3});
        if (as_directory) {
            fs::create_directory(dir / zenkaku_system_font);
            fs::create_directory(dir / hankaku_system_font);
        }
        const auto before = snapshot(dir.path);
        for (const auto& [program, arg] : {std::pair{glyphgraft_path, std::string("font.fnt")},
                                           std::pair{glyphharvest_path, std::string("z")},
                                           std::pair{glyphharvest_path, std::string("h")}}) {
            const run_result r = run_program(program, {arg}, {dir.path});
            EXPECT_EQ(r.out, "failed.\n") << arg << (as_directory ? " (directory)" : " (missing)");
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(snapshot(dir.path), before);
        }
    }
}

}  // namespace
