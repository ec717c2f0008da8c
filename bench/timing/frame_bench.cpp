// One frame of a full board on SDL's dummy driver: painting, the flip, and a plain fill beside.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/ppm.hpp"
#include "assets/surfaces.hpp"
#include "bench/kit/full_board.hpp"
#include "bench/kit/pictures.hpp"
#include "bench/timing/checks.hpp"
#include "game/game_state.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"
#include "support/surface_pixels.hpp"

namespace {

// redraw's call of SDL_Flip lands here, so painting can be timed without the flip.
bool flip_skipped = false;

}  // namespace

// Paints one prepared board by the game's redraw and by direct SDL calls, compares the pixels, and
// times redraw with and without the flip, the flip alone and a memset of a frame's size. This
// definition stands in front of SDL's own SDL_Flip: it finds the real one through dlsym on the
// first call and forwards to it, or returns 0, SDL's value for success, while flip_skipped is set.
// scene() builds the shared scene on first use. Both painters draw on its one screen, so the first
// picture must be copied out before the second is painted.
extern "C" int SDL_Flip(SDL_Surface* screen) {
    using Flip = int (*)(SDL_Surface*);
    static const auto real_flip = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    return flip_skipped ? 0 : real_flip(screen);
}

namespace vantu::bench {

namespace {

constexpr std::int32_t screen_width = 640;
constexpr std::int32_t screen_height = 480;

// The masks put alpha in the top byte, then red, green and blue, and the words from cook are
// copied in unchanged, so they must have that same layout.
Surface layer_surface_from(const std::string& text) {
    const PpmImage image = parse_ppm(text, charspec(" \t\n\r\v"));
    std::vector<std::uint32_t> pixels = cook(image.samples);
    for (auto& pixel : pixels) {
        // Opaque cyan becomes 0, whose alpha byte is zero, so blitting it leaves the screen
        // beneath as it was.
        pixel = pixel == 0xFF00FFFF ? 0 : pixel;
    }
    // Straight from SDL with per-pixel alpha, for the picture SDL alone paints.
    Surface surface = SDL_CreateRGBSurface(SDL_SWSURFACE, image.width, image.height, 32, 0x00FF0000,
                                           0x0000FF00, 0x000000FF, 0xFF000000);
    // One copy covers all rows because at 32 bits a row takes exactly width * 4 bytes, with no
    // padding between rows.
    std::memcpy(surface->pixels, pixels.data(), pixels.size() * sizeof pixels[0]);
    return surface;
}

// newsurface_fromppm reads from a path, so the text goes through a temporary file. The process id
// keeps concurrent runs apart; calls within one process reuse the name, which works because each
// removes its file before returning.
Surface game_surface_from(const std::string& text) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vantu-bench-" + std::to_string(::getpid()));
    {
        // The inner scope closes the stream, and so writes out its buffer, before the file is read
        // back.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    Surface surface = newsurface_fromppm(file.string(), charspec(" \t\n\r\v"));
    std::filesystem::remove(file);
    return surface;
}

// The game's own sheet from the folder VANTU_BENCH_PICTURES names, when it is there; else the
// benchmark's sheet of the same shape.
std::string sheet_text(const char* name, std::string (*made)()) {
    const char* folder = std::getenv("VANTU_BENCH_PICTURES");
    if (folder != nullptr) {
        std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
        if (in) {
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return made();
}

// The two contexts hold the same pictures as separate surfaces made by different routes, but share
// one screen.
struct Scene {
    DrawContext game;
    DrawContext reference;
    GameState state;
    Highlight highlight;
};

// The static is built on the first call, which comes from check_frame, so SDL's start-up and the
// loading of the sheets stay out of the timings.
const Scene& scene() {
    static const Scene made = [] {
        // SDL_Init reads this variable, so it has to be set first. The 1 replaces a value already
        // in the environment, so that no real display is used.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) < 0) {
            std::abort();
        }
        Scene s;
        Surface screen = ml_makescreen(screen_width, screen_height);
        const std::string font = sheet_text("vemo.ppm", font_sheet_text);
        const std::string tiles = sheet_text("tiles.ppm", tile_sheet_text);
        s.game = DrawContext{game_surface_from(font), game_surface_from(tiles), screen, 1};
        s.reference = DrawContext{layer_surface_from(font), layer_surface_from(tiles), screen, 1};
        s.state = full_board();
        s.highlight = full_board_group();
        return s;
    }();
    return made;
}

// The same frame painted by SDL's own SDL_FillRect and SDL_BlitSurface, step by step as the
// game lays it out, from the sheets as SDL made them.
void sdl_painted_frame(const Scene& s) {
    Surface screen = s.reference.screen;
    auto fill = [&](Sint16 x, Sint16 y, Uint16 w, Uint16 h, Uint32 colour) {
        SDL_Rect rect{x, y, w, h};
        SDL_FillRect(screen, &rect, colour);
    };
    auto blit = [&](Surface sheet, int sx, int sy, int w, int h, int dx, int dy) {
        SDL_Rect from{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
                      static_cast<Uint16>(h)};
        // SDL takes only the position from the target rectangle and writes the clipped area back
        // into it, so its size is left 0 and each call makes a new one.
        SDL_Rect to{static_cast<Sint16>(dx), static_cast<Sint16>(dy), 0, 0};
        SDL_BlitSurface(sheet, &from, screen, &to);
    };
    SDL_FillRect(screen, nullptr, 0x07777777);
    fill(32, 32, 384, 320, 0x00AFAFAF);
    fill(32, 384, 384, 32, 0x00AFAFAF);
    for (std::int32_t i = 0; i < board_squares; ++i) {
        const Square& square = s.state.board[static_cast<std::size_t>(i)];
        const std::int32_t row = i / board_columns;
        const std::int32_t col = i % board_columns;
        const bool lit = contains_position(s.highlight, Position{row, col});
        // Tiles are 32 pixels square, with the lit versions one row down in the sheet. The square
        // at row 2, column 3 lands at x = 32 + 96 = 128 and y = 32 + 64 = 96.
        blit(s.reference.tiles, 32 * cell2int(*square), lit ? 32 : 0, 32, 32, 32 + 32 * col,
             32 + 32 * row);
    }
    // The cursor comes after the squares because it is laid over one of them.
    blit(s.reference.tiles, 0, 64, 32, 32, 32 + 32 * s.state.cursor_col,
         32 + 32 * s.state.cursor_row);
    for (std::int32_t i = 0; i < 10; ++i) {
        blit(s.reference.tiles, 32 * cell2int(s.state.queue[static_cast<std::size_t>(i)]), 0, 32,
             32, 32 + 32 * i, 384);
    }
    const std::string text = "Score:\n " + std::to_string(s.state.score);
    int line = 0;
    int column = 0;
    for (const char c : text) {
        if (c == '\n') {
            ++line;
            column = 0;
            continue;
        }
        // The font sheet starts at the space and has 16 glyphs to a row, each 6 by 12 pixels. 'S'
        // is 83, less 32 is 51: column 3, row 3, so its glyph is at x 18, y 36.
        const int code = static_cast<unsigned char>(c) - 32;
        blit(s.reference.font, 6 * (code % 16), 12 * (code / 16), 6, 12, 448 + 6 * column,
             32 + 12 * line);
        ++column;
    }
}

void BM_FramePaint(benchmark::State& state) {
    const Scene& s = scene();
    // Raised only around this loop: the other frame benchmarks in the process need the real flip.
    flip_skipped = true;
    for (auto _ : state) {
        redraw(s.highlight, s.state, s.game);
        // Makes the compiler treat the painted memory as read, so that it cannot drop or put off
        // the writes.
        benchmark::ClobberMemory();
    }
    flip_skipped = false;
}
// Real time counts waiting and work on other threads too, which the CPU time of this thread would
// miss.
BENCHMARK(BM_FramePaint)->Name("frame/paint")->UseRealTime();

void BM_FrameFlip(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) {
        SDL_Flip(s.game.screen);
    }
}
BENCHMARK(BM_FrameFlip)->Name("frame/flip")->UseRealTime();

void BM_FrameWhole(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) {
        redraw(s.highlight, s.state, s.game);
    }
}
BENCHMARK(BM_FrameWhole)->Name("frame/redraw")->UseRealTime();

void BM_Memset(benchmark::State& state) {
    // 640 * 480 * 4 = 1 228 800 bytes, one frame at 32 bits a pixel.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(screen_width * screen_height * 4));
    int value = 0;
    for (auto _ : state) {
        // The fill changes from pass to pass, and the mask keeps it within 0 to 127.
        std::memset(bytes.data(), ++value & 0x7F, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memset)->Name("frame/memset_640x480x4")->UseRealTime();

}  // namespace

void check_frame() {
    const Scene& s = scene();
    flip_skipped = true;
    sdl_painted_frame(s);
    const std::vector<std::uint32_t> expected = kit::surface_words(s.game.screen);
    // Without this a pixel that redraw fails to paint would still hold the reference's colour and
    // pass as equal.
    ml_clearsurface(s.game.screen, 0);
    redraw(s.highlight, s.state, s.game);
    const std::vector<std::uint32_t> got = kit::surface_words(s.game.screen);
    flip_skipped = false;
    std::size_t words = 0;
    std::size_t colours = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        words += got[i] != expected[i] ? 1u : 0u;
        // The mask leaves out the top byte: 0xFF123456 against 0x00123456 counts as a differing
        // word but not as a differing colour. Only the colours decide the check; the words are
        // just reported.
        colours += ((got[i] ^ expected[i]) & 0x00FFFFFFu) != 0 ? 1u : 0u;
    }
    record_check("frame redraw vs SDL's own fills and blits", colours == 0,
                 std::to_string(colours) + " pixels differ in colour, " + std::to_string(words) +
                     " words in all 32 bits");
}

}  // namespace vantu::bench
