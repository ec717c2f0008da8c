// Pictures for the benchmarks, made from fixed seeds so every run decodes the same bytes.
#include "bench/kit/pictures.hpp"

#include <cstddef>
#include <random>

namespace vantu::bench {

namespace {

// Builds plain P3 texts in memory, pixel by pixel through append_pixel. p3_picture prints the
// samples that p3_samples draws from the fixed seed, while both sheets go through sheet_text,
// which asks a test passed in by the caller whether each pixel is opaque.
constexpr std::uint32_t picture_seed = 20240611;

void append_pixel(std::string& text, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    text += std::to_string(r);
    text += ' ';
    text += std::to_string(g);
    text += ' ';
    text += std::to_string(b);
    text += ' ';
}

// Writes a sheet whose pixels come from `opaque_at`: opaque grey-blue shapes on cyan.
template <typename OpaqueAt>
std::string sheet_text(std::int32_t width, std::int32_t height, OpaqueAt opaque_at) {
    std::string text = "P3\n# sheet made for the benchmarks\n" + std::to_string(width) + " " +
                       std::to_string(height) + "\n255\n";
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (opaque_at(x, y)) {
                const auto ux = static_cast<std::uint32_t>(x);
                const auto uy = static_cast<std::uint32_t>(y);
                // Blue stays between 0x40 and 0x7F, so an opaque pixel can never come out as the
                // cyan 0 255 255.
                append_pixel(text, (ux * 7) & 0xFFu, (uy * 5) & 0xFFu, 0x40u + ((ux ^ uy) & 0x3Fu));
            } else {
                append_pixel(text, 0, 255, 255);
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace

std::vector<std::uint8_t> p3_samples(std::int32_t width, std::int32_t height) {
    std::mt19937 random(picture_seed);
    std::vector<std::uint8_t> samples;
    samples.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::int64_t i = 0; i < std::int64_t{width} * height; ++i) {
        const auto word = static_cast<std::uint32_t>(random());
        // One draw settles the whole pixel: a multiple of 9 gives cyan, otherwise the upper three
        // bytes are the samples, so 0x0A141E01 gives 30, 20, 10.
        if (word % 9 == 0) {
            samples.insert(samples.end(), {0, 255, 255});
        } else {
            samples.push_back(static_cast<std::uint8_t>(word >> 8));
            samples.push_back(static_cast<std::uint8_t>(word >> 16));
            samples.push_back(static_cast<std::uint8_t>(word >> 24));
        }
    }
    return samples;
}

std::string p3_picture(std::int32_t width, std::int32_t height, std::int32_t comment_every) {
    const std::vector<std::uint8_t> samples = p3_samples(width, height);
    std::string text = "P3\n# made for the benchmarks\n" + std::to_string(width) + " " +
                       std::to_string(height) + "\n255\n";
    // A sample takes at most three digits and a space; the 40 bytes a row cover its newline and
    // comment line.
    text.reserve(samples.size() * 4 + static_cast<std::size_t>(height) * 40);
    std::size_t next = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        // Zero or less means no row comments, and the first test also keeps zero out of the
        // remainder.
        if (comment_every > 0 && y % comment_every == 0) {
            text += "# row " + std::to_string(y) + "\n";
        }
        for (std::int32_t x = 0; x < width; ++x) {
            append_pixel(text, samples[next], samples[next + 1], samples[next + 2]);
            next += 3;
        }
        text += '\n';
    }
    return text;
}

std::string tile_sheet_text() {
    return sheet_text(128, 96, [](std::int32_t x, std::int32_t y) {
        // Offsets from the middle of a 32-pixel tile, -16 to 15; the sheet holds four tiles across
        // and three down.
        const std::int32_t lx = x % 32 - 16;
        const std::int32_t ly = y % 32 - 16;
        if (y >= 64) {
            // The cursor: a frame two pixels wide, its inside see-through.
            return x < 32 && (lx < -13 || lx > 12 || ly < -13 || ly > 12);
        }
        // Pieces: rounded shapes with transparent corners.
        return lx * lx + ly * ly < 15 * 15;
    });
}

std::string font_sheet_text() {
    return sheet_text(96, 72, [](std::int32_t x, std::int32_t y) {
        const std::int32_t gx = x % 6;
        const std::int32_t gy = y % 12;
        // Each 6 x 12 cell keeps its last column and its top and bottom two rows cyan. Adding the
        // cell's column and row shifts the pattern between neighbours.
        return gx < 5 && gy > 1 && gy < 10 && ((x / 6 + y / 12 + gx * gy) % 3) != 0;
    });
}

}  // namespace vantu::bench
