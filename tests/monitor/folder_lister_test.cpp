// The folder lister on real temporary folders: what one listing holds and in which order, which
// disk changes become which row changes, the roots, and going away with work in flight. A
// mirror of the rows, kept only from the events, must always match the lister's cache: that is
// what a model over it relies on.
#include "browser/monitor/folder_lister.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/monitor/monitor_fixture.h"
#include "tests/support/test_mounts.h"
#include "tests/support/unprivileged.h"

namespace zd::test {
namespace {

namespace fs = std::filesystem;

// Letter case aside, as strcasecmp orders.
std::string CaseInsensitiveKey(const std::string& name) {
    // Keys compare byte by byte, so digits are not read as numbers: "c10" sorts before "c9"
    // because '1' is less than '9'. The cast to unsigned char below is needed because tolower is
    // undefined for negative char values, which UTF-8 names can contain.
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// A null folder, one the lister does not hold, gives an empty list, so callers can pass the result
// of Find straight in.
std::vector<std::string> Names(const CachedFolder* folder) {
    std::vector<std::string> names;
    if (folder)
        for (const ListedEntry& e : folder->entries)
            names.push_back(e.name);
    return names;
}

// The fixture stands between the lister and its user. What the lister posts goes through Post,
// which passes it to the queue or holds it back. The lister's events come in pairs of calls:
// Before sees an event while the mirror still has the old rows, After sees it once the cache has
// the new ones. Both write a line to `events` and edit `mirror`, and TearDown compares the mirror
// with the cache. Tests mostly change the disk, then call Expect to run the queue and match the
// lines.
class ListerTest : public ::testing::Test {
  protected:
    // Also called by hand in a test that needs a new lister for each of its cases. It replaces the
    // lister only; `mirror`, `events` and `hold_` keep what they had.
    void SetUp() override {
        ListerObserver observer;
        observer.before = [this](const ListerEvent& e) { Before(e); };
        observer.after = [this](const ListerEvent& e) { After(e); };
        lister = std::make_unique<FolderLister>(
            [this](std::function<void()> fn) { Post(std::move(fn)); },
            NameOrder{CaseInsensitiveKey}, observer);
    }
    // A test that has already reset the lister has no cache left to compare with, hence the early
    // return.
    void TearDown() override {
        if (!lister) return;
        for (const auto& [folder, rows] : mirror)
            EXPECT_EQ(rows, Names(lister->Find(folder))) << folder;
    }

    // The folder's rows once its listing and probes are in.
    void OpenAndSettle(const std::string& folder) {
        lister->Open(folder);
        // Find is dereferenced at once, so this relies on Open having made the cache entry before
        // anything is run from the queue.
        ASSERT_TRUE(queue.RunUntil([&] { return lister->Find(folder)->complete; }));
        queue.Drain();
        // Drops the "Listed" and "Subfolders" lines of the opening, so the next Expect sees only
        // what the test does afterwards. The mirror keeps its rows.
        events.clear();
    }
    // Waits for `count` events, then for stragglers.
    void Expect(const std::vector<std::string>& expected) {
        // The result is not checked because a timeout shows up as a difference in the comparison
        // below, with the lines that did come. With nothing expected the condition holds at once,
        // and it is Drain that brings out an unwanted event.
        queue.RunUntil([&] { return events.size() >= expected.size(); });
        queue.Drain();
        EXPECT_EQ(events, expected);
        events.clear();
    }
    // The temporary folder itself becomes "." and what is below it loses the prefix. Other paths
    // stay as they are, so the roots' folder "" gives an empty word and two spaces in a row, as in
    // "Removed  /path". The "/" in the prefix keeps a sibling whose name merely starts the same
    // from matching.
    std::string Rel(const std::string& path) const {
        if (path == dir.path()) return ".";
        return path.starts_with(dir.path() + "/") ? path.substr(dir.path().size() + 1) : path;
    }
    const ListedEntry& EntryOf(const std::string& folder, const std::string& name) const {
        // A negative row turns into a huge index through the cast, so at() throws instead of
        // returning some other entry.
        return lister->Find(folder)->entries.at(
            static_cast<std::size_t>(lister->RowOf(folder, name)));
    }

    // Once armed, what the first worker to post then posts later is held back until released:
    // the rest of a listing comes after what the watch told meanwhile.
    void HoldTheListing() {
        // Post takes the same mutex, since the lister's workers call it from their own threads.
        const std::lock_guard lock(hold_.mutex);
        hold_.armed = true;
    }
    // Whether a call was held back within `timeout`.
    bool Held(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        // The sleep stands in the loop's step, which runs after the body's lock is released, so a
        // worker can get into Post between two looks. The list is looked at before the clock, so
        // even a zero timeout checks once.
        for (;; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
            const std::lock_guard lock(hold_.mutex);
            if (!hold_.calls.empty()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
        }
    }
    void Release() {
        const std::lock_guard lock(hold_.mutex);
        hold_.armed = false;
        // The held calls are queued under the lock, in the order they were made. A worker calling
        // Post meanwhile waits for the mutex, so its newer call cannot overtake them.
        for (auto& call : hold_.calls)
            queue.Post(std::move(call));
        hold_.calls.clear();
    }

    TempDir dir;
    CallQueue queue;
    std::unique_ptr<FolderLister> lister;
    // One line per change: the kind, the folder as Rel gives it, then a name or a count, such as
    // "Added in new" or "Arrived . 1". A rename has both names, "Renamed in a z".
    std::vector<std::string> events;
    std::map<std::string, std::vector<std::string>> mirror;

  private:
    struct {
        std::mutex mutex;
        bool armed = false;
        // Set once, by the first post after arming, and not cleared by Release. Arming a second
        // time in the same test would hold back this same thread from its very first call.
        std::optional<std::thread::id> from;
        std::vector<std::function<void()>> calls;
    } hold_;

    void Post(std::function<void()> fn) {
        {
            const std::lock_guard lock(hold_.mutex);
            // The call that sets `from` still goes through to the queue. If that worker posts
            // three calls, the first is delivered and the second and third are held, while other
            // threads' calls pass freely.
            if (hold_.armed && !hold_.from) {
                hold_.from = std::this_thread::get_id();
            } else if (hold_.armed && hold_.from == std::this_thread::get_id()) {
                hold_.calls.push_back(std::move(fn));
                return;
            }
        }
        queue.Post(std::move(fn));
    }
    // Reads the lister's cache, so it is right only in After, when the new row is already there.
    // Before takes its names from the mirror instead.
    std::string NameAt(const ListerEvent& e, int row) const {
        return lister->Find(e.folder)->entries.at(static_cast<std::size_t>(row)).name;
    }
    void Before(const ListerEvent& e) {
        auto& rows = mirror[e.folder];
        switch (e.kind) {
            case ListerEventKind::Removed:
                // The name comes from the mirror, so a wrong row number from the lister shows up
                // as a wrong name in the line, or as an exception from at() when it is out of
                // range.
                events.push_back("Removed " + Rel(e.folder) + " " +
                                 rows.at(static_cast<std::size_t>(e.row)));
                rows.erase(rows.begin() + e.row);
                break;
            // A rename is done in two halves: the old row is taken out here and the new one put in
            // by After. With rows a, b and a renamed to z, this leaves b, and After inserts z at
            // new row 1. So newRow counts places after the removal.
            case ListerEventKind::Renamed:
                events.push_back("Renamed " + Rel(e.folder) + " " +
                                 rows.at(static_cast<std::size_t>(e.row)));
                rows.erase(rows.begin() + e.row);
                break;
            case ListerEventKind::Gone:
                EXPECT_EQ(static_cast<std::size_t>(e.count), rows.size());
                events.push_back("Gone " + Rel(e.folder));
                mirror.erase(e.folder);
                break;
            default:
                break;
        }
    }
    void After(const ListerEvent& e) {
        // Comes before the lookup below, because operator[] would put back an empty entry for the
        // folder that Before has just erased.
        if (e.kind == ListerEventKind::Gone) return;
        auto& rows = mirror[e.folder];
        switch (e.kind) {
            case ListerEventKind::Listed:
                // The one place where the mirror is copied whole from the cache; after this, it
                // changes only by the rows the events name.
                rows = Names(lister->Find(e.folder));
                EXPECT_EQ(static_cast<std::size_t>(e.count), rows.size());
                events.push_back("Listed " + Rel(e.folder));
                break;
            case ListerEventKind::Arrived:
                // Inserting one by one works only if the rows are places in the finished list, in
                // rising order. For a, c with b and d arriving at rows 1 and 3, b goes in at 1
                // first, which makes 3 the right place for d.
                for (const int row : e.rows)
                    rows.insert(rows.begin() + row, NameAt(e, row));
                events.push_back("Arrived " + Rel(e.folder) + " " + std::to_string(e.rows.size()));
                break;
            case ListerEventKind::Added:
                rows.insert(rows.begin() + e.row, NameAt(e, e.row));
                events.push_back("Added " + Rel(e.folder) + " " + NameAt(e, e.row));
                break;
            case ListerEventKind::Renamed:
                rows.insert(rows.begin() + e.newRow, NameAt(e, e.newRow));
                // Finishes the line Before began, so nothing may be added to `events` between the
                // two halves of a rename.
                events.back() += " " + NameAt(e, e.newRow);
                break;
            case ListerEventKind::Subfolders:
                // No rows move here; each row whose subfolder state changed gets its own line.
                for (const int row : e.rows)
                    events.push_back("Subfolders " + Rel(e.folder) + " " + NameAt(e, row));
                break;
            default:
                break;
        }
    }
};

TEST_F(ListerTest, ListsFoldersAndFolderLinksInNameOrderWithWhatIsBelowThem) {
    for (const char* folder : {"b", "A", "c10", "c9", ".hidden", "A/x", "b/.only"})
        dir.Mkdir(folder);
    dir.Write("file", "");
    fs::create_directory_symlink(dir / "A", dir / "toA");
    fs::create_symlink(dir / "file", dir / "toFile");
    fs::create_symlink(dir / "nowhere", dir / "broken");

    lister->Open(dir.path());
    ASSERT_TRUE(queue.RunUntil([&] { return lister->Find(dir.path())->complete; }));
    // The plain file, the link to it, the broken link and the hidden folder are left out, while
    // the link to a folder is listed like a folder.
    EXPECT_EQ(Names(lister->Find(dir.path())),
              (std::vector<std::string>{"A", "b", "c10", "c9", "toA"}));
    queue.Drain();
    EXPECT_EQ(EntryOf(dir.path(), "A").subfolders, Subfolders::Shown);
    // The only thing inside b is ".only", so b can be expanded when hidden folders are shown and
    // not otherwise, which the two MayExpand checks below pin down.
    EXPECT_EQ(EntryOf(dir.path(), "b").subfolders, Subfolders::HiddenOnly);
    EXPECT_FALSE(EntryOf(dir.path(), "b").MayExpand(false));
    EXPECT_TRUE(EntryOf(dir.path(), "b").MayExpand(true));
    EXPECT_EQ(EntryOf(dir.path(), "c9").subfolders, Subfolders::None);
    EXPECT_FALSE(EntryOf(dir.path(), "A").link);
    EXPECT_TRUE(EntryOf(dir.path(), "toA").link);
    EXPECT_EQ(EntryOf(dir.path(), "toA").subfolders, Subfolders::Shown);

    // A link lists its target.
    OpenAndSettle(dir / "toA");
    EXPECT_EQ(Names(lister->Find(dir / "toA")), std::vector<std::string>{"x"});

    events.clear();
    // Both the temporary folder and toA are open by now, but only the first has a hidden folder,
    // so one row arrives and toA reports nothing.
    lister->SetShowHidden(true);
    Expect({"Arrived . 1", "Subfolders . .hidden"});
    lister->SetShowHidden(false);
    Expect({"Removed . .hidden"});
}

TEST_F(ListerTest, DiskChangesBecomeRowChanges) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
        std::vector<std::string> events;
    };
    const auto mkdir = [](const char* rel) { return [rel](const TempDir& d) { d.Mkdir(rel); }; };
    const auto move = [](const char* from, const char* to) {
        return [from, to](const TempDir& d) { fs::rename(d / from, d / to); };
    };
    // Every case starts from in/a, in/b/only and out/o with just "in" open. That is why a move to
    // or from "out" is seen as a plain removal or addition, and why a new file or hidden folder
    // must give no event at all.
    const Case cases[] = {
        {"a folder made", mkdir("in/new"), {"Added in new"}},
        {"a folder removed", [](const TempDir& d) { fs::remove(d / "in/a"); }, {"Removed in a"}},
        {"renamed in place", move("in/a", "in/z"), {"Renamed in a z"}},
        {"moved out", move("in/a", "out/a"), {"Removed in a"}},
        {"moved in", move("out/o", "in/o"), {"Added in o"}},
        {"a file made", [](const TempDir& d) { d.Write("in/file", ""); }, {}},
        {"a folder link made",
         [](const TempDir& d) { fs::create_directory_symlink(d / "out", d / "in/link"); },
         {"Added in link"}},
        {"a first subfolder", mkdir("in/a/sub"), {"Subfolders in a"}},
        {"the last subfolder gone",
         [](const TempDir& d) { fs::remove(d / "in/b/only"); },
         {"Subfolders in b"}},
        {"a hidden folder made", mkdir("in/.dot"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The rows of the previous case's lister would otherwise be compared with the new one's
        // cache.
        mirror.clear();
        for (const char* folder : {"in", "out", "out/o", "in/a", "in/b", "in/b/only"})
            dir.Mkdir(folder);
        OpenAndSettle(dir / "in");
        c.change(dir);
        Expect(c.events);
        // Called by hand so that the mirror is checked for each case while its lister still
        // exists.
        TearDown();
        // The lister goes before the folders do, so clearing up is not reported as changes. After
        // the last case this also makes the framework's own TearDown return early.
        lister.reset();
        fs::remove_all(dir / "in");
        fs::remove_all(dir / "out");
    }
}

TEST_F(ListerTest, AnOpenFolderThatGoesTakesWhatIsOpenInsideIt) {
    dir.Mkdir("in/a/deep");
    OpenAndSettle(dir / "in");
    OpenAndSettle(dir / "in/a");
    OpenAndSettle(dir / "in/a/deep");
    dir.Mkdir("out");
    fs::rename(dir / "in/a", dir / "out/a");
    // The deepest open folder goes first and the row in the parent last, so a model never holds an
    // open folder whose parent row has already gone.
    Expect({"Gone in/a/deep", "Gone in/a", "Removed in a"});
    EXPECT_EQ(lister->Find(dir / "in/a"), nullptr);

    // A renamed folder's open inside is no longer open (its paths changed).
    dir.Mkdir("in/r/s");
    queue.Drain();
    OpenAndSettle(dir / "in/r");
    fs::rename(dir / "in/r", dir / "in/q");
    // The new path in/q is not opened in place of in/r; the folder is closed first and then only
    // its row is renamed.
    Expect({"Gone in/r", "Renamed in r q"});

    // Closed, a folder reports nothing more.
    lister->Close(dir / "in");
    Expect({"Gone in"});
    dir.Mkdir("in/later");
    Expect({});
}

TEST_F(ListerTest, RootsKeepTheirOrderAndFollowTheirSubfolders) {
    dir.Mkdir("r2");
    dir.Mkdir("r1/x");
    lister->SetRoots({dir / "r2", dir / "r1"});
    // Roots are rows of the folder "" with their full paths as names. They are there without
    // running the queue, and r2 stays before r1, where sorting would have swapped them.
    EXPECT_EQ(Names(lister->Find("")), (std::vector<std::string>{dir / "r2", dir / "r1"}));
    queue.Drain();
    EXPECT_EQ(EntryOf("", dir / "r1").subfolders, Subfolders::Shown);
    EXPECT_EQ(EntryOf("", dir / "r2").subfolders, Subfolders::None);
    events.clear();
    dir.Mkdir("r2/y");
    Expect({"Subfolders  " + dir / "r2"});
    lister->SetRoots({dir / "r1"});
    Expect({"Removed  " + dir / "r2"});
}

TEST_F(ListerTest, ChangesToldByTheProgramAreReadAgain) {
    dir.Mkdir("in");
    OpenAndSettle(dir / "in");
    // Made with the watch gone (as by a run the monitor missed): only the hint shows it.
    lister->Close(dir / "in");
    mirror.clear();
    OpenAndSettle(dir / "in");
    dir.Mkdir("in/made");
    // The hint names the new folder itself, and what has to appear is its row in the open parent.
    lister->Changed(dir / "in/made");
    queue.RunUntil([&] { return lister->RowOf(dir / "in", "made") >= 0; });
    EXPECT_GE(lister->RowOf(dir / "in", "made"), 0);
}

TEST_F(ListerTest, AMountThatNoLongerAnswersHoldsUpNothingElse) {
    dir.Mkdir("scratch/inside");
    dir.Mkdir("dead");
    dir.Mkdir("live/x");
    std::string why;
    auto mount = TestMount::Make(DriveKind::Bindfs, dir / "dead", dir / "scratch", why);
    if (!mount) GTEST_SKIP() << why;
    const pid_t server = mount->BindfsServer();
    ASSERT_GT(server, 0);
    // The stopped server leaves the mount in place but answers no request, so a call that reaches
    // it blocks.
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // what the kernel cached runs out
    lister->Open(dir / "dead");
    lister->Open(dir / "live");
    EXPECT_TRUE(queue.RunUntil([&] { return lister->Find(dir / "live")->listed; },
                               std::chrono::seconds(10)));
    EXPECT_FALSE(lister->Find(dir / "dead")->listed);
    // Has to come before SIGCONT: a server that runs again would answer the stuck call, and the
    // test would no longer show that the destructor does not wait for it.
    lister.reset();  // returns, leaving the stuck worker behind
    mirror.clear();
    ::kill(server, SIGCONT);
}

TEST(ListerDisk, UnreadableFoldersSayWhy) {
    TempDir dir;
    dir.Mkdir("shut/inside");
    ASSERT_EQ(::chmod((dir / "shut").c_str(), 0), 0);
    // Root may read a folder whatever its mode, so the check runs as an unprivileged user. Both
    // error numbers come back in one string, "13 13" on Linux, the first from Probe's entry and
    // the second returned by ReadFolder.
    const ChildResult child = RunAsNobody([&] {
        ListedEntry entry{.name = "shut"};
        Probe(dir / "shut", entry);
        std::vector<ListedEntry> entries;
        const std::atomic<bool> stop{false};
        return std::to_string(entry.error) + " " +
               std::to_string(ReadFolder(dir / "shut", entries, stop));
    });
    ::chmod((dir / "shut").c_str(), 0755);
    // The mode is restored before this way out, so the temporary folder can be removed after a
    // skip as well.
    if (!child.ran) GTEST_SKIP() << child.why;
    EXPECT_EQ(child.text, std::to_string(EACCES) + " " + std::to_string(EACCES));
}

// A big folder shows its first rows while the rest is still read; the rest arrives in parts
// merged into their places, and what changes on the disk meanwhile is neither lost nor shown
// twice, whichever comes first: the part that read a name or the watch's word on it.
TEST_F(ListerTest, ABigFolderArrivesInPartsAndKeepsWhatChangesMeanwhile) {
    std::vector<std::string> expected;
    for (int i = 0; i < 12000; ++i) {
        // Every third name has a small letter: n0, N1, N2, n3. An order that minded case would
        // part the two groups instead of mixing them.
        const std::string name = (i % 3 ? "N" : "n") + std::to_string(i);
        dir.Mkdir("big/" + name);
        expected.push_back(name);
    }
    const std::string big = dir / "big";
    // Armed before Open, so that the first part of the listing is the call let through and the
    // later parts are held.
    HoldTheListing();
    lister->Open(big);
    ASSERT_TRUE(queue.RunUntil([&] { return lister->Find(big)->listed; }));
    EXPECT_LT(lister->Find(big)->entries.size(), 1000u);  // the first part only
    EXPECT_EQ(events, std::vector<std::string>{"Listed big"});
    ASSERT_TRUE(Held());  // the rest is read

    const auto gone = [&](const std::string& name) { std::erase(expected, name); };
    for (const char* name : {"n0", "N11999", "n6000", "N4"}) {
        fs::remove(dir / ("big/" + std::string(name)));
        gone(name);
    }
    fs::rename(dir / "big/N5", dir / "big/renamed");
    gone("N5");
    // Renaming onto an empty folder replaces it, so N7 goes and n9 stays as a single row. In all,
    // 12000 names lose four removed ones, N5 and N7, and gain the four below, leaving 11998.
    fs::rename(dir / "big/N7", dir / "big/n9");  // over a name that was there
    gone("N7");
    for (const char* name : {"new", "a-first", "zz-last", "renamed"}) {
        // "renamed" is already on the disk from the rename above and only has to be added to the
        // expected names.
        if (name != std::string("renamed")) dir.Mkdir("big/" + std::string(name));
        expected.push_back(name);
    }
    // The keys are made by the same function the fixture gives the lister, so "a-first" comes
    // first and "new" follows the numbered names, as digits sort before letters.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return EntryLess({.name = a, .key = CaseInsensitiveKey(a)},
                         {.name = b, .key = CaseInsensitiveKey(b)});
    });
    // What the watch tells is in before the rest of the listing, which read the old names.
    queue.RunUntil([&] {
        return lister->RowOf(big, "new") >= 0 && lister->RowOf(big, "renamed") >= 0 &&
               lister->RowOf(big, "zz-last") >= 0 && lister->RowOf(big, "a-first") >= 0;
    });
    queue.Drain();
    Release();
    ASSERT_TRUE(queue.RunUntil([&] { return lister->Find(big)->complete; }));
    queue.Drain();
    EXPECT_EQ(Names(lister->Find(big)), expected);
    // Probes made while parts still waited found their rows all the same.
    const auto probed = [&] {
        const auto& entries = lister->Find(big)->entries;
        return std::none_of(entries.begin(), entries.end(), [](const ListedEntry& e) {
            return e.subfolders == Subfolders::Unknown;
        });
    };
    EXPECT_TRUE(queue.RunUntil(probed));
    // Only a lower bound, enough to show that the rest came in more than one part without fixing
    // the size of a part.
    EXPECT_GE(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.starts_with("Arrived big"); }),
              2);
}

TEST_F(ListerTest, GoesAwayWhileListingAndProbing) {
    for (int i = 0; i < 1000; ++i)
        dir.Mkdir("big/" + std::to_string(i));
    lister->Open(dir / "big");
    // Waits for the first rows and not for `complete`, so that the lister is destroyed while work
    // may still be under way.
    queue.RunUntil([&] { return lister->Find(dir / "big")->listed; });
    lister.reset();  // probes and watches in flight
    mirror.clear();
    // What was posted before it went is dropped; the sanitizer runs catch any use of it.
    queue.Drain();
}

}  // namespace
}  // namespace zd::test
