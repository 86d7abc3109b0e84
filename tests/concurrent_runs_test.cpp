// Runs at the same time in one directory: two grafts into one system font
// both land, and a run that holds the directory's lock removes what a killed
// earlier run left of its own files' temporary files, and nothing else.
#include <algorithm>
#include <csignal>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pending_file.h"

#include "program_run.h"

namespace {

pid_t start_graft(const scratch_dir& dir, const std::string& font)
{
    return start_in(dir, glyphgraft_path, {font});
}

// Two fonts of disjoint codes (rows 0x21 and 0x30) grafted at once: neither
// run may write back a font read before the other replaced it.
TEST(ConcurrentGrafts, BothLand)
{
    const bytes system = btron_font(zenkaku_cells());
    const bytes row21 = fontx2_zenkaku(16, 16, {{0x8140, 0x817E}});
    const bytes row30 = fontx2_zenkaku(16, 16, {{0x889F, 0x88FC}});
    scratch_dir reference;
    write_file(reference / zenkaku_system_font, system);
    write_file(reference / "a.fnt", row21);
    write_file(reference / "b.fnt", row30);
    ASSERT_EQ(wait_for(start_graft(reference, "a.fnt")), 0);
    ASSERT_EQ(wait_for(start_graft(reference, "b.fnt")), 0);
    const bytes both = read_file(reference / zenkaku_system_font);

    constexpr int trials = 40;
    int lost = 0;
    for (int trial = 0; trial < trials; ++trial) {
        scratch_dir dir;
        write_file(dir / zenkaku_system_font, system);
        write_file(dir / "a.fnt", row21);
        write_file(dir / "b.fnt", row30);
        const pid_t a = start_graft(dir, "a.fnt");
        const pid_t b = start_graft(dir, "b.fnt");
        EXPECT_EQ(wait_for(a), 0) << "trial " << trial;
        EXPECT_EQ(wait_for(b), 0) << "trial " << trial;
        lost += read_file(dir / zenkaku_system_font) != both;
        EXPECT_EQ(list_dir(dir.path).size(), 3u) << "trial " << trial;
    }
    EXPECT_EQ(lost, 0) << "of " << trials << " trials";
}

// A killed run's files carry a marker of these programs; every other name,
// however alike (a user's backups among them), another user's file and a
// temporary file that a live writer holds are left alone.
TEST(LeftTemporaryFiles, AreRemovedByTheNextRunOfTheirFilesOnly)
{
    scratch_dir dir;
    bytes blank = read_sample("mincho16.btron");
    std::fill(blank.begin() + 136, blank.end(), 0);
    write_file(dir / zenkaku_system_font, blank);
    write_file(dir / hankaku_system_font, read_sample("eisu8x16.btron"));
    write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
    const std::vector<std::string> left = {
        "." + zenkaku_system_font + ".~bft-new-Ab12Cd", ".jpnzn16x.qlt.~bft-new-Zz99yy",
        ".jpnhn16x.qlt.~bft-old-Q1w2e3", ".jpnhn19x.qlt.~bft-new-abcdef",
    };
    const std::vector<std::string> others = {
        "." + hankaku_system_font + ".~bft-new-Ab12Cd",  // no run here replaced the half-width font
        ".font.fnt.~bft-new-abcdef", ".jpnzn16x.qlt.~bft-new-toolong", ".jpnzn16x.qlt.~bft-new-ab-def",
        ".jpnzn16x.qlt.~bft-tmp-abcdef", "jpnzn16x.qlt.~bft-new-abcdef", "notes.txt",
        // Users' own files of the shape that names of temporary files once had.
        ".jpnzn16x.qlt.backup", ".jpnhn16x.qlt.241224", ".jpnhn19x.qlt.v2copy", "." + zenkaku_system_font + ".orig01",
    };
    for (const auto& name : left)
        write_file(dir / name, bytes(4096, 1));
    for (const auto& name : others)
        write_file(dir / name, bytes{2});
    std::vector<std::string> expected = others;
    // Another user's file of the very shape, in a folder that all may write.
    const std::string foreign = ".jpnzn16x.qlt.~bft-new-N0b0dy";
    write_file(dir / foreign, bytes{3});
    if (geteuid() == 0 && chown((dir / foreign).c_str(), nobody_id, nobody_id) == 0)
        expected.push_back(foreign);
    else
        std::filesystem::remove(dir / foreign);
    // A temporary file whose writer still runs holds its lock.
    const std::string live = ".jpnhn19x.qlt.~bft-new-L1ve00";
    write_file(dir / live, bytes{4});
    const int held = open((dir / live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    expected.push_back(live);

    expect_run(run_in(dir, glyphgraft_path, {"font.fnt"}), converter_success, "graft");
    expect_run(run_in(dir, glyphharvest_path, {"z"}), converter_success, "harvest z");
    expect_run(run_in(dir, glyphharvest_path, {"h"}), converter_success, "harvest h");
    close(held);
    for (const char* name : {"font.fnt", "jpnhn16x.qlt", "jpnhn19x.qlt", "jpnzn16x.qlt"})
        expected.push_back(name);
    expected.push_back(zenkaku_system_font);
    expected.push_back(hankaku_system_font);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_dir(dir.path), expected);
    for (const auto& name : others)
        EXPECT_EQ(read_file(dir / name), bytes{2}) << name;
}

// Where a file system has no hard links, a run moves the old file aside
// before the new one takes its name; killed in between, it leaves the old
// file only under its kept name, and the next run puts it back, even one that
// then fails (here on a folder under the other name).
TEST(LeftTemporaryFiles, AnOldFileMovedAsideIsPutBack)
{
    scratch_dir dir;
    write_file(dir / hankaku_system_font, read_sample("eisu8x16.btron"));
    const bytes old_font = {'o', 'l', 'd'};
    write_file(dir / ".jpnhn16x.qlt.~bft-old-Kept01", old_font);
    std::filesystem::create_directory(dir / "jpnhn19x.qlt");
    write_file(dir / ".jpnhn19x.qlt.~bft-old-Kept02", old_font);
    expect_run(run_in(dir, glyphharvest_path, {"h"}), converter_failure, "harvest h");
    EXPECT_EQ(read_file(dir / "jpnhn16x.qlt"), old_font);
    // An old file whose name is taken already is only a leftover.
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"jpnhn16x.qlt", "jpnhn19x.qlt", hankaku_system_font}));
}

// The same, made by a real kill: with hard links refused (as on FAT),
// `glyphharvest h` moves the old jpnhn16x.qlt aside and is killed before its
// new file takes the name. Only the kept old file holds that font then; the
// next run that clears the folder puts it back, and the next `h` replaces
// both files as usual.
TEST(LeftTemporaryFiles, AKilledRunWithoutHardLinksLosesNoFile)
{
    scratch_dir dir;
    write_file(dir / hankaku_system_font, read_sample("eisu8x16.btron"));
    const bytes old16 = {'o', 'l', 'd', '1', '6'};
    const bytes old19 = {'o', 'l', 'd', '1', '9'};
    write_file(dir / "jpnhn16x.qlt", old16);
    write_file(dir / "jpnhn19x.qlt", old19);
    const run_result killed = run_injected(dir, {"link:error=EPERM", "rename:error=EIO:signal=SIGKILL:when=2"},
                                           glyphharvest_path, {"h"});
    if (killed.status == -1)
        GTEST_SKIP() << "strace is not installed";
    ASSERT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_FALSE(std::filesystem::exists(dir / "jpnhn16x.qlt"));
    int kept = 0;
    for (const std::string& name : list_dir(dir.path))
        kept += name.starts_with(".jpnhn16x.qlt.~bft-old-") && read_file(dir / name) == old16;
    EXPECT_EQ(kept, 1);
    // A run for these files that then fails (on a folder under the other
    // name) puts the old file back.
    std::filesystem::rename(dir / "jpnhn19x.qlt", dir / "old19");
    std::filesystem::create_directory(dir / "jpnhn19x.qlt");
    expect_run(run_in(dir, glyphharvest_path, {"h"}), converter_failure, "harvest h on a folder");
    EXPECT_EQ(read_file(dir / "jpnhn16x.qlt"), old16);
    std::filesystem::remove(dir / "jpnhn19x.qlt");
    std::filesystem::rename(dir / "old19", dir / "jpnhn19x.qlt");
    expect_run(run_in(dir, glyphharvest_path, {"h"}), converter_success, "harvest h");
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"jpnhn16x.qlt", "jpnhn19x.qlt", hankaku_system_font}));
    EXPECT_NE(read_file(dir / "jpnhn16x.qlt"), old16);
}

// Holds the lock of a directory as another run would, for `seconds`.
struct held_directory {
    int fd;
    std::thread releaser;
    held_directory(const scratch_dir& dir, double seconds)
        : fd(open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
        releaser = std::thread([this, seconds] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            close(fd);
        });
    }
    ~held_directory() { releaser.join(); }
    held_directory(const held_directory&) = delete;
    held_directory& operator=(const held_directory&) = delete;
};

// A run that finds its folder busy says so and waits its turn; glyphport
// takes the same turn, and clears what a killed glyphport left.
TEST(BusyFolder, EveryWriterSaysItWaitsAndTakesItsTurn)
{
    struct busy_case {
        std::string program;
        std::vector<std::string> args;
        std::string program_name;
    };
    const busy_case cases[] = {
        {glyphharvest_path, {"z"}, "glyphharvest"},
        {glyphgraft_path, {"font.fnt"}, "glyphgraft"},
        {glyphport_path, {"font.fnt", "out.fnt"}, "glyphport"},
    };
    for (const busy_case& c : cases) {
        scratch_dir dir;
        write_file(dir / zenkaku_system_font, read_sample("mincho16.btron"));
        write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
        write_file(dir / ".out.fnt.~bft-new-K1lled", bytes{1});
        full_run_result r;
        {
            const held_directory held(dir, 0.5);
            r = run_program_in(dir.path, c.program, c.args);
        }
        EXPECT_EQ(r.status, 0) << c.program_name;
        EXPECT_EQ(r.err, c.program_name + ": waiting for another run in . (60 seconds at most)\n");
        EXPECT_EQ(std::filesystem::exists(dir / ".out.fnt.~bft-new-K1lled"), c.program_name != "glyphport");
    }
}

// The wait is bounded: when the holder keeps the folder, the run gives up.
TEST(BusyFolder, TheWaitEndsAfterItsTime)
{
    scratch_dir dir;
    const held_directory held(dir, 2);
    const std::string target = (dir / "out.fnt").string();
    const char* const targets[] = {target.c_str()};
    replace_lock lock("test");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock_targets(lock, targets, 1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

}  // namespace
