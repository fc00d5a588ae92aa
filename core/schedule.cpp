/*
 * Turns a task's seven weekday flags into a bit mask and back, and recomputes in days how long
 * remains until a task is due.
 */
#include "core/schedule.h"

#include <cmath>

namespace zd {

void InitZadan(AListZadan& task, bool allWeekdays) {
    task = AListZadan{};
    task.DnNedel.fill(allWeekdays);
}

// Day i sits in bit i and bit 0 stays clear, so days 1 and 7 give 2 + 128 = 130.
std::uint8_t MaskaDnei(const TaskSettings& task) {
    unsigned mask = 0;
    for (unsigned i = 1; i <= 7; ++i)
        if (task.DnNedel[i - 1]) mask |= 1u << i;
    return static_cast<std::uint8_t>(mask);
}

void DniIzMaski(TaskSettings& task, std::uint8_t mask) {
    for (unsigned i = 1; i <= 7; ++i)
        task.DnNedel[i - 1] = ((unsigned{mask} >> i) & 1u) != 0;
}

void PereschetOstal(App& app) {
    const TDateTime now = app.clock.Now();
    const double today = std::floor(now);
    const int d = DayOfWeekIso(now);
    for (auto& t : app.LisZadan) {
        if (t->HasDate()) {
            t->Ostal = t->Date + t->Time - now;
            continue;
        }
        // Runs to 7 so that a time already past today is taken a week on: -0.25 becomes 6.75.
        for (int k = 0; k <= 7; ++k) {
            const auto w = static_cast<std::size_t>((d - 1 + k) % 7);
            if (!t->DnNedel[w]) continue;
            t->Ostal = today + k + t->Time - now;
            if (t->Ostal > 0) break;
        }
    }
}

}  // namespace zd
