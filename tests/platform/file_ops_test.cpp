// Creating folders, copying permission bits, deleting single entries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux_filesystem.h"
#include "platform/tree_anchor.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::LStat;
using test::Present;
using test::TempDir;

TEST(CreateFolders, MakesEveryMissingParent) {
    TempDir dir;
    dir.Write("file", "x");
    dir.Mkdir("exists");
    ASSERT_EQ(::symlink("exists", (dir / "link").c_str()), 0);
    LinuxFileSystem fs;
    struct Case {
        std::string path;
        int error;  // 0: made (or there already)
    };
    // The cases run in order on one folder. "a/b/c" appears twice, so the second time finds it
    // complete and must still succeed. Doubled and trailing slashes are accepted, and a link to a
    // folder serves as a parent. A plain file gives ENOTDIR as a parent but EEXIST as the last
    // name.
    const Case cases[] = {
        {dir / "a/b/c", 0},     {dir / "a/b/c", 0},  {dir / "x//y/", 0},
        {dir / "link/new", 0},  {dir / "exists", 0}, {dir / "file/sub", ENOTDIR},
        {dir / "file", EEXIST}, {"", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const OpResult r = fs.CreateFolders(c.path);
        EXPECT_EQ(r.ok, c.error == 0);
        // On success the error must be 0, not some value left over from a step such as a mkdir
        // that found its folder already there.
        EXPECT_EQ(r.error, c.error);
        if (c.error) {
            EXPECT_FALSE(r.text.empty());
        } else {
            EXPECT_TRUE(fs.IsFolder(c.path));
        }
    }
}

TEST(CopyAttributes, CopiesModeButLeavesSymlinksAlone) {
    TempDir dir;
    dir.Write("from", "x");
    dir.Write("to", "x");
    dir.Write("pointed-at", "x");
    // 04751 includes the set-user-ID bit, so the checks mask with 07777; with 0777 the loss of
    // that bit would go unnoticed.
    ASSERT_EQ(::chmod((dir / "from").c_str(), 04751), 0);
    ASSERT_EQ(::chmod((dir / "pointed-at").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pointed-at", (dir / "link").c_str()), 0);
    LinuxFileSystem fs;

    ASSERT_TRUE(fs.CopyAttributes(dir / "from", dir / "to").ok);
    EXPECT_EQ(LStat(dir / "to").st_mode & 07777, 04751u);
    // chmod follows links, so applying the mode here would change "pointed-at". The call reports
    // success and leaves its 0600 alone.
    EXPECT_TRUE(fs.CopyAttributes(dir / "from", dir / "link").ok);
    EXPECT_EQ(LStat(dir / "pointed-at").st_mode & 07777, 0600u);
    // A link as the source is skipped too. Had it been followed, "to" would now have 0600 instead
    // of 04751.
    EXPECT_TRUE(fs.CopyAttributes(dir / "link", dir / "to").ok);
    EXPECT_EQ(LStat(dir / "to").st_mode & 07777, 04751u);
    EXPECT_EQ(fs.CopyAttributes(dir / "missing", dir / "to").error, ENOENT);
}

TEST(DeleteFile, RemovesALinkNotItsTarget) {
    TempDir dir;
    dir.Write("target", "x");
    ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
    LinuxFileSystem fs;
    EXPECT_TRUE(fs.DeleteFile(dir / "link").ok);
    EXPECT_FALSE(Present(dir / "link"));
    EXPECT_TRUE(Present(dir / "target"));
    // Unlike DeleteTree, which accepts a missing path, deleting a single missing entry is an
    // error, and the result names the system call that failed.
    const OpResult r = fs.DeleteFile(dir / "link");
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_EQ(r.operation, "unlink");
}

// Moving an entry aside: parents made, never over an existing name, and below held folders
// never through a symlink on either side.
TEST(MoveAside, RenamesWithoutReplacingOrFollowing) {
    TempDir dir;
    dir.Write("copy/file", "old");
    dir.Write("copy/dir/inner", "in");
    dir.Write("copy/taken", "mine");
    dir.Write("kept/run/taken", "already kept");
    dir.Mkdir("outside");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "kept/link").c_str()), 0);
    // Both sides are held for the whole test. That is what turns a link on the way into an ENOTDIR
    // failure; without a held folder, CreateFolders passes through one.
    const auto copy = TreeAnchor::Hold(dir / "copy");
    const auto kept = TreeAnchor::Hold(dir / "kept");
    LinuxFileSystem fs;
    struct Case {
        std::string from, to;
        int error;
    };
    // "copy/taken" can be the source twice because a refused move leaves it in place. The first
    // case needs "run/a/b" made on the way, and the second moves a folder with its content.
    const Case cases[] = {
        {"copy/file", "kept/run/a/b/file", 0},        {"copy/dir", "kept/run/dir", 0},
        {"copy/taken", "kept/run/taken", EEXIST},     {"copy/taken", "kept/link/taken", ENOTDIR},
        {"copy/missing", "kept/run/missing", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        const OpResult r = fs.MoveAside(dir / c.from, dir / c.to);
        EXPECT_EQ(r.error, c.error) << r.text;
        if (c.error == 0) {
            EXPECT_TRUE(Present(dir / c.to));
        }
    }
    EXPECT_EQ(test::ReadAll(dir / "kept/run/dir/inner"), "in");
    EXPECT_EQ(test::ReadAll(dir / "kept/run/taken"), "already kept");
    EXPECT_EQ(test::ReadAll(dir / "copy/taken"), "mine");
    // A move that followed "kept/link" would have put the file here, outside the held folder.
    EXPECT_FALSE(Present(dir / "outside/taken"));
}

}  // namespace
}  // namespace zd
