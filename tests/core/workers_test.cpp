// The worker threads of multi-threaded runs: counted while they run, waited for, and joined
// when their owner goes.
#include "core/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace zd {
namespace {

TEST(WorkerThreads, AreCountedAndWaitedFor) {
    Workers workers;
    std::atomic<bool> go{false};
    std::atomic<int> done{0};
    for (int i = 0; i < 3; ++i)
        workers.Start([&] {
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
        });
    EXPECT_EQ(workers.Running(), 3);
    go = true;
    workers.Wait();
    EXPECT_EQ(workers.Running(), 0);
    EXPECT_EQ(done, 3);
    // Threads that ended are joined when the next one starts.
    workers.Start([&] { ++done; });
    workers.Wait();
    EXPECT_EQ(done, 4);
}

TEST(WorkerThreads, TheOwnerWaitsForThemWhenItGoes) {
    std::atomic<bool> finished{false};
    {
        Workers workers;
        workers.Start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace zd
