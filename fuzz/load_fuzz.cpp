// Fuzz target: the whole picture load path, from the bytes of a file to a surface.
//
// Each input is decoded by parse_ppm and by the reader's own steps (parse_ppm_by_steps), which must
// agree. Then it is written to a memory file and loaded by the real newsurface_fromppm with the
// game's own separators. The outcome must be a surface or Pnm or Overflow, and must agree with a
// literal model of the loading written here over the steps' image: the same failure, or the same
// size and the same pixels. cook is checked on its own too: one word per three samples, Pnm on a
// remainder.
#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/ppm.hpp"
#include "assets/surfaces.hpp"
#include "failure/failure.hpp"
#include "fuzz/compare.hpp"
#include "support/surface_pixels.hpp"

namespace {

using namespace vantu;
using fuzzing::Decoded;
using fuzzing::fail;
using fuzzing::Refused;

// The picture lives in a memory file that the loader opens by name through /proc, so the real
// open, status and read path runs and nothing is left behind in the temporary folder.
struct PictureFile {
    int fd;
    std::string path;
};

PictureFile make_picture_file() {
    const int fd = memfd_create("vantu-load-fuzz.ppm", MFD_CLOEXEC);
    if (fd < 0) {
        fail("cannot make the memory file for the picture");
    }
    return {fd, "/proc/self/fd/" + std::to_string(fd)};
}

void write_file(const PictureFile& file, std::string_view bytes) {
    if (ftruncate(file.fd, 0) != 0) {
        fail("cannot empty the picture file");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            pwrite(file.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written <= 0) {
            fail("cannot write the picture file");
        }
        done += static_cast<std::size_t>(written);
    }
}

enum class Outcome { Loaded, Pnm, Overflow };

const char* name_of(Outcome o) {
    switch (o) {
        case Outcome::Loaded:
            return "a surface";
        case Outcome::Pnm:
            return "Pnm";
        case Outcome::Overflow:
            return "Overflow";
    }
    return "?";
}

// The pixel block a decoded picture must load into: packed, cyan made transparent, then the size
// checks (a positive size, and at least as many pixels as that size needs).
struct Block {
    std::int64_t width;
    std::int64_t height;
    std::vector<std::uint32_t> pixels;
};

using Loaded = std::variant<Block, Refused>;

Loaded expected_load(const Decoded& decoded) {
    if (const Refused* refused = std::get_if<Refused>(&decoded)) {
        return *refused;
    }
    const PpmImage& image = std::get<PpmImage>(decoded);
    if (image.samples.size() % 3 != 0) {
        return Refused::Pnm;
    }
    Block block{image.width, image.height, {}};
    for (std::size_t k = 0; k < image.samples.size(); k += 3) {
        const std::int64_t word = 0xFF000000LL + std::int64_t{image.samples[k]} * 65536 +
                                  std::int64_t{image.samples[k + 1]} * 256 + image.samples[k + 2];
        auto pixel = static_cast<std::uint32_t>(word & 0xFFFFFFFFLL);
        if (pixel == 0xFF00FFFFu) {
            pixel = 0;
        }
        block.pixels.push_back(pixel);
    }
    if (block.width <= 0 || block.height <= 0 ||
        static_cast<std::int64_t>(block.pixels.size()) < block.width * block.height) {
        return Refused::Pnm;
    }
    return block;
}

Outcome expected_outcome(const Loaded& model) {
    if (const Refused* refused = std::get_if<Refused>(&model)) {
        return *refused == Refused::Pnm ? Outcome::Pnm : Outcome::Overflow;
    }
    return Outcome::Loaded;
}

void check_surface(Surface surface, const Block& block) {
    if (surface == nullptr) {
        fail("a valid picture gave no surface");
    }
    if (surface->w != block.width || surface->h != block.height) {
        fail("the surface size differs from the header");
    }
    const kit::PixelReadBack pixels(surface);
    for (int y = 0; y < surface->h; ++y) {
        const auto row = pixels.row(y);
        for (int x = 0; x < surface->w; ++x) {
            if (row[static_cast<std::size_t>(x)] !=
                block.pixels[static_cast<std::size_t>(y * block.width + x)]) {
                fail("a surface pixel differs from the model");
            }
        }
    }
}

// cook alone: its length, its words and its one failure.
void check_cook(const PpmImage& image) {
    try {
        const std::vector<std::uint32_t> words = cook(image.samples);
        if (image.samples.size() % 3 != 0 || words.size() != image.samples.size() / 3) {
            fail("cook gave the wrong number of words");
        }
        for (std::size_t k = 0; k < words.size(); ++k) {
            const std::uint32_t r = static_cast<std::uint32_t>(image.samples[3 * k]);
            const std::uint32_t g = static_cast<std::uint32_t>(image.samples[3 * k + 1]);
            const std::uint32_t b = static_cast<std::uint32_t>(image.samples[3 * k + 2]);
            if (words[k] != 0xFF000000u + r * 65536u + g * 256u + b) {
                fail("cook packed a word wrongly");
            }
        }
    } catch (const Pnm&) {
        if (image.samples.size() % 3 == 0) {
            fail("cook refused a whole number of pixels");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
        fail("SDL does not start on the dummy driver");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CharClass separators = charspec(" \t\n\r\v");
    static const PictureFile picture = make_picture_file();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The reader on its own first, and cook on every decodable text whatever its size claims.
    const Decoded decoded = fuzzing::check_decode(bytes, separators);
    if (const PpmImage* image = std::get_if<PpmImage>(&decoded)) {
        check_cook(*image);
    }
    const Loaded model = expected_load(decoded);
    const Outcome expected = expected_outcome(model);

    write_file(picture, bytes);
    Outcome got = Outcome::Loaded;
    Surface surface = nullptr;
    try {
        surface = newsurface_fromppm(picture.path, separators);
    } catch (const Pnm&) {
        got = Outcome::Pnm;
    } catch (const Overflow&) {
        got = Outcome::Overflow;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "load_fuzz: unexpected failure: %s\n", e.what());
        std::abort();
    }
    if (got != expected) {
        std::fprintf(stderr, "load_fuzz: got %s, the model says %s\n", name_of(got),
                     name_of(expected));
        std::abort();
    }
    if (got == Outcome::Loaded) {
        check_surface(surface, std::get<Block>(model));
        SDL_FreeSurface(surface);
    }
    return 0;
}
