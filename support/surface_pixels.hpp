// Reading a surface's pixels back, for every test, fuzz target and benchmark that checks them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vantu::kit {

// Holds the surface locked, where SDL says it must be, for as long as its pixels are read.
class PixelReadBack {
  public:
    explicit PixelReadBack(SDL_Surface* surface)
        : surface_(surface), locked_(SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0) {}
    ~PixelReadBack() {
        if (locked_) {
            SDL_UnlockSurface(surface_);
        }
    }
    PixelReadBack(const PixelReadBack&) = delete;
    PixelReadBack& operator=(const PixelReadBack&) = delete;

    // Row y of a 32-bit surface, as SDL keeps it: pitch apart from the next row.
    std::span<const std::uint32_t> row(int y) const {
        const auto* start = static_cast<const std::uint8_t*>(surface_->pixels) +
                            static_cast<std::ptrdiff_t>(y) * surface_->pitch;
        return {reinterpret_cast<const std::uint32_t*>(start),
                static_cast<std::size_t>(surface_->w)};
    }

    // The pixel at (x, y) in any of SDL's pixel sizes, its bytes read lowest address first as
    // the low bytes of the value, as SDL stores them on this machine.
    std::uint32_t at(int x, int y) const {
        const int size = surface_->format->BytesPerPixel;
        const auto* start = static_cast<const std::uint8_t*>(surface_->pixels) +
                            static_cast<std::ptrdiff_t>(y) * surface_->pitch +
                            static_cast<std::ptrdiff_t>(x) * size;
        if (size == 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, start, sizeof word);
            return word;
        }
        std::uint32_t value = 0;
        for (int b = 0; b < size; ++b) {
            value |= static_cast<std::uint32_t>(start[b]) << (8 * b);
        }
        return value;
    }

    // Every pixel of a 32-bit surface row by row, each word under `mask`.
    std::vector<std::uint32_t> words(std::uint32_t mask = 0xFFFFFFFF) const {
        std::vector<std::uint32_t> all;
        all.reserve(static_cast<std::size_t>(surface_->w) * static_cast<std::size_t>(surface_->h));
        for (int y = 0; y < surface_->h; ++y) {
            for (const std::uint32_t word : row(y)) {
                all.push_back(word & mask);
            }
        }
        return all;
    }

  private:
    SDL_Surface* surface_;
    bool locked_;
};

// Every pixel of a 32-bit surface, row by row, each word under `mask` (0x00FFFFFF keeps the
// colour of a screen whose top byte means nothing).
inline std::vector<std::uint32_t> surface_words(SDL_Surface* surface,
                                                std::uint32_t mask = 0xFFFFFFFF) {
    return PixelReadBack(surface).words(mask);
}

// One pixel, in any of SDL's pixel sizes.
inline std::uint32_t pixel_at(SDL_Surface* surface, int x, int y) {
    return PixelReadBack(surface).at(x, y);
}

}  // namespace vantu::kit
