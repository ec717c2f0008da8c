// Test support: fixture picture sheets, the real screen on SDL's dummy driver, and a plain
// pixel array that composes the frame a test expects, to compare with the screen.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"
#include "support/surface_pixels.hpp"

namespace vantu::testing {

inline constexpr std::int32_t screen_width = 640;
inline constexpr std::int32_t screen_height = 480;

// Pixel words of a sheet as the test wrote them, kept beside the surface made from them.
struct Sheet {
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

template <typename PixelOf>
Sheet make_sheet(std::int32_t width, std::int32_t height, PixelOf pixel_of) {
    Sheet sheet{width, height, {}};
    sheet.pixels.reserve(static_cast<std::size_t>(width * height));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            sheet.pixels.push_back(pixel_of(x, y));
        }
    }
    return sheet;
}

// A transparent word whose colour bits are not zero, so a blit that ignored alpha would show.
inline constexpr std::uint32_t transparent_junk = 0x00E01C3B;

// 128 x 96: every pixel tells its sheet column, sheet row and place inside the tile. The
// cursor's inside is transparent, and so is a sprinkling of pixels in every other tile.
inline Sheet tile_sheet() {
    return make_sheet(128, 96, [](std::int32_t x, std::int32_t y) -> std::uint32_t {
        const auto column = static_cast<std::uint32_t>(x / 32);
        const auto row = static_cast<std::uint32_t>(y / 32);
        const auto lx = static_cast<std::uint32_t>(x % 32);
        const auto ly = static_cast<std::uint32_t>(y % 32);
        const bool cursor = row == 2 && column == 0;
        const bool see_through =
            cursor ? (lx >= 3 && lx < 29 && ly >= 3 && ly < 29) : (lx + 2 * ly) % 7 == 0;
        if (see_through) {
            return transparent_junk;
        }
        return 0xFF000000U | ((0x10U * (1 + row * 4 + column)) << 16) | (lx * 8) << 8 | ly * 8;
    });
}

// 96 x `height`: every glyph cell tells its character code and the place inside the cell, with
// some transparent pixels. Rows below 72 stand for codes from 128 up.
inline Sheet font_sheet(std::int32_t height = 72) {
    return make_sheet(96, height, [](std::int32_t x, std::int32_t y) -> std::uint32_t {
        const auto code = static_cast<std::uint32_t>(32 + x / 6 + 16 * (y / 12));
        const auto gx = static_cast<std::uint32_t>(x % 6);
        const auto gy = static_cast<std::uint32_t>(y % 12);
        if ((gx + gy) % 5 == 0) {
            return transparent_junk;
        }
        return 0xFF000000U | code << 16 | (gx * 16 + gy) << 8 | 0x33U;
    });
}

inline Surface to_surface(const Sheet& sheet) {
    return ml_newsurface(sheet.width, sheet.height, sheet.pixels);
}

// The frame a test expects. Fills are compared in all 32 bits, because the game writes raw
// words; pixels a blit reached only in their colour bits, because the screen's top byte is
// unused and SDL's blitters do not promise what lands there.
class Canvas {
  public:
    Canvas()
        : value_(static_cast<std::size_t>(screen_width * screen_height), 0),
          mask_(value_.size(), 0) {}

    void fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t c) {
        for (std::int32_t py = y; py < y + h; ++py) {
            for (std::int32_t px = x; px < x + w; ++px) {
                if (on_screen(px, py)) {
                    value_[index(px, py)] = c;
                    mask_[index(px, py)] = 0xFFFFFFFF;
                }
            }
        }
    }

    // Copies what lies inside both the sheet and the screen; transparent pixels leave the
    // canvas as it was.
    void blit(const Sheet& sheet, std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h,
              std::int32_t dx, std::int32_t dy) {
        for (std::int32_t j = 0; j < h; ++j) {
            for (std::int32_t i = 0; i < w; ++i) {
                const std::int32_t x = sx + i;
                const std::int32_t y = sy + j;
                if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height ||
                    !on_screen(dx + i, dy + j)) {
                    continue;
                }
                const std::size_t at = index(dx + i, dy + j);
                mask_[at] &= 0x00FFFFFF;
                const std::uint32_t pixel = sheet.at(x, y);
                if ((pixel >> 24) != 0) {
                    value_[at] = pixel;
                }
            }
        }
    }

    // Whether the screen shows this frame; names the first pixel that differs.
    ::testing::AssertionResult matches(Surface screen) const {
        const kit::PixelReadBack pixels(screen);
        for (std::int32_t y = 0; y < screen_height; ++y) {
            for (std::int32_t x = 0; x < screen_width; ++x) {
                const std::uint32_t got = pixels.at(x, y);
                const std::size_t at = index(x, y);
                if (((got ^ value_[at]) & mask_[at]) != 0) {
                    return ::testing::AssertionFailure()
                           << "first difference at (" << x << ", " << y << "): screen " << hex(got)
                           << ", expected " << hex(value_[at]) << " under mask " << hex(mask_[at]);
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

  private:
    static std::string hex(std::uint32_t word) {
        std::ostringstream out;
        out << "0x" << std::hex << std::setw(8) << std::setfill('0') << word;
        return out.str();
    }
    static bool on_screen(std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < screen_width && y < screen_height;
    }
    static std::size_t index(std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y * screen_width + x);
    }

    std::vector<std::uint32_t> value_;
    std::vector<std::uint32_t> mask_;
};

// SDL with the video subsystem and the game's 640 x 480 screen, checked to be the 32-bit
// layout the pixel reads assume. Made once: setting the video mode again would leave an earlier
// screen handle dangling.
inline Surface open_screen() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
        return nullptr;
    }
    Surface screen = ml_makescreen(screen_width, screen_height);
    if (screen == nullptr) {
        ADD_FAILURE() << "ml_makescreen: " << SDL_GetError();
        return nullptr;
    }
    EXPECT_EQ(screen->format->BytesPerPixel, 4);
    EXPECT_EQ(screen->format->Rmask, 0x00FF0000U);
    EXPECT_EQ(screen->format->Gmask, 0x0000FF00U);
    EXPECT_EQ(screen->format->Bmask, 0x000000FFU);
    return screen;
}

inline Surface shared_screen() {
    static const Surface screen = open_screen();
    return screen;
}

}  // namespace vantu::testing
