// The folder commands' disk operations: typed names, protected folders, renames that never
// replace, and moves onto another file system that never lose a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/faulty_filesystem.h"
#include "platform/folder_move.h"
#include "platform/linux_filesystem.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::Present;
using test::ReadAll;
using test::TempDir;
using test::TmpfsMount;

TEST(FolderName, RefusesWhatIsNotOneName) {
    for (const char* bad : {"", ".", "..", "a/b", "/", "b/"})
        EXPECT_FALSE(ValidFolderName(bad)) << bad;
    // The length is given explicitly, since a string built from the bare literal would stop at the
    // NUL and become "a", which is a valid name.
    EXPECT_FALSE(ValidFolderName(std::string("a\0b", 3)));
    for (const char* good : {"New", "...", ".hidden", "Папка", "a b"})
        EXPECT_TRUE(ValidFolderName(good)) << good;
}

TEST(ProtectedFolders, RootsHomeMountPointsAndTheirAncestors) {
    TempDir dir;
    dir.Mkdir("home/ann/Docs");
    dir.Mkdir("media/USB/Photos");
    dir.Mkdir("other");
    const std::string mountinfo = dir / "mountinfo";
    // A hand-written table in the format of /proc/self/mountinfo, whose fifth field is the mount
    // point. It makes "media/USB" a mount point without mounting anything.
    std::ofstream(mountinfo) << "30 1 8:1 / " << dir / "media/USB"
                             << " rw,relatime shared:1 - vfat /dev/sdx rw\n";
    // The trailing slash is part of the test: the same folder is asked about below without it and
    // must still match.
    const std::vector<std::string> keep = {dir / "home/ann/"};
    // Protection spreads upwards: "home" and "media" are covered only because a protected folder
    // lies below them, and so is the temporary folder that contains both.
    for (const std::string& p : {std::string("/"), dir.path(), dir / "home", dir / "home/ann",
                                 dir / "media", dir / "media/USB"})
        EXPECT_TRUE(ProtectedFolder(p, keep, mountinfo)) << p;
    // It does not spread downwards, so folders inside the home or on the mounted volume can still
    // be changed.
    for (const std::string& p : {dir / "home/ann/Docs", dir / "media/USB/Photos", dir / "other"})
        EXPECT_FALSE(ProtectedFolder(p, keep, mountinfo)) << p;
}

TEST(ProtectedFolders, AFolderOnAnotherDeviceThanItsParent) {
    TempDir dir;
    dir.Mkdir("vol/inside");
    TmpfsMount tmpfs(dir / "vol");
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.why();
    // Not listed anywhere: the device tells.
    EXPECT_TRUE(ProtectedFolder(dir / "vol", {}, dir / "no-mountinfo"));
}

TEST(Rename, NeverReplacesAndKeepsLetterCase) {
    TempDir dir;
    dir.Write("Data/file", "x");
    dir.Mkdir("Taken");
    // "Taken" is an empty folder, which a plain rename() would silently replace, so this is the
    // case that needs the stricter call.
    const OpResult taken = RenameNoReplace(dir / "Data", dir / "Taken");
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(taken.error, EEXIST);
    EXPECT_EQ(ReadAll(dir / "Data/file"), "x");
    // Case-sensitive file system: "data" is another name.
    ASSERT_TRUE(RenameNoReplace(dir / "Data", dir / "data").ok);
    EXPECT_EQ(ReadAll(dir / "data/file"), "x");
    EXPECT_FALSE(Present(dir / "Data"));
}

// A tree with a file, an empty folder, a read-only folder, a symlink and old times.
void MakeTree(const TempDir& dir, const std::string& top) {
    dir.Write(top + "/a.txt", "alpha");
    dir.Write(top + "/sub/b.bin", std::string(100000, 'b'));
    dir.Mkdir(top + "/empty");
    dir.SetMtime(top + "/a.txt", 1500000000);
    ::symlink("/etc/passwd", (dir / (top + "/link")).c_str());
    ::chmod((dir / (top + "/sub")).c_str(), 0750);
}

// Checks that a tree made by MakeTree arrived, or stayed, complete. Besides the content it
// compares what a careless copy loses: the empty folder, the old modification time, the link as a
// link, and the folder's mode.
void ExpectTree(const TempDir& dir, const std::string& top) {
    EXPECT_EQ(ReadAll(dir / (top + "/a.txt")), "alpha");
    EXPECT_EQ(ReadAll(dir / (top + "/sub/b.bin")).size(), 100000u);
    EXPECT_TRUE(Present(dir / (top + "/empty")));
    EXPECT_EQ(test::LStat(dir / (top + "/a.txt")).st_mtime, 1500000000);
    // LStat does not follow the link, so a copy that replaced it with the content of its target
    // would be caught.
    EXPECT_TRUE(S_ISLNK(test::LStat(dir / (top + "/link")).st_mode));
    EXPECT_EQ(test::LStat(dir / (top + "/sub")).st_mode & 07777, 0750u);
}

TEST(Move, OnOneFileSystemIsOneRename) {
    TempDir dir;
    LinuxFileSystem real;
    MakeTree(dir, "src/Tree");
    dir.Mkdir("dst");
    // A rename keeps the inode and a copy makes a new one, so comparing the number afterwards
    // tells which of the two took place.
    const ino_t inode = test::LStat(dir / "src/Tree/a.txt").st_ino;
    ASSERT_TRUE(MoveFolder(real, dir / "src/Tree", dir / "dst/Tree").ok);
    EXPECT_EQ(test::LStat(dir / "dst/Tree/a.txt").st_ino, inode);
    EXPECT_FALSE(Present(dir / "src/Tree"));
}

TEST(Move, OntoAnotherFileSystemCopiesThenDeletes) {
    TempDir dir;
    LinuxFileSystem real;
    MakeTree(dir, "src/Tree");
    dir.Mkdir("vol");
    // A tmpfs is a separate device, and rename() cannot cross devices (EXDEV), so the move has to
    // copy the tree and then delete the source.
    TmpfsMount tmpfs(dir / "vol");
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.why();
    const OpResult r = MoveFolder(real, dir / "src/Tree", dir / "vol/Tree");
    ASSERT_TRUE(r.ok) << r.text;
    ExpectTree(dir, "vol/Tree");
    EXPECT_FALSE(Present(dir / "src/Tree"));
}

TEST(Move, AVolumeThatFillsUpLeavesTheSourceWholeAndNoPartialCopy) {
    TempDir dir;
    LinuxFileSystem real;
    MakeTree(dir, "src/Tree");
    // The tree's own files hold about 100,000 bytes and would fit into the 200k volume (204,800
    // bytes). With these 300,000 more the copy must run out of space, in whatever order the
    // entries are taken.
    dir.Write("src/Tree/zz-big", std::string(300000, 'z'));
    dir.Mkdir("vol");
    TmpfsMount tmpfs(dir / "vol", "size=200k");
    if (!tmpfs.ok()) GTEST_SKIP() << tmpfs.why();
    const OpResult r = MoveFolder(real, dir / "src/Tree", dir / "vol/Tree");
    EXPECT_FALSE(r.ok);
    // The operation names the stage that failed. "copy" means that deleting the source had not
    // begun, so the source must be whole.
    EXPECT_EQ(r.operation, "copy");
    EXPECT_FALSE(Present(dir / "vol/Tree"));
    ExpectTree(dir, "src/Tree");
    EXPECT_EQ(ReadAll(dir / "src/Tree/zz-big").size(), 300000u);
}

TEST(Move, FailuresAcrossFileSystemsNeverLoseAFile) {
    TempDir dir;
    MakeTree(dir, "src/Tree");
    dir.Mkdir("dst");
    FaultyFileSystem faulty;

    // The second file copied fails: the partial copy goes, the source stays.
    faulty.FailCopy(2, FaultyFileSystem::CopyStep::Write, ENOSPC);
    // MoveAcross is called directly, so the copy and delete path runs although both folders are on
    // one file system. No mount is needed, and the test also runs without root.
    OpResult r = MoveAcross(faulty, dir / "src/Tree", dir / "dst/Tree");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.operation, "copy");
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_FALSE(Present(dir / "dst/Tree"));
    ExpectTree(dir, "src/Tree");

    // The source cannot be deleted completely: the copy is kept whole.
    faulty.Clear();
    faulty.RefuseRemoval("b.bin");
    // The first attempt left no "dst/Tree" behind, so the same target can be used again.
    r = MoveAcross(faulty, dir / "src/Tree", dir / "dst/Tree");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.operation, "delete");
    EXPECT_FALSE(r.text.empty());
    // Once deletion has begun, the source may already lack files, and the copy is then the only
    // complete tree. Undoing the copy at this point would lose data, so it stays even though the
    // move reports failure.
    ExpectTree(dir, "dst/Tree");
    EXPECT_EQ(ReadAll(dir / "src/Tree/sub/b.bin").size(), 100000u);
}

TEST(Move, AFifoIsNeverLeftBehindToBeDeleted) {
    TempDir dir;
    LinuxFileSystem real;
    dir.Write("src/Tree/a", "a");
    ASSERT_EQ(::mkfifo((dir / "src/Tree/pipe").c_str(), 0600), 0);
    dir.Mkdir("dst");
    // A pipe has no content to copy. If the move merely skipped it, deleting the source would
    // destroy it, so the whole move fails, the pipe stays, and the partial copy is taken away.
    const OpResult r = MoveAcross(real, dir / "src/Tree", dir / "dst/Tree");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(Present(dir / "src/Tree/pipe"));
    EXPECT_FALSE(Present(dir / "dst/Tree"));
}

}  // namespace
}  // namespace zd
