// The scheduler service's decisions, driven by a fake clock: when it wakes, that a task runs at
// its time from those wakes alone, and what a scheduler taking over counts as already run.
#include "sync/unattended.h"

#include <cmath>

#include "platform/scheduler_lock.h"
#include "sync/scheduler.h"
#include "sync/window_schedule.h"
#include "tests/sync/schedule_fixture.h"

namespace zd {
namespace {

using test::At;
using test::kMonday;

std::string Text(double moment) {
    return FormatDdMmYyyy(moment) + " " + FormatHhNnSs(moment, ":");
}

class Unattended : public test::ScheduleFixture {
  public:
    TDateTime NextAt(double moment) {
        clock.Set(moment);
        return SledProhod(app);
    }
};

void ExpectNear(TDateTime actual, TDateTime expected, double moment) {
    EXPECT_NEAR(actual, expected, 1e-7)
        << "at " << Text(moment) << ": " << Text(actual) << " instead of " << Text(expected);
}

TEST_F(Unattended, WakesHalfAMinuteBeforeAndASecondAfterEachOccurrence) {
    Configured(1u << 1, 10.0 / 24);  // Monday 10:00
    const struct {
        double now, wake;
    } cases[] = {
        {At(kMonday, 9, 0, 0), At(kMonday, 9, 59, 30)},
        {At(kMonday, 9, 59, 45), At(kMonday, 10, 0, 1)},
        {At(kMonday, 10, 0, 1), At(kMonday + 7, 9, 59, 30)},
        {At(kMonday - 1, 23, 0, 0), At(kMonday, 9, 59, 30)},  // Sunday evening
    };
    for (const auto& c : cases)
        ExpectNear(NextAt(c.now), c.wake, c.now);
}

TEST_F(Unattended, SleepsForeverWithoutATimeToCome) {
    Configured(0, 0.5);                             // neither weekday nor date
    Configured(0x7F, 0.5).NaPause = true;           // paused
    Configured(0, 0.5, static_cast<int>(kMonday));  // a date already past
    EXPECT_TRUE(std::isinf(NextAt(At(kMonday, 13, 0, 0))));
}

TEST_F(Unattended, RunsATaskAtItsTimeWhenWokenOnlyWhenItSays) {
    Configured(0, 10.0 / 24, static_cast<int>(kMonday));  // one-off: Monday 10:00
    app.opt.UdalProshZadan = true;
    double now = At(kMonday, 8, 0, 0);
    EXPECT_FALSE(PassAt(now));
    int passes = 0;
    while (app.LisZadany.empty() && passes < 5) {
        now = NextAt(now);
        ASSERT_FALSE(std::isinf(now));
        PassAt(now);
        ++passes;
    }
    ASSERT_EQ(app.LisZadany.size(), 1u);
    EXPECT_EQ(passes, 2);  // half a minute before, a second after
    EXPECT_GE(now, At(kMonday, 10, 0, 0));
    EXPECT_TRUE(Exists("dst/src/f"));
    EXPECT_TRUE(app.LisZadan.empty());  // a past one-off task is removed
    EXPECT_TRUE(std::isinf(NextAt(now)));
}

TEST_F(Unattended, LatestOccurrence) {
    AListZadan& weekly = Configured((1u << 1) | (1u << 4), 10.0 / 24);  // Monday, Thursday
    AListZadan& once = Configured(0, 0.5, static_cast<int>(kMonday) + 1);
    const struct {
        const AListZadan* task;
        double now;
        std::optional<double> at;
    } cases[] = {
        {&weekly, At(kMonday, 9, 0, 0), At(kMonday - 4, 10, 0, 0)},  // last Thursday
        {&weekly, At(kMonday, 10, 0, 0), At(kMonday, 10, 0, 0)},
        {&weekly, At(kMonday + 2, 12, 0, 0), At(kMonday, 10, 0, 0)},
        {&once, At(kMonday, 23, 0, 0), std::nullopt},
        {&once, At(kMonday + 1, 12, 0, 1), At(kMonday + 1, 12, 0, 0)},
    };
    for (const auto& c : cases) {
        const auto at = PoslednyiSrok(*c.task, c.now);
        ASSERT_EQ(at.has_value(), c.at.has_value()) << Text(c.now);
        if (at) ExpectNear(*at, *c.at, c.now);
    }
}

// A scheduler that takes over runs what the one before it had not had, and nothing twice.
TEST_F(Unattended, TakingOverSkipsWhatTheOtherSchedulerHad) {
    for (const bool had : {true, false}) {
        app.LisZadan.clear();
        Configured(1u << 1, 10.0 / 24);
        app.run.ZapuskVseNaStarte = true;
        clock.Set(At(kMonday, 10, 0, 3));
        OtmetitSdelannye(app, had ? At(kMonday, 10, 0, 1) : At(kMonday, 9, 59, 59));
        EXPECT_FALSE(app.run.ZapuskVseNaStarte);
        EXPECT_EQ(PassAt(At(kMonday, 10, 0, 3)), !had) << "last pass after the occurrence: " << had;
        EXPECT_FALSE(PassAt(At(kMonday, 10, 0, 30)));
    }
}

}  // namespace
}  // namespace zd

namespace zd {
namespace {

// The window's side of the lock, against a service in the same process (its own descriptors).
class WindowScheduleTest : public Unattended {
  protected:
    std::string data = dir / "Posl.ofs";
    std::string locks = dir / "run";
    WindowSchedule window{app, data, locks};
};

TEST_F(WindowScheduleTest, TheWindowHandsTheScheduleToAServiceBetweenRunsAndTakesItBack) {
    app.run.ZapuskVseNaStarte = true;
    clock.Set(At(kMonday, 9, 0, 0));
    EXPECT_TRUE(window.Tick());  // alone from the first tick: the start-up run stays
    EXPECT_TRUE(app.run.ZapuskVseNaStarte);
    app.run.ZapuskVseNaStarte = false;

    auto service = std::make_unique<SchedulerLock>(data, locks);
    ASSERT_TRUE(service->TakeService());
    app.run.OcheredIdet = true;  // a run in progress keeps the schedule here
    EXPECT_TRUE(window.Tick());
    EXPECT_FALSE(service->TryTake());
    app.run.OcheredIdet = false;
    clock.Set(At(kMonday, 9, 0, 1));
    EXPECT_FALSE(window.Tick());  // handed over, with the moment of its last pass
    ASSERT_TRUE(service->TryTake());
    ExpectNear(service->LastPass().value_or(0), At(kMonday, 9, 0, 0), 0);
    EXPECT_FALSE(window.Tick());

    // The service had the 10:00 occurrence and stops: the window takes over without it.
    Configured(1u << 1, 10.0 / 24);
    service->SetLastPass(At(kMonday, 10, 0, 1));
    service.reset();
    app.run.ZapuskVseNaStarte = true;
    clock.Set(At(kMonday, 10, 0, 4));
    EXPECT_TRUE(window.Tick());
    EXPECT_FALSE(app.run.ZapuskVseNaStarte);
    EXPECT_FALSE(PassAt(At(kMonday, 10, 0, 4)));
}

TEST_F(WindowScheduleTest, AWindowStartedBesideAServiceOnlyShowsTheSchedule) {
    SchedulerLock service(data, locks);
    ASSERT_TRUE(service.TakeService());
    ASSERT_TRUE(service.TryTake());
    app.run.ZapuskVseNaStarte = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(window.Tick());
    service.Release();  // still running, waiting for its turn: the window leaves it alone
    EXPECT_FALSE(window.Tick());
}

}  // namespace
}  // namespace zd
