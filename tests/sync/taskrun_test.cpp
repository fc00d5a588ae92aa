/*
 * Takes single tasks through the pre-checks, the analysis and the run itself, and compares the
 * resulting texts and figures with exact expectations. AnalizZadan must come first: it works out
 * what a queued run has to do and hands back a remark on what the size limit leaves out. SyncZadan
 * then does the work, takes the run off the queue, and adds a row to the history in LisZadany and,
 * with the fixture's options, a report to LisVspOkn. The fake clock stands still unless a case
 * moves it, which keeps times in the texts exact.
 */
#include "sync/taskrun.h"

#include <filesystem>
#include <functional>

#include "platform/linux_filesystem.h"
#include "sync/runqueue.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

// The real file system with a chosen amount of free space.
class FreeSpaceFs : public LinuxFileSystem {
  public:
    // Values from -1 up are handed out as they are, so a case can also pose as a volume whose free
    // space cannot be told (-1); anything lower asks the real file system.
    std::int64_t FreeSpace(const std::string& path) override {
        return free < -1 ? LinuxFileSystem::FreeSpace(path) : free;
    }
    std::int64_t free = -2;  // -2: the real answer
};

class TaskRun : public test::SyncFixture {
  public:
    // From here on app's file system calls go to fs, so setting fs.free in a case changes what the
    // checks see.
    TaskRun() { testFs.Use(&fs); }
    // The task is returned by value and does not enter app.LisZadan; a case that lets a queued run
    // point to it must keep it alive itself.
    AListZadan Task(const std::string& from, const std::string& to) {
        AListZadan t;
        InitZadan(t, false);
        t.Otkuda = from;
        t.Kuda = to;
        return t;
    }
    // The pre-checks on the task's folders as they resolve now.
    CheckResult Check(const AListZadan& task) {
        // The paths are resolved anew on each call, so a folder made or removed between two checks
        // is taken into account.
        return ProverkaZadan(app, task, RealnyePuti(task), false);
    }
    FreeSpaceFs fs;
};

TEST_F(TaskRun, PreChecksInOrder) {
    dir.Write("src/file", "x");
    dir.Write("plain", "a file where the copy's folder would go");
    dir.Mkdir("empty");
    dir.Write("full/empty/old", "backup");
    dir.Mkdir("ignored/.Trash-1000/files");  // hidden folders are not mirrored by default
    dir.Write("full/ignored/old", "backup");
    const std::string src = dir / "src";
    struct Case {
        const char* what;
        std::string from, to;
        std::int64_t free;
        std::string message;
        bool sourceSide;
    };
    // In the first row neither path is absolute, yet the message is about the source: that check
    // comes before the one on the destination. The other rows each break one later condition.
    const Case cases[] = {
        {"relative source", "D:", "relative", 1000000, "Отсутствует путь источника", true},
        {"empty destination", src, "", 1000000, "Отсутствует путь приёмника", false},
        {"no volume", src, dir / "dst", -1, "Резервный диск не существует", false},
        {"missing source", dir / "nope", dir / "dst", 1000000, "Исходная папка не существует",
         true},
        {"into itself", src, dir.path(), 1000000, "Нельзя копировать саму в себя", false},
        {"into itself, dotted", src + "/", dir.path() + "/./x/..", 1000000,
         "Нельзя копировать саму в себя", false},
        {"50,000 bytes free", src, dir / "dst", 50000, "На диске  ", false},
        {"an empty source beside a filled copy", dir / "empty", dir / "full", 1000000,
         "Исходная папка пуста, а её копия не пуста", true},
        {"a source of ignored entries beside a filled copy", dir / "ignored", dir / "full", 1000000,
         "Исходная папка пуста, а её копия не пуста", true},
        // The copy cannot be made: the system's reason is part of the message.
        {"a copy that cannot be made", src, dir / "plain", 1000000,
         "Не возможно создать папку  " + dir / "plain/src" + ": Not a directory", false},
    };
    for (const Case& c : cases) {
        fs.free = c.free;
        // Each case starts from the same scan total, whatever an earlier check left there.
        app.run.RazmerSkan = 0;
        const CheckResult r = Check(Task(c.from, c.to));
        const std::string msg = TekstProverki(app, r);
        EXPECT_FALSE(r.Passed()) << c.what;
        // rfind with position 0 tests for a prefix. The free-space row needs this, as its message
        // goes on with a mount point that depends on the machine.
        EXPECT_EQ(msg.rfind(c.message, 0), 0u) << c.what << ": " << msg;
        EXPECT_EQ(r.OnSourceSide(), c.sourceSide) << c.what;
    }
    // The free-space message names the volume's mount point.
    fs.free = 50000;
    EXPECT_EQ(TekstProverki(app, Check(Task(src, dir / "dst"))),
              "На диске  " + LinuxFileSystem().MountPointOf(dir.path()) + "  не хватает места");

    // 100,000 bytes are enough for the check where 50,000 were not.
    fs.free = 100000;
    app.opt.PokCopySkrytiPap = true;  // now the hidden folder is mirrored
    // The same folders failed above as an empty source beside a filled copy; the hidden folder now
    // counts as content.
    EXPECT_TRUE(Check(Task(dir / "ignored", dir / "full")).Passed());
    app.opt.PokCopySkrytiPap = false;
    EXPECT_TRUE(Check(Task(src, dir / "new/sub")).Passed());
    EXPECT_FALSE(Exists("new/sub/src"));  // made and removed again
    EXPECT_TRUE(Exists("new/sub"));       // parents stay
}

TEST_F(TaskRun, ResultTextsAndReports) {
    dir.Write("s/a", "12345");
    // This file has no counterpart in the source, so the run deletes it. Its 2 bytes and the 5
    // added ones make the Size of 7 expected below.
    dir.Write("d/s/old", "xy");
    QueuedRun& t = Queue("s", "d");
    t.Time = 0.5;  // queued at noon; the run starts two seconds later
    std::string result;
    AnalizZadan(app, t, "", result);
    EXPECT_EQ(result, "");
    // The clock moves between analysis and run, so the 12:00:02 in the report can only be the
    // start of the run, not the queued time. It then stands still, hence a duration of 00:00:00.
    clock.Set(clock.Now() + 2.0 / 86400);
    EXPECT_EQ(app.run.PutiZapuska(), "   ");
    SyncZadan(app, t, false, false);
    const std::string d = TekstPuti(dir / "s", dir / "d", true);
    ASSERT_EQ(app.LisZadany.size(), 1u);
    EXPECT_EQ(app.LisZadany[0]->Puti,
              d + "  -  удалено = 1  ( 2 байт ), добавлено = 1  ( 5 байт ), заменено = 0");
    EXPECT_EQ(app.LisZadany[0]->Size, 7);
    ASSERT_EQ(app.LisVspOkn.size(), 1u);
    // The report names the moment the run began, as its history row does.
    EXPECT_EQ(app.LisZadany[0]->DT, clock.Now());
    // DayOfWeekIso gives 1 for Monday, so the 1 is taken off to make Monday land on kStrMonday
    // itself.
    const std::string weekday = app.strtab(kStrMonday - 1 + DayOfWeekIso(clock.Now()));
    EXPECT_EQ(app.LisVspOkn[0].rfind(
                  "<b>Сегодня " + weekday + " 12:00:02<br>" + d +
                      "</b><br><br>Синхронизация длилась: 00:00:00<br>Удалено файлов = 1  ( 2 байт "
                      ")<br>Скопировано / заменено файлов = 1 / 0  ( 5 байт )",
                  0),
              0u)
        << app.LisVspOkn[0];
    EXPECT_TRUE(app.LisZapusk.empty());
}

TEST_F(TaskRun, IdenticalAfterOnlyEmptyFilesAndDatedHeader) {
    // An empty file is a difference of no bytes: the run adds it and counts it, yet still calls
    // the folders identical.
    dir.Write("s/empty", "");
    dir.Mkdir("d/s");
    AListZadan configured = Task(dir / "s", dir / "d");
    QueuedRun& t = Queue("s", "d");
    // Through this pointer the run reports back to the configured task, whose BilZadan and SizeO
    // are checked at the end.
    t.OsnZadan = &configured;
    t.Date = static_cast<std::int32_t>(DaysFromCivil(2024, 1, 5));
    t.Time = (14 * 3600 + 3 * 60 + 20) / 86400.0;  // its time; the run begins 7 s later
    std::string result;
    AnalizZadan(app, t, "", result);
    // The header must show :27 from the clock, not the task's own :20. As the run has a date, that
    // date stands where the other report says "Сегодня".
    clock.Set(t.Date + (14 * 3600 + 3 * 60 + 27) / 86400.0);
    SyncZadan(app, t, false, false);
    const std::string d = TekstPuti(dir / "s", dir / "d", true);
    EXPECT_EQ(app.LisZadany[0]->Puti,
              d + "  -  Папки идентичны  -  удалено = 0, добавлено = 1, заменено = 0");
    EXPECT_TRUE(configured.BilZadan);
    EXPECT_EQ(configured.SizeO, 0);
    EXPECT_EQ(app.LisVspOkn[0], "<b><b>05.01.2024   14:03:27<br>" + d + "</b><br></b><br>");
}

TEST_F(TaskRun, InterruptedRunSkipsLaterPhases) {
    dir.Write("s/a", "1");
    dir.Write("s/b", "2");
    dir.Write("s/changed", "new!");
    dir.Write("d/s/changed", "old");
    QueuedRun& t = Queue("s", "d");
    std::string result;
    AnalizZadan(app, t, "", result);
    // The progress window is closed while the first new file is handled.
    app.run.ProgressWindowShown = true;
    bridge.onProcess = [&] {
        // Which of the two new files comes first is not fixed, so either one sets off the stop.
        if (Exists("d/s/a") || Exists("d/s/b")) {
            app.run.SyncIdet = false;
            app.run.SyncOstanovlena = true;
        }
    };
    SyncZadan(app, t, false, false);
    // Replacing comes after adding, so a stop during the first addition leaves the old content in
    // place, and only one of the two new files is counted.
    EXPECT_EQ(Read("d/s/changed"), "old");
    const std::string& text = app.LisZadany[0]->Puti;
    EXPECT_NE(text.find("  -  Синхронизация прервана  -  удалено = 0, добавлено = 1"),
              std::string::npos)
        << text;
    EXPECT_NE(app.LisVspOkn[0].find("  -  Прервано<br>"), std::string::npos);
    app.run.SyncOstanovlena = false;
}

TEST_F(TaskRun, SizesOfAConfiguredTask) {
    dir.Write("s/a", "123");
    dir.Write("s/.hidden/h", "1234");
    dir.Write("d/s/a", "12");
    AListZadan t = Task(dir / "s", dir / "d");
    // The totals start above zero to show that sizes are added to them: 10 + 3 = 13 and 20 + 2 =
    // 22. The 4 bytes in the hidden folder do not count.
    std::int64_t a = 10, b = 20;
    ObnovRazmery(app, t, a, b);
    EXPECT_EQ(t.SizeO, 3);
    EXPECT_EQ(t.SizeK, 2);
    EXPECT_EQ(a, 13);
    EXPECT_EQ(b, 22);
    t = Task(dir / "missing", dir / "d");
    ObnovRazmery(app, t, a, b);
    // A missing source gives -1, which keeps it apart from an empty one with size 0.
    EXPECT_EQ(t.SizeO, -1);
}

// Trailing and doubled slashes go, but the root keeps its own, and ".." at the root stays there.
TEST(NormalPathTest, ResolvesDotsAndSlashes) {
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b/", "/a/b"}, {"/a/./b", "/a/b"}, {"/a/b/..", "/a"},
        {"/", "/"},        {"/..", "/"},       {"//a//b", "/a/b"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalPath(in), out) << in;
}

// Files the size limit keeps out of a run, but that differ from their copies, keep the run from
// calling the folders identical; the result says how many there were.
TEST_F(TaskRun, SizeLimitLeftOutDifferencesAreNamedNotIdentical) {
    app.opt.NoCopyZamen = true;
    app.opt.NoCopyZamenI = 1;  // 1 MiB
    // 2 << 20 is 2097152 bytes, twice the limit, and appears in the texts as 2 Мб.
    const std::string big(2 << 20, 'b');
    struct Case {
        const char* what;
        std::function<void(test::TempDir&)> setup;
    };
    const Case cases[] = {
        {"the source grew past the limit",
         [&](test::TempDir& d) {
             d.Write("s/f", big);
             d.Write("d/s/f", "small");
         }},
        {"same size past the limit, another time",
         [&](test::TempDir& d) {
             d.Write("s/f", big);
             d.Write("d/s/f", big);
             // Size and content agree, and s/f keeps the time of its writing, so the time alone
             // makes the pair differ.
             d.SetMtime("d/s/f", 1600000000);
         }},
        {"an extra past the limit in the copy", [&](test::TempDir& d) { d.Write("d/s/f", big); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir / "s");
        std::filesystem::remove_all(dir / "d");
        // This pair agrees in size and time and gives the run nothing to do, so the file left out
        // is the only difference.
        dir.Write("s/same", "1");
        dir.Write("d/s/same", "1");
        dir.SetMtime("s/same", 1600000000);
        dir.SetMtime("d/s/same", 1600000000);
        c.setup(dir);
        QueuedRun& t = Queue("s", "d");
        std::string result;
        AnalizZadan(app, t, "", result);
        EXPECT_EQ(result, "пропущено по размеру = 1  ( 2 Мб )");
        SyncZadan(app, t, false, false);
        // The history gains a row with each case, so the current one is at the back.
        const std::string& puti = app.LisZadany.back()->Puti;
        EXPECT_EQ(puti.find("Папки идентичны"), std::string::npos) << puti;
        EXPECT_TRUE(puti.ends_with(", пропущено по размеру = 1  ( 2 Мб )")) << puti;
    }
}

// In copy-only-files mode identical files of one name go into Kuda once, and count once.
TEST_F(TaskRun, CopyOnlyFilesCountsIdenticalDuplicatesOnce) {
    app.opt.CopyOnlyFiles = true;
    for (const char* rel : {"s/a/x", "s/b/x", "s/c/x"}) {
        // Size and time must both agree for the three to pass as one file; with different times
        // the flat list would number them, as in x_1.
        dir.Write(rel, "same");
        dir.SetMtime(rel, 1600000000);
    }
    dir.Mkdir("d");
    QueuedRun& t = Queue("s", "d");
    std::string result;
    AnalizZadan(app, t, "", result);
    // One file of 4 bytes is planned, not three with 12.
    EXPECT_EQ(t.kei, 1);
    EXPECT_EQ(t.keiRzm, 4);
    SyncZadan(app, t, false, false);
    EXPECT_NE(app.LisZadany.back()->Puti.find("добавлено = 1  ( 4 байт )"), std::string::npos)
        << app.LisZadany.back()->Puti;
    // The file lands directly in d, without the folder s that an ordinary run would make there.
    EXPECT_EQ(Read("d/x"), "same");
    EXPECT_FALSE(Exists("d/x_1"));
}

}  // namespace
}  // namespace zd
