/*
 * Each tick finds the tasks that are due, queues them and starts the queue. The remaining times,
 * counted in days, are recomputed first because the removal and due tests read them, and a task
 * whose BilZadan is set is passed over. Removed tasks are parked in Udalennye, since a run may
 * still point to them, and are freed only once the queue is idle.
 */
#include "sync/scheduler.h"

#include <cmath>
#include <cstdio>

#include "core/notifications.h"
#include "core/schedule.h"
#include "platform/datafile_store.h"
#include "sync/queue.h"
#include "sync/runqueue.h"

namespace zd {

namespace {

constexpr double kMinute = 1.0 / 1440;

}  // namespace

bool JdetSrok(const App& app, const AListZadan& t) {
    const TDateTime now = app.clock.Now();
    const double today = std::floor(now);
    const bool isToday = t.DnNedel[static_cast<std::size_t>(DayOfWeekIso(now) - 1)] ||
                         (t.HasDate() && t.Date == static_cast<std::int32_t>(today));
    // Catches up a start time already past today; it stays true until midnight.
    const bool a =
        app.Opt().ZapuskVseZadan && app.Opt().ZapuskSegodZadan && isToday && t.Time < now - today;
    const double frac = t.Ostal - std::trunc(t.Ostal);
    // Under a minute past the due time the fraction is almost a full day: 6.9995 leaves 0.9995,
    // above 1439/1440 (about 0.9993). A negative remainder never passes.
    const bool b = isToday && frac >= 1439.0 / 1440;
    const bool c = t.HasDate() && -kMinute <= t.Ostal && t.Ostal <= 0;
    return a || b || c || app.run.ZapuskVseNaStarte;
}

TikResult ProhodStatusa(App& app) {
    PereschetOstal(app);
    TikResult r;
    for (std::size_t i = 0; i < app.LisZadan.size(); ++i) {
        AListZadan* t = app.LisZadan[i].get();
        if (app.Opt().UdalProshZadan && !t->NaPause && t->HasDate() && t->Ostal < 0) {
            UdalitZadan(app, i);
            // At index 0 this wraps and the loop's increment brings it back to 0. The record
            // outlives the removal, so a task 43 seconds late (-0.0005) can still be queued below.
            --i;
            r.removed = true;
            app.bridge.TaskListRepaint();
        }
        if (!t->BilZadan && !t->NaPause && JdetSrok(app, *t) &&
            VOchered(app, *t, RunOrigin::Scheduler, t)) {
            r.queued = true;
        }
        // Rearms the task during the last minute before its due time, for the passes that follow.
        if (t->Ostal >= 0 && t->Ostal < kMinute) t->BilZadan = false;
    }
    if (r.removed) SohranitDannye(app);
    // A start-up run that found nothing to queue is over too.
    if (!r.queued && !app.run.OcheredIdet) app.run.ZapuskVseNaStarte = false;
    return r;
}

TikResult TikStatus(App& app) {
    const TikResult r = ProhodStatusa(app);
    if (r.queued) ZapuskOcheredi(app, PassStart::Scheduled, {});
    OsvoboditUdalennye(app);
    return r;
}

bool PoraZakryt(const App& app) {
    return app.Opt().ZapuskVseZadan && app.Opt().ZakrProgPoslSync &&
           app.run.RazmerSdelano >= app.run.RazmerVsego;
}

void UdalitZadan(App& app, std::size_t index) {
    app.Udalennye.push_back(std::move(app.LisZadan[index]));
    app.LisZadan.erase(app.LisZadan.begin() + static_cast<std::ptrdiff_t>(index));
}

void OsvoboditUdalennye(App& app) {
    if (app.run.OcheredIdet || app.workers.Running() > 0) return;
    {
        // Queued entries can refer to removed records, so the list must be empty too.
        std::lock_guard lock(app.listMutex);
        if (!app.LisZapusk.empty()) return;
    }
    app.Udalennye.clear();
}

bool ZapuskVse(App& app) {
    app.run.PrervatVse = false;
    bool queued = false;
    for (auto& t : app.LisZadan) {
        if (app.run.PrervatVse) break;
        // The call stands left of ||, so later tasks are queued even after one succeeded.
        if (!t->NaPause) queued = VOchered(app, *t, RunOrigin::TaskList, t.get()) || queued;
    }
    if (queued) ZapuskOcheredi(app, PassStart::ByUser, {});
    return queued;
}

void PrervatVseKoman(App& app) {
    app.run.SyncOstanovlena = true;
    // SyncZadan tests this between its walks, and a run not yet begun returns at once.
    app.run.PrervatVse = true;
    app.run.SyncIdet = false;
    VklElementy(app, true);
    ZvukSignal(app);
}

std::string TekstStatus(const App& app) {
    const TDateTime now = app.clock.Now();
    const CivilTime c = DecodeDateTime(now);
    char day[8];
    std::snprintf(day, sizeof day, "%02d", c.day);
    const std::string date = std::string(day) + " " +
                             app.MonthNames[static_cast<std::size_t>(c.month - 1)] + " " +
                             std::to_string(c.year) + " " + app.strtab(kStrYearSuffix);
    return " " + app.strtab(kStrToday) + " " + " " +
           app.DayNames[static_cast<std::size_t>(DayOfWeekIso(now) - 1)] + "  " + date + "  " +
           FormatHhNnSs(now, app.fmt.timeSep);
}

}  // namespace zd
