// How the converters replace the files they write: the two half-width files
// together or not at all, with the old file's owner, group and extended
// attributes, through links only where following them is safe, and never over
// a FIFO, a device or a file that nobody may write.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string hankaku16 = "jpnhn16x.qlt";
const std::string hankaku19 = "jpnhn19x.qlt";
const std::string zenkaku16 = "jpnzn16x.qlt";

// A directory with both sample system fonts and old files under every
// output name.
struct harvest_dir {
    scratch_dir dir;
    harvest_dir()
    {
        write_file(dir / zenkaku_system_font, read_sample("mincho16.btron"));
        write_file(dir / hankaku_system_font, read_sample("eisu8x16.btron"));
        for (const std::string& name : {hankaku16, hankaku19, zenkaku16})
            write_file(dir / name, bytes{'o', 'l', 'd', static_cast<std::uint8_t>(name[5])});
    }
};

struct file_owner {
    unsigned uid = ~0u;
    unsigned gid = ~0u;
    bool operator==(const file_owner&) const = default;
};

file_owner owner_of(const fs::path& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_uid, st.st_gid};
}

// The raw value of an extended attribute; nullopt when the file has none.
std::optional<std::string> attribute(const fs::path& path, const char* name)
{
    char value[1024];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

int shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// The converters' writes every way the second of the two renames of
// `glyphharvest h` can fail: whatever fails, both files stay old.
TEST(TwoFileCommit, FailingSecondRenameLeavesBothFilesOld)
{
    struct injected {
        const char* what;
        std::vector<std::string> injects;
    };
    const injected faults[] = {
        {"second rename, EIO", {"rename:error=EIO:when=2"}},
        {"second rename, EXDEV", {"rename:error=EXDEV:when=2"}},
        {"second rename, ENOSPC", {"rename:error=ENOSPC:when=2"}},
        {"first rename", {"rename:error=EIO:when=1"}},
        {"keeping the old file", {"link:error=EIO"}},
        // Without hard links the old file moves aside, and moves back.
        {"no hard links, second rename", {"link:error=EPERM", "rename:error=EIO:when=3"}},
    };
    for (const injected& f : faults) {
        harvest_dir d;
        const auto before = snapshot(d.dir.path);
        const run_result r = run_injected(d.dir, f.injects, glyphharvest_path, {"h"});
        if (r.status == -1)
            GTEST_SKIP() << "strace is not installed";
        expect_run(r, converter_failure, f.what);
        EXPECT_EQ(snapshot(d.dir.path), before) << f.what;
    }
}

TEST(TwoFileCommit, WithoutHardLinksBothFilesAreReplaced)
{
    harvest_dir d;
    const run_result r = run_injected(d.dir, {"link:error=EPERM"}, glyphharvest_path, {"h"});
    if (r.status == -1)
        GTEST_SKIP() << "strace is not installed";
    expect_run(r, converter_success, "no hard links");
    EXPECT_EQ(fs::file_size(d.dir / hankaku16), 4113u);
    EXPECT_EQ(fs::file_size(d.dir / hankaku19), 4881u);
    EXPECT_EQ(list_dir(d.dir.path).size(), 5u);
}

TEST(TwoFileCommit, AppendOnlySecondFileLeavesBothOld)
{
    harvest_dir d;
    const auto before = snapshot(d.dir.path);
    if (shell("chattr +a " + quoted(d.dir / hankaku19)) != 0)
        GTEST_SKIP() << "the file system of " << d.dir.path << " has no append-only attribute";
    const run_result r = run_in(d.dir, glyphharvest_path, {"h"});
    shell("chattr -a " + quoted(d.dir / hankaku19));
    expect_run(r, converter_failure, "append-only jpnhn19x.qlt");
    EXPECT_EQ(snapshot(d.dir.path), before);
}

// In a sticky directory another user's jpnhn19x.qlt cannot be renamed over,
// though anyone may write it.
TEST(TwoFileCommit, AnotherUsersSecondFileInAStickyDirectoryLeavesBothOld)
{
    harvest_dir d;
    if (geteuid() == 0) {
        ASSERT_EQ(chown((d.dir / hankaku16).c_str(), nobody_id, nobody_id), 0);
    }
    ASSERT_TRUE(set_mode(d.dir / hankaku19, 0666));
    ASSERT_TRUE(set_mode(d.dir.path, 01777));
    const auto before = snapshot(d.dir.path);
    const run_result r = run_as_nobody(d.dir, glyphharvest_path, {"h"});
    if (r.status == -1)
        GTEST_SKIP() << "no second user to run the program as";
    expect_run(r, converter_failure, "another user's jpnhn19x.qlt");
    EXPECT_EQ(snapshot(d.dir.path), before);
}

// A replaced file keeps its owner and group, where the caller may give them,
// and its extended attributes and access control list.
TEST(ReplacedFiles, KeepOwnerGroupAndExtendedAttributes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    harvest_dir d;
    write_file(d.dir / "font.fnt", read_sample("shnmk16min.fnt"));
    const std::vector<std::string> names = {zenkaku_system_font, hankaku16, hankaku19};
    for (const std::string& name : names) {
        ASSERT_EQ(chown((d.dir / name).c_str(), nobody_id, nobody_id), 0);
        if (setxattr((d.dir / name).c_str(), "user.origin", name.data(), name.size(), 0) != 0)
            GTEST_SKIP() << "the file system of " << d.dir.path << " has no user attributes";
        if (shell("setfacl -m u:1234:rw " + quoted(d.dir / name)) != 0)
            GTEST_SKIP() << "setfacl is missing or the file system has no access control lists";
    }
    const auto acl = attribute(d.dir / hankaku16, "system.posix_acl_access");
    ASSERT_TRUE(acl.has_value());
    expect_run(run_in(d.dir, glyphgraft_path, {"font.fnt"}), converter_success, "graft");
    expect_run(run_in(d.dir, glyphharvest_path, {"h"}), converter_success, "harvest");
    for (const std::string& name : names) {
        EXPECT_EQ(owner_of(d.dir / name), (file_owner{nobody_id, nobody_id})) << name;
        EXPECT_EQ(attribute(d.dir / name, "user.origin"), name);
        EXPECT_EQ(attribute(d.dir / name, "system.posix_acl_access"), acl) << name;
    }
    EXPECT_NE(fs::file_size(d.dir / hankaku16), 4u);
}

TEST(ReplacedFiles, KeepTheirGroupWhenAMemberReplacesThem)
{
    constexpr unsigned group = 100;
    harvest_dir d;
    write_file(d.dir / "font.fnt", read_sample("shnmk16min.fnt"));
    if (geteuid() == 0) {
        ASSERT_EQ(chown((d.dir / zenkaku_system_font).c_str(), 0, group), 0);
        ASSERT_TRUE(set_mode(d.dir / zenkaku_system_font, 0664));
    }
    ASSERT_TRUE(set_mode(d.dir.path, 0777));
    const run_result r = run_as_nobody(d.dir, glyphgraft_path, {"font.fnt"}, std::to_string(group));
    if (r.status == -1)
        GTEST_SKIP() << "no second user to run the program as";
    expect_run(r, converter_success, "graft by a member of the group");
    EXPECT_EQ(owner_of(d.dir / zenkaku_system_font), (file_owner{nobody_id, group}));
}

// A failure to copy them for a reason other than permission fails the run.
TEST(ReplacedFiles, FailureToCopyOwnerOrAttributesChangesNothing)
{
    harvest_dir d;
    const bool has_attribute = setxattr((d.dir / zenkaku16).c_str(), "user.origin", "x", 1, 0) == 0;
    if (geteuid() == 0) {
        ASSERT_EQ(chown((d.dir / zenkaku16).c_str(), nobody_id, nobody_id), 0);
    }
    const auto before = snapshot(d.dir.path);
    for (const char* inject : {"fchown:error=EIO", "fsetxattr:error=EIO"}) {
        if (std::string(inject).starts_with("fchown") && geteuid() != 0)
            continue;
        if (std::string(inject).starts_with("fsetxattr") && !has_attribute)
            continue;
        const run_result r = run_injected(d.dir, {inject}, glyphharvest_path, {"z"});
        if (r.status == -1)
            GTEST_SKIP() << "strace is not installed";
        expect_run(r, converter_failure, inject);
        EXPECT_EQ(snapshot(d.dir.path), before) << inject;
    }
}

// A dangling link as output: the file it names is created, the link kept.
TEST(Links, DanglingLinkGetsTheFileItNames)
{
    harvest_dir d;
    fs::remove(d.dir / zenkaku16);
    fs::create_directory(d.dir / "fonts");
    fs::create_symlink("fonts/step", d.dir / zenkaku16);
    fs::create_symlink("new.qlt", d.dir / "fonts" / "step");
    expect_run(run_in(d.dir, glyphharvest_path, {"z"}), converter_success, "dangling link");
    EXPECT_EQ(fs::read_symlink(d.dir / zenkaku16), "fonts/step");
    EXPECT_EQ(fs::read_symlink(d.dir / "fonts" / "step"), "new.qlt");
    EXPECT_EQ(fs::file_size(d.dir / "fonts" / "new.qlt"), 241466u);
    EXPECT_EQ(list_dir(d.dir / "fonts"), (std::vector<std::string>{"new.qlt", "step"}));
}

// In a sticky world-writable directory a link is followed only when it
// belongs to the caller or to the directory's owner, for the system font read
// and written by glyphgraft and for glyphharvest's output alike.
TEST(Links, InAStickyWorldWritableDirectoryFollowsTheKernelsRule)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can plant another user's link";
    struct planted {
        const char* what;
        mode_t dir_mode;
        unsigned dir_owner;
        unsigned link_owner;
        bool followed;
    };
    const planted cases[] = {
        {"another user's link", 01777, 0, nobody_id, false},
        {"the caller's link", 01777, 0, 0, true},
        {"the directory owner's link", 01777, nobody_id, nobody_id, true},
        {"not sticky", 00777, 0, nobody_id, true},
        {"sticky, not world-writable", 01775, 0, nobody_id, true},
    };
    for (const planted& c : cases) {
        scratch_dir d;
        fs::create_directory(d / "private");
        fs::create_directory(d / "shared");
        const bytes mincho = read_sample("mincho16.btron");
        // Blank cells, so that the graft changes them.
        bytes blank = mincho;
        std::fill(blank.begin() + 136, blank.end(), 0);
        write_file(d / "private" / "target.qlt", bytes{1, 2, 3});
        write_file(d / "private" / "font.btron", blank);
        write_file(d / "shared" / zenkaku_system_font, mincho);
        write_file(d / "shared" / "font.fnt", read_sample("shnmk16min.fnt"));
        const auto plant = [&](const std::string& name, const std::string& target) {
            fs::remove(d / "shared" / name);
            fs::create_symlink(target, d / "shared" / name);
            ASSERT_EQ(lchown((d / "shared" / name).c_str(), c.link_owner, c.link_owner), 0);
        };
        ASSERT_EQ(chown((d / "shared").c_str(), c.dir_owner, c.dir_owner), 0);
        ASSERT_TRUE(set_mode(d / "shared", c.dir_mode));
        const run_options in_shared{d / "shared"};

        // The output of glyphharvest, and the system font of glyphgraft; the
        // links stay as they were either way.
        plant(zenkaku16, "../private/target.qlt");
        const auto private_before = snapshot(d / "private");
        const run_result harvest = run_program(glyphharvest_path, {"z"}, in_shared);
        plant(zenkaku_system_font, "../private/font.btron");
        const run_result graft = run_program(glyphgraft_path, {"font.fnt"}, in_shared);
        EXPECT_EQ(list_dir(d / "shared"), (std::vector<std::string>{"font.fnt", zenkaku16, zenkaku_system_font}))
            << c.what;
        EXPECT_EQ(fs::read_symlink(d / "shared" / zenkaku16), "../private/target.qlt");
        EXPECT_EQ(fs::read_symlink(d / "shared" / zenkaku_system_font), "../private/font.btron");
        if (c.followed) {
            expect_run(harvest, converter_success, c.what);
            expect_run(graft, converter_success, c.what);
            EXPECT_EQ(fs::file_size(d / "private" / "target.qlt"), 241466u) << c.what;
            EXPECT_NE(read_file(d / "private" / "font.btron"), blank) << c.what;
        } else {
            expect_run(harvest, converter_failure, c.what);
            expect_run(graft, converter_failure, c.what);
            EXPECT_EQ(snapshot(d / "private"), private_before) << c.what;
        }
        ASSERT_TRUE(set_mode(d / "shared", 0700));
    }
}

// A FIFO or device under a system font's or an output's name is refused at
// once: opening a FIFO to read it would wait for a writer for ever.
TEST(NotRegularFiles, AreRefusedWithoutWaiting)
{
    struct odd_name {
        const char* what;
        std::string name;
        bool fifo;  // else a link to /dev/null
        std::vector<std::pair<std::string, std::string>> runs;  // program, argument
    };
    const std::pair<std::string, std::string> graft = {glyphgraft_path, "font.fnt"};
    const std::pair<std::string, std::string> harvest_z = {glyphharvest_path, "z"};
    const std::pair<std::string, std::string> harvest_h = {glyphharvest_path, "h"};
    const odd_name cases[] = {
        {"FIFO as full-width system font", zenkaku_system_font, true, {graft, harvest_z}},
        {"FIFO as half-width system font", hankaku_system_font, true, {harvest_h}},
        {"device as full-width system font", zenkaku_system_font, false, {graft, harvest_z}},
        {"FIFO as output", hankaku19, true, {harvest_h}},
        {"device as output", zenkaku16, false, {harvest_z}},
    };
    for (const odd_name& c : cases) {
        harvest_dir d;
        write_file(d.dir / "font.fnt", read_sample("shnmk16min.fnt"));
        fs::remove(d.dir / c.name);
        if (c.fifo) {
            ASSERT_EQ(mkfifo((d.dir / c.name).c_str(), 0666), 0);
        } else {
            fs::create_symlink("/dev/null", d.dir / c.name);
        }
        const auto before = snapshot(d.dir.path);
        for (const auto& [program, arg] : c.runs) {
            // A run that waits is ended after a while and fails the test.
            const run_result r = run_in(d.dir, "/usr/bin/timeout", {"5", program, arg});
            expect_run(r, converter_failure, std::string(c.what) + ", " + arg);
            EXPECT_EQ(snapshot(d.dir.path), before) << c.what;
        }
    }
}

// A file whose mode lets nobody write it is not replaced, whoever runs.
TEST(ReadOnlyFiles, AreNotReplacedEvenByRoot)
{
    for (const std::string& name : {hankaku16, hankaku19}) {
        harvest_dir d;
        ASSERT_TRUE(set_mode(d.dir / name, 0444));
        const auto before = snapshot(d.dir.path);
        expect_run(run_in(d.dir, glyphharvest_path, {"h"}), converter_failure, name);
        EXPECT_EQ(snapshot(d.dir.path), before) << name;
    }
    harvest_dir d;
    ASSERT_TRUE(set_mode(d.dir / zenkaku16, 0444));
    const auto before = snapshot(d.dir.path);
    expect_run(run_in(d.dir, glyphharvest_path, {"z"}), converter_failure, zenkaku16);
    EXPECT_EQ(snapshot(d.dir.path), before);
}

}  // namespace
