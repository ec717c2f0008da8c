// The desktop's side of the page's key-to-frame figure: the time from a key's record in hand to
// the end of its frame's drawing, through the same turn the loop takes, on SDL's dummy driver.
//
// Usage: turn_probe <folder with the pictures> <rounds>
// Each round plays the best game's 39 keys from a new game. Prints one JSON line: the median and
// the 90th percentile over every key, in milliseconds.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/event_turn.hpp"
#include "app/startup.hpp"
#include "assets/charclass.hpp"
#include "game/input.hpp"
#include "support/sdl_events.hpp"

namespace {

using namespace vantu;

constexpr std::string_view best_game = "RRUURUDURRDLDDURLDRURUDUDLURULLURRDUUDL";

SDLKey arrow(char move) {
    switch (move) {
        case 'L':
            return SDLK_LEFT;
        case 'R':
            return SDLK_RIGHT;
        case 'U':
            return SDLK_UP;
        default:
            return SDLK_DOWN;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fputs("usage: turn_probe <pictures folder> <rounds>\n", stderr);
        return 2;
    }
    const int rounds = std::atoi(argv[2]);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    try {
        if (SDL_Init(SDL_INIT_VIDEO) < 0 || chdir(argv[1]) != 0) {
            std::fprintf(stderr, "turn_probe: cannot start SDL or enter %s\n", argv[1]);
            return 1;
        }
        const Surface screen = ml_makescreen(screen_width, screen_height);
        if (screen == nullptr) {
            std::fprintf(stderr, "turn_probe: no screen: %s\n", SDL_GetError());
            return 1;
        }
        Started started{};
        ml_stopclock(load_and_draw(started, screen, charspec(" \t\n\r\v"), 1));
        const KeyTable keys = key_table();
        std::vector<double> spans;
        using Clock = std::chrono::steady_clock;
        for (int round = 0; round < rounds; ++round) {
            LoopState loop{started.initial, {}};
            for (const char move : best_game) {
                SDL_Event record = kit::key_event(SDL_KEYDOWN, arrow(move));
                const auto begun = Clock::now();
                handle_event(translate_record(&record, keys), loop, started.initial,
                             started.context);
                spans.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
            }
        }
        std::sort(spans.begin(), spans.end());
        std::printf(
            "{\"kind\": \"desktop_turn\", \"keys\": %zu, \"median_ms\": %.4f, "
            "\"p90_ms\": %.4f}\n",
            spans.size(), spans[spans.size() / 2], spans[spans.size() * 9 / 10]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "turn_probe: %s\n", failure.what());
        return 1;
    }
    return 0;
}
