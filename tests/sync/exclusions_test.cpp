// What a task's patterns leave out of a run: never listed in the source (an excluded folder is
// never entered), never copied, and left alone in the copy unless the task deletes them there.
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/linux_filesystem.h"
#include "sync/exclusion_count.h"
#include "sync/taskrun.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

// The real file system, noting every folder listed.
class ListingFs : public LinuxFileSystem {
  public:
    DirListing ListFolder(const std::string& folder) override {
        {
            std::lock_guard lock(mutex);
            listed.insert(folder);
        }
        return LinuxFileSystem::ListFolder(folder);
    }
    std::mutex mutex;
    std::set<std::string> listed;
};

class Exclusions : public test::SyncFixture {
  public:
    Exclusions() {
        testFs.Use(&fs);
        app.opt.PokCopySkrytiPap = true;  // hidden folders are mirrored: ".git" is one
    }

    // Every entry below rel, relative to it, folders with a trailing "/".
    std::set<std::string> Tree(const std::string& rel) const {
        std::set<std::string> out;
        const std::filesystem::path top = dir / rel;
        if (!std::filesystem::exists(top)) return out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(top))
            out.insert(e.path().lexically_relative(top).string() + (e.is_directory() ? "/" : ""));
        return out;
    }
    // What a run counted, taken before the run object goes with the run's end.
    struct Counts {
        std::int32_t excluded = 0;
        std::int32_t deleted = 0;
        bool failed = false;
    };
    // Analyses and runs s into d with the patterns; the run's counts.
    Counts Run(std::vector<std::string> patterns, bool deleteExcluded = false) {
        QueuedRun& t = Queue("s", "d");
        t.excludePatterns = std::move(patterns);
        t.deleteExcluded = deleteExcluded;
        std::string result;
        EXPECT_TRUE(AnalizZadan(app, t, "", result)) << result;
        Counts counts;
        bridge.onRunEnded = [&counts](const RunEnd& end) {
            counts = {end.run.excluded, end.run.kud, !end.run.Sboi.empty()};
        };
        SyncZadan(app, t, PassStart::Scheduled);  // t is gone from here on
        bridge.onRunEnded = nullptr;
        return counts;
    }
    bool Listed(const std::string& rel) {
        std::lock_guard lock(fs.mutex);
        return fs.listed.contains(dir / rel);
    }
    ListingFs fs;
};

const std::set<std::string> kSource = {
    "a.txt",     "a.tmp",     "keep.tmp",      "#notes",       "cache/",
    "cache/x",   "sub/",      "sub/b",         "sub/cache/",   "sub/cache/y",
    "build/",    "build/o",   "sub/build/",    "sub/build/o2", ".git/",
    ".git/HEAD", "sub/.git/", "sub/.git/HEAD", "caf\xe9.log",
};

void MakeSource(const test::TempDir& dir) {
    for (const std::string& e : kSource) {
        if (e.ends_with('/')) {
            dir.Mkdir("s/" + e);
        } else {
            dir.Write("s/" + e, e);
        }
    }
}

std::set<std::string> Without(std::set<std::string> all, const std::set<std::string>& gone) {
    for (const std::string& e : gone)
        all.erase(e);
    return all;
}

TEST_F(Exclusions, ExcludedEntriesAreNeitherScannedNorCopied) {
    struct Case {
        std::vector<std::string> global, own;
        std::set<std::string> notCopied;
        int excluded;                         // entries of the source left out
        std::vector<std::string> notEntered;  // source folders never listed
    };
    const Case cases[] = {
        {{}, {"*.tmp"}, {"a.tmp", "keep.tmp"}, 2, {}},
        {{}, {"*.tmp", "!keep.tmp"}, {"a.tmp"}, 1, {}},
        {{"*.tmp"}, {"!keep.tmp"}, {"a.tmp"}, 1, {}},  // the task's come after the global ones
        {{},
         {"cache/"},
         {"cache/", "cache/x", "sub/cache/", "sub/cache/y"},
         2,
         {"cache", "sub/cache"}},
        {{}, {"/build/"}, {"build/", "build/o"}, 1, {"build"}},
        {{},
         {"**/.git/"},
         {".git/", ".git/HEAD", "sub/.git/", "sub/.git/HEAD"},
         2,
         {".git", "sub/.git"}},
        {{},
         {"cache/", "!cache/x"},
         {"cache/", "cache/x", "sub/cache/", "sub/cache/y"},
         2,
         {"cache"}},
        {{}, {"\\#notes", "caf\xe9*"}, {"#notes", "caf\xe9.log"}, 2, {}},
        {{},
         {"sub/**"},
         {"sub/b", "sub/cache/", "sub/cache/y", "sub/build/", "sub/build/o2", "sub/.git/",
          "sub/.git/HEAD"},
         4,
         {"sub/cache"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own.front());
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        MakeSource(dir);
        fs.listed.clear();
        app.opt.excludePatterns = c.global;
        const Counts counts = Run(c.own);
        EXPECT_EQ(counts.excluded, c.excluded);
        EXPECT_EQ(Tree("d/s"), Without(kSource, c.notCopied));
        for (const std::string& folder : c.notEntered)
            EXPECT_FALSE(Listed("s/" + folder)) << folder;
        EXPECT_TRUE(Listed("s/sub"));
        const std::string& text = app.LisZadany.back()->Puti;
        EXPECT_TRUE(text.ends_with(", исключено = " + std::to_string(c.excluded))) << text;
    }
}

TEST_F(Exclusions, TheirCopiesAreLeftAloneUnlessTheTaskDeletesThem) {
    struct Case {
        bool deleteExcluded;
        std::set<std::string> copyAfter;
        int deleted;  // counted as extra
    };
    const Case cases[] = {
        {false, {"f", "a.tmp", "old.tmp", "cache/", "cache/old"}, 1},
        {true, {"f"}, 5},  // old.tmp, a.tmp, cache/ and cache/old, extra
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleteExcluded);
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        dir.Write("s/f", "f");
        dir.Write("s/a.tmp", "new");  // changed in the source: not replaced
        dir.Write("d/s/a.tmp", "older");
        dir.Write("d/s/old.tmp", "x");  // only in the copy: not extra
        dir.Write("d/s/cache/old", "x");
        dir.Write("d/s/extra", "x");  // a real extra goes
        const Counts counts = Run({"*.tmp", "cache/"}, c.deleteExcluded);
        EXPECT_EQ(Tree("d/s"), c.copyAfter);
        EXPECT_EQ(counts.deleted, c.deleted);
        if (!c.deleteExcluded) {
            EXPECT_EQ(Read("d/s/a.tmp"), "older");
        }
        EXPECT_FALSE(counts.failed);
    }
}

// The task's sizes leave out what its patterns exclude, on both sides, so that a mirror with
// nothing left to do is called identical however its excluded entries differ.
TEST_F(Exclusions, AMirrorWithNothingToDoIsIdenticalWhateverItsExcludedEntriesHold) {
    for (const bool deleteExcluded : {false, true}) {
        SCOPED_TRACE(deleteExcluded);
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        dir.Write("s/f", "f");
        dir.Write("s/a.tmp", "a longer text");
        dir.Write("s/cache/x", "x");
        dir.Write("d/s/old.tmp", "x");
        Run({"*.tmp", "cache/"}, deleteExcluded);

        AListZadan configured;
        QueuedRun& t = Queue("s", "d");
        t.excludePatterns = {"*.tmp", "cache/"};
        t.deleteExcluded = deleteExcluded;
        t.OsnZadan = &configured;
        std::string result;
        ASSERT_TRUE(AnalizZadan(app, t, "", result));
        EXPECT_EQ(t.kud + t.kei + t.kzm, 0);
        EXPECT_EQ(result, app.strtab(kMsgFoldersIdentical));
        EXPECT_EQ(configured.SizeO, 1);
        EXPECT_EQ(configured.SizeK, 1);
        app.LisZapusk.clear();
    }
}

// The guard against mirroring an empty source (a drive not mounted) counts what the run
// mirrors: a source holding only excluded entries is empty; a copy holding only excluded
// entries it leaves alone is.
TEST_F(Exclusions, TheEmptySourceGuardCountsOnlyWhatTheRunMirrors) {
    struct Case {
        const char* what;
        std::vector<std::string> sourceFiles, copyFiles;
        bool deleteExcluded;
        CheckFailure expected;
    };
    const Case cases[] = {
        {"only excluded in the source", {"x.tmp"}, {"f"}, false, CheckFailure::SourceEmpty},
        {"only excluded in the copy", {}, {"x.tmp"}, false, CheckFailure::None},
        {"excluded in the copy that the run deletes",
         {},
         {"x.tmp"},
         true,
         CheckFailure::SourceEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        dir.Mkdir("s");
        for (const std::string& f : c.sourceFiles)
            dir.Write("s/" + f, "x");
        for (const std::string& f : c.copyFiles)
            dir.Write("d/s/" + f, "x");
        AListZadan task;
        InitZadan(task, Weekdays::None);
        task.Otkuda = dir / "s";
        task.Kuda = dir / "d";
        task.excludePatterns = {"*.tmp"};
        task.deleteExcluded = c.deleteExcluded;
        EXPECT_EQ(ProverkaZadan(app, task, RealnyePuti(task)).failure, c.expected);
    }
}

// The exclusions editor's count: what the scan would leave out, without entering it; a count
// asked to stop gives nothing.
TEST_F(Exclusions, TheEditorsCountMatchesTheScan) {
    MakeSource(dir);
    const ExcludeRules rules = RulesFor({"*.tmp"}, {"cache/"});
    const auto count = CountExclusions(fs, app.opt, dir / "s", rules, {});
    ASSERT_TRUE(count);
    EXPECT_EQ(count->excluded, 4);                   // a.tmp, keep.tmp, cache/, sub/cache/
    EXPECT_EQ(count->excluded + count->listed, 17);  // all but what the two caches hold
    EXPECT_FALSE(Listed("s/cache"));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(CountExclusions(fs, app.opt, dir / "s", rules, stop.get_token()));
}

}  // namespace
}  // namespace zd
