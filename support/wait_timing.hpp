// Times a wait for SDL events beside another wait: from each event's cause (a clock tick as it
// is pushed, a key typed by a second X client) to its arrival, and the waiting thread's context
// switches a tick. The event-wait test holds the game's wait against SDL's own with it; the
// benchmark's wait probe prints the same figures.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#ifdef VANTU_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif
#include <X11/keysym.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace vantu::testing {

inline std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

using Wait = int (*)(SDL_Event*);
using Wanted = bool (*)(const SDL_Event&);

// SDL's own wait, as the game waited before it kept the display's events in a queue of its own:
// the game's event filter is set aside for the wait and put back after it, so that what the
// display sends meanwhile reaches SDL's queue, where this wait looks.
inline int sdl_own_wait(SDL_Event* event) {
    const SDL_EventFilter game_filter = SDL_GetEventFilter();
    SDL_SetEventFilter(nullptr);
    const int got = SDL_WaitEvent(event);
    SDL_SetEventFilter(game_filter);
    return got;
}

// One wait's delays from cause to arrival, in milliseconds.
struct Delays {
    std::vector<double> ms;

    double median() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double mean() const {
        double sum = 0;
        for (double d : ms) {
            sum += d;
        }
        return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Waits for `count` events that `wanted` accepts with each of `first` and `second`, taking
// turns event by event so that both meet the same load, and runs `redraw` after each as the
// game's loop does. `stamp` holds the moment of the latest cause. Each turn starts after a pause
// of 0 to 10 ms: a wait that looks every few milliseconds then meets its causes at every phase
// of its looks, and not at the one a steady period of causes would lock it to.
inline std::pair<Delays, Delays> alternate_arrivals(Wait first, Wait second, Wanted wanted,
                                                    const std::atomic<std::int64_t>& stamp,
                                                    int count,
                                                    const std::function<void()>& redraw) {
    std::pair<Delays, Delays> delays;
    std::mt19937 pauses(20270103);
    std::uniform_int_distribution<int> pause_us(0, 9999);
    SDL_Event event;
    for (int taken = 0; taken < 2 * count; ++taken) {
        const bool firsts_turn = taken % 2 == 0;
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(pauses)));
        for (;;) {
            if ((firsts_turn ? first : second)(&event) != 1) {
                continue;
            }
            const std::int64_t arrived = now_ns();
            if (wanted(event)) {
                const double ms = static_cast<double>(arrived - stamp.load()) / 1e6;
                (firsts_turn ? delays.first : delays.second).ms.push_back(ms);
                break;
            }
        }
        redraw();
    }
    return delays;
}

// A clock callback with the moment of each push noted just before it: pass `tick` to
// SDL_AddTimer with this as its parameter.
struct StampedClock {
    SDL_NewTimerCallback callback;
    void* param;
    std::atomic<std::int64_t> stamp{0};

    static Uint32 tick(Uint32 interval, void* self) {
        auto* clock = static_cast<StampedClock*>(self);
        clock->stamp.store(now_ns());
        return clock->callback(interval, clock->param);
    }
};

// The window SDL opened on X, or 0.
inline Window sdl_window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWMInfo(&info) == 1 ? info.info.x11.window : 0;
}

#ifdef VANTU_HAVE_XTEST
// Another client typing Right into a window every 35 ms, as the player's keyboard would through
// the server, until it is destroyed; `stamp` holds the moment of the latest press. The server
// must allow a second thread to use Xlib (XInitThreads before any other call).
class Typist {
  public:
    explicit Typist(Window target) : thread_([this, target] { type(target); }) {}
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;
    ~Typist() {
        stop_.store(true);
        thread_.join();
    }

    const std::atomic<std::int64_t>& stamp() const { return stamp_; }

  private:
    void type(Window target) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return;
        }
        // With no window manager, keys go to the window under the pointer.
        XWarpPointer(display, 0, target, 0, 0, 0, 0, 100, 100);
        XSync(display, False);
        const KeyCode right = XKeysymToKeycode(display, XK_Right);
        while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            stamp_.store(now_ns());
            XTestFakeKeyEvent(display, right, True, 0);
            XFlush(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            XTestFakeKeyEvent(display, right, False, 0);
            XFlush(display);
        }
        XCloseDisplay(display);
    }

    std::atomic<std::int64_t> stamp_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: it starts once the flags above exist
};

inline bool is_right_press(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RIGHT;
}
#endif

// How often the waiting thread gave up the processor, on its own and not, while `wait` took
// `ticks` events that `is_tick` accepts (and whatever else came).
struct Switches {
    int ticks = 0;
    std::int64_t voluntary = 0;
    std::int64_t involuntary = 0;

    double voluntary_per_tick() const {
        return ticks == 0 ? 0 : static_cast<double>(voluntary) / ticks;
    }
};

inline Switches switches_while_waiting(Wait wait, Wanted is_tick, int ticks) {
    const auto own = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return std::pair<std::int64_t, std::int64_t>{usage.ru_nvcsw, usage.ru_nivcsw};
    };
    const auto before = own();
    Switches seen;
    SDL_Event event;
    while (seen.ticks < ticks) {
        if (wait(&event) == 1 && is_tick(event)) {
            ++seen.ticks;
        }
    }
    const auto after = own();
    seen.voluntary = after.first - before.first;
    seen.involuntary = after.second - before.second;
    return seen;
}

}  // namespace vantu::testing
