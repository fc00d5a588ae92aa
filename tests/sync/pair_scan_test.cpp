// The side-by-side scan: on its pruned trees the walks find what they find on whole ones, and
// the trees hold only what the walks act on.
#include "sync/pair_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "platform/linux_filesystem.h"
#include "sync/listings_ahead.h"
#include "sync/scan.h"
#include "sync/taskrun.h"
#include "sync/walks.h"
#include "tests/platform/fs_test_util.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

constexpr long long kT = 1700000000;  // an even second

// The real file system, where the folders named in `failing` cannot be listed.
class FailingListings : public LinuxFileSystem {
  public:
    DirListing ListFolder(const std::string& folder) override {
        if (!failing.contains(folder)) return LinuxFileSystem::ListFolder(folder);
        DirListing out;
        out.error = EIO;
        return out;
    }
    std::set<std::string> failing;
};

// What the counting walks found, as text, and what the scan held.
struct Outcome {
    std::vector<std::string> plan;  // act, path, sizes and time of each entry, in walk order
    std::vector<std::string> failures;
    std::int64_t counts[8] = {};  // kud, kei, kzm, their bytes, the files left out and bytes
    std::int64_t total = 0;       // RazmerVsego
    std::int64_t listed = 0;      // RazmerSkan
    bool whole = false;
    std::size_t held = 0;  // entries of both trees at every depth

    bool operator==(const Outcome& o) const {
        return plan == o.plan && failures == o.failures &&
               std::equal(counts, counts + 8, o.counts) && total == o.total && listed == o.listed &&
               whole == o.whole;
    }
};

std::size_t Held(const SpisokFiles& list) {
    std::size_t n = list.size();
    for (const AListFiles& e : list)
        if (e.Papka) n += Held(*e.Papka);
    return n;
}

class PairScan : public test::SyncFixture {
  public:
    PairScan() { testFs.Use(&fs); }

    void File(const std::string& rel, const std::string& content, long long mtime = kT) {
        dir.Write(rel, content);
        dir.SetMtime(rel, mtime);
    }
    // Gives every folder below rel the time kT, as a run leaves the folders of a copy.
    void FolderTimes(const std::string& rel) {
        if (!Exists(rel)) return;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir / rel))
            if (e.is_directory() && !e.is_symlink())
                dir.SetMtime(e.path().string().substr(dir.path().size() + 1), kT);
    }
    // Scans s against its copy d, pruned or whole, and runs the three counting walks.
    Outcome Analyse(bool pruned) {
        QueuedRun t;
        SpisokFiles sl, dl;
        SpisokSboev failures;
        const std::string src = dir / "s", dst = dir / "d";
        const bool copy = Exists("d");
        Outcome out;
        if (pruned) {
            out.whole = SkanParu(app, src, copy ? &dst : nullptr, sl, dl, failures);
        } else {
            out.whole = SkanPapki(app, src, sl, nullptr, false, &failures);
            if (copy) out.whole = SkanPapki(app, dst, dl, nullptr, true, &failures) && out.whole;
        }
        out.listed = app.run.RazmerSkan;
        out.held = Held(sl) + Held(dl);
        app.run.RazmerVsego = 0;
        const auto walks = [&](QueuedRun& into, Rezhim mode) {
            UdalLishnie(app, into, {}, mode, &dl, &sl);
            CopyNovye(app, into, {}, {}, mode, &dl, &sl);
            ZamenIzmen(app, into, {}, {}, mode, &dl, &sl);
        };
        walks(t, Rezhim::Schet);
        QueuedRun listed;
        walks(listed, Rezhim::Plan);
        EXPECT_EQ(listed.kud + listed.kei + listed.kzm, t.kud + t.kei + t.kzm)
            << "listing counts what counting does";
        for (const PunktPlana& p : listed.Plan) {
            out.plan.push_back(std::to_string(static_cast<int>(p.act)) + " " + listed.Plan.Path(p) +
                               " " + std::to_string(p.entry->Size) + " " +
                               std::to_string(p.entry->Mtime) + " " +
                               (p.target ? std::to_string(p.target->Size) : "-"));
        }
        for (const FailedOp& f : failures)
            out.failures.push_back(f.path + " | " + f.op + " | " + f.error);
        const std::int64_t counts[] = {t.kud,    t.kei,    t.kzm,     t.kudRzm,
                                       t.keiRzm, t.kzmRzm, t.leftOut, t.leftOutBytes};
        std::copy(std::begin(counts), std::end(counts), out.counts);
        out.total = app.run.RazmerVsego;
        return out;
    }

    FailingListings fs;
};

TEST_F(PairScan, WalksFindOnThePrunedTreesWhatTheyFindOnWholeOnes) {
    struct Case {
        const char* what;
        std::function<void(PairScan&)> setup;
        std::size_t held;       // entries the pruned trees keep
        bool ownTimes = false;  // the case sets the folders' times itself
    };
    const std::string mib(1048576, 'm');
    const auto same = [](PairScan& w, const std::string& rel, const std::string& content) {
        w.File("s/" + rel, content);
        w.File("d/" + rel, content);
    };
    const Case cases[] = {
        {"identical trees",
         [&](PairScan& w) {
             for (const char* f : {"a/1", "a/b/2", "c/3", "top"})
                 same(w, f, f);
             w.dir.Mkdir("s/empty");
             w.dir.Mkdir("d/empty");
         },
         0},
        {"a changed file deep in an identical tree: its folders stay",
         [&](PairScan& w) {
             for (const char* f : {"a/x", "a/b/y", "a/b/c/z", "top", "other/o"})
                 same(w, f, "same");
             w.File("s/a/b/c/f", "new", kT + 10);
             w.File("d/a/b/c/f", "old");
         },
         8},
        {"extra and new entries stay whole",
         [&](PairScan& w) {
             same(w, "keep", "k");
             same(w, "sub/keep", "k");
             w.File("d/extra.txt", "xx");
             w.File("d/sub/ex/1", "1");
             w.File("d/sub/ex/deeper/2", "22");
             w.File("s/new.txt", "n");
             w.File("s/sub/nd/1", "1");
             w.dir.Mkdir("s/sub/nd/empty");
         },
         11},
        {"names that differ in letter case",
         [&](PairScan& w) {
             w.File("s/a.txt", "12");
             w.File("d/A.TXT", "123");
         },
         2},
        {"a file and a folder of one name, both ways",
         [&](PairScan& w) {
             w.File("s/n", "file");
             w.File("d/n/inside", "i");
             w.File("s/m/inside", "i");
             w.File("d/m", "file");
         },
         6},
        {"files the size limit leaves out",
         [&](PairScan& w) {
             w.app.opt.NoCopyZamen = true;
             w.app.opt.NoCopyZamenI = 1;
             w.File("s/grew", mib + "more", kT + 10);  // its copy is an older, smaller version
             w.File("d/grew", "old");
             w.File("s/shrank", "now small", kT + 10);  // its copy is left out: replaced
             w.File("d/shrank", mib);
             w.File("s/big-new", mib);
             w.File("d/big-extra", mib);
             w.File("d/big-under-a-folder", mib);
             w.dir.Mkdir("s/big-under-a-folder");
         },
         8},  // the ones left out stay, to be counted as such
        {"folders of equal contents and different times",
         [&](PairScan& w) {
             same(w, "a/1", "1");
             same(w, "a/b/2", "2");
             w.FolderTimes("s");
             w.FolderTimes("d");
             w.dir.SetMtime("d/a/b", kT + 100);
         },
         4, true},
        {"hidden folders",
         [&](PairScan& w) {
             w.File("s/.h/x", "x");
             w.File("d/.h/y", "y");
             same(w, "v", "v");
         },
         0},
        {"folders that cannot be listed, on either side",
         [&](PairScan& w) {
             w.File("s/u/x", "x");
             w.File("d/u/x", "old");
             w.File("d/u/deeper/y", "y");
             w.File("s/v/y", "y");
             w.File("d/v/y", "y");
             w.File("s/both/z", "z");
             w.File("d/both/z", "z");
             w.File("d/both/w", "w");
             w.fs.failing = {w.dir / "s/u", w.dir / "d/v", w.dir / "s/both", w.dir / "d/both"};
         },
         10},
        {"the temporary file of a killed copy",
         [&](PairScan& w) {
             same(w, "f", "f");
             w.File("d/.zelvo-tmp-0123456789abcdef", "half a copy");
         },
         0},
        {"no copy yet",
         [&](PairScan& w) {
             w.File("s/a/1", "1");
             w.File("s/2", "2");
         },
         3},
        {"a copy that cannot be listed",
         [&](PairScan& w) {
             w.File("s/a/1", "1");
             w.File("d/a/1", "1");
             w.fs.failing = {w.dir / "d"};
         },
         2},
        {"a source that cannot be listed",
         [&](PairScan& w) {
             w.File("s/1", "1");
             w.File("d/2", "2");
             w.fs.failing = {w.dir / "s"};
         },
         1},
    };
    for (const bool randomOrder : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (randomOrder ? ", random order" : ""));
            std::filesystem::remove_all(dir / "s");
            std::filesystem::remove_all(dir / "d");
            app.opt = {};
            app.opt.CopyRandonFiles = randomOrder;
            fs.failing.clear();
            c.setup(*this);
            if (!c.ownTimes) {
                FolderTimes("s");
                FolderTimes("d");
            }
            Outcome pruned = Analyse(true);
            Outcome whole = Analyse(false);
            EXPECT_EQ(pruned.held, c.held);
            if (randomOrder) {
                std::sort(pruned.plan.begin(), pruned.plan.end());
                std::sort(whole.plan.begin(), whole.plan.end());
            }
            EXPECT_TRUE(pruned == whole);
            EXPECT_EQ(pruned.plan, whole.plan);
            EXPECT_EQ(pruned.failures, whole.failures);
            EXPECT_FALSE(Exists("d/.zelvo-tmp-0123456789abcdef"));
        }
    }
}

// Random tree pairs over a few names (so that names meet as files, folders and both), with
// equal and changed files, files the size limit leaves out and folders of differing times.
TEST_F(PairScan, RandomTreePairsGiveWhatWholeTreesGive) {
    std::mt19937 rng(17);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::function<void(const std::string&, int)> fill = [&](const std::string& rel,
                                                                  int depth) {
        for (const char* name : {"a", "b", "B", "c.txt"}) {
            const std::string s = "s/" + rel + name, d = "d/" + rel + name;
            const long long t = kT + 2 * pick(2);
            const std::size_t size = pick(4) == 0 ? 1048576 : 1 + static_cast<std::size_t>(pick(2));
            switch (pick(depth < 3 ? 8 : 5)) {
                case 0:
                    File(s, std::string(size, 'x'), t);
                    break;
                case 1:
                    File(d, std::string(size, 'x'), t);
                    break;
                case 2:  // both, equal or not in time and size
                    File(s, std::string(size, 'x'), t);
                    File(d, std::string(pick(3) ? size : size + 1, 'x'), pick(3) ? t : t + 2);
                    break;
                case 3: {  // a file against a folder
                    const bool fileInSource = pick(2);
                    File(fileInSource ? s : d, "f", t);
                    dir.Mkdir(fileInSource ? d : s);
                    break;
                }
                case 4:
                    break;
                default:  // a folder on one side or both
                    if (pick(4)) dir.Mkdir(s);
                    if (pick(4)) dir.Mkdir(d);
                    fill(rel + name + "/", depth + 1);
            }
        }
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        dir.Mkdir("s");
        dir.Mkdir("d");
        fill("", 0);
        FolderTimes("s");
        FolderTimes("d");
        if (pick(3) == 0) dir.SetMtime("d", kT + 10);
        app.opt.NoCopyZamen = pick(2);
        app.opt.NoCopyZamenI = 1;
        const Outcome pruned = Analyse(true);
        const Outcome whole = Analyse(false);
        EXPECT_EQ(pruned.plan, whole.plan);
        EXPECT_TRUE(pruned == whole);
        EXPECT_LE(pruned.held, whole.held);
    }
}

TEST_F(PairScan, MountInsideTheCopyIsReportedInItsPlace) {
    File("s/a/1", "1");
    File("s/mnt/x", "x");
    File("s/z/2", "2");
    File("d/a/1", "1");
    dir.Mkdir("d/mnt");
    File("d/z/2", "2");
    test::TmpfsMount mount(dir / "d/mnt");
    if (!mount.ok()) GTEST_SKIP() << mount.why();
    fs.failing = {dir / "d/a", dir / "d/z"};  // failures before and after the mount's
    const Outcome pruned = Analyse(true);
    const Outcome whole = Analyse(false);
    EXPECT_TRUE(pruned == whole);
    ASSERT_EQ(pruned.failures.size(), 3u);
    EXPECT_TRUE(std::any_of(pruned.failures.begin(), pruned.failures.end(), [](const auto& f) {
        return f.find("another file system is mounted here") != std::string::npos;
    }));
}

TEST_F(PairScan, TheCopyIsListedWithTheOptionsOfTheRun) {
    File("s/.hidden/x", "x");
    File("d/.hidden/x", "x");
    File("d/.hidden/extra", "e");
    Options options = app.opt;
    options.PokCopySkrytiPap = true;  // the settings page may have changed app.opt meanwhile
    const RunOptions run(options);
    const Outcome o = Analyse(true);
    EXPECT_EQ(o.counts[0], 1);  // the extra file in the hidden folder, and nothing new
    EXPECT_EQ(o.counts[1], 0);
}

TEST_F(PairScan, ListingsAheadComeWholeAndInTheirPlace) {
    // Folders of different sizes, asked for all at once: some are listed by the thread, some
    // by the taker itself, some by the taker while it waits for another.
    std::vector<std::string> folders;
    for (int i = 0; i < 120; ++i) {
        const std::string rel = "d/f" + std::to_string(i);
        for (int k = 0; k <= i % 7; ++k)
            File(rel + "/" + std::to_string(k), std::string(static_cast<std::size_t>(i), 'x'));
        folders.push_back(dir / rel);
    }
    ListingsAhead ahead(app, 0, 1);
    std::vector<ListingsAhead::Ticket> tickets;
    for (const std::string& f : folders)
        tickets.push_back(ahead.Ask(f));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const ListedFolder listed = ahead.Take(tickets[i]);
        ASSERT_TRUE(listed.ok()) << i;
        ASSERT_EQ(listed.entries.size(), i % 7 + 1) << i;
        EXPECT_EQ(listed.bytes, static_cast<std::int64_t>(i * (i % 7 + 1))) << i;
    }
}

class PrunedRun : public PairScan {
  public:
    // Analyses and runs s into d/s as a scheduled pass; the run's history entry comes back.
    const AListZadany& Mirror() {
        app.opt.PokPreduprOkn = false;
        QueuedRun& t = AnalyseAgain();
        SyncZadan(app, t, false, false);
        return *app.LisZadany.back();
    }
    // Analyses s into d/s after dropping the queued tasks of earlier calls, which hold the copy.
    QueuedRun& AnalyseAgain() {
        {
            std::lock_guard lock(app.listMutex);
            app.LisZapusk.clear();
        }
        QueuedRun& t = Queue("s", "d");
        std::string result;
        AnalizZadan(app, t, "", result);
        return t;
    }
    long long Time(const std::string& rel) const {
        struct stat st {};
        stat((dir / rel).c_str(), &st);
        return st.st_mtim.tv_sec;
    }
};

TEST_F(PrunedRun, NothingToDoHoldsNothingAndAChangeHoldsItsPath) {
    for (int i = 0; i < 20; ++i)
        File("s/a/b/c/f" + std::to_string(i), "same");
    File("s/a/x", "x");
    File("s/other/y", "y");
    FolderTimes("s");
    Mirror();
    QueuedRun& noop = AnalyseAgain();
    EXPECT_EQ(noop.kud + noop.kei + noop.kzm, 0);
    EXPECT_TRUE(noop.LisO->empty());
    EXPECT_TRUE(noop.LisK->empty());
    EXPECT_TRUE(PlanZadachi(app, noop).empty());

    File("s/a/b/c/f7", "changed", kT + 10);
    QueuedRun& t = AnalyseAgain();
    EXPECT_EQ(t.kzm, 1);
    for (const SpisokFiles* list : {t.LisO.get(), t.LisK.get()}) {
        std::vector<std::string> path;
        while (list && !list->empty()) {
            ASSERT_EQ(list->size(), 1u);
            path.emplace_back(list->front().Name);
            list = list->front().Papka.get();
        }
        EXPECT_EQ(path, (std::vector<std::string>{"a", "b", "c", "f7"}));
    }
}

TEST_F(PrunedRun, FoldersTheRunWroteIntoOrThatDifferGetTheirTimes) {
    File("s/a/x", "x");
    File("s/b/y", "y");
    File("s/c/z", "z");
    FolderTimes("s");
    Mirror();
    File("s/a/x", "changed", kT + 10);
    dir.SetMtime("s/a", kT);
    dir.SetMtime("d/s/c", kT + 100);
    dir.SetMtime("d/s/b", kT);
    const AListZadany& h = Mirror();
    EXPECT_NE(h.Puti.find("заменено = 1"), std::string::npos) << h.Puti;
    EXPECT_EQ(Read("d/s/a/x"), "changed");
    EXPECT_EQ(Time("d/s/a"), kT);  // written into, then given its time back
    EXPECT_EQ(Time("d/s/c"), kT);  // its time differed
    EXPECT_EQ(Time("d/s/b"), kT);  // left as it was
}

}  // namespace
}  // namespace zd
