/*
 * Runs work on threads whose handles sit in a list, where an iterator stays valid while other
 * entries come and go. A thread that ends queues its own iterator for a later Start or Wait to
 * join. One mutex guards all this state.
 */
#include "core/workers.h"

#include <system_error>
#include <utility>

namespace zd {

void Workers::Start(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    JoinEnded(lock);
    ++running_;
    threads_.emplace_front();
    const auto self = threads_.begin();
    try {
        *self = std::thread([this, self, work] {
            std::exception_ptr failed;
            try {
                work();
            } catch (...) {
                failed = std::current_exception();
            }
            // Start holds the mutex until *self is assigned, so work that ends at once cannot
            // queue an empty handle.
            std::lock_guard done(mutex_);
            if (failed && !error_) error_ = failed;
            endedThreads_.push_back(self);
            if (--running_ == 0) ended_.notify_all();
        });
    } catch (const std::system_error&) {
        threads_.erase(self);
        --running_;
        lock.unlock();
        // What work throws here reaches the caller and is not kept in error_.
        work();  // no thread to be had: on this one
    }
}

std::exception_ptr Workers::TakeError() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, nullptr);
}

int Workers::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void Workers::Wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
    JoinEnded(lock);
}

void Workers::JoinEnded(std::unique_lock<std::mutex>& lock) {
    std::vector<std::thread> ended;
    for (const auto it : endedThreads_) {
        ended.push_back(std::move(*it));
        threads_.erase(it);
    }
    // Emptied before the unlock, so no other caller can join the same thread twice.
    endedThreads_.clear();
    // A thread that has recorded its end has only its return left; join it unlocked.
    lock.unlock();
    for (std::thread& t : ended)
        t.join();
    lock.lock();
}

}  // namespace zd
