// A wait for SDL events that sleeps in the kernel: on the X connection and on the clock's pipe.
#include "platform/event_wait.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vantu {

namespace {

// SDL does some of its work only when pumped and the clock may never have started, so a wait
// never sleeps longer than this without asking SDL again.
constexpr int longest_sleep_ms = 400;
// When Xlib holds events that SDL's pump left alone, a short nap stands in for the block.
constexpr int nap_ms = 10;

struct WakePipe {
    int read_end = -1;
    int write_end = -1;
};

// Made on first use from either thread; both ends never block. Without it the wait still wakes
// on X traffic and after its longest sleep.
const WakePipe& wake_pipe() {
    static const WakePipe ends = [] {
        WakePipe made;
        std::array<int, 2> fds{};
        if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
            made.read_end = fds[0];
            made.write_end = fds[1];
        }
        return made;
    }();
    return ends;
}

void drain(int fd) {
    std::array<char, 64> sink{};
    while (::read(fd, sink.data(), sink.size()) > 0) {
    }
}

// The display connection SDL reads the window's events from; null without an X11 window (the
// dummy driver, or no window yet).
Display* event_display() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

}  // namespace

void ml_wake_waiter() {
    const int fd = wake_pipe().write_end;
    if (fd < 0) {
        return;
    }
    const char byte = 1;
    // The pipe does not block: a write that finds it full fails with EAGAIN, and a full pipe
    // already holds a wake-up, so nothing is lost by dropping this one. Only a signal landing
    // mid-call is worth another try.
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

std::int32_t ml_waitevent(EventRecord event) {
    const WakePipe& pipe_ends = wake_pipe();
    for (;;) {
        // Emptied before SDL's queue is looked at: a byte written after this comes from a push
        // this look may have missed, and keeps the sleep below from starting.
        if (pipe_ends.read_end >= 0) {
            drain(pipe_ends.read_end);
        }
        if (SDL_PollEvent(event) == 1) {
            return 1;
        }
        Display* display = event_display();
        if (display == nullptr) {
            return SDL_WaitEvent(event);
        }
        int sleep_ms = longest_sleep_ms;
        // Drawing and flipping can leave requests unsent and pull events into Xlib's own queue,
        // where they do not make the connection readable: flush, and let SDL take what is there.
        if (XEventsQueued(display, QueuedAfterFlush) > 0) {
            SDL_PumpEvents();
            if (SDL_PollEvent(event) == 1) {
                return 1;
            }
            if (XEventsQueued(display, QueuedAlready) > 0) {
                sleep_ms = nap_ms;
            }
        }
        std::array<pollfd, 2> watched{{
            {ConnectionNumber(display), POLLIN, 0},
            {pipe_ends.read_end, POLLIN, 0},
        }};
        const nfds_t count = pipe_ends.read_end >= 0 ? 2 : 1;
        if (::poll(watched.data(), count, sleep_ms) < 0 && errno != EINTR) {
            return SDL_WaitEvent(event);
        }
    }
}

}  // namespace vantu
