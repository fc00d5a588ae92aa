// Listings of a destination copy's folders made ahead of the scan that needs them, on threads
// of their own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/run_thread.h"
#include "sync/scan.h"

namespace zd {

// The scan asks for the folders of the copy it is going to compare, in the order it will come
// to them, and takes each listing when it gets there. A listing that no thread has started yet
// is made by the thread that takes it, so the scan never waits for a queue; while a thread is
// still making the one it takes, it makes those asked for after it. Listings are made as
// ListEntries makes a destination copy's; device is the copy's, filter what is left out of it.
class ListingsAhead {
    struct Job;

  public:
    using Ticket = std::shared_ptr<Job>;

    // threads: how many listings are made at the same time besides the taker's own.
    ListingsAhead(App& app, std::uint64_t device, int threads, ScanFilter filter = {});
    ~ListingsAhead();
    ListingsAhead(const ListingsAhead&) = delete;
    ListingsAhead& operator=(const ListingsAhead&) = delete;

    Ticket Ask(std::string folder);
    // Each ticket is taken once. What making its listing threw (out of memory) is thrown here.
    ListedFolder Take(const Ticket& ticket);

  private:
    enum class State { Waiting, Running, Done };
    struct Job {
        std::string folder;
        State state = State::Waiting;
        ListedFolder result;
        std::exception_ptr error;  // what making the listing threw
    };

    void Work();
    // Makes the first listing of the queue that nobody has started; false when there is none.
    // Called with the lock held, which it lets go meanwhile.
    bool RunNext(std::unique_lock<std::mutex>& lock);
    void Run(Job& job);
    static ListedFolder Result(Job& job);

    App& app_;
    const std::uint64_t device_;
    const ScanFilter filter_;
    std::mutex mutex_;
    std::condition_variable asked_;  // a job was queued, or the end came
    std::condition_variable done_;   // a job was done
    std::deque<Ticket> queue_;
    bool ending_ = false;
    std::vector<std::unique_ptr<RunThread>> threads_;
};

}  // namespace zd
