// The uninstaller's reading of desktop entries and of its key file, checked against what the
// program itself writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/autostart.h"
#include "tests/support/tempdir.h"
#include "uninstaller/desktop_exec.h"
#include "uninstaller/manifest.h"

namespace zd::uninstall {
namespace {

// Round trip: what AutostartEntry escapes, ExecProgram must turn back into the same path. The
// paths hold a space, quote, backtick, dollar, backslash, percent signs, tab and newline, so a
// change to the quoting on either side alone breaks this test.
TEST(UninstallerExec, ReadsBackTheProgramsOwnStartupEntry) {
    for (const std::string exe :
         {"/home/u/.local/share/ZelvoDumaris/Zelvodumaris", "/home/u/my progs/Zelvodumaris",
          "/h/a\"b`c$d\\e%f%%g/Zelvodumaris", "/h/таб\tи\nстрока/Zelvodumaris"}) {
        SCOPED_TRACE(exe);
        EXPECT_EQ(ExecProgram(AutostartEntry(exe, "/anywhere")), exe);
    }
}

TEST(UninstallerExec, UnquotedAndMissingExec) {
    EXPECT_EQ(ExecProgram("[Desktop Entry]\nExec=/opt/z/Zelvodumaris --flag\n"),
              "/opt/z/Zelvodumaris");
    // The file holds \s, the desktop entry escape for a space. It decodes to "/a b/prog", and
    // without quotes the program ends at that space, leaving "/a".
    EXPECT_EQ(ExecProgram("[Desktop Entry]\nExec=/a\\sb/prog\n"), "/a");
    EXPECT_EQ(ExecProgram("[Desktop Entry]\nName=x\n"), "");
}

TEST(UninstallerExec, InsideTheProgramFolder) {
    const std::string folder = "/home/u/.local/share/ZelvoDumaris";
    EXPECT_TRUE(IsInside(folder + "/Zelvodumaris", folder));
    EXPECT_FALSE(IsInside(folder, folder));
    // A plain prefix comparison would accept this sibling folder, so the match has to end at a
    // path separator.
    EXPECT_FALSE(IsInside(folder + "Old/Zelvodumaris", folder));
    // The text starts with the folder, yet the ".." leads out of it.
    EXPECT_FALSE(IsInside(folder + "/../other/Zelvodumaris", folder));
    EXPECT_FALSE(IsInside("/opt/Zelvodumaris", folder));
    EXPECT_FALSE(IsInside("", folder));
}

// Reading and judging are separate steps: ReadNazvaPapki hands back even ".." or "/etc" as
// written, and ValidFolderName refuses them. An empty name, as from a key without the entry,
// counts as valid.
TEST(UninstallerKey, FolderNames) {
    const struct {
        std::string text;
        std::string name;
        bool valid;
    } cases[] = {
        {"[Zelvo Dumaris]\nNazva_Papki=Zelvo Dumaris\n", "Zelvo Dumaris", true},
        {"[Zelvo Dumaris]\n", "", true},
        {"Nazva_Papki=..\n", "..", false},
        {"Nazva_Papki=.\n", ".", false},
        {"Nazva_Papki=a/b\n", "a/b", false},
        {"Nazva_Papki=/etc\n", "/etc", false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dir.Write("uninstall.key", c.text);
        EXPECT_EQ(ReadNazvaPapki(dir / "uninstall.key"), c.name);
        EXPECT_EQ(ValidFolderName(c.name), c.valid);
    }
    EXPECT_EQ(ReadNazvaPapki(dir / "missing.key"), "");
}

TEST(UninstallerManifest, KeepsAbsolutePathsOnlyAndNeverFollowsALink) {
    test::TempDir dir;
    dir.Write("m.txt",
              "# comment\nprogram-folder\t/p\nfile\t/p/a\nfile\trelative/b\ndir\t/p\n"
              "menu\t/m/x.desktop\nkey\t/c/k\nodd\t/q\n");
    const auto m = ReadManifest(dir / "m.txt");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->programFolder, "/p");
    EXPECT_EQ(m->files, std::vector<std::string>{"/p/a"});
    EXPECT_EQ(m->dirs, std::vector<std::string>{"/p"});
    EXPECT_EQ(m->menu, std::vector<std::string>{"/m/x.desktop"});
    EXPECT_EQ(m->key, "/c/k");
    // The link points to the manifest just read with success, so only its being a link can make
    // the next read fail.
    ASSERT_EQ(symlink((dir / "m.txt").c_str(), (dir / "link.txt").c_str()), 0);
    EXPECT_FALSE(ReadManifest(dir / "link.txt"));
    // One usable file line is not enough: without a program-folder line the whole manifest is
    // refused.
    dir.Write("empty.txt", "file\t/p/a\n");
    EXPECT_FALSE(ReadManifest(dir / "empty.txt"));
}

}  // namespace
}  // namespace zd::uninstall
