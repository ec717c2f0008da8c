// Running one piece of work on several threads at once, the calling thread among them.
#pragma once

#include <thread>
#include <vector>

namespace vantu::solve {

// Calls work(t) for t = 0 .. threads - 1, each on a thread of its own (0 on the caller's), and
// returns once every call has.
template <typename Work>
void run_threads(unsigned threads, Work work) {
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(work, t);
    }
    work(0u);
    for (std::thread& th : pool) {
        th.join();
    }
}

}  // namespace vantu::solve
