// --list, --run and --run-all over the tasks of a data file.
#include <filesystem>
#include <sstream>

#include "core/datetime.h"
#include "core/strtab.h"
#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

// Writes data files with saved tasks and checks what the program lists, runs or refuses from them.
// The shared file holds three tasks with one destination, one by weekdays, one for a single date
// and one paused, plus an option that keeps extra files. Two later tests write a second file to
// bring in a bad destination or clashing copies. Several tests end by looking for folders that
// must not exist, since a listing or a refused call may not start a copy.
class SavedTasksTest : public CliTest {
  protected:
    void SetUp() override {
        tmp.Write("one/a.txt", "1");
        tmp.Write("two/b.txt", "2");
        tmp.Write("three/c.txt", "3");
        tmp.Write("dst/two/stale.txt", "kept by the file's options");
        Options opt;
        opt.NeUdal = true;
        // Times are fractions of a day: 13.5 / 24 is 13:30 and 0.25 is 06:00. A date of 0 means no
        // date and is listed as null.
        data = WriteDataFile(
            tmp / "cfg", opt,
            {
                {tmp / "one", dst, "daily \"backup\" — ночью", 13.5 / 24, 0, {1, 3}, false},
                {tmp / "two",
                 dst,
                 "",
                 0.25,
                 static_cast<int>(DaysFromCivil(2024, 2, 29)),
                 {},
                 false},
                {tmp / "three", dst, "", 0, 0, {7}, true},
            });
    }

    std::string data;
};

// A weekly task without weekdays: enough to be listed or run by number.
SavedTask Pair(const std::string& source, const std::string& dest) {
    SavedTask t;
    t.source = source;
    t.dest = dest;
    return t;
}

TEST_F(SavedTasksTest, ListsTasksAsJson) {
    const auto tasks = RunJson({"--data", data, "--list"});
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0].at("n").get<long long>(), 1);
    EXPECT_EQ(tasks[0].at("source").get<std::string>(), tmp / "one");
    EXPECT_EQ(tasks[0].at("dest").get<std::string>(), dst);
    EXPECT_EQ(tasks[0].at("note").get<std::string>(), "daily \"backup\" — ночью");
    EXPECT_EQ(tasks[0].at("time").get<std::string>(), "13:30");
    EXPECT_TRUE(tasks[0].at("date").is_null());
    ASSERT_EQ(tasks[0].at("days").size(), 2u);
    EXPECT_EQ(tasks[0].at("days").at(1).get<long long>(), 3);
    EXPECT_FALSE(tasks[0].at("paused").get<bool>());
    EXPECT_EQ(tasks[1].at("date").get<std::string>(), "29.02.2024");
    EXPECT_EQ(tasks[1].at("time").get<std::string>(), "06:00");
    // The size is tested first, so that at(0) is not reached on an empty list.
    EXPECT_TRUE(tasks[2].at("days").size() == 1 && tasks[2].at("days").at(0).get<long long>() == 7);
    EXPECT_TRUE(tasks[2].at("paused").get<bool>());
    EXPECT_FALSE(Exists(dst + "/one"));
}

TEST_F(SavedTasksTest, ListsTasksAsText) {
    const CliResult r = Run({"--data", data, "--list"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string paused = "[" + BuiltinTable(0)[84] + "]";
    std::istringstream lines(r.out);
    std::string line;
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.rfind(std::to_string(n) + "  ", 0), 0u) << line;
        EXPECT_EQ(line.find(paused) != std::string::npos, n == 3) << line;
    }
    EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(SavedTasksTest, RunsChosenTasksWithTheFilesOptions) {
    const auto out = RunJson({"--data", data, "--run", "2"});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].at("source").get<std::string>(), tmp / "two");
    EXPECT_EQ(ReadFile(dst + "/two/b.txt"), "2");
    // Shows that NeUdal from the file is in force: by default a file missing from the source is
    // deleted, and this command line gives no flag against that.
    EXPECT_TRUE(Exists(dst + "/two/stale.txt"));
    EXPECT_FALSE(Exists(dst + "/one"));
}

TEST_F(SavedTasksTest, RunAllSkipsPausedTasksInEitherThreadMode) {
    for (const char* mode : {"", "--threads"}) {
        SCOPED_TRACE(mode);
        // Copies left by the first mode would otherwise satisfy the checks of the second.
        std::filesystem::remove_all(dst);
        std::vector<std::string> args{"--data", data, "--run-all"};
        // An empty string is left out, as it would reach the program as an argument of its own.
        if (*mode) args.emplace_back(mode);
        const auto out = RunJson(args);
        ASSERT_EQ(out.size(), 2u);
        // The results keep the order of the file, with --threads too.
        EXPECT_EQ(out[0].at("source").get<std::string>(), tmp / "one");
        EXPECT_EQ(out[1].at("source").get<std::string>(), tmp / "two");
        EXPECT_EQ(ReadFile(dst + "/one/a.txt"), "1");
        EXPECT_EQ(ReadFile(dst + "/two/b.txt"), "2");
        EXPECT_FALSE(Exists(dst + "/three"));
    }
}

TEST_F(SavedTasksTest, ARefusedTaskCreatesNothing) {
    // A relative destination fails the checks; it must not appear in the working folder.
    const std::string relative = WriteDataFile(tmp / "cfg2", {}, {Pair(tmp / "one", "reldest")});
    const CliResult r = Run({"--data", relative, "--run", "1"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(BuiltinTable(0)[119]), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(scratch + "/reldest"));
    EXPECT_FALSE(Exists(tmp / "reldest"));
}

TEST_F(SavedTasksTest, ListNamesTasksWhoseCopiesNest) {
    // Task 2 mirrors into task 1's copy: task 1 would delete what task 2 made, and back.
    // Task 3 mirrors a part of task 1's source to where task 1 puts it anyway: no clash.
    const std::string nested = WriteDataFile(
        tmp / "cfg2", {},
        {Pair(tmp / "one", dst), Pair(tmp / "two", dst + "/one"),
         Pair(tmp / "one/sub", dst + "/one"), Pair(tmp / "three", tmp / "elsewhere")});
    for (const bool json : {false, true}) {
        std::vector<std::string> args{"--data", nested, "--list"};
        if (json) args.emplace_back("--json");
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("1, 2: " + BuiltinTable(0).at(171)), std::string::npos) << r.err;
        // A clash is printed as "1, 2: ", so "3: " or "4: " would appear if either task ended such
        // a pair.
        EXPECT_EQ(r.err.find("3: "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("4: "), std::string::npos) << r.err;
    }
    // The three tasks share dst, but their copies dst/one, dst/two and dst/three lie side by side,
    // so there is nothing to warn about.
    EXPECT_EQ(Run({"--data", data, "--list"}).err, "");
}

TEST_F(SavedTasksTest, UnknownTaskNumberIsAUsageError) {
    // Task 1 exists and still must not run: one wrong number stops the call before the first copy
    // starts.
    const CliResult r = Run({"--data", data, "--run", "1", "4"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(BuiltinTable(0).at(kMsgNoSuchTask) + " 4"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(dst + "/one"));
}

}  // namespace
}  // namespace zd::test
