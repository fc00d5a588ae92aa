#include "sync/listings_ahead.h"

namespace zd {

namespace {

// A sleeping thread is woken once this many listings wait, not for each one: waking it costs
// about as much as listing a small folder. The taker lists what no thread has started.
constexpr std::size_t kWakeAt = 4;

}  // namespace

ListingsAhead::ListingsAhead(App& app, std::uint64_t device, int threads, ScanFilter filter)
    : app_(app), device_(device), filter_(std::move(filter)) {
    // Threads the system will not give are done without: the taker lists what none took.
    for (int i = 0; i < threads; ++i) {
        auto& t = threads_.emplace_back(std::make_unique<RunThread>());
        if (!t->Start(InRun(app, [this] { Work(); }))) {
            threads_.pop_back();
            break;
        }
    }
}

ListingsAhead::~ListingsAhead() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    asked_.notify_all();
    threads_.clear();  // each is waited for
}

ListingsAhead::Ticket ListingsAhead::Ask(std::string folder) {
    auto job = std::make_shared<Job>();
    job->folder = std::move(folder);
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        wake = queue_.size() >= kWakeAt;
    }
    if (wake) asked_.notify_one();
    return job;
}

ListedFolder ListingsAhead::Take(const Ticket& ticket) {
    std::unique_lock lock(mutex_);
    if (ticket->state == State::Waiting) {
        ticket->state = State::Running;  // the threads pass it by now
        lock.unlock();
        Run(*ticket);
        return Result(*ticket);
    }
    // A thread lists it: rather than wait, help with the listings asked for after it.
    while (ticket->state != State::Done) {
        if (!RunNext(lock)) done_.wait(lock, [&] { return ticket->state == State::Done; });
    }
    return Result(*ticket);
}

ListedFolder ListingsAhead::Result(Job& job) {
    if (job.error) std::rethrow_exception(std::exchange(job.error, nullptr));
    return std::move(job.result);
}

void ListingsAhead::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return ending_ || !queue_.empty(); });
        if (ending_) return;
        RunNext(lock);
    }
}

bool ListingsAhead::RunNext(std::unique_lock<std::mutex>& lock) {
    while (!queue_.empty()) {
        const Ticket job = std::move(queue_.front());
        queue_.pop_front();
        if (job->state != State::Waiting) continue;  // its taker made it
        job->state = State::Running;
        lock.unlock();
        Run(*job);
        lock.lock();
        job->state = State::Done;
        done_.notify_all();
        return true;
    }
    return false;
}

void ListingsAhead::Run(Job& job) {
    try {
        job.result = ListEntries(app_, job.folder, true, device_, filter_);
    } catch (...) {
        job.error = std::current_exception();  // thrown again to the taker
    }
}

}  // namespace zd
