// The present under a real X server: a steady SDL_Flip and a whole frame (paint and flip) of a
// full board, in this process, through whatever path SDL takes in the caller's environment.
//
// Usage: present_probe <label> <folder with the pictures> <frames>
// Starts SDL as the game does (ml_init, ml_makescreen) on a private Xvfb and prints one JSON
// object: the median and quartiles of each, in microseconds.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/surfaces.hpp"
#include "bench/kit/full_board.hpp"
#include "bench/x11/game_window.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"
#include "support/xvfb_server.hpp"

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
    if (chdir(argv[2]) != 0) {
        std::fprintf(stderr, "present_probe: no folder %s\n", argv[2]);
        return 1;
    }
    vantu::testing::XvfbServer server;
    if (server.display().empty()) {
        std::fputs("present_probe: Xvfb did not start\n", stderr);
        return 1;
    }
    try {
        if (ml_init() == 0) {
            return 1;
        }
        Surface screen = ml_makescreen(640, 480);
        if (screen == nullptr) {
            std::fprintf(stderr, "present_probe: no window: %s\n", ml_error().c_str());
            return 1;
        }
        const CharClass separators = charspec(" \t\n\r\v");
        const DrawContext context{newsurface_fromppm("vemo.ppm", separators),
                                  newsurface_fromppm("tiles.ppm", separators), screen, 1};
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
