// Deleting folder trees: everything inside goes, nothing outside is touched through a link,
// and another mounted file system inside is left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux_filesystem.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::Present;
using test::TempDir;

// Links of three kinds sit inside the tree: two that lead outside to a folder and a file, one that
// names itself, and a pair that name each other. The deletion has to treat each as an entry to
// unlink. Following the first two would reach "outside/precious", whose content is read back at
// the end.
TEST(DeleteTree, RemovesEverythingInsideButNothingALinkPointsTo) {
    TempDir dir;
    dir.Write("outside/precious", "keep me");
    dir.Write("top/a/b/c/file", "x");
    dir.Write("top/.hidden/file", "x");
    // Opening a pipe for reading normally blocks until a writer turns up, so a deletion that
    // opened whatever it met could hang here.
    ASSERT_EQ(::mkfifo((dir / "top/a/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "top/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "outside/precious").c_str(), (dir / "top/a/to-file").c_str()), 0);
    // Resolving "loop" ends in ELOOP, as do "ping" and "pong" below, so only a call that acts on
    // the link itself can remove them.
    ASSERT_EQ(::symlink("loop", (dir / "top/loop").c_str()), 0);
    ASSERT_EQ(::symlink("ping", (dir / "top/a/pong").c_str()), 0);
    ASSERT_EQ(::symlink("pong", (dir / "top/a/ping").c_str()), 0);

    LinuxFileSystem fs;
    EXPECT_TRUE(fs.DeleteTree(dir / "top/"));
    EXPECT_FALSE(Present(dir / "top"));
    EXPECT_EQ(test::ReadAll(dir / "outside/precious"), "keep me");
}

TEST(DeleteTree, TopThatIsNoFolder) {
    TempDir dir;
    dir.Write("folder/file", "x");
    dir.Write("file", "x");
    ASSERT_EQ(::symlink("folder", (dir / "link").c_str()), 0);
    LinuxFileSystem fs;
    // The top gets the same treatment as an entry inside: a link given as the top is unlinked, and
    // the folder behind it keeps its file.
    EXPECT_TRUE(fs.DeleteTree(dir / "link"));
    EXPECT_FALSE(Present(dir / "link"));
    EXPECT_TRUE(Present(dir / "folder/file"));  // the link went, not what it pointed to
    EXPECT_TRUE(fs.DeleteTree(dir / "file"));
    // A path that does not exist counts as success, since there is nothing left to delete, while
    // an empty path is refused.
    EXPECT_TRUE(fs.DeleteTree(dir / "missing"));
    EXPECT_FALSE(fs.DeleteTree(""));
}

// Run as an ordinary user (root ignores permission bits): read-only folders must get their
// owner's bits back first, or nothing in them could be removed.
TEST(DeleteTree, ReadOnlyFoldersAreOpenedUp) {
    TempDir dir;
    dir.Write("top/ro/file", "x");
    dir.Write("top/locked/deeper/file", "x");
    ASSERT_EQ(::chmod((dir / "top/ro").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((dir / "top/locked").c_str(), 0), 0);
    // The top is locked last: once its write bit is gone, an ordinary user could still change what
    // lies deeper, but the order keeps each chmod reachable without relying on root.
    ASSERT_EQ(::chmod((dir / "top").c_str(), 0500), 0);

    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only an owner may change a folder's mode, so the whole tree is handed to the
        // unprivileged id first. The walk is done while still root, which can list even the folder
        // with mode 0.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
        // Removing "top" itself writes to its parent, so the temporary folder has to change owner
        // too.
        ASSERT_EQ(::lchown(dir.path().c_str(), kNobody, kNobody), 0);
    }
    // Dropping root cannot be undone within the process, so it happens in a child, and the parent
    // keeps its rights for the rest of the run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: after setuid the process would no longer be allowed to change it.
        // Exit code 2 keeps a failed switch apart from a failed deletion, which gives 1.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        LinuxFileSystem fs;
        ::_exit(fs.DeleteTree(dir / "top") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Present(dir / "top"));
}

// Deeper than PATH_MAX allows to name, with few descriptors to spare.
TEST(DeleteTree, VeryDeepTreeWithFewDescriptors) {
    TempDir dir;
    const std::string level(40, 'd');
    dir.Mkdir("top");
    int fd = ::open((dir / "top").c_str(), O_RDONLY | O_DIRECTORY);
    // Each level is made relative to the open folder above it, because the full path, about 1000 *
    // 41 = 41,000 bytes, is far beyond PATH_MAX (4096 on Linux). A failure sets fd to -1, which
    // ends the loop and trips the assertion after it.
    for (int i = 0; i < 1000 && fd >= 0; ++i) {
        const int next = ::mkdirat(fd, level.c_str(), 0700) == 0
                             ? ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY)
                             : -1;
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    // If openat fails it returns -1, and close(-1) fails as well, so one assertion covers both
    // calls.
    ASSERT_GE(::close(::openat(fd, "leaf", O_CREAT | O_WRONLY, 0600)), 0);
    ::close(fd);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. With 32
    // descriptors for more than 1000 nested folders, holding one open per level cannot work.
    few.rlim_cur = 32;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    LinuxFileSystem fs;
    // The result is stored and the limit restored before anything is checked, so the checks and
    // the cleanup of the temporary folder run with the usual number of descriptors.
    const bool removed = fs.DeleteTree(dir / "top");
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(removed);
    EXPECT_FALSE(Present(dir / "top"));
}

TEST(DeleteTree, DoesNotEnterAnotherMountedFileSystem) {
    TempDir dir;
    dir.Write("top/other/file", "x");
    dir.Mkdir("top/keep/mnt");
    test::TmpfsMount mount(dir / "top/keep/mnt");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    dir.Write("top/keep/mnt/inside", "on the tmpfs");

    LinuxFileSystem fs;
    // The mount point cannot go, so neither can "keep" or "top", and the call reports failure. It
    // still removes the sibling "other": meeting a mount does not stop the rest of the deletion.
    EXPECT_FALSE(fs.DeleteTree(dir / "top"));
    EXPECT_EQ(test::ReadAll(dir / "top/keep/mnt/inside"), "on the tmpfs");
    EXPECT_FALSE(Present(dir / "top/other"));
}

// Here the mount is the top itself, not something met on the way down, so there is no parent
// folder inside the tree whose device could be compared with it.
TEST(DeleteTree, AMountPointItselfIsNotEmptied) {
    TempDir dir;
    dir.Mkdir("mnt");
    test::TmpfsMount mount(dir / "mnt");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    dir.Write("mnt/inside", "on the tmpfs");
    dir.Write("mnt/sub/deeper", "too");

    LinuxFileSystem fs;
    EXPECT_FALSE(fs.DeleteTree(dir / "mnt"));
    EXPECT_EQ(test::ReadAll(dir / "mnt/inside"), "on the tmpfs");
    EXPECT_EQ(test::ReadAll(dir / "mnt/sub/deeper"), "too");
}

}  // namespace
}  // namespace zd
