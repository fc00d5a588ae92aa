// Free space and mount points.
#include <gtest/gtest.h>

#include "platform/linux_filesystem.h"
#include "platform/mounts.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::TempDir;

// The space is wanted for destinations that may not exist yet, so the path is shortened until
// something exists. For "missing/child" that is dir; "file/below-a-file" has a plain file in the
// middle and must still get an answer.
TEST(FreeSpace, OfThePathOrItsNearestExistingParent) {
    TempDir dir;
    dir.Write("file", "x");
    LinuxFileSystem fs;
    EXPECT_GT(fs.FreeSpace(dir / "missing/child"), 0);
    EXPECT_GT(fs.FreeSpace(dir / "file/below-a-file"), 0);
    // Without an absolute path there is no parent to go up to. The answer is -1, which can't be
    // confused with 0 on a full volume.
    EXPECT_EQ(fs.FreeSpace(""), -1);
    EXPECT_EQ(fs.FreeSpace("relative/path"), -1);
}

TEST(Volumes, APathOnAMountedVolumeBelongsToIt) {
    TempDir dir;
    dir.Mkdir("mnt");
    test::TmpfsMount mount(dir / "mnt", "size=4m");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    LinuxFileSystem fs;
    // Nothing below mnt exists, yet the path already belongs to the volume mounted there; the
    // folder that holds mnt does not.
    EXPECT_EQ(fs.MountPointOf(dir / "mnt/not/yet/there"), dir / "mnt");
    EXPECT_NE(fs.MountPointOf(dir.path()), dir / "mnt");
    const std::int64_t free = fs.FreeSpace(dir / "mnt/missing");
    EXPECT_GT(free, 0);
    // The volume was made with 4 MiB, that is 4194304 bytes. A larger figure would mean that the
    // disk below the mount had been measured.
    EXPECT_LE(free, 4 << 20);
}

TEST(Volumes, RootIsItsOwnMountPoint) {
    LinuxFileSystem fs;
    EXPECT_EQ(fs.MountPointOf("/"), "/");
    EXPECT_EQ(fs.MountPointOf(""), "");
}

TEST(MountInfo, LinesAreParsedAndUnescaped) {
    struct Case {
        const char* line;
        const char* mountPoint;  // nullptr: not a mount line
        const char* fsType;
        const char* source;
    };
    // Type and source stand after the lone "-", and the number of fields before it varies: the
    // first line has master:1 and shared:2 there, the second has none. Blanks and backslashes are
    // written in octal, so \040 becomes a space, \011 a tab and \134 a backslash.
    const Case cases[] = {
        {"36 35 98:0 /mnt1 /mnt/two\\040words rw,noatime master:1 shared:2 - ext3 /dev/root rw",
         "/mnt/two words", "ext3", "/dev/root"},
        {"22 1 0:21 / /proc rw,nosuid - proc proc rw", "/proc", "proc", "proc"},
        {"40 1 0:40 / /back\\134slash\\011tab rw - tmpfs my\\040tmp rw", "/back\\slash\ttab",
         "tmpfs", "my tmp"},
        {"", nullptr, nullptr, nullptr},
        {"1 2 3:4 / /x rw no-separator", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = ParseMountInfoLine(c.line);
        ASSERT_EQ(entry.has_value(), c.mountPoint != nullptr);
        // The lines that must be refused end here, as they have no expected fields to compare.
        if (!entry) continue;
        EXPECT_EQ(entry->mountPoint, c.mountPoint);
        EXPECT_EQ(entry->fsType, c.fsType);
        EXPECT_EQ(entry->source, c.source);
    }
}

// A mount counts only if it covers whole components of the path: "/home2/x" begins with the
// letters of "/home" but belongs to "/". Where several fit, the longest wins, so "/home/u/mnt/a/b"
// goes to "/home/u/mnt" and not to "/home" or "/".
TEST(MountInfo, LongestWholeComponentPrefixWins) {
    const std::vector<MountEntry> mounts = {
        {"/", "ext4", "a"}, {"/home", "ext4", "b"}, {"/home/u/mnt", "tmpfs", "c"}};
    struct Case {
        const char* path;
        const char* mountPoint;
    };
    for (const Case& c : {Case{"/home2/x", "/"}, Case{"/home", "/home"}, Case{"/home/u", "/home"},
                          Case{"/home/u/mnt/a/b", "/home/u/mnt"}, Case{"/", "/"}})
        EXPECT_EQ(MountPointFor(mounts, c.path), c.mountPoint) << c.path;
}

}  // namespace
}  // namespace zd
