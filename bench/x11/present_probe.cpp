// The present under a real X server: a steady SDL_Flip and a whole frame (paint and flip) of a
// full board, in this process, through whatever path SDL takes in the caller's environment.
//
// Usage: present_probe <label> <folder with the pictures> <frames>
// Starts SDL as the game does (ml_init, ml_makescreen) on a private Xvfb and prints one JSON
// object: the median and quartiles of each, in microseconds.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/kit/full_board.hpp"
#include "bench/x11/game_window.hpp"
#include "bench/x11/probe_screen.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"

namespace {

using namespace vantu;
using namespace vantu::bench;

struct Spread {
    double median = 0;
    double low = 0;   // first quartile
    double high = 0;  // third quartile
};

template <typename Step>
Spread time_each(int count, Step step) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        step();
        us.push_back(1000.0 * ms_between(t0, Clock::now()));
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() / 4], us[3 * us.size() / 4]};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: present_probe <label> <folder> <frames>\n", stderr);
        return 2;
    }
    const std::string label = argv[1];
    const int frames = std::max(8, std::atoi(argv[3]));
    try {
        const ProbeScreen probe(argv[2]);
        const DrawContext& context = probe.context();
        const Surface screen = context.screen;
        const GameState state = full_board();
        const Highlight group = full_board_group();
        // The first frames map the window and fill the caches; they are not a steady state.
        for (int i = 0; i < 20; ++i) {
            redraw(group, state, context);
        }
        const Spread flip = time_each(frames, [&] { SDL_Flip(screen); });
        const Spread whole = time_each(frames, [&] { redraw(group, state, context); });
        std::printf(
            "{\"kind\": \"present\", \"label\": \"%s\", \"frames\": %d, \"flip_us\": %.2f, "
            "\"flip_us_q1\": %.2f, \"flip_us_q3\": %.2f, \"frame_us\": %.2f, "
            "\"frame_us_q1\": %.2f, \"frame_us_q3\": %.2f}\n",
            label.c_str(), frames, flip.median, flip.low, flip.high, whole.median, whole.low,
            whole.high);
        SDL_Quit();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "present_probe: %s\n", failure.what());
        return 1;
    }
    return 0;
}
