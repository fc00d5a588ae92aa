// --dry-run finds what a run would do and leaves every file and folder as it was.
#include <filesystem>

#include "tests/cli/cli_fixture.h"

namespace zd::test {
namespace {

using DryRunTest = CliTest;

// Each case runs the same arguments twice on the same trees, first with -n and then for real. The
// dry run must leave the state equal, and both reports must agree on what was found.
TEST_F(DryRunTest, ChangesNothingAndFindsWhatTheRunThenDoes) {
    struct Case {
        std::string name;
        std::vector<std::string> flags;
        void (*prepare)(const TempDir&);
    };
    const Case cases[] = {
        {"no destination folder at all", {}, [](const TempDir&) {}},
        {"no destination copy yet", {}, [](const TempDir& t) { t.Mkdir("dst"); }},
        {"a copy that differs",
         {},
         [](const TempDir& t) {
             t.Write("dst/src/extra/deep.txt", "extra");
             t.Write("dst/src/a.txt", "older");
             t.Write("dst/src/.zelvo-tmp-0123456789abcdef", "left by a killed copy");
         }},
        {"extras to the trash",
         {"--trash"},
         [](const TempDir& t) { t.Write("dst/src/extra.txt", "extra"); }},
        {"files only", {"--only-files"}, [](const TempDir& t) { t.Mkdir("dst"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run folder goes too, so that nothing the previous case stored in its home can affect
        // this one.
        for (const char* d : {"src", "dst", "run"})
            std::filesystem::remove_all(tmp / d);
        tmp.Write("src/a.txt", "alpha");
        tmp.Write("src/sub/b.txt", "beta");
        c.prepare(tmp);
        // Of the run folder just the home is compared, because the captured stdout and stderr
        // beside it change with each run. The constructor of CliProcess creates that home, which
        // does not upset the comparison: missing and empty look the same to Snapshot.
        const auto state = [&] {
            return std::vector{Snapshot(src), Snapshot(dst), Snapshot(scratch + "/home")};
        };
        const auto before = state();
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {src, dst});

        // Put in front so that erasing the first element later gives exactly the real run's
        // arguments: {-n, --trash, src, dst} becomes {--trash, src, dst}. RunJson adds --json to
        // its own copy.
        args.insert(args.begin(), "-n");
        const auto dry = RunJson(args);
        EXPECT_EQ(state(), before);

        args.erase(args.begin());
        const auto real = RunJson(args);
        // Stops before the indexing below if either run did not report exactly one object.
        ASSERT_EQ(dry.size(), 1u);
        ASSERT_EQ(real.size(), 1u);
        for (const char* kind : {"extra", "new", "changed"}) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(dry[0].at("found").at(kind).at(0).get<long long>(),
                      real[0].at("found").at(kind).at(0).get<long long>());
            EXPECT_EQ(dry[0].at("found").at(kind).at(1).get<long long>(),
                      real[0].at("found").at(kind).at(1).get<long long>());
        }
    }
}

}  // namespace
}  // namespace zd::test
