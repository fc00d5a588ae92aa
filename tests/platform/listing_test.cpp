// Listing folders and examining single paths: kinds, sizes and times of the entries themselves,
// symlinks never followed, names kept byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/linux_filesystem.h"
#include "tests/platform/fs_test_util.h"
#include "tests/support/tempdir.h"

namespace zd {
namespace {

using test::TempDir;

// Indexes a listing by name, so that the tests don't depend on the order in which the folder is
// read. Names compare as plain bytes, which also suits those that are not valid UTF-8. Of two
// entries with one name the first is kept.
std::map<std::string, DirEntry> ByName(const DirListing& listing) {
    std::map<std::string, DirEntry> out;
    for (const DirEntry& e : listing.entries)
        out.emplace(e.name, e);
    return out;
}

// Six entries are made directly in the folder. sub/inner lies one level down and must not appear,
// which the count of 6 checks.
TEST(ListFolder, ReportsEachEntryByItsOwnLstat) {
    TempDir dir;
    dir.Write("file.txt", "12345");
    dir.Write(".hidden", "x");
    dir.Mkdir("sub");
    dir.Write("sub/inner", "not listed");
    // The size of a symlink is the length of its target text: 3 for "sub" and 15 for
    // "/nowhere/at/all". The second target does not exist, so following it would fail instead of
    // giving an entry.
    ASSERT_EQ(::symlink("sub", (dir / "to-sub").c_str()), 0);
    ASSERT_EQ(::symlink("/nowhere/at/all", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Times are set after everything has been created, because making sub/inner changes the time
    // of sub.
    dir.SetMtime("file.txt", 1600000001);
    dir.SetMtime("to-sub", 1500000000);
    dir.SetMtime("sub", 1400000000);

    LinuxFileSystem fs;
    const DirListing listing = fs.ListFolder(dir.path());
    ASSERT_TRUE(listing.ok());
    const auto entries = ByName(listing);
    ASSERT_EQ(entries.size(), 6u);

    // What one entry must report. Folders and the fifo are expected with size 0, whatever the file
    // system uses for the folder itself.
    struct Expected {
        const char* name;
        EntryKind kind;
        std::int64_t size;
        bool hidden;
    };
    for (const Expected& want : {Expected{"file.txt", EntryKind::File, 5, false},
                                 Expected{".hidden", EntryKind::File, 1, true},
                                 Expected{"sub", EntryKind::Folder, 0, false},
                                 Expected{"to-sub", EntryKind::Symlink, 3, false},
                                 Expected{"dangling", EntryKind::Symlink, 15, false},
                                 Expected{"fifo", EntryKind::Other, 0, false}}) {
        SCOPED_TRACE(want.name);
        // Must stop the test here if the name is missing, since at() below would throw.
        ASSERT_TRUE(entries.count(want.name));
        const DirEntry& e = entries.at(want.name);
        EXPECT_EQ(e.kind, want.kind);
        EXPECT_EQ(e.size, want.size);
        EXPECT_EQ(e.hidden, want.hidden);
    }
    // An odd second on purpose: mtime keeps it exactly, while MtimeKey gives the value that
    // DosGridKey makes of it.
    EXPECT_EQ(entries.at("file.txt").mtime, 1600000001);
    EXPECT_EQ(entries.at("file.txt").MtimeKey(), DosGridKey(1600000001));
    EXPECT_EQ(entries.at("to-sub").mtime, 1500000000);  // the link's own time, not sub's
    EXPECT_EQ(entries.at("sub").mtime, 1400000000);
}

TEST(ListFolder, FolderThatCannotBeReadGivesAnErrorAndNoEntries) {
    TempDir dir;
    dir.Write("file", "x");
    LinuxFileSystem fs;
    // Three ways to fail: nothing at the path, a file where a folder is needed, and an empty path.
    // Each must be told apart from an empty folder, which has no entries either but is ok.
    for (const std::string& path : {dir / "missing", dir / "file", std::string()}) {
        SCOPED_TRACE(path);
        const DirListing listing = fs.ListFolder(path);
        EXPECT_FALSE(listing.ok());
        EXPECT_TRUE(listing.entries.empty());
    }
}

TEST(Stat, DescribesThePathItselfNotWhatALinkPointsTo) {
    TempDir dir;
    dir.Mkdir("folder");
    dir.Write("file", "abc");
    ASSERT_EQ(::symlink("folder", (dir / "link").c_str()), 0);
    LinuxFileSystem fs;

    EXPECT_TRUE(fs.IsFolder(dir / "folder"));
    // The link points to a real folder and still is not one. Code that walks a tree by IsFolder
    // therefore does not go through links, which could lead out of the tree or round in a circle.
    EXPECT_FALSE(fs.IsFolder(dir / "link"));
    EXPECT_FALSE(fs.IsFolder(dir / "file"));
    EXPECT_TRUE(fs.Exists(dir / "link"));
    EXPECT_FALSE(fs.Exists(dir / "missing"));
    // A missing path gives an empty optional, so callers have to check before they use the result.
    EXPECT_FALSE(fs.Stat(dir / "missing").has_value());
    const auto info = fs.Stat(dir / "file");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->kind, EntryKind::File);
    EXPECT_EQ(info->size, 3);
    EXPECT_EQ(fs.Stat(dir / "link")->kind, EntryKind::Symlink);
}

// Names are bytes: whatever the file system accepts is listed and copied unchanged.
TEST(OddNames, AreListedAndCopiedByteForByte) {
    // Among these are bytes that are not valid UTF-8, and a name of 255 bytes, the usual limit for
    // one name on Linux. The last leaves no room for a suffix, so a copy that first writes to a
    // temporary file cannot simply lengthen the name.
    const std::string names[] = {"with space",
                                 "new\nline",
                                 "back\\slash",
                                 "bad \xff\xfe utf8",
                                 "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
                                 std::string(255, 'n')};
    TempDir src, dst;
    // Each file holds its own name, so two files mixed up by the copy would show in their
    // contents.
    for (const std::string& name : names)
        src.Write(name, "content of " + name);
    LinuxFileSystem fs;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const OpResult r = fs.CopyFile(src / name, dst / name, {});
        EXPECT_TRUE(r.ok) << r.operation << ": " << r.text;
        EXPECT_EQ(test::ReadAll(dst / name), "content of " + name);
    }
    // Both folders must hold exactly these names: the source has lost nothing, and the destination
    // has no temporary file left over and no name altered on the way.
    for (const TempDir* d : {&src, &dst}) {
        auto listed = ByName(fs.ListFolder(d->path()));
        ASSERT_EQ(listed.size(), std::size(names));
        for (const std::string& name : names)
            EXPECT_TRUE(listed.count(name)) << name;
    }
}

}  // namespace
}  // namespace zd
