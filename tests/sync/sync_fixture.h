// A temporary tree, a recording bridge and an injected clock for engine tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/formatting.h"
#include "core/schedule.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace zd::test {

class SyncFixture : public ::testing::Test {
  public:
    SyncFixture() {
        app.opt.PokVspOkn = true;
        app.run.MainWindowShown = true;
        bridge.run = &app.run;
    }

    // A queued copy of a task from src to dst (paths below the temporary folder).
    QueuedRun& Queue(const std::string& src, const std::string& dst) {
        auto t = std::make_unique<QueuedRun>();
        t->Otkuda = dir / src;
        t->Kuda = dir / dst;
        std::lock_guard lock(app.listMutex);
        app.LisZapusk.push_back(std::move(t));
        return *app.LisZapusk.back();
    }
    std::string Read(const std::string& rel) const;
    bool Exists(const std::string& rel) const;

    TempDir dir;
    FakeBridge bridge;
    FakeClock clock;
    SwitchFs testFs;  // the real file system unless a case puts another in its place
    App app{bridge, clock, testFs};
};

}  // namespace zd::test
