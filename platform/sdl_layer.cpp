// The SDL side of the game: start-up, window, surfaces, blits, event records, mouse and clock.
#include "platform/sdl_layer.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display_check.hpp"

namespace vantu {

namespace {

constexpr Uint32 init_flags =
    SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
constexpr Uint32 red_mask = 0x00FF0000;
constexpr Uint32 green_mask = 0x0000FF00;
constexpr Uint32 blue_mask = 0x000000FF;
constexpr Uint32 alpha_mask = 0xFF000000;
constexpr int clock_code = 2;
constexpr int pattern_size = 64;

struct WakePipe {
    int read_end = -1;
    int write_end = -1;
};

// The clock's wake-up, made on first use from either thread; both ends never block.
const WakePipe& wake_pipe() {
    static const WakePipe ends = [] {
        WakePipe made;
        std::array<int, 2> fds{};
        if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
            made.read_end = fds[0];
            made.write_end = fds[1];
        }
        return made;
    }();
    return ends;
}

// Tells a wait sleeping outside SDL's queue that the clock has pushed its event.
void wake_waiter() {
    const int fd = wake_pipe().write_end;
    if (fd < 0) {
        return;
    }
    const char byte = 1;
    // The pipe does not block: a write that finds it full fails with EAGAIN, and a full pipe
    // already holds a wake-up, so nothing is lost by dropping this one. Only a signal landing
    // mid-call is worth another try.
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// SDL_Rect holds 16-bit fields; the wrappers keep the low 16 bits and clamp nothing.
Sint16 low16_signed(std::int32_t value) {
    return static_cast<Sint16>(static_cast<Uint16>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

Uint16 low16_unsigned(std::int32_t value) {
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

Uint8* row_start(Surface surface, std::int32_t row) {
    return static_cast<Uint8*>(surface->pixels) +
           static_cast<std::ptrdiff_t>(row) * static_cast<std::ptrdiff_t>(surface->pitch);
}

// Defaults for SDL, given before it starts and only where the player has set nothing, so a
// value of the player's own still wins. On SDL 1.2 over SDL 2 (sdl12-compat) every frame is
// presented through an SDL 2 renderer, OpenGL unless told otherwise; without a graphics card
// that is Mesa's software rasteriser, which keeps a dozen threads and 90 MiB awake for a board
// that changes four times a second. Its software renderer with no framebuffer acceleration
// paints into the X11 shared-memory image instead: the same pixels, a third of the start-up,
// two or three threads. The game never plays sound, yet SDL_INIT_AUDIO makes SDL 2 start a sound
// driver; the dummy one opens nothing, so no hot-plug thread runs and a machine without any
// sound system still starts. Classic SDL 1.2 reads none of these names.
void set_sdl_defaults() {
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// SDL_VIDEODRIVER as SDL reads it: a comma-separated list of names, in any case.
bool asked_for(const char* name) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");  // SDL's own variable
    if (asked == nullptr) {
        return false;
    }
    const std::string_view list = asked;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view entry = list.substr(start, end - start);
        if (entry.size() == std::strlen(name) &&
            strncasecmp(entry.data(), name, entry.size()) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Without a display SDL may fall back to a video driver that draws into memory only: it starts,
// and the game would run unseen for ever. Such a driver counts as a failed start unless the
// environment asked SDL for it by name (as the tests do with "dummy").
bool shows_nothing_unasked() {
    char name[32] = {};
    if (SDL_VideoDriverName(name, sizeof name) == nullptr) {
        return false;
    }
    const bool invisible = std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0;
    return invisible && !asked_for(name);
}

void say_unable(const std::string& reason) {
    std::printf("Unable to initialize SDL. (%s)\n", reason.c_str());
}

// SDL's own error, or a word that it gave none.
std::string sdl_reason() {
    const std::string error = SDL_GetError();
    return error.empty() ? "SDL gave no reason" : error;
}

// Everything of SDL shut down, also after a failed start: SDL_Quit alone then leaves SDL 1.2 over
// SDL 2 believing some of it started, and a second start returns at once without starting it.
void stop_sdl() {
    SDL_QuitSubSystem(SDL_INIT_EVERYTHING);
    SDL_Quit();
}

// A game that plays no sound needs no sound driver: when SDL cannot start, it is started once more
// without sound. If that starts, the sound driver was all that failed (a sound server that is
// not running, a name SDL does not know) and the game goes on silent; if not, the first failure
// is reported, as SDL gave it for the game's own flags.
bool start_sdl() {
    if (SDL_Init(init_flags) >= 0) {
        return true;
    }
    const std::string reason = sdl_reason();
    stop_sdl();
    if (SDL_Init(init_flags & ~Uint32{SDL_INIT_AUDIO}) >= 0) {
        return true;
    }
    stop_sdl();
    say_unable(reason);
    // What was printed stays SDL's error, whatever the second start left there.
    SDL_SetError("%s", reason.c_str());
    return false;
}

}  // namespace

std::int32_t ml_init() {
    set_sdl_defaults();
    if (!start_sdl()) {
        return 0;
    }
    if (shows_nothing_unasked()) {
        // Asked while SDL still holds what it opened, so a lack of descriptors shows as it did
        // to SDL.
        const std::optional<std::string> why = why_no_window_on_display();
        // Nothing of SDL is left running while the notice waits.
        SDL_Quit();
        say_unable(why.value_or(
            "no display: the game needs a graphical desktop, and SDL found none to open its "
            "window on"));
        return 0;
    }
    return 1;
}

void ml_screen_failed() {
    // SDL stays as it is, as it would after a window that opened: shutting it down now would
    // drop what the failed mode left allocated without freeing it.
    say_unable(sdl_reason());
}

Surface ml_makescreen(std::int32_t width, std::int32_t height) {
    Surface screen = SDL_SetVideoMode(width, height, 32, SDL_RESIZABLE);
    SDL_WM_SetCaption("Vantu Game", nullptr);
    return screen;
}

std::uintptr_t ml_startclock(std::int32_t period_ms) {
    const auto period = static_cast<std::uint32_t>(period_ms);
    SDL_TimerID timer =
        SDL_AddTimer(period, timer_cb, reinterpret_cast<void*>(std::uintptr_t{period}));
    if (timer == nullptr) {
        std::printf("Error starting clock.\n");
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(timer);
}

std::int32_t ml_clock_wakeup() {
    return wake_pipe().read_end;
}

void ml_stopclock(TimerHandle handle) {
    if (SDL_RemoveTimer(reinterpret_cast<SDL_TimerID>(handle)) == SDL_FALSE) {
        std::printf("Error stopping clock.\n");
    }
}

// Runs on SDL's timer thread, so it builds its event on its own stack and touches nothing else.
std::uint32_t timer_cb(std::uint32_t /*interval*/, void* param) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.user.type = SDL_USEREVENT;
    event.user.code = clock_code;
    event.user.data1 = nullptr;
    event.user.data2 = nullptr;
    // A full queue only loses one blink; there is nobody on this thread to tell.
    static_cast<void>(SDL_PushEvent(&event));
    // Only now, with the event in the queue, may a sleeping wait wake up to look.
    wake_waiter();
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(param));
}

Surface ml_newsurface(std::int32_t width, std::int32_t height,
                      std::span<const std::uint32_t> pixels) {
    if (width < 0 || height < 0) {
        return nullptr;
    }
    const auto row_length = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    // Checked by division so that no product can wrap.
    if (row_length != 0 && pixels.size() / row_length < rows) {
        return nullptr;
    }
    Surface surface = create_layer_surface(width, height);
    if (surface == nullptr) {
        return nullptr;
    }
    if (row_length != 0 && rows != 0) {
        maybe_lock(surface);
        for (std::int32_t row = 0; row < height; ++row) {
            const auto source =
                pixels.subspan(static_cast<std::size_t>(row) * row_length, row_length);
            std::memcpy(row_start(surface, row), source.data(), row_length * sizeof(std::uint32_t));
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
            const std::uint32_t word = ((ux ^ uy) << 24) + ((4 * uy) << 8) + 4 * ux;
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

std::int32_t ml_blit(Surface source, Surface destination, std::int32_t sx, std::int32_t sy,
                     std::int32_t w, std::int32_t h, std::int32_t dx, std::int32_t dy) {
    SDL_Rect from = make_rect(sx, sy, w, h);
    // SDL reads only x and y of the destination and writes back the clipped rectangle.
    SDL_Rect to = make_rect(dx, dy, 0, 0);
    return SDL_BlitSurface(source, &from, destination, &to);
}

std::int32_t ml_blitall(Surface source, Surface destination, std::int32_t dx, std::int32_t dy) {
    SDL_Rect to = make_rect(dx, dy, 0, 0);
    return SDL_BlitSurface(source, nullptr, destination, &to);
}

std::int32_t ml_fillrect(Surface surface, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, std::uint32_t colour) {
    SDL_Rect rect = make_rect(x, y, w, h);
    return SDL_FillRect(surface, &rect, colour);
}

std::int32_t ml_clearsurface(Surface surface, std::uint32_t colour) {
    return SDL_FillRect(surface, nullptr, colour);
}

void ml_putpixel(Surface surface, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) < 0) {
        std::fprintf(stderr, "Can't lock surface: %s\n", SDL_GetError());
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
            target[1] = static_cast<Uint8>((colour >> 8) & 0xFFu);
            target[2] = static_cast<Uint8>((colour >> 16) & 0xFFu);
            break;
        case 4:
            std::memcpy(target, &colour, sizeof colour);
            break;
        default:
            break;
    }
    if (locked) {
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateRect(surface, x, y, 1, 1);
}

void maybe_lock(Surface surface) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) {
        std::fprintf(stderr, "Can't lock surface: %s\n", SDL_GetError());
    }
}

void maybe_unlock(Surface surface) {
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
}

EventRecord ml_newevent() {
    return static_cast<EventRecord>(std::malloc(sizeof(SDL_Event)));
}

std::int32_t ml_eventtag(EventRecord event) {
    return event->type;
}

// Byte 1 of the record: the device number, or the gain of an active event. Events that keep
// nothing there (quit, resize, expose, user, window-manager) give 0.
std::int32_t ml_event8_2nd(EventRecord event) {
    switch (event->type) {
        case SDL_ACTIVEEVENT:
            return event->active.gain;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event->key.which;
        case SDL_MOUSEMOTION:
            return event->motion.which;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event->button.which;
        case SDL_JOYAXISMOTION:
            return event->jaxis.which;
        case SDL_JOYBALLMOTION:
            return event->jball.which;
        case SDL_JOYHATMOTION:
            return event->jhat.which;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            return event->jbutton.which;
        default:
            return 0;
    }
}

// Byte 2 of the record: the state of a key (or active or motion) event, the button of a mouse
// button event, the axis, ball, hat or button of a joystick event; 0 where the event has none.
std::int32_t ml_event8_3rd(EventRecord event) {
    switch (event->type) {
        case SDL_ACTIVEEVENT:
            return event->active.state;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event->key.state;
        case SDL_MOUSEMOTION:
            return event->motion.state;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event->button.button;
        case SDL_JOYAXISMOTION:
            return event->jaxis.axis;
        case SDL_JOYBALLMOTION:
            return event->jball.ball;
        case SDL_JOYHATMOTION:
            return event->jhat.hat;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            return event->jbutton.button;
        default:
            return 0;
    }
}

// The symbol and modifier fields are enums, but a record can hold any 32-bit value there;
// loading an enum outside its range is undefined, so the field's word is copied out as it is.
namespace {

template <typename Field>
std::int32_t enum_word(const Field& field) {
    static_assert(sizeof(Field) == sizeof(std::int32_t));
    std::int32_t word = 0;
    std::memcpy(&word, &field, sizeof word);
    return word;
}

}  // namespace

std::int32_t ml_event_keyboard_sym(EventRecord event) {
    return enum_word(event->key.keysym.sym);
}

std::int32_t ml_event_keyboard_mod(EventRecord event) {
    return enum_word(event->key.keysym.mod);
}

std::int32_t ml_event_keyboard_unicode(EventRecord event) {
    return event->key.keysym.unicode;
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
    return static_cast<std::int32_t>(SDL_GetMouseState(nullptr, nullptr) & 0xFFu);
}

std::string ml_error() {
    const char* text = SDL_GetError();
    return text != nullptr ? text : "";
}

}  // namespace vantu
