/*
 * Runs whole passes of the task queue over small folders on disk and checks what reaches the user,
 * the history and the copy. Each test sets options and flags on app, queues its tasks and calls
 * ZapuskOcheredi with the way the pass was started. It then compares the boxes and events recorded
 * by the bridge, the rows in app.LisZadany and the files below the destination. Answers and
 * callbacks on the bridge must be in place before the call, because the pass uses them while it
 * runs. With worker threads the test must also wait for app.workers before it looks at any result.
 */
#include "sync/runqueue.h"

#include <algorithm>
#include <filesystem>

#include "platform/linux_filesystem.h"
#include "tests/sync/sync_fixture.h"

namespace zd {
namespace {

// The class name hides the fixture's function of the same name, so the tests reach that function
// as Queue::SyncFixture::Queue.
class Queue : public test::SyncFixture {
  public:
    Queue() {
        app.opt.PokVspOkn = false;
        // "same" matches its copy in name, content and time, so it has nothing to do. "work" and
        // "work2" have no copy yet and bring one new file each, of 5 bytes and 1 byte.
        dir.Write("same/f", "x");
        dir.Write("d/same/f", "x");
        dir.SetMtime("same/f", 1700000000);
        dir.SetMtime("d/same/f", 1700000000);
        dir.Write("work/new", "12345");
        dir.Write("work2/new", "1");
    }
    // Filters by the set of buttons, so a yes/no question and a closing notice of the same pass
    // can be checked apart.
    std::vector<std::string> Boxes(Buttons b) {
        std::vector<std::string> out;
        for (const auto& box : bridge.TakeBoxes())
            if (box.buttons == b) out.push_back(box.text);
        return out;
    }
    bool Has(const std::vector<std::string>& events, const std::string& e) {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    // Builds the expected start of a history row with the same TekstPuti the program has, so the
    // tests do not fix its layout themselves.
    std::string Display(const std::string& s) { return TekstPuti(dir / s, dir / "d", true); }
};

TEST_F(Queue, ManualIdenticalTaskWarnsOrBeeps) {
    // Both settings run on one app, so the history grows from turn to turn and the row of the
    // current pass is the last one.
    for (const bool warn : {true, false}) {
        app.opt.PreduprOknEdintich = warn;
        Queue::SyncFixture::Queue("same", "d");
        ZapuskOcheredi(app, PassStart::ByUser, "");
        EXPECT_TRUE(Boxes(Buttons::YesNo).empty());
        const auto events = bridge.TakeEvents();
        EXPECT_EQ(app.LisZadany.back()->Puti, Display("same") + "  -  Папки идентичны");
        EXPECT_EQ(app.LisZadany.back()->Size, 0);
        EXPECT_EQ(Has(events, "box:ok"), warn);
        EXPECT_EQ(Has(events, "beep:info"), !warn);
        // The controls are off for the whole pass and come back on even when it ends without any
        // work.
        EXPECT_EQ(events.front(), "controls:off");
        EXPECT_EQ(events.back(), "controls:on");
    }
}

TEST_F(Queue, OnlyTasksWithWorkAreAskedAboutAndRun) {
    Queue::SyncFixture::Queue("same", "d");
    Queue::SyncFixture::Queue("nope", "d");
    Queue::SyncFixture::Queue("work", "d");
    // One answer is enough: of the three tasks only "work" leads to a question.
    bridge.answers = {true};
    ZapuskOcheredi(app, PassStart::ByUser, "");
    const auto questions = Boxes(Buttons::YesNo);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("0  -  лишних"), std::string::npos) << questions[0];
    // The 5 bytes are the length of "12345" in work/new; neither of the other tasks adds to the
    // figures.
    EXPECT_NE(questions[0].find("1  -  новых  ( 5 байт )"), std::string::npos) << questions[0];
    ASSERT_EQ(app.LisZadany.size(), 3u);
    EXPECT_EQ(app.LisZadany[0]->Size, 0);
    EXPECT_EQ(app.LisZadany[1]->Puti, Display("nope") + "  -  Исходная папка не существует");
    // A task refused for its missing source must not leave an empty folder in the destination
    // either.
    EXPECT_FALSE(Exists("d/nope"));
    EXPECT_EQ(Read("d/work/new"), "12345");
    EXPECT_TRUE(app.LisZapusk.empty());
    EXPECT_FALSE(app.run.OcheredIdet);
}

// Each task tells its analysis, then its end with its history row; one with work starts its
// row before its walks. The end comes while the run's counts are still there.
TEST_F(Queue, EachRunTellsItsEventsWithItsHistoryRow) {
    Queue::SyncFixture::Queue("same", "d");
    Queue::SyncFixture::Queue("nope", "d");
    Queue::SyncFixture::Queue("work", "d");
    std::vector<std::pair<const AListZadany*, std::int32_t>> ends;  // row, files added
    // Keeps the row's address, to be compared later with the rows in app.LisZadany: the event must
    // carry the very row the history holds, not a copy. The count is copied inside the callback
    // because it belongs to the run, which the pass removes from the queue.
    bridge.onRunEnded = [&](const RunEnd& end) { ends.emplace_back(end.entry.get(), end.run.kei); };
    ZapuskOcheredi(app, PassStart::FromHistory, "");
    std::vector<std::string> runEvents;
    for (const std::string& e : bridge.TakeEvents())
        if (e.starts_with("analysed:") || e.starts_with("started:") || e.starts_with("ended"))
            runEvents.push_back(e);
    ASSERT_EQ(app.LisZadany.size(), 3u);
    const std::vector<std::string> expected = {
        "analysed:passed",
        "ended after analysis:" + Display("same") + "  -  Папки идентичны",
        "analysed:refused",
        "ended after analysis:" + Display("nope") + "  -  Исходная папка не существует",
        "analysed:passed",
        "started:" + Display("work") + ":fromHistory",
        "ended:" + app.LisZadany[2]->Puti,
    };
    EXPECT_EQ(runEvents, expected);
    // Only "work" adds a file. The other two end after their analysis and must report 0, not a
    // count from a neighbouring task.
    const std::vector<std::pair<const AListZadany*, std::int32_t>> rows = {
        {app.LisZadany[0].get(), 0}, {app.LisZadany[1].get(), 0}, {app.LisZadany[2].get(), 1}};
    EXPECT_EQ(ends, rows);
}

TEST_F(Queue, EachTaskWithNothingToDoShowsItsOwnPaths) {
    // Neither task has anything to copy, so the report on idle tasks has to be switched on as well
    // as reports in general.
    app.opt.PokVspOkn = app.opt.VspOknEdintich = true;
    QueuedRun& dated = Queue::SyncFixture::Queue("same", "d");
    // A due time far from the present tells the two moments apart, should a report take its time
    // from anywhere but the row.
    dated.Date = 44000;  // due long before the pass began
    dated.Time = 0.25;
    Queue::SyncFixture::Queue("nope", "d");
    ZapuskOcheredi(app, PassStart::Scheduled, "");
    ASSERT_EQ(app.LisZadany.size(), 2u);
    // Searching backwards from position 0 can match only at position 0, so a result of 0 means
    // that the text starts with these paths.
    EXPECT_EQ(app.LisZadany[0]->Puti.rfind(Display("same") + "  -  ", 0), 0u);
    EXPECT_EQ(app.LisZadany[1]->Puti.rfind(Display("nope") + "  -  ", 0), 0u)
        << app.LisZadany[1]->Puti;
    // Each report names the moment its history row gives.
    ASSERT_EQ(app.LisVspOkn.size(), 2u);
    EXPECT_EQ(app.LisVspOkn[0].rfind(
                  "<b><b>" + TekstDataVremyaPolnyi(app, app.LisZadany[0]->DT) + "<br>", 0),
              0u)
        << app.LisVspOkn[0];
}

TEST_F(Queue, ATaskThatFailedItsChecksCreatesNothing) {
    // The source exists; the destination is refused for want of space.
    class NoSpaceFs : public LinuxFileSystem {
      public:
        // work/new needs just 5 bytes, yet the task is expected to be refused with 50000 free: the
        // check asks for a margin beyond the size of the files.
        std::int64_t FreeSpace(const std::string&) override { return 50000; }
    } fs;
    // app reaches the disk through testFs, so this puts the short drive under the whole pass
    // without building another app.
    testFs.Use(&fs);
    Queue::SyncFixture::Queue("work", "fresh");
    ZapuskOcheredi(app, PassStart::Scheduled, "");
    ASSERT_EQ(app.LisZadany.size(), 1u);
    EXPECT_NE(app.LisZadany[0]->Puti.find("не хватает места"), std::string::npos);
    // "fresh" did not exist before the pass, so finding it here would mean that the destination
    // was made before the checks had ended.
    EXPECT_FALSE(Exists("fresh"));
}

TEST_F(Queue, AnswerNoDropsTheQueue) {
    app.run.ZapuskVseNaStarte = true;
    Queue::SyncFixture::Queue("work", "d");
    bridge.answers = {false};
    ZapuskOcheredi(app, PassStart::ByUser, "");
    EXPECT_TRUE(app.LisZapusk.empty());
    // A pass started by the user and turned down leaves the start-up flag set, unlike the
    // scheduled passes below, which clear it.
    EXPECT_TRUE(app.run.ZapuskVseNaStarte);
    EXPECT_FALSE(Exists("d/work/new"));
    // A declined task leaves no history row, since nothing was run or refused by a check.
    EXPECT_TRUE(app.LisZadany.empty());
}

TEST_F(Queue, ScheduledPassNeverAsksNorWarns) {
    app.run.ZapuskVseNaStarte = true;
    Queue::SyncFixture::Queue("work", "d");
    ZapuskOcheredi(app, PassStart::Scheduled, "");
    EXPECT_TRUE(bridge.TakeBoxes().empty());
    // No answer was prepared and no box appeared, so the copy shows that a scheduled pass goes
    // ahead without consent.
    EXPECT_EQ(Read("d/work/new"), "12345");
    EXPECT_FALSE(app.run.ZapuskVseNaStarte);
}

// Ended early (all identical, or aborted while analysing), the start-up pass still ends the
// start-up run: otherwise every task would stay due for the rest of the session.
TEST_F(Queue, StartUpFlagEndsWithEveryEarlyEnd) {
    for (const bool abort : {false, true}) {
        app.run.ZapuskVseNaStarte = true;
        Queue::SyncFixture::Queue("same", "d");
        // Sets the stop flag from inside the pass. Setting it before the call would test something
        // else, as a stop left over from earlier must not affect a new pass.
        if (abort) bridge.onProcess = [this] { app.run.PrervatVse = true; };
        ZapuskOcheredi(app, PassStart::Scheduled, "");
        // Taken off before the next pass, which would otherwise be stopped as well.
        bridge.onProcess = nullptr;
        EXPECT_FALSE(app.run.ZapuskVseNaStarte) << abort;
        EXPECT_TRUE(app.LisZapusk.empty());
    }
}

// "Прервать все" pressed with nothing running stops nothing that starts later.
TEST_F(Queue, AnEarlierStopDoesNotMarkTheNextRunInterrupted) {
    app.opt.PokVspOkn = true;
    // Both flags are left as an earlier stop would leave them; the new pass has to clear them
    // itself before its first task.
    app.run.SyncOstanovlena = true;
    app.run.PrervatVse = true;
    Queue::SyncFixture::Queue("work", "d");
    ZapuskOcheredi(app, PassStart::Scheduled, "");
    ASSERT_FALSE(app.LisVspOkn.empty());
    EXPECT_EQ(app.LisVspOkn.back().find(app.strtab(kStrAborted)), std::string::npos)
        << app.LisVspOkn.back();
    EXPECT_FALSE(app.run.SyncOstanovlena);
}

TEST_F(Queue, WithoutWarningWindowsAManualPassOnlyBeeps) {
    // With the warning windows off there is no question to answer, so the manual pass copies at
    // once and a sound takes the place of the closing box.
    app.opt.PokPreduprOkn = false;
    Queue::SyncFixture::Queue("work", "d");
    ZapuskOcheredi(app, PassStart::ByUser, "");
    EXPECT_TRUE(bridge.TakeBoxes().empty());
    EXPECT_TRUE(Has(bridge.TakeEvents(), "beep:info"));
    EXPECT_TRUE(Exists("d/work/new"));
}

TEST_F(Queue, FinalWarningShowsTheSecondTasksText) {
    dir.Write("work3/new", "3");
    for (const char* s : {"work", "work2", "work3"})
        Queue::SyncFixture::Queue(s, "d");
    ZapuskOcheredi(app, PassStart::ByUser, "");
    const auto oks = Boxes(Buttons::Ok);
    // Three tasks with work still give a single closing box.
    ASSERT_EQ(oks.size(), 1u);
    EXPECT_NE(oks[0].find(Display("work2") + "\n\n" + kPad15 + "Синхронизация завершена"),
              std::string::npos)
        << oks[0];
    EXPECT_TRUE(Exists("d/work3/new"));
}

TEST_F(Queue, LargeRunOpensTheProgressOnlyWhenTheWindowIsVisible) {
    // 301 empty files make the run large by number alone, with no bytes to copy.
    for (int i = 0; i < 301; ++i)
        dir.Write("many/" + std::to_string(i), "");
    for (const bool visible : {false, true}) {
        app.run.MainWindowShown = visible;
        // The previous turn filled d/many. Without this the second turn would find identical
        // folders and have no run to show progress for.
        std::filesystem::remove_all(dir / "d/many");
        Queue::SyncFixture::Queue("many", "d");
        ZapuskOcheredi(app, PassStart::Scheduled, "");
        EXPECT_EQ(Has(bridge.TakeEvents(), "progress:show"), visible);
        EXPECT_FALSE(app.run.ProgressWindowShown);  // hidden again at the end
    }
}

TEST_F(Queue, AbortDuringAnalysisDropsEverything) {
    dir.Write("deep/sub/f", "x");  // the walks let the interface run after each folder
    Queue::SyncFixture::Queue("deep", "d");
    Queue::SyncFixture::Queue("work2", "d");
    // Raised from the interface callback, so the stop arrives while the first task is still being
    // walked; the second must be dropped along with it.
    bridge.onProcess = [&] { app.run.PrervatVse = true; };
    ZapuskOcheredi(app, PassStart::ByUser, "");
    EXPECT_TRUE(app.LisZapusk.empty());
    EXPECT_TRUE(app.LisZadany.empty());
    EXPECT_FALSE(Exists("d/work2/new"));
}

TEST_F(Queue, ThreadedModeRunsEveryTaskInAWorker) {
    // Off means that each run gets a worker thread instead of the calling one.
    app.opt.OsnPotok = false;
    for (int i = 0; i < 4; ++i)
        dir.Write("t" + std::to_string(i) + "/sub/f", std::string(1000, 'x'));
    AListZadan configured;
    InitZadan(configured, Weekdays::None);
    configured.Otkuda = dir / "t0";
    configured.Kuda = dir / "d";
    for (int i = 0; i < 4; ++i) {
        QueuedRun& t = Queue::SyncFixture::Queue("t" + std::to_string(i), "d");
        // Just the first run points back to a configured task. That object has to outlive its
        // worker, which writes the results into it.
        if (i == 0) t.OsnZadan = &configured;
    }
    ZapuskOcheredi(app, PassStart::ByUser, "");
    // The pass may return while workers are still copying, so files, rows and the configured task
    // are settled only after this wait.
    app.workers.Wait();
    EXPECT_EQ(app.workers.Running(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Exists("d/t" + std::to_string(i) + "/sub/f")) << i;
    std::lock_guard lock(app.listMutex);
    EXPECT_EQ(app.LisZadany.size(), 4u);
    // Workers may finish in any order, so the rows are checked by number and size and not matched
    // to tasks.
    for (const auto& h : app.LisZadany)
        EXPECT_GE(h->Size, 1000);
    EXPECT_TRUE(configured.BilZadan);
    // t0 holds one file of 1000 bytes, so its copy must measure exactly that.
    EXPECT_EQ(configured.SizeK, 1000);
}

// The settings page may change the options while a worker runs: the run goes on with those it
// started with (a copy-only-files switch in mid-walk would put a subfolder's files one level up).
TEST_F(Queue, AThreadedRunKeepsTheOptionsItStartedWith) {
    app.opt.OsnPotok = false;
    dir.Write("t/a", "1");
    dir.Write("t/sub/f", "2");
    Queue::SyncFixture::Queue("t", "d");
    // The pause must be set before the pass starts and lifted only after the options change.
    // Otherwise the worker could finish first and the test would pass without having proved
    // anything.
    app.run.PauzaVse = true;  // holds the worker before its first file
    ZapuskOcheredi(app, PassStart::ByUser, "");
    app.opt.CopyOnlyFiles = true;
    app.opt.NeUdal = true;
    app.run.PauzaVse = false;
    app.workers.Wait();
    EXPECT_TRUE(Exists("d/t/a"));
    EXPECT_TRUE(Exists("d/t/sub/f"));
    // This is where the file of the subfolder would land if the changed option reached the running
    // worker.
    EXPECT_FALSE(Exists("d/t/f"));
}

}  // namespace
}  // namespace zd
