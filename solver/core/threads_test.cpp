// run_threads: a failing call lets the others finish and is thrown after.
#include "solver/core/threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace vantu::solve {
namespace {

TEST(Threads, AFailingCallLetsEveryOtherFinishAndIsThrownAfter) {
    // Call 0 runs on the calling thread and call 3 normally on a started one, so both ways of
    // failing are covered.
    for (const unsigned failing : {0u, 3u}) {
        std::atomic<unsigned> finished{0};
        std::atomic<bool> failed{false};
        EXPECT_THROW(run_threads(
                         6,
                         [&](unsigned t) {
                             if (t == failing) {
                                 throw std::bad_alloc();
                             }
                             // The pause keeps the other calls busy when the failing one throws.
                             // If run_threads returned without waiting for them, `finished` would
                             // still be below 5.
                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                             ++finished;
                         },
                         &failed),
                     std::bad_alloc);
        EXPECT_EQ(finished.load(), 5u) << "the call on thread " << failing << " failed";
        EXPECT_TRUE(failed.load());
    }
}

}  // namespace
}  // namespace vantu::solve
