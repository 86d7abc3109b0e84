// Runs at the same time in one directory: runs to other files go side by
// side, runs to one file take turns (two grafts into one system font both
// land), and a run that holds its file's turn removes what a killed earlier
// run left of that file's temporary files, and nothing else.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <thread>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <cstdlib>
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

// Holds the turn at replacing a file as another run would, for `seconds`.
struct held_turn {
    std::optional<file_turn> turn;
    std::thread releaser;
    held_turn(const std::filesystem::path& target, double seconds)
    {
        EXPECT_EQ(take_file_turn(target.string(), turn.emplace()), lock_state::held);
        releaser = std::thread([this, seconds] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            turn.reset();
        });
    }
    ~held_turn() { releaser.join(); }
    held_turn(const held_turn&) = delete;
    held_turn& operator=(const held_turn&) = delete;
};

// A run that finds another replacing its file says so and waits its turn,
// and then clears what a killed run left of that file.
TEST(BusyFile, EveryWriterSaysItWaitsAndTakesItsTurn)
{
    struct busy_case {
        std::string program;
        std::vector<std::string> args;
        std::string program_name;
        std::string target;
    };
    const busy_case cases[] = {
        {glyphharvest_path, {"z"}, "glyphharvest", "jpnzn16x.qlt"},
        {glyphgraft_path, {"font.fnt"}, "glyphgraft", zenkaku_system_font},
        {glyphport_path, {"font.fnt", "out.fnt"}, "glyphport", "out.fnt"},
    };
    for (const busy_case& c : cases) {
        scratch_dir dir;
        write_file(dir / zenkaku_system_font, read_sample("mincho16.btron"));
        write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
        const std::string left = "." + c.target + ".~bft-new-K1lled";
        write_file(dir / left, bytes{1});
        write_file(dir / ".other.fnt.~bft-new-K1lled", bytes{1});
        full_run_result r;
        {
            const held_turn held(dir / c.target, 0.5);
            r = run_program_in(dir.path, c.program, c.args);
        }
        EXPECT_EQ(r.status, 0) << c.program_name;
        EXPECT_EQ(r.err, c.program_name + ": waiting for another run that writes " + c.target +
                             " (60 seconds at most)\n");
        EXPECT_FALSE(std::filesystem::exists(dir / left)) << c.program_name;
        EXPECT_TRUE(std::filesystem::exists(dir / ".other.fnt.~bft-new-K1lled")) << c.program_name;
        EXPECT_FALSE(std::filesystem::exists(dir / ("." + c.target + ".~bft-turn"))) << c.program_name;
    }
}

// The wait is bounded: when the holder keeps its turn, the run gives up.
TEST(BusyFile, TheWaitEndsAfterItsTime)
{
    scratch_dir dir;
    const held_turn held(dir / "out.fnt", 2);
    const std::string target = (dir / "out.fnt").string();
    const char* const targets[] = {target.c_str()};
    replace_lock lock("test");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock_targets(lock, targets, 1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

// Many runs into one folder at once, each to its own file, while the folder
// and a file are locked by hand (as a user who may only read them can): none
// waits for another or for those locks, each writes what it writes alone,
// and nothing but the outputs is left.
TEST(ManyRuns, IntoOneFolderGoSideBySide)
{
    scratch_dir reference;
    write_file(reference / "font.fnt", read_sample("shnmk16min.fnt"));
    ASSERT_EQ(run_program_in(reference.path, glyphport_path, {"--scale", "3", "font.fnt", "out.png"}).status, 0);
    const bytes sheet = read_file(reference / "out.png");

    scratch_dir dir;
    write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
    write_file(dir / "out0.png", bytes{1});
    const int folder = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int file = open((dir / "out0.png").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    struct flock shared {};
    shared.l_type = F_RDLCK;
    ASSERT_EQ(fcntl(file, F_OFD_SETLK, &shared), 0);
    constexpr int runs = 16;
    std::vector<pid_t> started;
    std::vector<std::string> expected = {"font.fnt"};
    for (int run = 0; run < runs; ++run) {
        const std::string out = "out" + std::to_string(run) + ".png";
        started.push_back(start_logged_in(dir, glyphport_path, {"--scale", "3", "font.fnt", out},
                                          (dir / ("log" + std::to_string(run))).string()));
        expected.push_back(out);
        expected.push_back("log" + std::to_string(run));
    }
    for (int run = 0; run < runs; ++run)
        EXPECT_EQ(wait_for(started[static_cast<std::size_t>(run)]), 0) << "run " << run;
    close(file);
    close(folder);
    for (int run = 0; run < runs; ++run) {
        EXPECT_EQ(read_file(dir / ("out" + std::to_string(run) + ".png")), sheet) << "run " << run;
        EXPECT_EQ(read_file(dir / ("log" + std::to_string(run))), bytes{}) << "run " << run;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_dir(dir.path), expected);
}

// Runs that replace one file at once take turns: each writes its whole
// output in its turn (none takes another's temporary file for a leftover,
// which would fail that run), the file ends as one of them wrote it, and no
// temporary file or turn is left.
TEST(ManyRuns, OnOneNameTakeTurns)
{
    constexpr int runs = 8;
    std::vector<bytes> outputs;
    scratch_dir reference;
    write_file(reference / "font.fnt", read_sample("shnmk16min.fnt"));
    const auto range_of = [](int run) {
        char range[16];
        std::snprintf(range, sizeof range, "%X-%X", 0x2421 + run, 0x4F53 - run);
        return std::string(range);
    };
    for (int run = 0; run < runs; ++run) {
        ASSERT_EQ(run_program_in(reference.path, glyphport_path, {"--range", range_of(run), "font.fnt", "out.fnt"})
                      .status,
                  0);
        outputs.push_back(read_file(reference / "out.fnt"));
    }
    for (int trial = 0; trial < 5; ++trial) {
        scratch_dir dir;
        write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
        write_file(dir / "out.fnt", bytes{'o', 'l', 'd'});
        std::vector<pid_t> started;
        for (int run = 0; run < runs; ++run)
            started.push_back(start_logged_in(dir, glyphport_path, {"--range", range_of(run), "font.fnt", "out.fnt"},
                                              "/dev/null"));
        for (int run = 0; run < runs; ++run)
            EXPECT_EQ(wait_for(started[static_cast<std::size_t>(run)]), 0) << "trial " << trial << ", run " << run;
        const bytes last = read_file(dir / "out.fnt");
        EXPECT_NE(std::find(outputs.begin(), outputs.end(), last), outputs.end()) << "trial " << trial;
        EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"font.fnt", "out.fnt"})) << "trial " << trial;
    }
}

// The user that the test of a folder's readers runs them as: made when the
// tests run as root and it is missing; none otherwise.
const passwd* reader_user()
{
    constexpr const char* name = "bftreader";
    if (geteuid() != 0)
        return nullptr;
    if (getpwnam(name) == nullptr &&
        std::system("useradd --system --no-create-home --shell /usr/sbin/nologin bftreader >/dev/null 2>&1") != 0)
        return nullptr;
    return getpwnam(name);
}

// In a forked child that runs as `user`: every lock that a user who may only
// read the folder can take, on the folder and on each of its files, and a
// try at the turns of the files the programs write, one of them held by the
// test. Writes one byte when the locks are held ('+', or what failed), then
// holds them until `release` is closed.
[[noreturn]] void hold_as_reader(const passwd& user, const scratch_dir& dir, int ready, int release)
{
    const auto fail = [ready](char what) {
        (void)!write(ready, &what, 1);
        _exit(1);
    };
    if (setgroups(0, nullptr) != 0 || setgid(user.pw_gid) != 0 || setuid(user.pw_uid) != 0)
        fail('u');
    const int folder = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || flock(folder, LOCK_EX | LOCK_NB) != 0)
        fail('d');
    for (const std::string& name : list_dir(dir.path)) {
        const int fd = open((dir / name).c_str(), O_RDONLY);
        struct flock shared {};
        shared.l_type = F_RDLCK;
        if (name.find("~bft-turn") != std::string::npos) {
            if (fd >= 0 || errno != EACCES || open((dir / name).c_str(), O_WRONLY) >= 0)
                fail('t');
            continue;
        }
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || fcntl(fd, F_OFD_SETLK, &shared) != 0)
            fail('f');
    }
    for (const std::string& target : {std::string("out.fnt"), std::string("jpnzn16x.qlt"), zenkaku_system_font}) {
        file_turn turn;
        if (take_file_turn((dir / target).string(), turn) == lock_state::held)
            fail('h');
    }
    const char done = '+';
    (void)!write(ready, &done, 1);
    char any = 0;
    (void)!read(release, &any, 1);
    _exit(0);
}

// A user who may only read a root's folder locks all it can there, the
// folder and its files; it cannot hold a turn, nor open the turn file of a
// run, and every writer runs as if it were not there.
TEST(ReaderOfAFolder, CannotKeepItsWritersWaiting)
{
    const passwd* user = reader_user();
    if (user == nullptr)
        GTEST_SKIP() << "needs root, to run a second, unprivileged user";
    scratch_dir dir;
    std::filesystem::permissions(dir.path, std::filesystem::perms(0755));
    write_file(dir / zenkaku_system_font, read_sample("mincho16.btron"));
    write_file(dir / hankaku_system_font, read_sample("eisu8x16.btron"));
    write_file(dir / "font.fnt", read_sample("shnmk16min.fnt"));
    for (const char* name : {"out.fnt", "jpnzn16x.qlt", "jpnhn16x.qlt", "jpnhn19x.qlt"})
        write_file(dir / name, bytes{'o', 'l', 'd'});
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    std::optional<file_turn> running;
    ASSERT_EQ(take_file_turn((dir / "out.fnt").string(), running.emplace()), lock_state::held);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        close(ready[0]);
        close(release[1]);
        hold_as_reader(*user, dir, ready[1], release[0]);
    }
    close(ready[1]);
    close(release[0]);
    char got = 0;
    EXPECT_EQ(read(ready[0], &got, 1), 1);
    EXPECT_EQ(got, '+') << "what the reader could not do, or could do that it should not";
    running.reset();
    const std::vector<std::pair<std::string, std::vector<std::string>>> writers = {
        {glyphport_path, {"font.fnt", "out.fnt"}},
        {glyphgraft_path, {"font.fnt"}},
        {glyphharvest_path, {"z"}},
        {glyphharvest_path, {"h"}},
    };
    for (const auto& [program, args] : writers) {
        const auto started = std::chrono::steady_clock::now();
        const full_run_result r = run_program_in(dir.path, program, args);
        EXPECT_EQ(r.status, 0) << program;
        EXPECT_EQ(r.err, "") << program;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << program;
    }
    for (const char* name : {"out.fnt", "jpnzn16x.qlt", "jpnhn16x.qlt", "jpnhn19x.qlt"})
        EXPECT_NE(read_file(dir / name), (bytes{'o', 'l', 'd'})) << name;
    close(release[1]);
    close(ready[0]);
    EXPECT_EQ(wait_for(reader), 0);
}

}  // namespace
