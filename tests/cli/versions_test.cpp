// zelvo-sync and the versions a mirror keeps: --keep-versions, what --itemize and --json say
// of them, and --versions.
#include <regex>

#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

class VersionsCli : public CliTest {
  protected:
    void SetUp() override {
        tmp.Write("src/same.txt", "same");
        tmp.Write("dst/src/same.txt", "same");
        tmp.SetMtime("src/same.txt", 1700000000);
        tmp.SetMtime("dst/src/same.txt", 1700000000);
        tmp.Write("src/changed.txt", "broken!");
        tmp.Write("dst/src/changed.txt", "good");
        tmp.SetMtime("dst/src/changed.txt", 1600000000);
        tmp.Write("src/new.txt", "new");
        tmp.Write("dst/src/extra.txt", "extra");
    }
};

TEST_F(VersionsCli, ItemizeMarksWhatGoesToTheVersions) {
    const CliResult r = Run({"-n", "-i", "--keep-versions", "7", src, dst});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("*deleting                5 extra.txt  (kept in versions)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" changed.txt  (kept in versions)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" new.txt\n"), std::string::npos) << r.out;
    const auto json = RunJson({"-n", "-i", "--json", "--keep-versions", "7", src, dst});
    int kept = 0;
    // Lines without an action are passed over, and an action line may leave out the versions key,
    // which then counts as false.
    for (const Json& line : json)
        if (line.contains("action")) kept += line.value("versions", false) ? 1 : 0;
    EXPECT_EQ(kept, 2);
    // The dry run announces what would be kept but must not create the folder for it.
    EXPECT_FALSE(Exists(dst + "/.versions"));
}

TEST_F(VersionsCli, ARunKeepsCountsAndListsThem) {
    const auto out = RunJson({"-y", "--json", "--keep-versions", "7", src, dst});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["found"]["to_versions"], Json::parse("[2, 9]"));
    EXPECT_EQ(out[0]["done"]["kept"], Json::parse("[2, 9]"));
    EXPECT_EQ(ReadFile(copy + "/changed.txt"), "broken!");

    const CliResult text = Run({"--versions", src, dst});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::regex listing(
        "\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d  2 files  9 bytes\n"
        "               4 changed.txt\n"
        "               5 extra.txt\n");
    // regex_match has to consume the whole output, so a second run or an additional file in the
    // listing fails here.
    EXPECT_TRUE(std::regex_match(text.out, listing)) << text.out;
    const auto runs = RunJson({"--versions", "--json", src, dst});
    ASSERT_EQ(runs.size(), 1u);
    // The run's name depends on when it was made, so it is read from the listing to build the
    // path.
    const std::string run = runs[0]["run"];
    EXPECT_EQ(ReadFile(dst + "/.versions/src/" + run + "/changed.txt"), "good");
    EXPECT_EQ(runs[0]["bytes"], 9);

    const auto history = RunJson({"--history", "--json"});
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back()["kept"], Json::parse("[2, 9]"));
}

TEST_F(VersionsCli, CommandLinesThatMakeNoSense) {
    const std::vector<std::vector<std::string>> wrong = {
        {"--keep-versions", "0", src, dst},    {"--keep-versions", "many", src, dst},
        {"--keep-versions", "3", "--history"}, {"--versions", src},
        {"--versions", "--history", src, dst},
    };
    // Each row needs at least two arguments, because the failure message reads args[1].
    for (const auto& args : wrong)
        EXPECT_EQ(Run(args).exitCode, 2) << args[0] << ' ' << args[1];
}

}  // namespace
}  // namespace zd::test
