// Writing onto FAT, as on an SD card or a USB stick: a file system that keeps
// no mode, owner or extended attribute and makes no hard link. An image is
// mounted through fusefat and, where the kernel has vfat, as a loop device;
// a test that cannot mount one (not root, no FUSE, no vfat) says so and skips.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

int shell(const std::string& command)
{
    return run_program("/bin/sh", {"-c", command + " >/dev/null 2>&1"}).status;
}

// A fresh FAT image mounted at a folder of its own while this lives.
struct fat_mount {
    scratch_dir dir;
    fs::path image = dir / "fat.img";
    fs::path root = dir / "mnt";
    bool mounted = false;
    std::string why;  // why it could not be mounted

    explicit fat_mount(bool loop)
    {
        fs::create_directory(root);
        if (geteuid() != 0) {
            why = "mounting needs root";
            return;
        }
        if (shell("mkfs.vfat -C '" + image.string() + "' 8192") != 0) {
            why = "mkfs.vfat (dosfstools) is missing";
            return;
        }
        const std::string command = loop ? "mount -t vfat -o loop,utf8 '" + image.string() + "' '" + root.string() + "'"
                                         : "fusefat -o rw+ '" + image.string() + "' '" + root.string() + "'";
        mounted = shell(command) == 0;
        if (!mounted)
            why = loop ? "the kernel mounts no vfat loop device here" : "fusefat cannot mount here";
    }
    ~fat_mount()
    {
        if (mounted)
            shell("umount '" + root.string() + "'");
    }
    fat_mount(const fat_mount&) = delete;
    fat_mount& operator=(const fat_mount&) = delete;
};

class FatTest : public testing::TestWithParam<bool> {};

// glyphport creates and replaces its output there, byte for byte as on any
// other folder, and clears what a killed run left.
TEST_P(FatTest, GlyphportWritesItsOutput)
{
    const fat_mount fat(GetParam());
    if (!fat.mounted)
        GTEST_SKIP() << fat.why;
    scratch_dir reference;
    const std::string font = sample_path("shnmk16min.fnt");
    ASSERT_EQ(run_program_in(reference.path, glyphport_path, {font, "out.fnt"}).status, 0);
    write_file(fat.root / ".out.fnt.~bft-new-K1lled", bytes{1});
    for (const char* what : {"new", "replaced"}) {
        const full_run_result r = run_program_in(fat.root, glyphport_path, {font, "out.fnt"});
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(read_file(fat.root / "out.fnt"), read_file(reference / "out.fnt")) << what;
        EXPECT_EQ(list_dir(fat.root), std::vector<std::string>{"out.fnt"}) << what;
    }
}

// Where the kernel's vfat takes UTF-8 names, the system fonts live there too:
// a graft and both harvests replace their files as elsewhere (h moving the old
// file aside, as there are no hard links).
TEST_P(FatTest, ConvertersReplaceTheirFiles)
{
    const fat_mount fat(GetParam());
    if (!fat.mounted)
        GTEST_SKIP() << fat.why;
    const std::string mincho = "\xe5\x9f\xba\xe6\x9c\xac\xe6\x98\x8e\xe6\x9c\x9d.000";
    const std::string eisu = "\xe5\x9f\xba\xe6\x9c\xac\xe8\x8b\xb1\xe6\x95\xb0.000";
    if (shell("cp '" + sample_path("mincho16.btron") + "' '" + (fat.root / mincho).string() + "'") != 0)
        GTEST_SKIP() << "this FAT driver takes no name outside ASCII";
    write_file(fat.root / eisu, read_sample("eisu8x16.btron"));
    scratch_dir reference;
    write_file(reference / mincho, read_sample("mincho16.btron"));
    write_file(reference / eisu, read_sample("eisu8x16.btron"));
    for (const fs::path& dir : {reference.path, fat.root}) {
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(run_program_in(dir, glyphgraft_path, {sample_path("shnmk16min.fnt")}).status, 0);
            EXPECT_EQ(run_program_in(dir, glyphharvest_path, {"z"}).status, 0);
            EXPECT_EQ(run_program_in(dir, glyphharvest_path, {"h"}).status, 0);
        }
    }
    EXPECT_EQ(snapshot(fat.root), snapshot(reference.path));
}

INSTANTIATE_TEST_SUITE_P(Mounts, FatTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "vfat_loop" : "fusefat"; });

}  // namespace
