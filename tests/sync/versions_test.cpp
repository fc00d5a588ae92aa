// What a run keeps of what it replaces or deletes, how long, and what it does where it cannot.
#include "sync/versions.h"

#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/formatting.h"
#include "platform/faulty_filesystem.h"
#include "sync/taskrun.h"
#include "tests/support/test_home.h"
#include "tests/support/test_mounts.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

namespace fs = std::filesystem;

// Entries are taken as unchanged by size and time, so the tests write kT on both sides for a file
// that must stay and a later time for one that must be replaced.
constexpr long long kT = 1700000000;                // an even second
constexpr std::uintmax_t kBigFileBytes = 10000000;  // copied by a thread of its own

// Each test lays out a source s and its copy d/s, runs the task and then looks in three places:
// the copy, the run's folder under d/.versions/s, and the counts and text of the history entry.
class Versions : public test::SyncFixture {
  public:
    // Runs s into d with versions kept for a month; the run's history entry.
    const AListZadany& Run(int days = 30) {
        // The task is built by hand instead of being queued. AnalizZadan has to come first,
        // because it finds what there is to do and SyncZadan then carries that out on the same
        // object. The new history entry is the last one in LisZadany, so a test that calls Run
        // twice must take the result of the second call.
        QueuedRun t;
        t.Otkuda = dir / "s";
        t.Kuda = dir / "d";
        t.keepVersionsDays = days;
        std::string result;
        EXPECT_TRUE(AnalizZadan(app, t, "", result)) << result;
        SyncZadan(app, t, PassStart::Scheduled);
        return *app.LisZadany.back();
    }
    // The name comes from the clock at the moment of this call, not from the run itself. Call it
    // before the clock is moved on, or it names a folder that no run has made.
    std::string RunFolder() const { return "d/.versions/s/" + RunFolderName(clock.Now()); }
    // Every file below rel, relative to it.
    std::set<std::string> Files(const std::string& rel) const {
        // Folders are left out, so an empty folder does not show in a comparison of two sets. A
        // path that does not exist gives an empty set instead of an exception, and the + 1 drops
        // the slash after the prefix.
        std::set<std::string> out;
        if (!fs::exists(dir / rel)) return out;
        for (const auto& e : fs::recursive_directory_iterator(dir / rel))
            if (!e.is_directory()) out.insert(e.path().native().substr((dir / rel).size() + 1));
        return out;
    }
    // The time is set after the writing, since writing the text would put the current time back.
    void Write(const std::string& rel, const std::string& text, long long mtime) {
        dir.Write(rel, text);
        dir.SetMtime(rel, mtime);
    }
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
    // The search resumes one character after each hit. The tests use the count to see that a
    // message appears exactly once, which a plain find could not tell.
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(Versions, ReplacedAndDeletedEntriesMoveIntoTheRunFolder) {
    // The file named same is equal in text and time on both sides, so it must neither be copied
    // nor turn up among the versions.
    Write("s/same", "same", kT);
    Write("s/changed", "new text", kT + 10);
    Write("s/sub/inner", "new inner", kT + 10);
    Write("d/s/same", "same", kT);
    Write("d/s/changed", "old good", kT);
    Write("d/s/sub/inner", "old inner", kT);
    Write("d/s/extra", "extra", kT);
    Write("d/s/gone/x", "x", kT);
    Write("d/s/gone/y/z", "zz", kT);

    const AListZadany& h = Run();

    EXPECT_EQ(Files("d/s"), Files("s"));
    EXPECT_EQ(Read("d/s/changed"), "new text");
    // Paths inside the run folder are those the entries had below d/s, so sub/inner and gone/y/z
    // keep their folders.
    EXPECT_EQ(Files(RunFolder()),
              (std::set<std::string>{"changed", "sub/inner", "extra", "gone/x", "gone/y/z"}));
    EXPECT_EQ(Read(RunFolder() + "/changed"), "old good");
    EXPECT_EQ(Read(RunFolder() + "/sub/inner"), "old inner");
    // The folder went whole: it, its subfolder and its two files.
    EXPECT_EQ(h.kept, 2 + 1 + 4);
    // The sizes of "old good", "old inner", "extra", "x" and "zz": 25 bytes in all. Folders add to
    // the number of entries but not to the bytes.
    EXPECT_EQ(h.keptBytes, 8 + 9 + 5 + 1 + 2);
    EXPECT_TRUE(h.Sboi.empty());
    // The history text and the popup report must both give the total of 7 entries.
    EXPECT_NE(h.Puti.find("сохранено в версиях = 7"), std::string::npos) << h.Puti;
    EXPECT_NE(app.LisVspOkn.back().find("сохранено в версиях = 7"), std::string::npos)
        << app.LisVspOkn.back();

    // The versions folder lies beside the copy: the next run has nothing to do.
    QueuedRun again;
    // A fresh task, so that its counts come from the second analysis alone. If .versions were
    // taken for part of the copy, its files would be counted here as extra.
    again.Otkuda = dir / "s";
    again.Kuda = dir / "d";
    std::string result;
    ASSERT_TRUE(AnalizZadan(app, again, "", result));
    EXPECT_EQ(again.kud + again.kei + again.kzm, 0);
    SyncZadan(app, again, PassStart::Scheduled);
}

TEST_F(Versions, AFileBrokenInTheSourceIsFoundIntactInTheVersions) {
    Write("s/report.txt", "the good report", kT);
    Run();
    Write("s/report.txt", "\x00\x00garbage", kT + 3600);  // the user broke it
    // One second is the step of the folder names, so the second run gets a name of its own and
    // RunFolder() below refers to that run.
    clock.Set(clock.Now() + 1);
    const AListZadany& h = Run();
    EXPECT_EQ(Read("d/s/report.txt"), Read("s/report.txt"));
    EXPECT_EQ(Read(RunFolder() + "/report.txt"), "the good report");
    EXPECT_EQ(h.kept, 1);
}

// Copy-only-files mode gathers the files into Kuda itself: a big file that takes the place of
// one of its name keeps the old one in <Kuda>/.versions/<source name>/, which the gathered
// files never touch.
TEST_F(Versions, CopyOnlyFilesModeKeepsBesideTheGatheredFiles) {
    app.opt.CopyOnlyFiles = true;
    dir.Write("s/sub/big.bin", "new");
    // Growing the file to exactly kBigFileBytes is enough to have it copied as a big one, without
    // writing ten million bytes from the test.
    fs::resize_file(dir / "s/sub/big.bin", kBigFileBytes);
    dir.Write("d/big.bin", "the old big file");
    const AListZadany& h = Run();
    EXPECT_EQ(fs::file_size(dir / "d/big.bin"), kBigFileBytes);
    EXPECT_EQ(Read(RunFolder() + "/big.bin"), "the old big file");
    EXPECT_EQ(h.kept, 1);
    // Cutting two characters removes the leading "d/", because Files gives paths relative to d.
    // The comparison also shows that no numbered second big.bin was made.
    EXPECT_EQ(Files("d"), (std::set<std::string>{"big.bin", RunFolder().substr(2) + "/big.bin"}));
}

TEST_F(Versions, WithoutDaysNothingIsKept) {
    Write("s/changed", "new", kT + 10);
    Write("d/s/changed", "old", kT);
    Write("d/s/extra", "extra", kT);
    // With 0 days both the replaced and the extra file go for good, and not even an empty
    // .versions folder is made.
    const AListZadany& h = Run(0);
    EXPECT_EQ(Files("d/s"), Files("s"));
    EXPECT_FALSE(Exists("d/.versions"));
    EXPECT_EQ(h.kept, 0);
}

TEST_F(Versions, RunFolderNamesAndTimes) {
    // The name holds whole seconds, so reading it back gives exactly the moment it was made from.
    // A number after a further underscore is accepted and does not alter the time.
    const TDateTime when = EncodeDateTime({2026, 12, 17, 2, 11, 28});
    EXPECT_EQ(RunFolderName(when), "2026-12-17_02-11-28");
    EXPECT_EQ(RunFolderTime("2026-12-17_02-11-28"), when);
    EXPECT_EQ(RunFolderTime("2026-12-17_02-11-28_2"), when);
    // Refused in turn: a seconds field one digit short, month 13, a space for the underscore, a
    // suffix without a number, a letter after the time, and a plain name.
    for (const char* other : {"2026-12-17_02-11-2", "2026-13-17_02-11-28", "2026-12-17 02-11-28",
                              "2026-12-17_02-11-28_", "2026-12-17_02-11-28x", "notes"})
        EXPECT_FALSE(RunFolderTime(other)) << other;
}

TEST_F(Versions, RetentionByRunTimeAndSize) {
    const TDateTime now = EncodeDateTime({2026, 12, 17, 12, 0, 0});
    // Run folders by age in days, each holding a file of 100 bytes; the mtimes say nothing.
    const double ages[] = {400, 30.01, 29.99, 10, 0.5};
    const auto name = [&](double age) { return RunFolderName(now - age); };
    struct Case {
        const char* what;
        std::int32_t days;
        std::int64_t cap;
        double current;  // age of the run's own folder (-1: none)
        std::set<double> left;
    };
    // A cap of 0 sets no limit. With 250 bytes, the runs aged 29.99, 10 and 0.5 days hold 300, so
    // the oldest goes and 200 remain. With a limit of 1 day the 10-day folder stays only because
    // it is named as the current one.
    const Case cases[] = {
        {"past 30 days", 30, 0, -1, {29.99, 10, 0.5}},
        {"past 1 day", 1, 0, -1, {0.5}},
        {"a cap of 250 bytes after 30 days", 30, 250, -1, {10, 0.5}},
        {"the run's own folder stays", 1, 0, 10, {10, 0.5}},
        {"a cap below two runs keeps only the run's own", 365, 150, 0.5, {0.5}},
    };
    for (const Case& c : cases) {
        // Pruning deletes folders, so each case starts from the full set again.
        fs::remove_all(dir / "v");
        for (const double age : ages)
            Write("v/" + name(age) + "/f", std::string(100, 'x'), kT);
        Write("v/notes/f", "not a run folder", kT);
        const std::string current = c.current < 0 ? "" : name(c.current);
        PruneVersions(app, dir / "v", now, c.days, c.cap, current);
        // The folder notes has no run time in its name, so it must outlive every case, whatever
        // the age limit or the cap.
        std::set<std::string> expected{"notes/f"};
        for (const double age : c.left)
            expected.insert(name(age) + "/f");
        EXPECT_EQ(Files("v"), expected) << c.what;
    }
}

TEST_F(Versions, RetentionFollowsOnlyACompletedRun) {
    FaultyFileSystem faulty;
    testFs.Use(&faulty);
    // At 40 days this folder is past the 30 that Run asks for, so only the failure of the first
    // run can explain that it is still there.
    const std::string old = "d/.versions/s/" + RunFolderName(clock.Now() - 40) + "/f";
    Write(old, "old version", kT);
    Write("s/new", "new", kT);
    faulty.FailCopy(1, FaultyFileSystem::CopyStep::Write, EIO);
    EXPECT_FALSE(Run().Sboi.empty());
    EXPECT_TRUE(Exists(old)) << "a failed run removed versions";
    faulty.Clear();
    EXPECT_TRUE(Run().Sboi.empty());
    EXPECT_FALSE(Exists(old));
}

TEST_F(Versions, WhereTheyCannotBeKeptTheRunGoesOnWithoutThem) {
    // The move aside is refused by an injected error, by a real second file system mounted on
    // .versions, or because .versions is a symbolic link leading out of the copy.
    enum class Way { Refused, OtherFileSystem, Symlink };
    FaultyFileSystem faulty;
    testFs.Use(&faulty);
    for (const Way way : {Way::Refused, Way::OtherFileSystem, Way::Symlink}) {
        fs::remove_all(dir / "d");
        fs::remove_all(dir / "elsewhere");
        Write("s/changed", "new", kT + 10);
        Write("d/s/changed", "old", kT);
        Write("d/s/extra1", "e1", kT);
        Write("d/s/extra2", "e2", kT);
        Write("d/s/gone/x", "x", kT);
        std::unique_ptr<test::TestMount> mount;
        // One faulty file system serves all three turns, so the other two set 0 here and meet only
        // the obstacle they build themselves.
        faulty.RefuseMoveAside(way == Way::Refused ? EXDEV : 0);
        if (way == Way::OtherFileSystem) {
            dir.Mkdir("d/.versions");
            std::string why;
            mount =
                test::TestMount::Make(test::DriveKind::Tmpfs, dir / "d/.versions", dir.path(), why);
            // A machine that cannot mount makes the test fail with the reason, but the symbolic
            // link is still tried.
            if (!mount) {
                ADD_FAILURE() << "no tmpfs: " << why;
                continue;
            }
        }
        if (way == Way::Symlink) {
            dir.Mkdir("elsewhere");
            fs::create_directory_symlink(dir / "elsewhere", dir / "d/.versions");
        }
        const AListZadany& h = Run();
        EXPECT_EQ(Files("d/s"), Files("s")) << static_cast<int>(way);
        EXPECT_EQ(Read("d/s/changed"), "new");
        // Being unable to keep versions is not a failed operation: the entries are replaced or
        // deleted all the same and Sboi stays empty.
        EXPECT_EQ(h.kept, 0);
        EXPECT_TRUE(h.Sboi.empty());
        // Four entries would have gone to the versions (changed, extra1, extra2 and gone), yet the
        // message comes once in the run's text and once in the popup.
        EXPECT_EQ(Occurrences(h.Puti, "не удалось сохранить версии"), 1u) << h.Puti;
        EXPECT_EQ(Occurrences(app.LisVspOkn.back(), "не удалось сохранить версии"), 1u)
            << app.LisVspOkn.back();
        // Nothing may be written through the link into the folder it points to.
        EXPECT_TRUE(Files("elsewhere").empty());
        if (mount) {
            // Nothing tried after the first refusal, and no empty run folder left there.
            EXPECT_TRUE(fs::is_empty(dir / "d/.versions/s"));
            mount.reset();
        }
    }
}

// Where versions cannot be kept, the trash setting decides: what would have gone to the
// versions goes to the trash, nothing is erased.
TEST_F(Versions, WhereTheyCannotBeKeptTheTrashTakesThem) {
    FaultyFileSystem faulty;
    testFs.Use(&faulty);
    // The refusal holds for the whole run, so both the extra file and the extra folder have to
    // take the other way.
    faulty.RefuseMoveAside(EXDEV);
    app.opt.UdalvKorzin = true;
    Write("s/same", "same", kT);
    Write("d/s/same", "same", kT);
    Write("d/s/old", "o", kT);
    Write("d/s/olddir/inner", "i", kT);
    const AListZadany& h = Run();
    EXPECT_EQ(Files("d/s"), Files("s"));
    EXPECT_TRUE(h.Sboi.empty());
    EXPECT_EQ(h.kept, 0);
    // The trash keeps entries under their own names in its files folder, and an extra folder
    // arrives there with its contents.
    const std::string files = test::TestHome::DataHome() + "/Trash/files/";
    EXPECT_TRUE(fs::exists(files + "old"));
    EXPECT_TRUE(fs::exists(files + "olddir/inner"));
    EXPECT_EQ(Occurrences(h.Puti, "не удалось сохранить версии"), 1u) << h.Puti;
}

}  // namespace
}  // namespace zd
