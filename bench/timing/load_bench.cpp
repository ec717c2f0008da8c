// The load path from a picture's bytes to its pixel block, beside two general image decoders.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/ppm.hpp"
#include "assets/surfaces.hpp"
#include "bench/kit/pictures.hpp"
#include "bench/timing/checks.hpp"

#ifdef VANTU_BENCH_SDL_IMAGE
#include <SDL.h>
#include <SDL_image.h>

#include "support/surface_pixels.hpp"
#endif
#ifdef VANTU_BENCH_NETPBM
extern "C" {
#include <netpbm/ppm.h>
}
#endif

namespace vantu::bench {

namespace {

// Decodes the same generated pictures with the game's code and, where they are built in, with
// SDL_image and netpbm, checks each result against the picture's samples, and times each decoder.
// picture() holds one copy of each size for checks and timings alike, so making the text is never
// timed. check_load_path has to run before the benchmarks, since it also initialises netpbm. The
// constant is opaque cyan in the packed order of alpha, red, green and blue, from the top byte
// down.
constexpr std::uint32_t transparent_colour = 0xFF00FFFF;

struct Picture {
    std::int32_t width;
    std::int32_t height;
    std::string text;
};

// The two sizes measured: the game's tile sheet, and a large picture with a comment every row.
const Picture& picture(std::int32_t width, std::int32_t height) {
    // The first call makes both pictures, whichever is asked for. A size other than 128 by 96 gets
    // the large one.
    static const Picture small{128, 96, p3_picture(128, 96, 8)};
    static const Picture large{1024, 1024, p3_picture(1024, 1024, 1)};
    return width == small.width && height == small.height ? small : large;
}

// Built once and shared, so that making the class is not counted in each decode.
const CharClass& separators() {
    static const CharClass made = charspec(" \t\n\r\v");
    return made;
}

// What newsurface_fromppm does before it makes the surface: decode, pack, make cyan see-through.
std::vector<std::uint32_t> game_pixels(const std::string& text) {
    const PpmImage image = parse_ppm(text, separators());
    std::vector<std::uint32_t> pixels = cook(image.samples);
    for (auto& pixel : pixels) {
        if (pixel == transparent_colour) {
            pixel = 0;
        }
    }
    return pixels;
}

// The samples as the game sees them: cyan is the transparent word 0, everything else opaque.
bool game_matches(std::span<const std::uint32_t> pixels, std::span<const std::uint8_t> rgb) {
    // There are three samples to a pixel; this test keeps the indexing below inside rgb.
    if (pixels.size() * 3 != rgb.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Samples 18, 52 and 86 are 0x12, 0x34 and 0x56 and pack to 0xFF123456. The shifts bind
        // tighter than the ors, so no brackets are needed.
        const std::uint32_t word = 0xFF000000u | std::uint32_t{rgb[3 * i]} << 16 |
                                   std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        if (pixels[i] != (word == transparent_colour ? 0 : word)) {
            return false;
        }
    }
    return true;
}

// Called after the loop, when the count of iterations is final. The bytes are those of the text
// read, not of the pixels made: 10 passes over 1000 bytes count as 10 000.
void set_counters(benchmark::State& state, const Picture& pic) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pic.text.size()));
    state.counters["width"] = pic.width;
}

void BM_LoadGame(benchmark::State& state) {
    const Picture& pic = picture(static_cast<std::int32_t>(state.range(0)),
                                 static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        // The vector is made and freed within the pass, so the time includes allocating and
        // releasing the pixel block.
        std::vector<std::uint32_t> pixels = game_pixels(pic.text);
        benchmark::DoNotOptimize(pixels.data());
    }
    set_counters(state, pic);
}
BENCHMARK(BM_LoadGame)->Name("load/game")->Args({128, 96})->Args({1024, 1024})->UseRealTime();

#ifdef VANTU_BENCH_SDL_IMAGE
SDL_Surface* sdl_image_decode(const std::string& text) {
    // The source reads the string's own memory without a copy, so text must outlive the decode.
    // The 1 passed to IMG_Load_RW makes it close the source, even when loading fails.
    SDL_RWops* source = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    return IMG_Load_RW(source, 1);
}

bool sdl_image_matches(const Picture& pic, std::span<const std::uint8_t> rgb) {
    SDL_Surface* surface = sdl_image_decode(pic.text);
    // The null test comes first because the sizes are read through the pointer, and the sizes must
    // agree before rgb can be indexed by position.
    if (surface == nullptr || surface->w != pic.width || surface->h != pic.height) {
        return false;
    }
    bool same = true;
    {
        // The inner scope ends this object's life before the surface it was built on is freed.
        const kit::PixelReadBack pixels(surface);
        for (int y = 0; y < surface->h && same; ++y) {
            for (int x = 0; x < surface->w && same; ++x) {
                Uint8 r = 0;
                Uint8 g = 0;
                Uint8 b = 0;
                // Going through the surface's format gives 8-bit channels whatever pixel layout
                // the decoder chose. Cyan is not made transparent on this path, so the samples are
                // compared as they are.
                SDL_GetRGB(pixels.at(x, y), surface->format, &r, &g, &b);
                const std::size_t i = 3 * static_cast<std::size_t>(y * surface->w + x);
                same = r == rgb[i] && g == rgb[i + 1] && b == rgb[i + 2];
            }
        }
    }
    SDL_FreeSurface(surface);
    return same;
}

void BM_LoadSdlImage(benchmark::State& state) {
    const Picture& pic = picture(static_cast<std::int32_t>(state.range(0)),
                                 static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        SDL_Surface* surface = sdl_image_decode(pic.text);
        benchmark::DoNotOptimize(surface);
        // Freed in every pass, so that memory does not grow and the release is timed as it is for
        // the game's vector.
        SDL_FreeSurface(surface);
    }
    set_counters(state, pic);
}
BENCHMARK(BM_LoadSdlImage)
    ->Name("load/sdl_image")
    ->Args({128, 96})
    ->Args({1024, 1024})
    ->UseRealTime();
#endif

#ifdef VANTU_BENCH_NETPBM
pixel** netpbm_decode(const std::string& text, int& cols, int& rows) {
    // fmemopen asks for a non-const pointer, but the mode "r" only reads, so the string is not
    // changed.
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    pixval maxval = 0;
    pixel** pixels = ppm_readppm(file, &cols, &rows, &maxval);
    std::fclose(file);
    return pixels;
}

bool netpbm_matches(const Picture& pic, std::span<const std::uint8_t> rgb) {
    int cols = 0;
    int rows = 0;
    pixel** pixels = netpbm_decode(pic.text, cols, rows);
    // With a wrong size this starts out false, neither loop runs, and rgb is not indexed with
    // foreign dimensions.
    bool same = cols == pic.width && rows == pic.height;
    for (int y = 0; y < rows && same; ++y) {
        for (int x = 0; x < cols && same; ++x) {
            // At width 128 the pixel at x 5, y 2 is number 2 * 128 + 5 = 261, so its red sample is
            // at 783.
            const std::size_t i = 3 * static_cast<std::size_t>(y * cols + x);
            const pixel p = pixels[y][x];
            same = PPM_GETR(p) == rgb[i] && PPM_GETG(p) == rgb[i + 1] && PPM_GETB(p) == rgb[i + 2];
        }
    }
    ppm_freearray(pixels, rows);
    return same;
}

void BM_LoadNetpbm(benchmark::State& state) {
    const Picture& pic = picture(static_cast<std::int32_t>(state.range(0)),
                                 static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        int cols = 0;
        int rows = 0;
        pixel** pixels = netpbm_decode(pic.text, cols, rows);
        benchmark::DoNotOptimize(pixels);
        ppm_freearray(pixels, rows);
    }
    set_counters(state, pic);
}
BENCHMARK(BM_LoadNetpbm)->Name("load/netpbm")->Args({128, 96})->Args({1024, 1024})->UseRealTime();
#endif

}  // namespace

void check_load_path() {
#ifdef VANTU_BENCH_NETPBM
    // netpbm wants its set-up call before its other functions. It stands here because the checks
    // run ahead of the benchmarks, which then rely on it.
    pm_init("vantu_bench", 0);
#endif
    // These sizes are the ones in the benchmarks' Args, so each decoder is checked on the very
    // pictures it is timed with, and both exist before the first timing.
    for (const auto& [w, h] : {std::pair{128, 96}, std::pair{1024, 1024}}) {
        const Picture& pic = picture(w, h);
        const std::vector<std::uint8_t> rgb = p3_samples(w, h);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        record_check("load " + size + " game", game_matches(game_pixels(pic.text), rgb));
#ifdef VANTU_BENCH_SDL_IMAGE
        record_check("load " + size + " sdl_image", sdl_image_matches(pic, rgb));
#endif
#ifdef VANTU_BENCH_NETPBM
        record_check("load " + size + " netpbm", netpbm_matches(pic, rgb));
#endif
    }
}

}  // namespace vantu::bench
