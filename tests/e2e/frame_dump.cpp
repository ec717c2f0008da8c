// Writes the frames the game should show after some moves, drawn by the game's own renderer.
//
// Usage: frame_dump [moves]   (moves: L R U D place a piece, N starts a new game)
// Reads "tiles.ppm" and "vemo.ppm" from the working directory and writes two 640 x 480 frames
// as red, green, blue bytes to standard output: first with the cursor hidden, then shown.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/surfaces.hpp"
#include "game/game_state.hpp"
#include "game/rules.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"
#include "support/surface_pixels.hpp"

namespace {

using namespace vantu;

struct Played {
    GameState state;
    Highlight highlight;
};

bool play(std::string_view moves, Played& played) {
    for (const char move : moves) {
        MoveResult result{};
        switch (move) {
            case 'L':
                result = make_move(Direction::Left, played.state);
                break;
            case 'R':
                result = make_move(Direction::Right, played.state);
                break;
            case 'U':
                result = make_move(Direction::Up, played.state);
                break;
            case 'D':
                result = make_move(Direction::Down, played.state);
                break;
            case 'N':
                result = {initial_state(), {}};
                break;
            default:
                return false;
        }
        played = {result.state, result.highlight};
    }
    return true;
}

void write_frame(Surface screen) {
    std::vector<unsigned char> bytes;
    for (const std::uint32_t word : kit::surface_words(screen)) {
        bytes.push_back(static_cast<unsigned char>(word >> 16));
        bytes.push_back(static_cast<unsigned char>(word >> 8));
        bytes.push_back(static_cast<unsigned char>(word));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Played played{initial_state(), {}};
    if (argc > 2 || (argc == 2 && !play(argv[1], played))) {
        std::fputs("usage: frame_dump [LRUDN...]\n", stderr);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "frame_dump: %s\n", SDL_GetError());
        return 1;
    }
    const Surface screen = ml_makescreen(640, 480);
    if (screen == nullptr) {
        std::fprintf(stderr, "frame_dump: no screen: %s\n", SDL_GetError());
        return 1;
    }
    try {
        const CharClass separators = charspec(" \t\n\r\v");
        DrawContext context{newsurface_fromppm("vemo.ppm", separators),
                            newsurface_fromppm("tiles.ppm", separators), screen, 0};
        for (const int cursor : {0, 1}) {
            context.cursor_visible = cursor;
            redraw(played.highlight, played.state, context);
            write_frame(screen);
        }
        SDL_FreeSurface(context.font);
        SDL_FreeSurface(context.tiles);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "frame_dump: %s\n", failure.what());
        return 1;
    }
    // SDL stays up: the screen belongs to it until the process ends.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
