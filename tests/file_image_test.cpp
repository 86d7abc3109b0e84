/*
 * Checks load_file and save_file on real files, pipes, links and folders, each test in a scratch
 * folder of its own. A test puts files in place, makes the call, and then looks at the returned
 * size, the bytes and, for saves, often the mode and the folder's listing, where a temporary file
 * left behind would show. Failures that need a file-size limit or the loss of root happen in a
 * forked child, which reports its verdict through its exit status. The parent then checks that the
 * old file is untouched.
 */
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_image.h"
#include "file_size_limit.h"
#include "platform.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// Every byte value, line ends and the old end-of-file mark included, so that
// any text-mode conversion shows.
bytes all_byte_values(std::size_t length)
{
    // As 37 is odd, any 256 bytes in a row hold each value once; the sequence starts 0x0D, 0x32,
    // 0x57. A shorter buffer holds only some of the values.
    bytes content(length);
    for (std::size_t i = 0; i < length; ++i)
        content[i] = static_cast<std::uint8_t>((i * 37 + 0x0D) & 0xFF);
    return content;
}

// Sets the process umask for the life of the guard.
struct umask_guard {
    mode_t saved;
    // umask returns the mask it replaces, and the destructor puts that back. The mask belongs to
    // the whole process, so without this it would carry over into later tests.
    explicit umask_guard(mode_t mask) : saved(umask(mask)) {}
    ~umask_guard() { umask(saved); }
};

// Runs `action` in a child process and gives its exit status, so that
// resource limits and lost privileges stay there.
template <class Action>
int in_child(Action&& action)
{
    // The child inherits a copy of unwritten output, which could be printed a second time if it
    // were not flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    // The child leaves through _exit and never returns into the test, so the scratch folder is
    // cleaned up and the result reported by the parent alone.
    if (pid == 0)
        _exit(action());
    int status = 0;
    // waitpid can be interrupted by a signal, so it is called again until it delivers the status.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // Death by a signal gives 128 plus its number, as in a shell, so a killed child cannot pass
    // for the 0 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Differs from the 0, 1 and 2 that the actions return, so that the parent can skip the test rather
// than fail it.
constexpr int child_cannot_drop_root = 77;

// --- load_file -------------------------------------------------------------

TEST(LoadFile, ReadsTheWholeFileByteForByte)
{
    scratch_dir dir;
    const bytes content = all_byte_values(1000);
    write_file(dir / "font", content);
    // A value load_file should never give, so a size left unset would show.
    std::int32_t size = -5;
    const file_image image = load_file((dir / "font").c_str(), 0, &size);
    EXPECT_EQ(size, 1000);
    EXPECT_EQ(image, content);
}

TEST(LoadFile, ReadsTheFirstLimitBytesOnlyWhenTheLimitIsPositiveAndWithinTheFile)
{
    scratch_dir dir;
    const bytes content = all_byte_values(100);
    write_file(dir / "font", content);
    struct sample {
        std::int32_t limit;
        std::int32_t size;
    };
    // Zero and negative limits mean the whole file, a limit of 1 to 99 cuts it, and from 100 on
    // the file's own length decides. The extremes of the type would show an overflow.
    const sample samples[] = {
        {0, 100},   {-1, 100},  {std::numeric_limits<std::int32_t>::min(), 100},
        {1, 1},     {5, 5},     {99, 99},
        {100, 100}, {101, 100}, {std::numeric_limits<std::int32_t>::max(), 100},
    };
    for (const auto& s : samples) {
        std::int32_t size = -5;
        const file_image image = load_file((dir / "font").c_str(), s.limit, &size);
        EXPECT_EQ(size, s.size) << "limit " << s.limit;
        EXPECT_EQ(image, bytes(content.begin(), content.begin() + s.size)) << "limit " << s.limit;
    }
}

// A pipe cannot be measured by a seek; it is read to its end, in more than
// one piece when it holds more than a pipe buffer.
TEST(LoadFile, ReadsAPipeToItsEndWithinTheLimit)
{
    const bytes content = all_byte_values(300000);
    struct sample {
        std::size_t length;
        std::int32_t limit;
        std::int32_t size;
    };
    // Covers no limit, limits far below and equal to the length, one far above it, and a pipe that
    // closes without a byte.
    const sample samples[] = {
        {300000, 0, 300000}, {300000, -1, 300000}, {300000, 5, 5},      {300000, 65536, 65536},
        {300000, 300000, 300000}, {100, std::numeric_limits<std::int32_t>::max(), 100},
        {0, 0, 0},           {0, 5, 0},
    };
    for (const auto& s : samples) {
        const bytes fed(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(s.length));
        // Reading drains a pipe, so each sample gets a new one.
        feeding_pipe pipe(fed);
        std::int32_t size = -5;
        const file_image image = load_file(pipe.name.c_str(), s.limit, &size);
        EXPECT_EQ(size, s.size) << s.length << " bytes, limit " << s.limit;
        EXPECT_EQ(image, bytes(content.begin(), content.begin() + s.size)) << s.length << " bytes, limit " << s.limit;
    }
}

TEST(LoadFile, GivesAnEmptyImageAndSizeZeroForWhatIsNoFontFile)
{
    scratch_dir dir;
    write_file(dir / "empty", {});
    write_file(dir / "plain", all_byte_values(10));
    fs::create_directory(dir / "folder");
    // In turn: no such file, a file without bytes, a folder, a path that goes through a plain
    // file, and an empty name.
    const std::string names[] = {
        (dir / "missing").string(), (dir / "empty").string(), (dir / "folder").string(),
        (dir / "plain" / "inside").string(), "",
    };
    for (const auto& name : names) {
        for (const std::int32_t limit : {0, 5}) {
            // Starts at something other than 0, so the check proves that the failure itself set
            // the size.
            std::int32_t size = 77;
            const file_image image = load_file(name.c_str(), limit, &size);
            EXPECT_TRUE(image.empty()) << name;
            EXPECT_EQ(size, 0) << name;
        }
    }
}

TEST(LoadFile, GivesAnEmptyImageWithoutASizeOutput)
{
    scratch_dir dir;
    write_file(dir / "font", all_byte_values(10));
    // The file is good here; the null size pointer alone makes the result empty.
    EXPECT_TRUE(load_file((dir / "font").c_str(), 0, nullptr).empty());
}

// --- save_file -------------------------------------------------------------

TEST(SaveFile, CreatesAMissingFileWithTheModeThatCreatingItWouldGive)
{
    scratch_dir dir;
    // A new file is asked for with 0666, and the mask 027 takes bits away from that: 0666 & ~027 =
    // 0640, the mode expected below.
    const umask_guard mask(027);
    const bytes content = all_byte_values(300);
    EXPECT_EQ(save_file((dir / "font").c_str(), content), 300);
    EXPECT_EQ(read_file(dir / "font"), content);
    EXPECT_EQ(mode_of(dir / "font"), 0640);
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"font"});
}

TEST(SaveFile, ReplacesAnExistingFileAndKeepsItsPermissionBits)
{
    scratch_dir dir;
    const umask_guard mask(077);  // a mode taken from the umask would show
    struct sample {
        int mode;
        std::size_t old_length;
        std::size_t new_length;
    };
    // The new content is shorter, longer or equal in length. Going from 50 bytes to 10 would show
    // an old tail left behind the new bytes.
    const sample samples[] = {{0600, 50, 10}, {0640, 10, 5000}, {0604, 1, 1}, {0755, 4096, 4096}, {0666, 7, 8}};
    for (const auto& s : samples) {
        write_file(dir / "font", bytes(s.old_length, 0xEE));
        ASSERT_TRUE(set_mode(dir / "font", s.mode));
        const bytes content = all_byte_values(s.new_length);
        EXPECT_EQ(save_file((dir / "font").c_str(), content), static_cast<std::int32_t>(s.new_length));
        EXPECT_EQ(read_file(dir / "font"), content);
        EXPECT_EQ(mode_of(dir / "font"), s.mode) << std::oct << s.mode;
        EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"font"});
    }
}

TEST(SaveFile, WritesBackALoadedImageUnchanged)
{
    scratch_dir dir;
    const bytes content = all_byte_values(2048);
    write_file(dir / "font", content);
    std::int32_t size = 0;
    const file_image image = load_file((dir / "font").c_str(), 0, &size);
    EXPECT_EQ(save_file((dir / "font").c_str(), std::span<const std::uint8_t>(image.data(), size)), size);
    EXPECT_EQ(read_file(dir / "font"), content);
}

TEST(SaveFile, WritesARelativeNameIntoTheCurrentDirectory)
{
    scratch_dir dir;
    // Declared after the scratch folder and so destroyed before it: the process has left the
    // folder by the time it is removed.
    const cwd_guard cwd(dir.path);
    const bytes content = all_byte_values(64);
    EXPECT_EQ(save_file("font", content), 64);
    EXPECT_EQ(read_file(dir / "font"), content);
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"font"});
}

TEST(SaveFile, RefusesAnEmptyBufferAndTouchesNothing)
{
    scratch_dir dir;
    const bytes old = all_byte_values(20);
    write_file(dir / "font", old);
    ASSERT_TRUE(set_mode(dir / "font", 0640));
    const std::uint8_t one = 1;
    // One span has a null pointer and the other a valid pointer with length 0; both have to be
    // refused.
    const std::span<const std::uint8_t> empties[] = {{}, std::span<const std::uint8_t>(&one, 0)};
    for (const auto& empty : empties) {
        EXPECT_EQ(save_file((dir / "font").c_str(), empty), -1);
        EXPECT_EQ(save_file((dir / "missing").c_str(), empty), -1);
        EXPECT_EQ(read_file(dir / "font"), old);
        EXPECT_EQ(mode_of(dir / "font"), 0640);
        EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"font"});
    }
}

TEST(SaveFile, FailsWithoutTraceWhereNoFileCanBeWritten)
{
    scratch_dir dir;
    fs::create_directory(dir / "folder");
    write_file(dir / "folder" / "inside", all_byte_values(3));
    write_file(dir / "plain", all_byte_values(3));
    // Nothing reads this pipe, so a plain blocking open for writing would hang the test instead of
    // failing.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const bytes content = all_byte_values(100);
    // A directory or a pipe under the name is never replaced by a file.
    const fs::path targets[] = {dir / "folder", dir / "pipe", dir / "missing" / "font", dir / "plain" / "font"};
    // The last two targets have no usable parent: one folder does not exist, and the other
    // "folder" is a plain file.
    for (const auto& target : targets)
        EXPECT_EQ(save_file(target.c_str(), content), -1) << target;
    EXPECT_EQ(save_file("", content), -1);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(list_dir(dir / "folder"), std::vector<std::string>{"inside"});
    EXPECT_EQ(read_file(dir / "plain"), all_byte_values(3));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"folder", "pipe", "plain"}));
}

TEST(SaveFile, KeepsTheOldFileWhenTheWriteFails)
{
    // A file size limit makes the write itself fail part-way, after the
    // temporary file has been created.
    scratch_dir dir;
    const bytes old = all_byte_values(10);
    write_file(dir / "font", old);
    ASSERT_TRUE(set_mode(dir / "font", 0604));
    const bytes content = all_byte_values(64 * 1024);
    // Once over an existing file, which must survive, and once under a new name, which must not
    // appear in the listing below.
    for (const char* name : {"font", "new"}) {
        const std::string target = (dir / name).string();
        const int status = in_child([&] {
            // As in the programs, a write past the limit fails.
            int argc = 0;
            char** argv = nullptr;
            start_program(argc, argv);
            // Status 2 says that the limit could not be set and 1 that the save went through, so
            // neither counts as the expected failure.
            if (!limit_file_size(1024))
                return 2;
            return save_file(target.c_str(), content) == -1 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << name;
    }
    EXPECT_EQ(read_file(dir / "font"), old);
    EXPECT_EQ(mode_of(dir / "font"), 0604);
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"font"});
}

TEST(SaveFile, KeepsTheOldFileInADirectoryThatCannotBeWritten)
{
    // The file itself is writable, but no temporary file can be made beside
    // it. Root ignores directory modes, so the child gives that up first.
    scratch_dir dir;
    // The child that has given up root must still be able to pass through the scratch folder to
    // reach the locked one.
    ASSERT_TRUE(set_mode(dir.path, 0755));
    fs::create_directory(dir / "locked");
    const bytes old = all_byte_values(10);
    write_file(dir / "locked" / "font", old);
    ASSERT_TRUE(set_mode(dir / "locked" / "font", 0666));
    // Locked last, because without root no file could be created in it afterwards.
    ASSERT_TRUE(set_mode(dir / "locked", 0555));
    const std::string target = (dir / "locked" / "font").string();
    const bytes content = all_byte_values(100);
    const int status = in_child([&] {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return child_cannot_drop_root;
        return save_file(target.c_str(), content) == -1 ? 0 : 1;
    });
    // Comes before the checks and the skip, so that the folder can be emptied again however the
    // test ends.
    ASSERT_TRUE(set_mode(dir / "locked", 0755));
    if (status == child_cannot_drop_root)
        GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dir / "locked" / "font"), old);
    EXPECT_EQ(mode_of(dir / "locked" / "font"), 0666);
    EXPECT_EQ(list_dir(dir / "locked"), std::vector<std::string>{"font"});
}

TEST(SaveFile, KeepsAFileThatTheUserMayNotWrite)
{
    // Renaming over it would succeed; writing it in place would not.
    scratch_dir dir;
    // Open to everyone, so the child could create a temporary file and rename it here. Only the
    // file's own mode 0444 is left as a reason to refuse.
    ASSERT_TRUE(set_mode(dir.path, 0777));
    const bytes old = all_byte_values(10);
    write_file(dir / "font", old);
    ASSERT_TRUE(set_mode(dir / "font", 0444));
    const std::string target = (dir / "font").string();
    const int status = in_child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return child_cannot_drop_root;
        return save_file(target.c_str(), all_byte_values(100)) == -1 ? 0 : 1;
    });
    ASSERT_TRUE(set_mode(dir.path, 0700));
    if (status == child_cannot_drop_root)
        GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dir / "font"), old);
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"font"});
}

TEST(SaveFile, ReplacesTheFileALinkPointsToAndKeepsTheLink)
{
    scratch_dir dir;
    fs::create_directory(dir / "fonts");
    write_file(dir / "fonts" / "font", all_byte_values(10));
    // The target is relative to the folder of the link, not to the current directory, so it has to
    // be resolved from there.
    fs::create_symlink("fonts/font", dir / "link");
    const bytes content = all_byte_values(300);
    EXPECT_EQ(save_file((dir / "link").string().c_str(), content), 300);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(fs::read_symlink(dir / "link"), "fonts/font");
    EXPECT_EQ(read_file(dir / "fonts" / "font"), content);
    // Both folders are listed, since a temporary file could be left beside the target or beside
    // the link.
    EXPECT_EQ(list_dir(dir / "fonts"), std::vector<std::string>{"font"});
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"fonts", "link"}));
}

}  // namespace
