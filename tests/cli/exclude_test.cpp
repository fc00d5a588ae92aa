// --exclude and --exclude-from: patterns on top of a saved task's, and the number of entries
// they left out in the report and after --itemize.
#include "core/datafile.h"
#include "core/strtab.h"
#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

// Sets up names that each pattern can tell apart: two .log files, a .tmp file on each side and a
// folder with one file in it. old.tmp exists in the copy alone, so a mirror without patterns would
// treat it as an extra.
class ExcludeTest : public CliTest {
  protected:
    void SetUp() override {
        tmp.Write("src/a.txt", "a");
        tmp.Write("src/a.tmp", "t");
        tmp.Write("src/cache/x", "x");
        tmp.Write("src/keep.log", "k");
        tmp.Write("src/drop.log", "d");
        tmp.Write("dst/src/old.tmp", "left alone");
    }
};

TEST_F(ExcludeTest, PatternsFromFlagsAndFilesAddUp) {
    // The file mixes a comment, CRLF and LF line ends, a blank line and a last line without an
    // end, and all must be read properly. The later !keep.log takes back what *.log excluded,
    // which leaves drop.log.
    tmp.Write("patterns", "# comment\r\ncache/\r\n\r\n*.log\n!keep.log");
    const auto out = RunJson(
        {"-y", "--json", "--exclude", "*.tmp", "--exclude-from", tmp / "patterns", src, dst});
    ASSERT_EQ(out.size(), 1u);
    // The excluded folder counts once, and the file x inside it adds nothing.
    EXPECT_EQ(out[0]["found"]["excluded"], 3);  // a.tmp, cache/, drop.log
    EXPECT_TRUE(Exists(copy + "/a.txt"));
    EXPECT_TRUE(Exists(copy + "/keep.log"));
    for (const char* gone : {"/a.tmp", "/cache", "/drop.log"})
        EXPECT_FALSE(Exists(copy + gone)) << gone;
    // Exclusion protects the copy's side as well: old.tmp matches *.tmp, so it is not deleted
    // although the source lacks it.
    EXPECT_EQ(ReadFile(copy + "/old.tmp"), "left alone");
}

TEST_F(ExcludeTest, FlagsComeOnTopOfASavedTasksPatterns) {
    const std::string data =
        WriteDataFile(tmp / "cfg", Options{}, {{src, dst, "", 0, 0, {}, false}});
    // The task's own patterns, in the settings file beside the data file.
    tmp.Write("cfg/" + std::string(kDataFileName) + ".settings",
              "ZelvoDumaris-settings 1\ntask " + src + " " + dst + " 0\nexclude *.log\n" +
                  "exclude !keep.log\n");
    // The task's patterns exclude drop.log and spare keep.log, then the flag, coming after them,
    // excludes keep.log again. That makes 2; a.tmp and cache/ match no pattern here and are
    // copied.
    const CliResult r = Run({"-y", "-i", "--exclude", "keep.log", "--data", data, "--run", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("*excluded                2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(BuiltinTable(0).at(kStrExcluded) + " = 2"), std::string::npos) << r.out;
    EXPECT_FALSE(Exists(copy + "/keep.log"));
    EXPECT_TRUE(Exists(copy + "/cache/x"));
}

TEST_F(ExcludeTest, MistakesAreToldClearly) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    tmp.Mkdir("folder");
    // One case each for a missing pattern file, a folder in its place, a pattern without a run and
    // a flag without its value. Each must end with status 2 before anything is copied.
    const Case cases[] = {
        {{"--exclude-from", tmp / "missing", src, dst}, "No such file or directory"},
        {{"--exclude-from", tmp / "folder", src, dst}, "not a regular file"},
        {{"--exclude", "x", "--history"}, "go with a run"},
        {{"--exclude"}, "--exclude needs a value"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(copy + "/a.txt"));
    }
}

}  // namespace
}  // namespace zd::test
