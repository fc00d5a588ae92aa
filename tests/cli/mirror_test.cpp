// Mirroring one pair: the copy equals the source, paths given in any form, and each option
// flag has its effect.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/strtab.h"
#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

// Runs the program on a small tree and looks at the copy it leaves: first for equality with the
// source and a second run with nothing to do, then for several spellings of the same two paths,
// then for one option after another. The last two tests loop over tables of cases and clear the
// destination before each run, so that no result can come from an earlier case.
class MirrorTest : public CliTest {
  protected:
    void SetUp() override {
        tmp.Write("src/a.txt", "alpha");
        tmp.Write("src/sub/b.txt", "beta");
        tmp.SetMtime("src/a.txt", 1600000000);
        ::symlink("sub/b.txt", (src + "/link").c_str());
        ::chmod((src + "/a.txt").c_str(), 0640);
    }
};

TEST_F(MirrorTest, CopyEqualsSourceAndSecondRunFindsNothing) {
    const CliResult first = Run({src, dst});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(Snapshot(copy, false), Snapshot(src, false));

    const CliResult second = Run({src, dst});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The whole output is compared, so a further line of any kind fails the test.
    EXPECT_EQ(second.out, src + "  ->  " + dst + "  -  " + BuiltinTable(0)[131] + "\n");
}

TEST_F(MirrorTest, PathsAreTakenRelativeToTheCurrentFolder) {
    struct Case {
        std::vector<std::string> args;
        std::string cwd;
    };
    // All four name the same pair. With "." the copy's folder name, src, has to come from the
    // resolved path.
    const Case cases[] = {
        {{"src", "dst"}, tmp.path()},
        {{".", "../dst"}, src},
        {{"./src/", "dst/."}, tmp.path()},
        {{"sub/../", tmp / "dst/"}, src},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " in " + c.cwd);
        std::filesystem::remove_all(dst);
        const CliResult r = RunCli(c.args, c.cwd, scratch);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The separator right after dst shows that a trailing slash or "/." is gone from the
        // printed path.
        EXPECT_EQ(r.out.rfind(src + "  ->  " + dst + "  -  ", 0), 0u) << r.out;
        EXPECT_EQ(ReadFile(copy + "/sub/b.txt"), "beta");
    }
}

TEST_F(MirrorTest, FlagsChangeWhatIsMirrored) {
    struct Case {
        std::vector<std::string> flags;
        std::vector<std::string> present, absent;  // relative to the test folder
    };
    // With --max-size 1 the 5-byte a.txt passes and big.bin, 2 << 20 = 2097152 bytes, does not, so
    // the limit is not in bytes. With --only-files b.txt lands directly in dst, without the src
    // and sub folders.
    const Case cases[] = {
        {{}, {"dst/src/a.txt", "dst/src/big.bin"}, {"dst/src/old.txt", "dst/src/.hid"}},
        {{"--threads"}, {"dst/src/a.txt", "dst/src/sub/b.txt"}, {"dst/src/old.txt"}},
        {{"--no-delete"}, {"dst/src/old.txt", "dst/src/a.txt"}, {}},
        {{"--hidden"}, {"dst/src/.hid/c.txt"}, {}},
        {{"--max-size", "1"}, {"dst/src/a.txt"}, {"dst/src/big.bin"}},
        {{"--only-files"}, {"dst/a.txt", "dst/b.txt"}, {"dst/src/a.txt", "dst/c.txt"}},
        {{"--trash"}, {"run/home/.local/share/Trash/files/old.txt"}, {"dst/src/old.txt"}},
    };
    tmp.Write("src/.hid/c.txt", "gamma");
    tmp.Write("src/big.bin", std::string(2 << 20, 'x'));
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& f : c.flags)
            name += f + " ";
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dst);
        // The home folder with the trash lies in here, and a file trashed earlier must not satisfy
        // the --trash case.
        std::filesystem::remove_all(scratch);
        tmp.Write("dst/src/old.txt", "stale");
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {src, dst});
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (const std::string& p : c.present)
            EXPECT_TRUE(Exists(tmp / p)) << p;
        for (const std::string& p : c.absent)
            EXPECT_FALSE(Exists(tmp / p)) << p;
    }
}

}  // namespace
}  // namespace zd::test
