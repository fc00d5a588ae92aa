// The panes' folder count on real temporary folders: what it adds up, what it leaves out, and
// ending it early.
#include "browser/monitor/folder_size.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd::test {
namespace {

TEST(FolderSize, CountsFilesAndLeavesOutHiddenFoldersLinksTargetsAndOtherFileSystems) {
    TempDir dir;
    dir.Write("top/a", std::string(100, 'a'));
    dir.Write("top/.dotfile", std::string(20, 'd'));  // a hidden file counts
    dir.Write("top/sub/deep/b", std::string(300, 'b'));
    dir.Write("top/.hidden/c", std::string(4000, 'c'));  // not entered
    dir.Write("outside/big", std::string(5000, 'o'));
    const std::string link = dir.path() + "/outside";
    ASSERT_EQ(::symlink(link.c_str(), (dir.path() + "/top/link").c_str()), 0);
    const std::int64_t expected = 100 + 20 + 300 + static_cast<std::int64_t>(link.size());

    FolderSizeProgress progress;
    MeasureFolder(dir.path() + "/top", progress);
    EXPECT_EQ(progress.bytes, expected);

    // Through a symlink to it, the folder itself is counted.
    FolderSizeProgress viaLink;
    MeasureFolder(dir.path() + "/top/link", viaLink);
    EXPECT_EQ(viaLink.bytes, 5000);

    FolderSizeProgress missing;
    MeasureFolder(dir.path() + "/none", missing);
    EXPECT_EQ(missing.bytes, 0);

    FolderSizeProgress stopped;
    stopped.stop = true;
    MeasureFolder(dir.path() + "/top", stopped);
    EXPECT_EQ(stopped.bytes, 0);

    dir.Mkdir("top/vol");
    TmpfsMount tmpfs(dir.path() + "/top/vol");
    if (!tmpfs.ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    dir.Write("top/vol/f", std::string(7000, 'v'));
    FolderSizeProgress mounted;
    MeasureFolder(dir.path() + "/top", mounted);
    EXPECT_EQ(mounted.bytes, expected);
}

}  // namespace
}  // namespace zd::test
