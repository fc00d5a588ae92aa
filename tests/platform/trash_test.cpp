// Moving to the trash. The process gets a home of its own before GLib first looks at HOME.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/linux_filesystem.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"
#include "tests/support/test_home.h"

namespace zd {
namespace {

using test::Present;
using test::TempDir;

using TrashHome = test::TestHome;

TEST(MoveToTrash, GoesToTheHomeTrashWithItsInfo) {
    TempDir dir;
    const std::string name = "old report \xff.txt";
    dir.Write(name, "recoverable");
    dir.Write("folder/inside", "x");
    LinuxFileSystem fs;
    for (const std::string& item : {name, std::string("folder")}) {
        SCOPED_TRACE(item);
        const OpResult r = fs.MoveToTrash(dir / item);
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_FALSE(Present(dir / item));
        const std::string trash = TrashHome::DataHome() + "/Trash";
        EXPECT_TRUE(Present(trash + "/files/" + item));
        EXPECT_NE(test::ReadAll(trash + "/info/" + item + ".trashinfo").find("Path="),
                  std::string::npos);
    }
}

TEST(MoveToTrash, MissingItemFails) {
    TempDir dir;
    LinuxFileSystem fs;
    for (const std::string& path : {dir / "missing", std::string()}) {
        const OpResult r = fs.MoveToTrash(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, ENOENT);
    }
}

TEST(MoveToTrash, VolumeWithoutTrashKeepsTheItem) {
    TempDir dir;
    dir.Mkdir("mnt");
    test::TmpfsMount mount(dir / "mnt");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    dir.Write("mnt/file", "stays");
    LinuxFileSystem fs;
    const OpResult r = fs.MoveToTrash(dir / "mnt/file");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ENOTSUP);
    EXPECT_FALSE(r.text.empty());
    EXPECT_EQ(test::ReadAll(dir / "mnt/file"), "stays");
}

}  // namespace
}  // namespace zd
