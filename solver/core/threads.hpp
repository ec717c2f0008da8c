// Running one piece of work on several threads at once, the calling thread among them.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vantu::solve {

// Calls work(t) for t = 0 .. threads - 1, each on a thread of its own (0 on the caller's), and
// returns once every call has. A call that throws (memory running out, most likely) does not
// end the program: every thread is joined, and then the first failure is thrown again here. When
// `failed` is given it is set as soon as any call throws, so that work watching it stops early.
// When no more threads can be started, the calls already started do all the work.
template <typename Work>
void run_threads(unsigned threads, Work work, std::atomic<bool>* failed = nullptr) {
    std::exception_ptr first;
    std::mutex lock;
    const auto guarded = [&](unsigned t) {
        try {
            work(t);
        } catch (...) {
            if (failed != nullptr) {
                failed->store(true);
            }
            const std::lock_guard<std::mutex> hold(lock);
            if (!first) {
                first = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(threads);
        for (unsigned t = 1; t < threads; ++t) {
            pool.emplace_back(guarded, t);
        }
    } catch (...) {
        // No thread (or no room to note one): the calls not started are done on this thread.
        for (unsigned t = static_cast<unsigned>(pool.size()) + 1; t < threads; ++t) {
            guarded(t);
        }
    }
    guarded(0u);
    for (std::thread& th : pool) {
        th.join();
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

}  // namespace vantu::solve
