#include "core/workers.h"

namespace zd {

void Workers::Start(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    JoinEnded(lock);
    ++running_;
    threads_.emplace_front();
    const auto self = threads_.begin();
    *self = std::thread([this, self, work = std::move(work)] {
        work();
        std::lock_guard done(mutex_);
        endedThreads_.push_back(self);
        if (--running_ == 0) ended_.notify_all();
    });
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
    endedThreads_.clear();
    // A thread that has recorded its end has only its return left; join it unlocked.
    lock.unlock();
    for (std::thread& t : ended)
        t.join();
    lock.lock();
}

}  // namespace zd
