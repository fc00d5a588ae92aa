// Operations below a held folder: a folder on the way that is a symlink (to a folder outside)
// makes every operation fail, and nothing outside changes; a folder swapped after it was reached
// keeps receiving what was meant for it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/linux_filesystem.h"
#include "platform/tree_anchor.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"
#include "tests/support/test_home.h"

namespace zd {
namespace {

using test::Present;
using test::ReadAll;
using test::TempDir;

class HeldFolder : public ::testing::Test {
  public:
    HeldFolder() {
        dir.Write("src/file", "from the source");
        dir.Write("outside/file", "precious");
        dir.Write("outside/sub/deep", "precious");
        dir.Mkdir("K");
        std::filesystem::create_directory_symlink(dir / "outside", dir / "K/link");
    }
    TempDir dir;
    LinuxFileSystem fs;
};

TEST_F(HeldFolder, NothingIsReachedThroughASymlinkBelowIt) {
    const auto held = TreeAnchor::Hold(dir / "K");
    ASSERT_TRUE(held);
    const std::string in = dir / "K/link";
    struct Case {
        const char* what;
        std::function<bool()> attempt;  // true when the operation claims success
    };
    const Case cases[] = {
        {"copy", [&] { return fs.CopyFile(dir / "src/file", in + "/file", {}).ok; }},
        {"copy new", [&] { return fs.CopyFile(dir / "src/file", in + "/new", {}).ok; }},
        {"delete file", [&] { return fs.DeleteFile(in + "/file").ok; }},
        {"delete tree", [&] { return fs.DeleteTree(in + "/sub"); }},
        {"trash", [&] { return fs.MoveToTrash(in + "/file").ok; }},
        {"create", [&] { return fs.CreateFolders(in + "/made/deeper").ok; }},
        {"attributes", [&] { return fs.CopyAttributes(dir / "src", in + "/sub").ok; }},
        {"list", [&] { return fs.ListFolder(in).ok(); }},
        {"stat", [&] { return fs.Stat(in + "/file").has_value(); }},
    };
    const auto before = test::LStat(dir / "outside/sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.attempt());
    }
    EXPECT_EQ(fs.RemoveStaleTemps(in), 0);
    EXPECT_EQ(ReadAll(dir / "outside/file"), "precious");
    EXPECT_EQ(ReadAll(dir / "outside/sub/deep"), "precious");
    EXPECT_FALSE(Present(dir / "outside/new"));
    EXPECT_FALSE(Present(dir / "outside/made"));
    EXPECT_EQ(test::LStat(dir / "outside/sub").st_mode, before.st_mode);
    // The link itself is an entry of the held folder like any other.
    EXPECT_TRUE(fs.DeleteFile(in).ok);
    EXPECT_TRUE(Present(dir / "outside/file"));
}

TEST_F(HeldFolder, AFolderSwappedAfterItWasReachedKeepsWhatWasMeantForIt) {
    dir.Mkdir("K/a");
    dir.Mkdir("K/.park");
    const auto held = TreeAnchor::Hold(dir / "K");
    ASSERT_TRUE(fs.CopyFile(dir / "src/file", dir / "K/a/one", {}).ok);
    // Another user moves the folder away and puts a link to the outside in its place.
    ASSERT_EQ(::rename((dir / "K/a").c_str(), (dir / "K/.park/a").c_str()), 0);
    std::filesystem::create_directory_symlink(dir / "outside", dir / "K/a");
    const OpResult r = fs.CopyFile(dir / "src/file", dir / "K/a/file", {});
    EXPECT_EQ(ReadAll(dir / "outside/file"), "precious");
    if (r.ok) {
        EXPECT_EQ(ReadAll(dir / "K/.park/a/file"), "from the source");
    }
}

TEST_F(HeldFolder, TheHeldFolderItselfIsFollowedAndUsable) {
    std::filesystem::create_directory_symlink(dir / "K", dir / "K2");
    const auto held = TreeAnchor::Hold(dir / "K2/");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->path(), dir / "K2");
    EXPECT_TRUE(fs.IsFolder(dir / "K2"));
    EXPECT_TRUE(fs.CreateFolders(dir / "K2").ok);
    EXPECT_TRUE(fs.CreateFolders(dir / "K2/x/y").ok);
    EXPECT_TRUE(fs.CopyFile(dir / "src/file", dir / "K2/x/y/z", {}).ok);
    EXPECT_EQ(ReadAll(dir / "K/x/y/z"), "from the source");
    EXPECT_FALSE(fs.DeleteTree(dir / "K2"));  // a held folder is not removed through itself
    EXPECT_TRUE(fs.DeleteTree(dir / "K2/x"));
    EXPECT_FALSE(Present(dir / "K/x"));
}

}  // namespace
}  // namespace zd
