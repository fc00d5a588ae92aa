// Saved tasks on a fake clock, for the tests of the scheduler's passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sync/scheduler.h"
#include "tests/sync/sync_fixture.h"

namespace zd::test {

// 2024-01-08 was a Monday.
inline const double kMonday = static_cast<double>(DaysFromCivil(2024, 1, 8));

inline double At(double day, int h, int m, int s) {
    return day + (h * 3600 + m * 60 + s) / 86400.0;
}

class ScheduleFixture : public SyncFixture {
  public:
    ScheduleFixture() {
        app.ProgDir = dir.path();
        app.opt.PokVspOkn = false;
        dir.Write("src/f", "x");
    }
    // A saved task from src into dst at time on the weekdays of mask (as DniIzMaski reads it),
    // or on date.
    AListZadan& Configured(std::uint8_t mask, double time, std::int32_t date = 0) {
        auto t = std::make_unique<AListZadan>();
        InitZadan(*t, false);
        t->Otkuda = dir / "src";
        t->Kuda = dir / "dst";
        DniIzMaski(*t, mask);
        t->Time = time;
        t->Date = date;
        app.LisZadan.push_back(std::move(t));
        return *app.LisZadan.back();
    }
    // Runs a pass at the given moment and says whether a task ran then.
    bool PassAt(double moment) {
        clock.Set(moment);
        const std::size_t before = app.LisZadany.size();
        TikStatus(app);
        return app.LisZadany.size() > before;
    }
};

}  // namespace zd::test
