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

// Takes a file whose name is not valid UTF-8 and a folder with something in it. Each must leave
// its place and turn up under the trash's files folder by the same name, with a description in the
// info folder named after it plus ".trashinfo".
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

// Two items from different folders share a name, so the second is stored as "same%name.2". The
// info file must get the same suffix, because the pair is matched by name and a mismatch would
// restore an item to the wrong folder. The percent sign stays as it is in the stored name and
// becomes %25 only inside Path.
TEST(MoveToTrash, ItemsOfOneNameKeepTheirOwnInfo) {
    TempDir dir;
    dir.Write("a b/same%name", "first");
    dir.Write("other/same%name", "second");
    LinuxFileSystem fs;
    ASSERT_TRUE(fs.MoveToTrash(dir / "a b/same%name").ok);
    ASSERT_TRUE(fs.MoveToTrash(dir / "other/same%name").ok);
    const std::string trash = TrashHome::DataHome() + "/Trash";
    EXPECT_EQ(test::ReadAll(trash + "/files/same%name"), "first");
    EXPECT_EQ(test::ReadAll(trash + "/files/same%name.2"), "second");
    const std::string info = test::ReadAll(trash + "/info/same%name.trashinfo");
    // The path is absolute in the home trash, its bytes percent-encoded.
    EXPECT_NE(info.find("Path=" + dir.path() + "/a%20b/same%25name\n"), std::string::npos) << info;
    // The leading line break makes sure that DeletionDate starts a line of its own.
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
    EXPECT_NE(test::ReadAll(trash + "/info/same%name.2.trashinfo").find("/other/same%25name"),
              std::string::npos);
}

TEST(MoveToTrash, MissingItemFails) {
    TempDir dir;
    LinuxFileSystem fs;
    // An empty path is reported like a missing item, with ENOENT.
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
    // Written after the mount, so the file lies on the mounted volume and not in the folder
    // beneath it.
    dir.Write("mnt/file", "stays");
    LinuxFileSystem fs;
    const OpResult r = fs.MoveToTrash(dir / "mnt/file");
    EXPECT_FALSE(r.ok);
    // The refusal has its own error code and a text, and the item stays where it was: it is
    // neither deleted nor carried over to the home trash on another volume.
    EXPECT_EQ(r.error, ENOTSUP);
    EXPECT_FALSE(r.text.empty());
    EXPECT_EQ(test::ReadAll(dir / "mnt/file"), "stays");
}

}  // namespace
}  // namespace zd
