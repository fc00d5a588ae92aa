/*
 * Checks the folder scan against small real trees, comparing entries and byte totals with figures
 * worked out by hand. SkanPapki fills a nested tree and, when given one, a flat list of the files
 * at every depth, and leaves its byte total in app.run. Options set on app before a scan decide
 * what it takes in, so some cases change them and scan again. The path helpers and the shuffle
 * need no app and run without the fixture.
 */
#include "sync/scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

using Scan = test::SyncFixture;

std::vector<std::string> Names(const SpisokFiles& list) {
    std::vector<std::string> names;
    for (const auto& e : list)
        names.emplace_back(e.Name);
    return names;
}

TEST_F(Scan, FilesBeforeFoldersHiddenFoldersByOptionSpecialFilesNever) {
    dir.Write("s/sub/inner.txt", "12345");
    dir.Write("s/.hiddenfile", "x");
    dir.Write("s/.hiddendir/f", "y");
    dir.Write("s/a.txt", "abc");
    mkfifo((dir / "s/fifo").c_str(), 0600);
    symlink("/nonexistent/target", (dir / "s/link").c_str());
    SpisokFiles tree;
    SkanPapki(app, dir / "s", tree, nullptr);
    std::vector<std::string> names = Names(tree);
    ASSERT_EQ(names.size(), 4u);  // three files (the link is one), then the one visible folder
    EXPECT_EQ(names.back(), "sub");
    // The order among the files is left open, so they are sorted while the folder stays last.
    std::sort(names.begin(), names.end() - 1);
    EXPECT_EQ(names, (std::vector<std::string>{".hiddenfile", "a.txt", "link", "sub"}));
    EXPECT_EQ(tree.back().Papka->size(), 1u);
    // A link counts with the length of its target, 19 here, which makes 28; the byte inside
    // .hiddendir is left out.
    EXPECT_EQ(app.run.RazmerSkan,
              5 + 1 + 3 + static_cast<std::int64_t>(strlen("/nonexistent/target")));

    app.opt.PokCopySkrytiPap = true;
    SkanPapki(app, dir / "s", tree, nullptr);
    // The second scan replaces the entries of the first: three files and now two folders.
    EXPECT_EQ(tree.size(), 5u);
    EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](auto& e) { return e.IsFolder(); }), 2);
}

TEST_F(Scan, SizeLimitLeavesFilesAtOrAboveItOutOfTheBytesAndTheFlatList) {
    auto sized = [&](const std::string& name, off_t size) {
        dir.Write("s/" + name, "");
        // truncate sets the length without writing data, so even the 4 GiB file is made quickly.
        ASSERT_EQ(truncate((dir / ("s/" + name)).c_str(), size), 0);
    };
    sized("below", 1048575);
    sized("at", 1048576);
    sized("big-below", 4294967295);
    sized("big-at", 4294967296);
    app.opt.NoCopyZamen = true;
    // The limit is in units of 1048576 bytes and shuts out a file of exactly that size. At 4096 it
    // is 4294967296, more than 32 bits hold: big-below still passes, big-at does not.
    const struct {
        std::int32_t mb;
        std::vector<std::string> inside;
        std::int64_t bytes;
    } cases[] = {{1, {"below"}, 1048575},
                 {4096, {"at", "below", "big-below"}, 1048575 + 1048576 + 4294967295}};
    for (const auto& c : cases) {
        app.opt.NoCopyZamenI = c.mb;
        SpisokFiles tree, flat;
        SkanPapki(app, dir / "s", tree, &flat);
        // The tree keeps them all, so that the copies of files left out are not taken for
        // extras; the walks leave them alone.
        EXPECT_EQ(tree.size(), 4u) << c.mb;
        auto names = Names(flat);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.inside) << c.mb;
        EXPECT_EQ(app.run.RazmerSkan, c.bytes) << c.mb;
    }
}

TEST_F(Scan, FlatListNamesClashesUniquely) {
    // Files of the same name at four depths (a folder's files come before its subfolders'),
    // with different times; the fourth equals the first.
    const struct {
        std::string path;
        long long mtime;
        std::string content;
    } files[] = {
        {"s/1/x.txt", 1600000000, "a"},          {"s/1/2/x.txt", 1600000100, "a"},
        {"s/1/2/3/x.txt", 1600000200, "a"},      {"s/1/2/3/4/x.txt", 1600000000, "a"},
        {"s/1/.profile", 1600000000, "p"},       {"s/1/2/.profile", 1600000100, "p"},
        {"s/1/archive.tar.gz", 1600000000, "z"}, {"s/1/2/archive.tar.gz", 1600000000, "zz"},
    };
    for (const auto& f : files) {
        dir.Write(f.path, f.content);
        dir.SetMtime(f.path, f.mtime);
    }
    SpisokFiles tree, flat;
    SkanPapki(app, dir / "s", tree, &flat);
    ASSERT_EQ(flat.size(), 8u);
    std::map<std::string, std::string> byPath;
    // Path() still leads to the source while Name may have been changed for the flat list, so
    // entries are looked up by their path below the temporary folder.
    for (const auto& e : flat)
        byPath[e.Path().substr(dir.path().size() + 1)] = e.Name;
    EXPECT_EQ(byPath["s/1/x.txt"], "x.txt");
    EXPECT_EQ(byPath["s/1/2/x.txt"], "x_1.txt");
    EXPECT_EQ(byPath["s/1/2/3/x.txt"], "x_2.txt");
    // Time and size equal those of the first x.txt, so it shares that name and takes no number.
    EXPECT_EQ(byPath["s/1/2/3/4/x.txt"], "x.txt");
    // The number goes before the last dot, which in .profile is the first character.
    EXPECT_EQ(byPath["s/1/2/.profile"], "_1.profile");
    // The times agree here, but the sizes, 1 and 2 bytes, do not, and that is enough for a new
    // name.
    EXPECT_EQ(byPath["s/1/2/archive.tar.gz"], "archive.tar_1.gz");
}

TEST_F(Scan, SymlinkLoopIsListedNotFollowed) {
    dir.Mkdir("s/d");
    symlink("..", (dir / "s/d/up").c_str());
    symlink("loop", (dir / "s/loop").c_str());
    SpisokFiles tree;
    SkanPapki(app, dir / "s", tree, nullptr);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_FALSE(tree[0].IsFolder());
    EXPECT_EQ(tree[1].Papka->size(), 1u);
    // Links add the length of their target text: 2 for ".." and 4 for "loop".
    EXPECT_EQ(RazmerPapki(app, dir / "s"), 2 + 4);
}

TEST_F(Scan, UnreadableFolderYieldsNothingAndTempFilesAreNeverListed) {
    SpisokFiles tree;
    // An entry put in beforehand shows that a scan that fails still empties the list.
    tree.emplace_back();
    SkanPapki(app, dir / "missing", tree, nullptr);
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(RazmerPapki(app, dir / "missing"), 0);

    dir.Write("d/.zelvo-tmp-0123456789abcdef", "left by a killed copy");
    dir.Write("d/real", "x");
    SkanPapki(app, dir / "d", tree, nullptr);
    EXPECT_EQ(Names(tree), std::vector<std::string>{"real"});
    EXPECT_TRUE(Exists("d/.zelvo-tmp-0123456789abcdef"));
    // The last argument makes the scan delete the leftover, which the scan before only skipped.
    SkanPapki(app, dir / "d", tree, nullptr, true);
    EXPECT_FALSE(Exists("d/.zelvo-tmp-0123456789abcdef"));
}

TEST(ScanHelpers, PathPieces) {
    EXPECT_EQ(PoslKomponent("/data/photos/"), "photos");
    EXPECT_EQ(PoslKomponent("/data"), "data");
    // The root has no last component, so its copy goes to /backup/ with nothing added.
    EXPECT_EQ(PoslKomponent("/"), "");
    AListZadan t;
    t.Otkuda = "/";
    t.Kuda = "/backup";
    EXPECT_EQ(KudaKopii(t), "/backup/");
    t.Otkuda = "/home/me/Docs/";
    EXPECT_EQ(KudaKopii(t), "/backup/Docs");
}

TEST(ScanHelpers, ShuffleKeepsEveryEntry) {
    SpisokFiles list(50);
    for (int i = 0; i < 50; ++i)
        list[static_cast<std::size_t>(i)].Name = std::to_string(i);
    PeremeshatSpisok(list);
    std::vector<std::string> names = Names(list);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i)
        expected.push_back(std::to_string(i));
    // Names sort as text, with "10" before "2", so the expected list needs the same sort.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace zd
