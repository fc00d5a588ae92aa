/*
 * Checks how a copy is made to match its source by deleting what is extra, adding what is new and
 * replacing what has changed. The steps are first tried in counting mode on two scanned lists,
 * then on real files through Mirror, which queues a task, analyses it and runs it. The analysis
 * must precede the run, because it leaves the lists and counts the run works from. File systems
 * that fail, slow down, stop the run or record threads are put in through testFs, and results are
 * read from the files, the history entry, the popup report and the progress values.
 */
#include "sync/walks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/faulty_filesystem.h"
#include "platform/linux_filesystem.h"
#include "platform/temp_names.h"
#include "sync/fileops.h"
#include "sync/scan.h"
#include "sync/taskrun.h"
#include "tests/support/test_home.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

// Times are compared in steps of two seconds. From an even start, kT and kT + 1 share a step,
// while kT + 1 and kT + 2 do not.
constexpr long long kT = 1700000000;  // an even second

// Source and copy are s and d for Count, which compares the two folders directly, but s and d/s
// for Mirror, since a task puts the source folder itself into its destination.
class Walks : public test::SyncFixture {
  public:
    // Scans s and d and runs the three walks in counting mode.
    QueuedRun Count() {
        // Counting works from the two lists alone, so the walks get empty paths. The destination
        // list goes before the source list in each call. The walks add their findings to t, and
        // the sizes also to app.run.RazmerVsego.
        QueuedRun t;
        SpisokFiles src, dst;
        SkanPapki(app, dir / "s", src, nullptr);
        SkanPapki(app, dir / "d", dst, nullptr);
        UdalLishnie(app, t, {}, Rezhim::Schet, &dst, &src);
        CopyNovye(app, t, {}, {}, Rezhim::Schet, &dst, &src);
        ZamenIzmen(app, t, {}, {}, Rezhim::Schet, &dst, &src);
        return t;
    }
    void File(const std::string& rel, const std::string& content, long long mtime = kT) {
        // Writing sets the current time, so the wanted one has to be put on afterwards.
        dir.Write(rel, content);
        dir.SetMtime(rel, mtime);
    }
    // Runs the queued task from "s" into "d" as a scheduled pass.
    AListZadany& Mirror() {
        // The task just queued is the last in LisZapusk, and its history entry becomes the last in
        // LisZadany. A test that needs to change something between the analysis and the run
        // repeats these steps itself instead of calling this.
        app.opt.PokPreduprOkn = false;
        Queue("s", "d");
        std::string result;
        QueuedRun& t = *app.LisZapusk.back();
        AnalizZadan(app, t, "", result);
        SyncZadan(app, t, false, false);
        return *app.LisZadany.back();
    }
};

TEST_F(Walks, CountingFindsExtraNewAndChanged) {
    // The counts kud, kei and kzm are entries to delete, to add and to replace, folders included.
    // The three Rzm fields are the bytes of each in the same order.
    struct Case {
        const char* what;
        std::function<void(Walks&)> setup;
        int kud, kei, kzm;
        std::int64_t kudRzm, keiRzm, kzmRzm;
    };
    const Case cases[] = {
        {"letter case differs",
         [](Walks& w) {
             // Names that differ in case are different files: the 3 bytes of A.TXT are to be
             // deleted and the 2 bytes of a.txt added.
             w.File("s/a.txt", "12");
             w.File("d/A.TXT", "123");
         },
         1, 1, 0, 3, 2, 0},
        {"one second apart on the same two-second step",
         [](Walks& w) {
             w.File("s/f", "x", kT);
             w.File("d/f", "x", kT + 1);
         },
         0, 0, 0, 0, 0, 0},
        {"one second apart across a step",
         [](Walks& w) {
             w.File("s/f", "x", kT + 1);
             w.File("d/f", "x", kT + 2);
         },
         0, 0, 1, 0, 0, 1},
        {"an empty new folder",
         [](Walks& w) {
             // A folder is an entry of its own without bytes, so one entry is new and the sizes
             // stay 0.
             w.dir.Mkdir("s/empty");
             w.dir.Mkdir("d");
         },
         0, 1, 0, 0, 0, 0},
        {"an extra folder of two folders and five files",
         [](Walks& w) {
             // The folders x and x/y and five files make 7 entries, and five times "abc" makes 15
             // bytes.
             w.dir.Mkdir("s");
             for (const char* f : {"d/x/1", "d/x/2", "d/x/3", "d/x/y/4", "d/x/y/5"})
                 w.File(f, "abc");
         },
         7, 0, 0, 15, 0, 0},
        {"a destination folder named like a source file",
         [](Walks& w) {
             // The folder in the way counts as a deletion, and the file that takes its place as a
             // replacement of 4 bytes, not as a new file.
             w.File("s/n", "data");
             w.dir.Mkdir("d/n");
         },
         1, 0, 1, 0, 0, 4},
        {"a destination file named like a source folder",
         [](Walks& w) {
             // Here the old file's 3 bytes are deleted, and the folder with the file inside it
             // counts as two new entries of 4 bytes, with no replacement.
             w.File("s/n/inside", "data");
             w.File("d/n", "old");
         },
         1, 2, 0, 3, 4, 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        c.setup(*this);
        // The walks add to this total, so without the reset each case would also carry the bytes
        // of the ones before it.
        app.run.RazmerVsego = 0;
        const QueuedRun t = Count();
        EXPECT_EQ(t.kud, c.kud) << c.what;
        EXPECT_EQ(t.kei, c.kei) << c.what;
        EXPECT_EQ(t.kzm, c.kzm) << c.what;
        EXPECT_EQ(t.kudRzm, c.kudRzm) << c.what;
        EXPECT_EQ(t.keiRzm, c.keiRzm) << c.what;
        EXPECT_EQ(t.kzmRzm, c.kzmRzm) << c.what;
        // One total serves all three walks, so it must equal the sum of their separate sizes.
        EXPECT_EQ(app.run.RazmerVsego, c.kudRzm + c.keiRzm + c.kzmRzm) << c.what;
    }
}

TEST_F(Walks, ApplyingMakesTheCopyIdentical) {
    File("s/keep", "same");
    File("s/changed", "new content", kT + 10);
    File("s/new/deep/file", "n");
    // A line break, a backslash and a byte that is not valid UTF-8: names have to pass through as
    // plain bytes, without being decoded or escaped.
    File("s/odd name\n\\ with bytes \xff", "odd");
    // 255 bytes is the usual Linux limit for one name, so a temporary name made by lengthening
    // this one would be refused.
    File("s/" + std::string(255, 'L'), "long");
    symlink("keep", (dir / "s/link").c_str());
    File("d/s/keep", "same");
    File("d/s/changed", "old");
    File("d/s/extra/x", "1");
    File("d/s/extra-file", "22");
    const AListZadany& h = Mirror();
    EXPECT_EQ(Read("d/s/changed"), "new content");
    EXPECT_EQ(Read("d/s/new/deep/file"), "n");
    EXPECT_EQ(Read("d/s/odd name\n\\ with bytes \xff"), "odd");
    EXPECT_EQ(Read("d/s/" + std::string(255, 'L')), "long");
    char target[16] = {};
    // The result is the length of "keep", the link's own text. The link is copied as a link, not
    // replaced by the file it points to.
    EXPECT_EQ(readlink((dir / "d/s/link").c_str(), target, sizeof target), 4);
    EXPECT_FALSE(Exists("d/s/extra"));
    EXPECT_FALSE(Exists("d/s/extra-file"));
    struct stat st;
    ASSERT_EQ(stat((dir / "d/s/changed").c_str(), &st), 0);
    // The copy takes over the source's time. Without that, the second analysis below would see the
    // file as changed again.
    EXPECT_EQ(st.st_mtim.tv_sec, kT + 10);
    EXPECT_TRUE(h.Sboi.empty());
    // A second run finds nothing to do.
    Queue("s", "d");
    // Analysis alone is enough to show that the copy matches, because all three counts must come
    // out as 0.
    std::string result;
    AnalizZadan(app, *app.LisZapusk.back(), "", result);
    EXPECT_EQ(app.LisZapusk.back()->kud + app.LisZapusk.back()->kei + app.LisZapusk.back()->kzm, 0);
}

TEST_F(Walks, ExtraFolderGoesWithReadOnlyFilesButNotWhatLinksPointTo) {
    File("s/f", "x");
    File("d/s/f", "x");
    File("d/s/extra/ro", "r");
    chmod((dir / "d/s/extra/ro").c_str(), 0444);
    // For an ordinary user, removing an entry needs write permission on the folder that holds it.
    // The folder's mode is therefore the real obstacle here, more than that of the file.
    chmod((dir / "d/s/extra").c_str(), 0555);
    File("outside/precious", "keep me");
    // The link is itself an extra entry and must be removed, but the walk must not go through it
    // and empty the folder outside.
    symlink((dir / "outside").c_str(), (dir / "d/s/extra/link").c_str());
    Mirror();
    EXPECT_FALSE(Exists("d/s/extra"));
    EXPECT_EQ(Read("outside/precious"), "keep me");
}

// Records which thread each copy ran on.
class ThreadRecordingFs : public LinuxFileSystem {
  public:
    OpResult CopyFile(const std::string& s, const std::string& t, const CopyOptions& o) override {
        // The thread is noted before the copy starts, so a failed copy would be recorded too.
        // Nothing locks the vector, so this class is for runs that make one copy at a time.
        threads.push_back(std::this_thread::get_id());
        return LinuxFileSystem::CopyFile(s, t, o);
    }
    std::vector<std::thread::id> threads;
};

TEST_F(Walks, BigFilesAreCopiedInTheirOwnThread) {
    // The two sizes lie on either side of the limit: 9999999 bytes are still copied on the calling
    // thread, 10000000 already on another.
    for (const auto& [name, size] : {std::pair{"small", 9999999}, std::pair{"big", 10000000}}) {
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        File(std::string("s/") + name, std::string(static_cast<std::size_t>(size), 'b'));
        ThreadRecordingFs fs;
        testFs.Use(&fs);
        const AListZadany& h = Mirror();
        ASSERT_EQ(fs.threads.size(), 1u) << name;
        EXPECT_EQ(fs.threads[0] == std::this_thread::get_id(), size < 10000000) << name;
        EXPECT_EQ(Read(std::string("d/s/") + name).size(), static_cast<std::size_t>(size));
        EXPECT_NE(h.Puti.find("добавлено = 1"), std::string::npos) << h.Puti;
    }
}

// Stops the run as soon as a big copy starts, so the copy sees the stop between chunks.
class StopOnCopyFs : public LinuxFileSystem {
  public:
    explicit StopOnCopyFs(App& a) : app(a) {}
    OpResult CopyFile(const std::string& s, const std::string& t, const CopyOptions& o) override {
        // A copy that can be cancelled is given a cancel option, and that is how a big one is told
        // apart here. Clearing SyncIdet before the real copy begins means that the copy itself has
        // to notice the stop.
        if (o.cancel) app.run.SyncIdet = false;
        return LinuxFileSystem::CopyFile(s, t, o);
    }
    App& app;
};

TEST_F(Walks, StoppedBigCopyLeavesTheOldTargetAndUncountsItsSize) {
    // 12582912 bytes are above the limit for a separate thread and long enough for the copy to
    // look for a stop before it is done.
    const std::string big(12 * 1024 * 1024, 'n');
    File("s/big", big, kT + 100);
    File("d/s/big", "old version");
    StopOnCopyFs fs(app);
    testFs.Use(&fs);
    const AListZadany& h = Mirror();
    EXPECT_EQ(Read("d/s/big"), "old version");
    // The analysis had put the whole 12582912 bytes into the total. A stopped copy takes its size
    // out again, so nothing is left.
    EXPECT_EQ(app.run.RazmerVsego, 0);
    EXPECT_NE(h.Puti.find("Синхронизация прервана"), std::string::npos) << h.Puti;
    EXPECT_NE(h.Puti.find("заменено = 0"), std::string::npos) << h.Puti;
    // The only name in the folder is the old file's, so the half-written temporary copy is gone as
    // well.
    for (const auto& e : std::filesystem::directory_iterator(dir / "d/s"))
        EXPECT_EQ(e.path().filename(), "big");
}

TEST_F(Walks, PauseHoldsTheRunAndAbortEndsIt) {
    File("s/a", "1");
    File("s/b", "2");
    app.run.PauzaVse = true;
    int ticks = 0;
    // The paused run keeps calling onProcess while it waits, and that is the test's only chance to
    // act. Ending the pause on the third call shows that the run waited through more than one.
    bridge.onProcess = [&] {
        if (++ticks == 3) {
            EXPECT_FALSE(Exists("d/s/a"));  // held before the first file
            app.run.PauzaVse = false;
        }
    };
    Mirror();
    EXPECT_TRUE(Exists("d/s/a") && Exists("d/s/b"));

    std::filesystem::remove_all(dir / "d");
    app.run.PauzaVse = true;
    ticks = 0;
    // The pause is still on when the abort comes, so the waiting loop has to watch for the abort
    // too, or this test would never end.
    bridge.onProcess = [&] {
        if (++ticks == 3) app.run.PrervatVse = true;
    };
    Queue("s", "d");
    std::string result;
    QueuedRun& t = *app.LisZapusk.back();
    AnalizZadan(app, t, "", result);
    // CopyNovye is called here without SyncZadan, so the test has to mark the run as going on
    // itself. With the flag false the walk would see a stopped run, and neither the pause nor the
    // abort would be tested.
    app.run.SyncIdet = true;
    CopyNovye(app, t, dir / "s", dir / "d/s", Rezhim::Primen, t.LisK.get(), t.LisO.get());
    EXPECT_FALSE(Exists("d/s/a"));
    EXPECT_EQ(t.kei, 2);  // the analysed count; nothing was copied
    app.run.PauzaVse = false;
    app.run.PrervatVse = false;
}

TEST_F(Walks, FailuresAreRecordedAndLeaveTargetsWhole) {
    // The four files meet four different errors: a replacement that cannot be written, one that
    // cannot be renamed into place, a source that vanishes and an extra file that cannot be
    // removed.
    File("s/full", std::string(100000, 'f'), kT + 10);
    File("d/s/full", "previous");
    File("s/renamed", "r", kT + 10);
    File("d/s/renamed", "previous");
    File("s/gone", "g");
    File("d/s/locked", "l");
    FaultyFileSystem fs;
    fs.VanishBeforeCopy("gone");
    fs.RefuseRemoval("locked");
    testFs.Use(&fs);
    app.opt.PokPreduprOkn = false;
    Queue("s", "d");
    std::string result;
    QueuedRun& t = *app.LisZapusk.back();
    AnalizZadan(app, t, "", result);
    // Copies run in list order: "gone" is new (copied first), then the two replacements.
    fs.FailCopy(2, FaultyFileSystem::CopyStep::Write, ENOSPC);
    // At the rename step the new text has already been written under a temporary name, so both the
    // old target and the clearing away of that temporary file are put to the test.
    fs.FailCopy(3, FaultyFileSystem::CopyStep::Rename, EIO);
    SyncZadan(app, t, false, false);
    const AListZadany& h = *app.LisZadany.back();
    EXPECT_EQ(Read("d/s/full"), "previous");
    EXPECT_EQ(Read("d/s/renamed"), "previous");
    EXPECT_TRUE(Exists("d/s/locked"));
    EXPECT_FALSE(Exists("d/s/gone"));
    // One failure for each of the four files: an error does not end the run, and none is recorded
    // twice.
    ASSERT_EQ(h.Sboi.size(), 4u) << h.Puti;
    std::string errors;
    for (const auto& f : h.Sboi)
        errors += f.op + ":" + f.error + "\n";
    EXPECT_NE(errors.find(strerror(ENOSPC)), std::string::npos) << errors;
    EXPECT_NE(errors.find(strerror(EACCES)), std::string::npos) << errors;
    EXPECT_NE(errors.find(strerror(ENOENT)), std::string::npos) << errors;
    EXPECT_NE(errors.find(strerror(EIO)), std::string::npos) << errors;
    // Each names the path its step acted on: the source it could not read, otherwise the copy.
    std::set<std::string> paths;
    for (const auto& f : h.Sboi)
        paths.insert(f.op + " " + f.path);
    // The slash binds tighter than the plus, so each path is joined to dir first and the name of
    // the step is put in front of it.
    EXPECT_EQ(paths, (std::set<std::string>{"open " + dir / "s/gone", "write " + dir / "d/s/full",
                                            "rename " + dir / "d/s/renamed",
                                            "unlink " + dir / "d/s/locked"}));
    // Neither the refused deletion nor the failed copies count.
    EXPECT_NE(h.Puti.find("удалено = 0"), std::string::npos) << h.Puti;
    EXPECT_NE(h.Puti.find("добавлено = 0, заменено = 0"), std::string::npos) << h.Puti;
    for (const auto& e : std::filesystem::directory_iterator(dir / "d/s"))
        EXPECT_FALSE(IsTempName(e.path().filename().string())) << e.path();
    // The popup report counts them.
    ASSERT_FALSE(app.LisVspOkn.empty());
    EXPECT_NE(app.LisVspOkn.back().find("<b>Ошибок: 4</b>"), std::string::npos)
        << app.LisVspOkn.back();
}

// New folders copied side by side by helper threads end as one thread would leave them: the
// same copy, counts and failures in the same order (each folder's "gone" vanishes before its
// copy), and every helper is back.
TEST_F(Walks, NewFoldersCopiedSideBySideEndAsOneThreadWould) {
    FaultyFileSystem fs;
    testFs.Use(&fs);
    // The outcome is a single text made of the history text, the failures in their recorded order
    // and the paths of the copy. Comparing two such texts therefore also compares the order of the
    // failures.
    const auto run = [&](int threads) {
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        File("s/top", "t");
        for (const std::string a : {"a", "b", "c", "d", "e"})
            for (const std::string b : {"x", "y"}) {
                File("s/" + a + "/" + b + "/f", a + b);
                File("s/" + a + "/" + b + "/gone", "g");
            }
        dir.Mkdir("s/e/empty");
        // Both calls share one file system, so the faults of the first are cleared before the same
        // one is set again.
        fs.Clear();
        fs.VanishBeforeCopy("gone");
        app.copyThreads = threads;
        const AListZadany& h = Mirror();
        std::string outcome = h.Puti + "\n";
        for (const FailedOp& f : h.Sboi)
            outcome += f.path + " " + f.op + "\n";
        // The order in which a folder is read is not fixed, so the paths are sorted through a set.
        // The failures above are deliberately left unsorted.
        std::set<std::string> copy;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "d"))
            copy.insert(e.path().string());
        for (const std::string& path : copy)
            outcome += path + "\n";
        return outcome;
    };
    // The new files are top and ten named f. The new folders are the five outer ones, the ten
    // inside them and e/empty.
    const std::string alone = run(1);
    // 11 files and 16 folders; 10 files vanished.
    EXPECT_NE(alone.find("добавлено = 27"), std::string::npos) << alone;
    EXPECT_EQ(run(4), alone);
    // The count of helpers at work must be back at 0 once the run has ended, whichever thread
    // finished last.
    EXPECT_EQ(app.run.CopyHelpers, 0);
}

TEST_F(Walks, DeletionsCountOnlyWhatIsGone) {
    // Here kud and kudRzm are what the report must give as deleted, less whatever is still there.
    // With the 4-byte file refused, 4 entries and 9 bytes become 3 and 5. With locked refused,
    // only file and a are gone, 2 entries with 7 bytes, and the folder that could not be emptied
    // is the second failure.
    struct Case {
        const char* what;
        std::function<void(FaultyFileSystem&)> faults;
        int kud;
        std::int64_t kudRzm;
        std::size_t failures;
        bool trash = false;
    };
    // An extra file of 4 bytes beside an extra folder of two files (3 and 2 bytes): found
    // 4 entries (the folder, three files) with 9 bytes.
    const Case cases[] = {
        {"all deleted", [](FaultyFileSystem&) {}, 4, 9, 0},
        {"the extra file refused", [](FaultyFileSystem& fs) { fs.RefuseRemoval("file"); }, 3, 5, 1},
        // The folder's other file is gone; the refused one keeps the folder.
        {"a file in the folder refused", [](FaultyFileSystem& fs) { fs.RefuseRemoval("locked"); },
         2, 7, 2},
        // Its own deletion failed, the folder's deletion took it after all.
        {"a file in the folder refused once",
         [](FaultyFileSystem& fs) { fs.RefuseRemovalOnce("locked"); }, 4, 9, 0},
        // The folder goes to the trash as one item.
        {"every move to the trash refused",
         [](FaultyFileSystem& fs) {
             for (const char* name : {"file", "folder"})
                 fs.RefuseRemoval(name);
         },
         0, 0, 2, true},
    };
    for (const Case& c : cases) {
        // Only the copy has to be rebuilt for each case, since these runs leave the source as it
        // is.
        std::filesystem::remove_all(dir / "d");
        File("s/keep", "k");
        File("d/s/keep", "k");
        File("d/s/file", "1234");
        File("d/s/folder/a", "abc");
        File("d/s/folder/locked", "xy");
        FaultyFileSystem fs;
        c.faults(fs);
        testFs.Use(&fs);
        app.opt.UdalvKorzin = c.trash;
        const AListZadany& h = Mirror();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(h.Sboi.size(), c.failures);
        // The report leaves out the bracket with the size when it is 0. The comma that follows in
        // the search text closes the number, so that other digits or an unexpected size cannot
        // slip through.
        const std::string bytes =
            c.kudRzm ? "  ( " + std::to_string(c.kudRzm) + " байт )" : std::string();
        EXPECT_NE(h.Puti.find("удалено = " + std::to_string(c.kud) + bytes + ","),
                  std::string::npos)
            << h.Puti;
        // A failure may only be listed for something that is still there. In the case refused
        // once, the folder's deletion removed the file later, so its first failure must not
        // remain.
        for (const FailedOp& f : h.Sboi)
            EXPECT_TRUE(std::filesystem::exists(f.path)) << f.path;
    }
}

TEST_F(Walks, SizeLimitNeitherCopiesNorDeletesWhatItLeavesOut) {
    // Exactly 1048576 bytes, the size at which the limit set below begins to leave files out.
    const std::string mib(1048576, 'm');
    File("s/grew", mib + "more", kT + 10);  // its copy below the limit is an older version
    File("d/s/grew", "old copy");
    File("d/s/big-extra", mib);  // no source: left out, not extra
    File("s/big-new", mib);
    File("s/small", "s");
    File("d/s/small-extra", "x");
    app.opt.NoCopyZamen = true;
    // With the limit at 1, a file of exactly one mebibyte is already left out, as big-new and
    // big-extra show, and so is the slightly larger grew.
    app.opt.NoCopyZamenI = 1;
    const AListZadany& h = Mirror();
    EXPECT_EQ(Read("d/s/grew"), "old copy");
    EXPECT_TRUE(Exists("d/s/big-extra"));
    EXPECT_FALSE(Exists("d/s/big-new"));
    EXPECT_EQ(Read("d/s/small"), "s");
    EXPECT_FALSE(Exists("d/s/small-extra"));
    // The byte added is the file small and the byte deleted is small-extra. The files above the
    // limit appear in none of the counts.
    EXPECT_NE(h.Puti.find("удалено = 1  ( 1 байт ), добавлено = 1  ( 1 байт ), заменено = 0"),
              std::string::npos)
        << h.Puti;
}

TEST_F(Walks, IdenticalOnlyWhenNothingFailedAndNoFolderChanged) {
    // The value identical says whether the run's text may call the folders identical. Copying an
    // empty file still allows it, while a failed copy, or a folder made or removed, does not.
    struct Case {
        const char* what;
        std::function<void(Walks&, FaultyFileSystem&)> setup;
        bool identical;
    };
    const Case cases[] = {
        {"only an empty file copied", [](Walks& w, FaultyFileSystem&) { w.File("s/e", ""); }, true},
        {"a replacement of the same size failed",
         [](Walks& w, FaultyFileSystem& fs) {
             // Old and new text are both 3 bytes long, so a comparison of total sizes could not
             // tell that the replacement failed.
             w.File("s/f", "new", kT + 10);
             w.File("d/s/f", "old");
             fs.FailCopy(1, FaultyFileSystem::CopyStep::Rename, EIO);
         },
         false},
        {"an empty folder created", [](Walks& w, FaultyFileSystem&) { w.dir.Mkdir("s/new"); },
         false},
        {"an empty folder removed", [](Walks& w, FaultyFileSystem&) { w.dir.Mkdir("d/s/old"); },
         false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        File("s/keep", "k");
        File("d/s/keep", "k");
        FaultyFileSystem fs;
        c.setup(*this, fs);
        testFs.Use(&fs);
        const AListZadany& h = Mirror();
        // The presence of the phrase is compared with the expected value, so a phrase that is
        // missing fails the test just as a wrong one does.
        EXPECT_EQ(h.Puti.find("Папки идентичны") != std::string::npos, c.identical)
            << c.what << ": " << h.Puti;
    }
}

TEST_F(Walks, CopyOnlyFilesGathersIntoKudaAndNumbersClashes) {
    // In this mode the files of all subfolders land directly in d. A file of equal size and time
    // is not copied again, as with same.txt. A different one gets a number before its extension
    // and leaves the existing file alone, even when the source is newer, as with differs.txt.
    app.opt.CopyOnlyFiles = true;
    File("s/x.txt", "first", kT);  // a folder's own files come before its subfolders'
    File("s/b/x.txt", "second", kT + 10);
    File("d/same.txt", "same", kT);
    File("s/c/same.txt", "same", kT);
    File("d/differs.txt", "old", kT);
    File("s/differs.txt", "new!", kT + 20);
    File("d/s/stray", "not touched: the delete walk deletes nothing in this mode");
    Mirror();
    EXPECT_EQ(Read("d/x.txt"), "first");
    EXPECT_EQ(Read("d/x_1.txt"), "second");
    EXPECT_EQ(Read("d/same.txt"), "same");
    EXPECT_FALSE(Exists("d/same_1.txt"));
    EXPECT_EQ(Read("d/differs.txt"), "old");
    EXPECT_EQ(Read("d/differs_1.txt"), "new!");
    EXPECT_TRUE(Exists("d/s/stray"));
}

TEST_F(Walks, TrashReceivesDeletedEntries) {
    File("s/f", "x");
    File("d/s/f", "x");
    File("d/s/old", "o");
    File("d/s/olddir/inner", "i");
    app.opt.UdalvKorzin = true;
    const AListZadany& h = Mirror();
    EXPECT_FALSE(Exists("d/s/old"));
    EXPECT_FALSE(Exists("d/s/olddir"));
    EXPECT_TRUE(h.Sboi.empty());
    const std::string files = test::TestHome::DataHome() + "/Trash/files/";
    EXPECT_TRUE(std::filesystem::exists(files + "old"));
    // An extra folder goes as one item holding its files, counted as before.
    EXPECT_TRUE(std::filesystem::exists(files + "olddir/inner"));
    // The file inside the folder must not arrive as an item of its own, because restoring it would
    // then lose its place in olddir.
    EXPECT_FALSE(std::filesystem::exists(files + "inner"));
    // The entries counted are old, olddir and olddir/inner.
    EXPECT_NE(h.Puti.find("удалено = 3"), std::string::npos) << h.Puti;
}

// The report's lines count files; the folders a run made or removed are on a line of their own,
// however they went (one by one, to the trash whole, copied by helper threads). The history row
// counts entries, folders included.
TEST_F(Walks, ReportCountsFilesApartFromFolders) {
    struct Case {
        const char* what;
        bool trash;
        int threads;
    };
    const Case cases[] = {
        {"deleted one by one", false, 1},
        {"folders to the trash whole", true, 1},
        {"new folders copied by helpers", false, 4},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        // The popup reports pile up from run to run. Clearing them lets each case check that its
        // run adds exactly one.
        app.LisVspOkn.clear();
        File("s/kept", "k");
        File("s/n1/a", "aa");
        File("s/n1/b", "bb");
        File("s/n2/deep/c", "cc");  // 3 new folders, 3 new files
        File("d/s/kept", "k");
        File("d/s/old/x", "x");
        File("d/s/old/sub/y", "y");  // 2 extra folders, 2 extra files
        app.opt.UdalvKorzin = c.trash;
        app.copyThreads = c.threads;
        const AListZadany& h = Mirror();
        // The 4 deleted are two folders and two files of 1 byte each, and the 6 added are three
        // folders and three files of 2 bytes each.
        EXPECT_NE(h.Puti.find("удалено = 4  ( 2 байт ), добавлено = 6  ( 6 байт )"),
                  std::string::npos)
            << c.what << ": " << h.Puti;
        ASSERT_EQ(app.LisVspOkn.size(), 1u) << c.what;
        const std::string& report = app.LisVspOkn.back();
        // The same run as the popup tells it: 2 files deleted and 3 copied, with 3 folders made
        // and 2 removed given apart. The byte sums do not change, since folders have no bytes.
        EXPECT_NE(report.find("<br>Удалено файлов = 2  ( 2 байт )<br>Скопировано / заменено "
                              "файлов = 3 / 0  ( 6 байт )<br>Создано / удалено папок = 3 / 2"),
                  std::string::npos)
            << c.what << ": " << report;
    }
    app.opt.UdalvKorzin = false;
}

// Every label of a run names the run's history row, those of the helpers copying new folders
// too: a display of runs going on at once puts each file in its run's place.
TEST_F(Walks, ProgressLabelsNameTheirRun) {
    // Four new folders give the helper threads work, while the changed top and the extra file
    // bring in the replacing and the deleting walk, so labels come from all three.
    for (const std::string a : {"a", "b", "c", "d"})
        File("s/" + a + "/f", a);
    File("s/top", "t");
    File("d/s/top", "changed", kT + 10);
    File("d/s/extra", "e");
    app.copyThreads = 4;
    const AListZadany& h = Mirror();
    EXPECT_NE(h.Puti.find("удалено = 1"), std::string::npos) << h.Puti;
    // The set must hold this one history entry and nothing else. A label sent without its run, or
    // with another one, would show up as a further element.
    EXPECT_EQ(bridge.LabelRuns(), std::set<const AListZadany*>{&h});
}

// Copies slowly, chunk by chunk, as a big file on a slow disk.
class SlowChunksFs : public LinuxFileSystem {
  public:
    OpResult CopyFile(const std::string& s, const std::string& t, const CopyOptions& o) override {
        CopyOptions slow = o;
        // The delay comes before the report is passed on, so each chunk takes visible time.
        // Holding o by reference is fine because the callback is used only during the call below.
        // A caller may leave progress empty, hence the test before it is called.
        slow.progress = [&o](std::int64_t done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            if (o.progress) o.progress(done);
        };
        return LinuxFileSystem::CopyFile(s, t, slow);
    }
};

TEST_F(Walks, BigFileMovesThePercentWhileItIsCopied) {
    const std::int64_t size = 12 << 20;  // three chunks
    File("s/big", std::string(static_cast<std::size_t>(size), 'b'));
    SlowChunksFs fs;
    testFs.Use(&fs);
    app.run.ProgressWindowShown = true;
    std::vector<int> seen;
    // Each call takes down the percentage shown at that moment, so the values seen in the middle
    // of the copy are kept for the check below.
    bridge.onProcess = [&] { seen.push_back(bridge.lastPercent); };
    Queue("s", "d");
    std::string result;
    QueuedRun& t = *app.LisZapusk.back();
    AnalizZadan(app, t, "", result);
    SyncZadan(app, t, false, false);
    // The hook refers to the local vector, so it is removed before that goes out of scope.
    bridge.onProcess = nullptr;
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }));
    // The chunks reported along the way and the finished file must not both be added, or the sum
    // would exceed the size.
    EXPECT_EQ(app.run.RazmerSdelano, size);  // counted once
    EXPECT_EQ(app.run.ProcentSdelano, 100);
}

TEST(ObnovProgressTest, PercentIsTruncatedClampedAndZeroWithoutWork) {
    test::FakeBridge bridge;
    test::FakeClock clock;
    LinuxFileSystem fs;
    App app(bridge, clock, fs);
    app.run.ProgressWindowShown = true;
    const struct {
        // Two thirds is cut down to 66, not rounded to 67. A done value of 20 out of 10 stops at
        // 100, and a total of 0 gives 0 without a division.
        std::int64_t total, done;
        int percent;
    } cases[] = {{0, 0, 0}, {0, 50, 0}, {3, 1, 33}, {3, 2, 66}, {100, 100, 100}, {10, 20, 100}};
    for (const auto& c : cases) {
        app.run.RazmerVsego = c.total;
        // Set back to 0 each time, so that the amount passed to ObnovProgress is all that has been
        // done.
        app.run.RazmerSdelano = 0;
        ObnovProgress(app, c.done);
        EXPECT_EQ(app.run.ProcentSdelano, c.percent) << c.total << " " << c.done;
        EXPECT_EQ(bridge.lastPercent, c.percent);
    }
}

}  // namespace
}  // namespace zd
