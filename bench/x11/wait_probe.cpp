// The game's event wait under a real X server, beside SDL's own SDL_WaitEvent in the same run:
// how soon a clock tick and a typed key reach their redraw, and how often the waiting thread
// wakes while only the clock ticks.
//
// Usage: wait_probe <label> <folder with the pictures> <samples>
// Starts SDL as the game does (ml_init, ml_makescreen) on a private Xvfb, takes <samples> ticks
// and keys with each wait in turn (support/wait_timing.hpp) and prints one JSON object.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/x11/probe_screen.hpp"
#include "game/game_state.hpp"
#include "platform/event_wait.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"
#include "support/wait_timing.hpp"

namespace {

using namespace vantu;
using namespace vantu::bench;

// The clock's period while ticks are timed, and the game's own while the switches are counted.
constexpr std::uint32_t timed_period_ms = 40;
constexpr std::int32_t game_period_ms = 250;
constexpr int counted_ticks = 8;

bool is_tick(const SDL_Event& event) {
    return event.type == SDL_USEREVENT && event.user.code == 2;
}

void print_delays(const char* name, const testing::Delays& delays) {
    std::printf("\"%s_ms_mean\": %.4f, \"%s_ms_median\": %.4f, \"%s_ms_worst\": %.4f, ", name,
                delays.mean(), name, delays.median(), name, delays.worst());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: wait_probe <label> <folder> <samples>\n", stderr);
        return 2;
    }
    const std::string label = argv[1];
    const int samples = std::max(8, std::atoi(argv[3]));
    // The typist uses Xlib from a second thread.
    if (XInitThreads() == 0) {
        std::fputs("wait_probe: Xlib has no threads\n", stderr);
        return 1;
    }
    try {
        const ProbeScreen probe(argv[2]);
        const DrawContext& context = probe.context();
        const GameState state = initial_state();
        const auto redraw_frame = [&] { redraw({}, state, context); };
        redraw_frame();

        testing::StampedClock clock{timer_cb,
                                    reinterpret_cast<void*>(std::uintptr_t{timed_period_ms})};
        const SDL_TimerID timer =
            SDL_AddTimer(timed_period_ms, testing::StampedClock::tick, &clock);
        if (timer == nullptr) {
            std::fprintf(stderr, "wait_probe: no timer: %s\n", SDL_GetError());
            return 1;
        }
        const auto ticks = testing::alternate_arrivals(ml_waitevent, testing::sdl_own_wait, is_tick,
                                                       clock.stamp, samples, redraw_frame);
        SDL_RemoveTimer(timer);

        const auto keys = [&] {
            const testing::Typist typist(testing::sdl_window());
            return testing::alternate_arrivals(ml_waitevent, testing::sdl_own_wait,
                                               testing::is_right_press, typist.stamp(), samples,
                                               redraw_frame);
        }();

        const TimerHandle game_clock = ml_startclock(game_period_ms);
        const testing::Switches ours =
            testing::switches_while_waiting(ml_waitevent, is_tick, counted_ticks);
        const testing::Switches sdls =
            testing::switches_while_waiting(testing::sdl_own_wait, is_tick, counted_ticks);
        ml_stopclock(game_clock);

        std::printf("{\"kind\": \"wait\", \"label\": \"%s\", \"samples\": %d, ", label.c_str(),
                    samples);
        print_delays("tick", ticks.first);
        print_delays("tick_sdl", ticks.second);
        print_delays("key", keys.first);
        print_delays("key_sdl", keys.second);
        std::printf("\"switches_per_tick\": %.3f, \"switches_per_tick_sdl\": %.3f}\n",
                    ours.voluntary_per_tick(), sdls.voluntary_per_tick());
        SDL_Quit();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "wait_probe: %s\n", failure.what());
        return 1;
    }
    return 0;
}
