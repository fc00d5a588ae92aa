/*
 * Times are fractional days: one search steps back from now to a task's last due moment, which
 * decides what is marked as run, and another takes the nearest wake-up ahead from each task's
 * Ostal.
 */
#include "sync/unattended.h"

#include <cmath>
#include <limits>

#include "core/schedule.h"

namespace zd {

namespace {

constexpr double kSecond = 1.0 / kSecPerDay;

bool HasWeekday(const AListZadan& t) {
    for (const bool d : t.DnNedel)
        if (d) return true;
    return false;
}

}  // namespace

std::optional<TDateTime> PoslednyiSrok(const AListZadan& t, TDateTime now) {
    if (t.HasDate()) {
        const TDateTime at = t.Date + t.Time;
        return at <= now ? std::optional(at) : std::nullopt;
    }
    const double today = std::floor(now);
    // Eight days are tried, because a task set only for today's weekday at 18:00 is not yet due at
    // 12:00, and k = 7 then finds last week's occurrence.
    for (int k = 0; k <= 7; ++k) {
        const double day = today - k;
        const auto weekday = static_cast<std::size_t>(DayOfWeekIso(day) - 1);
        if (t.DnNedel[weekday] && day + t.Time <= now) return day + t.Time;
    }
    return std::nullopt;
}

void OtmetitSdelannye(App& app, TDateTime done) {
    const TDateTime now = app.clock.Now();
    for (const auto& t : app.LisZadan) {
        const auto at = PoslednyiSrok(*t, now);
        if (at && *at <= done) t->BilZadan = true;
    }
    app.run.ZapuskVseNaStarte = false;
}

TDateTime SledProhod(App& app) {
    PereschetOstal(app);
    const TDateTime now = app.clock.Now();
    TDateTime next = std::numeric_limits<TDateTime>::infinity();
    for (const auto& t : app.LisZadan) {
        if (t->NaPause || (!t->HasDate() && !HasWeekday(*t))) continue;
        const TDateTime at = now + t->Ostal;
        // With an occurrence 10 seconds ahead, the first wake is 20 seconds past and dropped,
        // leaving the one 11 seconds ahead.
        for (const TDateTime wake : {at - 30 * kSecond, at + kSecond}) {
            if (wake > now) next = std::min(next, wake);
        }
    }
    return next;
}

}  // namespace zd
