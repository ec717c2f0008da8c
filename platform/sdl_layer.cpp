// The desktop's SDL where it differs from the page's: start-up, the clock, the event records'
// fields and the pixels' order (sdl_variant.hpp); sdl_common.cpp holds what both share.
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
#include "platform/sdl_variant.hpp"

namespace vantu {

namespace {

constexpr Uint32 init_flags =
    SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
constexpr int clock_code = 2;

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
    const std::string reason = detail::sdl_reason();
    stop_sdl();
    if (SDL_Init(init_flags & ~Uint32{SDL_INIT_AUDIO}) >= 0) {
        return true;
    }
    stop_sdl();
    detail::say_unable(reason);
    // What was printed stays SDL's error, whatever the second start left there.
    SDL_SetError("%s", reason.c_str());
    return false;
}

}  // namespace

namespace detail {

// The surfaces hold the layer's own words: the masks they were made with say so.
std::uint32_t stored_word(std::uint32_t argb) {
    return argb;
}

std::uint32_t fill_word(Surface /*surface*/, std::uint32_t colour) {
    return colour;
}

bool lock_pixels(Surface surface) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) {
        std::fprintf(stderr, "Can't lock surface: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void unlock_pixels(Surface surface) {
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
}

}  // namespace detail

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
        detail::say_unable(why.value_or(
            "no display: the game needs a graphical desktop, and SDL found none to open its "
            "window on"));
        return 0;
    }
    return 1;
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
        default:
            return detail::joystick_byte(event, detail::JoystickByte::Device);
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
        default:
            return detail::joystick_byte(event, detail::JoystickByte::Part);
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

}  // namespace vantu
