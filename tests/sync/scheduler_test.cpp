/*
 * Drives the scheduler on a fake clock and checks which tasks it starts, when, and what state it
 * leaves. PassAt sets the clock, makes one pass and reports a run when the history in LisZadany
 * has grown, so a run is over by the time it returns. Moments are day numbers whose fraction is
 * the time of day: 0.5 is noon. State in app carries over from pass to pass, so the order of the
 * calls within a case matters.
 */
#include "sync/scheduler.h"

#include <cmath>

#include "core/schedule.h"
#include "sync/queue.h"
#include "sync/runqueue.h"
#include "tests/sync/schedule_fixture.h"

namespace zd {
namespace {

using test::At;
using test::kMonday;

using Scheduler = test::ScheduleFixture;

TEST_F(Scheduler, WeeklyTaskRunsOncePerOccurrence) {
    AListZadan& t = Configured(1u << 1, 10.0 / 24);  // Monday 10:00
    t.BilZadan = true;                               // as after an earlier run
    const struct {
        double moment;
        bool runs;
    } passes[] = {
        {At(kMonday, 9, 59, 30), false},  // the window opens: BilZadan is cleared
        {At(kMonday, 10, 0, 5), true},    // due (the time passed less than a minute ago)
        {At(kMonday, 10, 0, 40), false},  // already taken
        {At(kMonday, 10, 1, 5), false},   // no longer due
        {At(kMonday + 7, 9, 59, 40), false},
        {At(kMonday + 7, 10, 0, 2), true},  // next Monday again
    };
    // BilZadan carries over between passes, so the rows must stay in order of time.
    for (const auto& p : passes) {
        EXPECT_EQ(PassAt(p.moment), p.runs) << FormatHhNnSs(p.moment, ":");
    }
}

TEST_F(Scheduler, StartedLateRunsOnlyWithBothStartOptions) {
    for (const bool today : {false, true}) {
        app.LisZadan.clear();
        app.LisZadany.clear();
        Configured(1u << 1, 10.0 / 24);
        app.opt.ZapuskVseZadan = true;
        app.opt.ZapuskSegodZadan = today;
        // At 10:30 the task's own minute is long past, so only the start options can account for a
        // run.
        EXPECT_EQ(PassAt(At(kMonday, 10, 30, 0)), today);
        EXPECT_FALSE(PassAt(At(kMonday, 10, 30, 1)));  // once
    }
}

TEST_F(Scheduler, StartUpRunOfAllTasksQueuesEveryUnpausedTask) {
    // Neither task is due on this Monday: one is dated 30 days later, the other is paused and set
    // for another weekday. The single history row therefore comes from the start-up run.
    Configured(0, 0.5, static_cast<std::int32_t>(kMonday) + 30);
    Configured(1u << 3, 0.1).NaPause = true;
    app.run.ZapuskVseNaStarte = true;
    EXPECT_TRUE(PassAt(At(kMonday, 8, 0, 0)));
    EXPECT_EQ(app.LisZadany.size(), 1u);
    EXPECT_FALSE(app.run.ZapuskVseNaStarte);
}

// With nothing to queue, the start-up run must not stay pending: a task added later would be
// run at once.
TEST_F(Scheduler, StartUpRunThatQueuesNothingIsOverToo) {
    Configured(1u << 3, 0.1).NaPause = true;
    app.run.ZapuskVseNaStarte = true;
    EXPECT_FALSE(PassAt(At(kMonday, 8, 0, 0)));
    EXPECT_FALSE(app.run.ZapuskVseNaStarte);
    // Weekday bit 3 at 02:24 is not due on Monday at 08:00:01, so only a start-up run still
    // pending could start this task.
    Configured(1u << 3, 0.1);
    EXPECT_FALSE(PassAt(At(kMonday, 8, 0, 1)));
}

TEST_F(Scheduler, DatedTaskRunsInItsMinuteAndIsRemoved) {
    Configured(0, 0.5, static_cast<std::int32_t>(kMonday));
    EXPECT_FALSE(PassAt(At(kMonday, 11, 59, 59)));
    EXPECT_EQ(app.LisZadan.size(), 1u);
    EXPECT_TRUE(PassAt(At(kMonday, 12, 0, 1)));
    EXPECT_TRUE(app.LisZadan.empty());  // removed in the same pass, and saved
    EXPECT_TRUE(Exists("Posl.ofs"));
    EXPECT_TRUE(app.Udalennye.empty());  // released once the run was over
    EXPECT_TRUE(Exists("dst/src/f"));

    // With this option off a past task stays in the list. At 12:01:05 it is 65 seconds late,
    // outside its minute, and so does not run.
    app.opt.UdalProshZadan = false;
    Configured(0, 0.5, static_cast<std::int32_t>(kMonday));
    EXPECT_FALSE(PassAt(At(kMonday, 12, 1, 5)));
    EXPECT_EQ(app.LisZadan.size(), 1u);  // kept, and not run any more
}

TEST_F(Scheduler, NothingIsQueuedWhileAPassRuns) {
    AListZadan& t = Configured(0, 0.5, static_cast<std::int32_t>(kMonday));
    app.run.OcheredIdet = true;
    EXPECT_FALSE(VOchered(app, t, RunOrigin::Scheduler, &t));
    EXPECT_TRUE(app.LisZapusk.empty());
    app.run.OcheredIdet = false;
    EXPECT_TRUE(VOchered(app, t, RunOrigin::Scheduler, &t));
    EXPECT_EQ(app.LisZapusk.back()->Date, t.Date);
    // The queue holds an entry of its own that points back to the configured task, so that task
    // must outlive it.
    EXPECT_EQ(app.LisZapusk.back()->OsnZadan, &t);
}

TEST_F(Scheduler, RunAllSkipsPausedTasksAndAbortStopsEverything) {
    Configured(0, 0.5).NaPause = true;
    Configured(0, 0.5);
    EXPECT_TRUE(ZapuskVse(app));
    EXPECT_EQ(app.LisZadany.size(), 1u);
    PrervatVseKoman(app);
    EXPECT_TRUE(app.run.PrervatVse && app.run.SyncOstanovlena && !app.run.SyncIdet);
}

TEST_F(Scheduler, CloseAfterSyncNeedsBothOptionsAndFinishedWork) {
    EXPECT_FALSE(PoraZakryt(app));
    app.opt.ZapuskVseZadan = app.opt.ZakrProgPoslSync = true;
    app.run.RazmerVsego = 10;
    // Work counts as finished when RazmerSdelano reaches RazmerVsego: 5 of 10 holds the closing
    // back, 10 of 10 allows it.
    app.run.RazmerSdelano = 5;
    EXPECT_FALSE(PoraZakryt(app));
    app.run.RazmerSdelano = 10;
    EXPECT_TRUE(PoraZakryt(app));
}

TEST_F(Scheduler, ClockText) {
    clock.Set(At(static_cast<double>(DaysFromCivil(2024, 1, 5)), 14, 3, 27));
    // The whole text is compared, with its leading space, double spaces and two-digit day.
    EXPECT_EQ(TekstStatus(app), " Сегодня  пятница  05 января 2024   14:03:27");
}

}  // namespace
}  // namespace zd
