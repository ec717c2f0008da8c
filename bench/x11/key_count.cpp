// Counts the key presses the game takes from SDL's queue, for the input probe; loaded into the
// real program with LD_PRELOAD, it passes every call on unchanged.
//
// VANTU_BENCH_KEYS names a file of at least eight bytes, which holds the count as it grows.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t* counter() {
    static std::int64_t* const shared = [] {
        const char* path = std::getenv("VANTU_BENCH_KEYS");
        const int fd = path != nullptr ? open(path, O_RDWR) : -1;
        if (fd < 0) {
            return static_cast<std::int64_t*>(nullptr);
        }
        void* mapped =
            mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        return mapped == MAP_FAILED ? nullptr : static_cast<std::int64_t*>(mapped);
    }();
    return shared;
}

// SDL_WaitEvent may take its event through SDL_PollEvent; that one is counted once.
thread_local bool waiting = false;

void count(int taken, const SDL_Event* event) {
    if (taken == 1 && event != nullptr && event->type == SDL_KEYDOWN && counter() != nullptr) {
        ++*counter();
    }
}

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
    using Poll = int (*)(SDL_Event*);
    static const auto real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    const int taken = real(event);
    if (!waiting) {
        count(taken, event);
    }
    return taken;
}

extern "C" int SDL_WaitEvent(SDL_Event* event) {
    using Wait = int (*)(SDL_Event*);
    static const auto real = reinterpret_cast<Wait>(dlsym(RTLD_NEXT, "SDL_WaitEvent"));
    waiting = true;
    const int taken = real(event);
    waiting = false;
    count(taken, event);
    return taken;
}
