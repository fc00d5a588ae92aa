// A queue that stands in for the desktop program's event loop, a handler that records what
// it is told, and a fixture with a monitor on a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "browser/monitor/file_system_monitor.h"
#include "tests/support/tempdir.h"

namespace zd::test {

// Calls posted from the monitor's worker; the test thread runs them.
class CallQueue {
  public:
    void Post(std::function<void()> fn) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(fn));
        posted_.notify_all();
    }
    // Runs posted calls until `done` holds or `timeout` passes; whether `done` holds.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                if (!posted_.wait_until(lock, end, [&] { return !calls_.empty(); })) return done();
                fn = std::move(calls_.front());
                calls_.pop_front();
            }
            fn();
        }
        return true;
    }
    // Runs what arrives within `quiet` of the last call.
    void Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
        RunUntil([] { return false; }, quiet);
    }
    std::size_t Pending() {
        const std::lock_guard lock(mutex_);
        return calls_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
};

struct Change {
    std::string path;
    TFileChangeType type;
    bool operator==(const Change&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << c.path << " #" << static_cast<int>(c.type);
}

class Recorder {
  public:
    void OnChange(IFileSystemMonitor&, const std::string& path, TFileChangeType type) {
        changes.push_back({path, type});
        if (onChange) onChange(path, type);
    }
    TMonitorChangeHandler Handler() {
        return TMonitorChangeHandler::Bind<Recorder, &Recorder::OnChange>(this);
    }
    bool Saw(const std::string& path, TFileChangeType type) const {
        for (const Change& c : changes)
            if (c.path == path && c.type == type) return true;
        return false;
    }
    std::size_t Count(TFileChangeType type) const {
        std::size_t n = 0;
        for (const Change& c : changes)
            n += c.type == type ? 1 : 0;
        return n;
    }

    std::vector<Change> changes;
    std::function<void(const std::string&, TFileChangeType)> onChange;
};

constexpr TMonitorFilters kNames = Filters({mfFileName, mfDirName});

class MonitorTest : public ::testing::Test {
  protected:
    std::unique_ptr<TFileSystemMonitor> NewMonitor(TFileSystemMonitor::AddWatch addWatch = {}) {
        return std::make_unique<TFileSystemMonitor>(
            [q = &queue](std::function<void()> fn) { q->Post(std::move(fn)); }, addWatch);
    }
    void SetUp() override { monitor = NewMonitor(); }

    TempDir dir;
    CallQueue queue;
    std::unique_ptr<TFileSystemMonitor> monitor;
};

}  // namespace zd::test
