// What the layer does alike on every SDL the game runs on: surfaces, rectangles, blits, fills,
// event records, the mouse and SDL's error text. What differs is in sdl_variant.hpp.
#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl_layer.hpp"
#include "platform/sdl_variant.hpp"

namespace vantu {

namespace detail {

// Goes to standard output. The reason passes through %s, so a percent sign in SDL's text prints as
// it is.
void say_unable(const std::string& reason) {
    std::printf("Unable to initialize SDL. (%s)\n", reason.c_str());
}

// SDL's own error, or a word that it gave none.
std::string sdl_reason() {
    const std::string error = SDL_GetError();
    return error.empty() ? "SDL gave no reason" : error;
}

// `which` is the device; the axis, ball, hat or button is the part. Both ml_event8 readers end in
// this function for types they don't handle themselves, so the 0 here is also their answer for
// events without such a byte.
std::int32_t joystick_byte(EventRecord event, JoystickByte byte) {
    const bool device = byte == JoystickByte::Device;
    switch (event->type) {
        case SDL_JOYAXISMOTION:
            return device ? event->jaxis.which : event->jaxis.axis;
        case SDL_JOYBALLMOTION:
            return device ? event->jball.which : event->jball.ball;
        case SDL_JOYHATMOTION:
            return device ? event->jhat.which : event->jhat.hat;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            return device ? event->jbutton.which : event->jbutton.button;
        default:
            return 0;
    }
}

}  // namespace detail

namespace {

constexpr Uint32 red_mask = 0x00FF0000;
constexpr Uint32 green_mask = 0x0000FF00;
constexpr Uint32 blue_mask = 0x000000FF;
constexpr Uint32 alpha_mask = 0xFF000000;
// Kept at 64 so that 4 * 63 = 252 still fits one colour byte; a larger pattern would carry into
// the next channel.
constexpr int pattern_size = 64;

// SDL_Rect holds 16-bit fields; the wrappers keep the low 16 bits and clamp nothing.
Sint16 low16_signed(std::int32_t value) {
    // Going through unsigned makes the cut well defined for negatives: -1 stays -1, while 40000
    // becomes -25536.
    return static_cast<Sint16>(static_cast<Uint16>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

Uint16 low16_unsigned(std::int32_t value) {
    // A negative size turns into a large one here: -1 gives 65535, and 65536 gives 0.
    return static_cast<Uint16>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

SDL_Rect make_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    SDL_Rect rect;
    rect.x = low16_signed(x);
    rect.y = low16_signed(y);
    rect.w = low16_unsigned(w);
    rect.h = low16_unsigned(h);
    return rect;
}

Surface create_layer_surface(std::int32_t width, std::int32_t height) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, red_mask, green_mask, blue_mask,
                                alpha_mask);
}

// Steps by pitch, the row's length in bytes, which may be more than width times pixel size. Call
// it after locking, since `pixels` need not be usable before. The product is taken in ptrdiff_t so
// that a tall surface can't overflow int.
Uint8* row_start(Surface surface, std::int32_t row) {
    return static_cast<Uint8*>(surface->pixels) +
           static_cast<std::ptrdiff_t>(row) * static_cast<std::ptrdiff_t>(surface->pitch);
}

}  // namespace

void ml_screen_failed() {
    // SDL stays as it is, as it would after a window that opened: shutting it down now would
    // drop what the failed mode left allocated without freeing it.
    detail::say_unable(detail::sdl_reason());
}

Surface ml_makescreen(std::int32_t width, std::int32_t height) {
    // SDL owns the screen surface. A null passes through to the caller, which then reports it with
    // ml_screen_failed.
    Surface screen = SDL_SetVideoMode(width, height, 32, SDL_RESIZABLE);
    SDL_WM_SetCaption("Vantu Game", nullptr);
    return screen;
}

Surface ml_newsurface(std::int32_t width, std::int32_t height,
                      std::span<const std::uint32_t> pixels) {
    // Must come before the casts below, where a negative size would become a huge unsigned one.
    if (width < 0 || height < 0) {
        return nullptr;
    }
    const auto row_length = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    // Checked by division so that no product can wrap.
    if (row_length != 0 && pixels.size() / row_length < rows) {
        // Width 4 and height 3 with 11 words gives 11 / 4 = 2, less than 3, so it is refused; 12
        // words pass. Words beyond the last row are ignored.
        return nullptr;
    }
    Surface surface = create_layer_surface(width, height);
    if (surface == nullptr) {
        return nullptr;
    }
    // A surface with no pixels is returned as SDL made it, with nothing to lock or copy.
    if (row_length != 0 && rows != 0) {
        maybe_lock(surface);
        for (std::int32_t row = 0; row < height; ++row) {
            const auto source =
                pixels.subspan(static_cast<std::size_t>(row) * row_length, row_length);
            Uint8* target = row_start(surface, row);
            for (const std::uint32_t word : source) {
                const std::uint32_t stored = detail::stored_word(word);
                // Copied as bytes, so the pixel memory needs no particular type or alignment.
                std::memcpy(target, &stored, sizeof stored);
                target += sizeof stored;
            }
        }
        maybe_unlock(surface);
    }
    return surface;
}

Surface ml_create_image() {
    Surface surface = create_layer_surface(pattern_size, pattern_size);
    if (surface == nullptr) {
        return nullptr;
    }
    maybe_lock(surface);
    for (std::int32_t y = 0; y < pattern_size; ++y) {
        Uint8* row = row_start(surface, y);
        for (std::int32_t x = 0; x < pattern_size; ++x) {
            const auto ux = static_cast<std::uint32_t>(x);
            const auto uy = static_cast<std::uint32_t>(y);
            // For x = 3, y = 5: alpha is 3 ^ 5 = 6, green 20 (0x14), blue 12 (0x0C) and red stays
            // 0, giving 0x0600140C before stored_word orders it for the platform.
            const std::uint32_t word =
                detail::stored_word(((ux ^ uy) << 24) + ((4 * uy) << 8) + 4 * ux);
            std::memcpy(row + 4 * x, &word, sizeof word);
        }
    }
    maybe_unlock(surface);
    return surface;
}

std::int32_t ml_surfacewidth(Surface surface) {
    return surface->w;
}

std::int32_t ml_surfaceheight(Surface surface) {
    return surface->h;
}

// Returns SDL's result: 0 on success, negative on failure. SDL's clipping changes only the local
// rectangles.
std::int32_t ml_blit(Surface source, Surface destination, std::int32_t sx, std::int32_t sy,
                     std::int32_t w, std::int32_t h, std::int32_t dx, std::int32_t dy) {
    SDL_Rect from = make_rect(sx, sy, w, h);
    // SDL reads only x and y of the destination and writes back the clipped rectangle.
    SDL_Rect to = make_rect(dx, dy, 0, 0);
    return SDL_BlitSurface(source, &from, destination, &to);
}

std::int32_t ml_blitall(Surface source, Surface destination, std::int32_t dx, std::int32_t dy) {
    SDL_Rect to = make_rect(dx, dy, 0, 0);
    // A null source rectangle means the whole source, so its size never passes through the 16-bit
    // cut.
    return SDL_BlitSurface(source, nullptr, destination, &to);
}

std::int32_t ml_fillrect(Surface surface, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, std::uint32_t colour) {
    SDL_Rect rect = make_rect(x, y, w, h);
    // Fills take fill_word, not stored_word, because the page forces fills of the screen to be
    // opaque.
    return SDL_FillRect(surface, &rect, detail::fill_word(surface, colour));
}

std::int32_t ml_clearsurface(Surface surface, std::uint32_t colour) {
    return SDL_FillRect(surface, nullptr, detail::fill_word(surface, colour));
}

// Nothing is clipped here: x and y must lie inside the surface. Only 32-bit surfaces have the
// colour reordered; for smaller pixels it must already be in the surface's own format, and its low
// bytes are stored.
void ml_putpixel(Surface surface, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (!detail::lock_pixels(surface)) {
        return;
    }
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    Uint8* target = row_start(surface, y) + static_cast<std::ptrdiff_t>(x) * bytes_per_pixel;
    switch (bytes_per_pixel) {
        case 1:
            *target = static_cast<Uint8>(colour & 0xFFu);
            break;
        case 2: {
            const auto value = static_cast<Uint16>(colour & 0xFFFFu);
            std::memcpy(target, &value, sizeof value);
            break;
        }
        case 3:
            // Lowest byte first on every machine, as the 24-bit layout is defined by address.
            target[0] = static_cast<Uint8>(colour & 0xFFu);
            // With colour 0x112233 the bytes in memory are 33, 22, 11.
            target[1] = static_cast<Uint8>((colour >> 8) & 0xFFu);
            target[2] = static_cast<Uint8>((colour >> 16) & 0xFFu);
            break;
        case 4: {
            const std::uint32_t stored = detail::stored_word(colour);
            std::memcpy(target, &stored, sizeof stored);
            break;
        }
        default:
            break;
    }
    detail::unlock_pixels(surface);
    // Comes after the unlock, because SDL wants no update of a locked surface and the page copies
    // pixels back only on unlock.
    SDL_UpdateRect(surface, x, y, 1, 1);
}

void maybe_lock(Surface surface) {
    // Drops the lock's result; ml_putpixel calls lock_pixels itself because it must stop when the
    // lock fails.
    static_cast<void>(detail::lock_pixels(surface));
}

void maybe_unlock(Surface surface) {
    detail::unlock_pixels(surface);
}

EventRecord ml_newevent() {
    // Plain malloc, to match the caller's std::free.
    return static_cast<EventRecord>(std::malloc(sizeof(SDL_Event)));
}

std::int32_t ml_mouse_x() {
    int x = 0;
    SDL_GetMouseState(&x, nullptr);
    return x;
}

std::int32_t ml_mouse_y() {
    int y = 0;
    SDL_GetMouseState(nullptr, &y);
    return y;
}

std::int32_t ml_mouse_buttons() {
    // One bit per button, as SDL numbers them: left 1, middle 2, right 4, so left and right
    // together give 5.
    return static_cast<std::int32_t>(SDL_GetMouseState(nullptr, nullptr) & 0xFFu);
}

std::string ml_error() {
    const char* text = SDL_GetError();
    // A std::string can't be built from null, so null becomes empty text. The copy stays as it is
    // when SDL records a later error.
    return text != nullptr ? text : "";
}

}  // namespace vantu
