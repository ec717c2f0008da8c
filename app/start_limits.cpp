// Trying what a start needs under the process's limits, after a start failed.
#include "app/start_limits.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace vantu {

namespace {

// Descriptors SDL and the window take beside the standard streams (the display's connection, the
// clock's pipe, the pictures one at a time); fewer free than this cannot start the game.
constexpr int descriptors_needed = 4;
// Room for two threads' stacks as the system gives them by default: SDL's clock thread is one.
constexpr std::size_t memory_needed_bytes = std::size_t{16} << 20;

bool limited(int resource, rlim_t& soft) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return false;
    }
    soft = limit.rlim_cur;
    return true;
}

bool descriptors_run_short() {
    std::vector<int> opened;
    for (int k = 0; k < descriptors_needed; ++k) {
        const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            break;
        }
        opened.push_back(fd);
    }
    for (const int fd : opened) {
        close(fd);
    }
    return static_cast<int>(opened.size()) < descriptors_needed;
}

bool memory_runs_short() {
    // Counted against the address space and the data limits alike, and never touched.
    void* room = mmap(nullptr, memory_needed_bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        return true;
    }
    munmap(room, memory_needed_bytes);
    return false;
}

void* nothing(void*) {
    return nullptr;
}

bool threads_run_short() {
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, nothing, nullptr) != 0) {
        return true;
    }
    pthread_join(thread, nullptr);
    return false;
}

std::string mebibytes(rlim_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

std::string limits_cause() {
    std::string cause;
    rlim_t soft = 0;
    if (limited(RLIMIT_NOFILE, soft) && descriptors_run_short()) {
        cause += "cause: only " + std::to_string(soft) +
                 " files may be open at once (ulimit -n), too few to start the game\n";
    }
    const bool memory_short = memory_runs_short();
    if (memory_short) {
        if (limited(RLIMIT_AS, soft)) {
            cause += "cause: only " + mebibytes(soft) +
                     " of address space may be used (ulimit -v), too little to start the game\n";
        }
        if (limited(RLIMIT_DATA, soft)) {
            cause += "cause: only " + mebibytes(soft) +
                     " of data may be used (ulimit -d), too little to start the game\n";
        }
    }
    // A thread that cannot start for want of memory is named above.
    if (!memory_short && limited(RLIMIT_NPROC, soft) && threads_run_short()) {
        cause += "cause: only " + std::to_string(soft) +
                 " processes and threads may run at once (ulimit -u), too few to start the game\n";
    }
    return cause;
}

}  // namespace

std::string start_limits_cause() noexcept {
    try {
        return limits_cause();
    } catch (...) {
        return {};  // no memory even for the text: the report goes out without it
    }
}

}  // namespace vantu
