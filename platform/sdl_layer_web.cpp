// The page's SDL (emscripten's SDL 1.2 on a canvas) where it differs from the desktop's: its start,
// the clock, the event records' numbers and fields, and the pixels' byte order. The game reads
// SDL 1.2's numbers and the layer's 0xAARRGGBB words; this file gives it those.
#include <SDL.h>
#include <emscripten/em_asm.h>
#include <emscripten/eventloop.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/sdl_layer.hpp"
#include "platform/sdl_variant.hpp"

namespace vantu {

namespace {

constexpr int clock_code = 2;

// SDL 1.2's event type numbers, which the game's translation reads.
constexpr std::int32_t classic_no_event = 0;
constexpr std::int32_t classic_active_event = 1;
constexpr std::int32_t classic_key_down = 2;
constexpr std::int32_t classic_key_up = 3;
constexpr std::int32_t classic_mouse_motion = 4;
constexpr std::int32_t classic_button_down = 5;
constexpr std::int32_t classic_button_up = 6;
constexpr std::int32_t classic_joy_axis = 7;
constexpr std::int32_t classic_joy_ball = 8;
constexpr std::int32_t classic_joy_hat = 9;
constexpr std::int32_t classic_joy_button_down = 10;
constexpr std::int32_t classic_joy_button_up = 11;
constexpr std::int32_t classic_quit = 12;
constexpr std::int32_t classic_user_event = 24;

// The page's SDL names a key without a character 1024 plus its scan code; SDL 1.2 gave those keys
// numbers from 256 to 319. Each pair: scan code, SDL 1.2 symbol.
constexpr std::int32_t scan_code_flag = 1 << 10;
struct ScanSymbol {
    std::int32_t scan_code;
    std::int32_t symbol;
};
// clang-format off
constexpr ScanSymbol scan_symbols[] = {
    {58, 282}, {59, 283}, {60, 284}, {61, 285}, {62, 286}, {63, 287}, {64, 288}, {65, 289},
    {66, 290}, {67, 291}, {68, 292}, {69, 293}, {104, 294}, {105, 295}, {106, 296},  // F1 to F15
    {70, 316}, {71, 302}, {72, 318},                        // print screen, scroll lock, pause
    {73, 277}, {74, 278}, {75, 280}, {77, 279}, {78, 281},  // insert, home, page up, end, down
    {79, 275}, {80, 276}, {81, 274}, {82, 273},             // right, left, down, up
    {83, 300}, {84, 267}, {85, 268}, {86, 269}, {87, 270}, {88, 271},  // keypad: lock, / * - + enter
    {89, 257}, {90, 258}, {91, 259}, {92, 260}, {93, 261}, {94, 262}, {95, 263}, {96, 264},
    {97, 265}, {98, 256}, {99, 266},                        // keypad 1 to 9, 0 and point
    {101, 319},                                             // menu
    {57, 301}, {224, 306}, {225, 304}, {226, 308}, {227, 311},  // caps lock, left modifiers
    {228, 305}, {229, 303}, {230, 307},                     // right control, shift, alt
};
// clang-format on

std::int32_t classic_type(Uint32 type) {
    switch (type) {
        case SDL_KEYDOWN:
            return classic_key_down;
        case SDL_KEYUP:
            return classic_key_up;
        case SDL_MOUSEMOTION:
            return classic_mouse_motion;
        case SDL_MOUSEBUTTONDOWN:
            return classic_button_down;
        case SDL_MOUSEBUTTONUP:
            return classic_button_up;
        case SDL_JOYAXISMOTION:
            return classic_joy_axis;
        case SDL_JOYBALLMOTION:
            return classic_joy_ball;
        case SDL_JOYHATMOTION:
            return classic_joy_hat;
        case SDL_JOYBUTTONDOWN:
            return classic_joy_button_down;
        case SDL_JOYBUTTONUP:
            return classic_joy_button_up;
        case SDL_WINDOWEVENT:
            return classic_active_event;
        case SDL_QUIT:
            return classic_quit;
        case SDL_USEREVENT:
            return classic_user_event;
        default:
            // Touches, wheels (which also come as button presses, as SDL 1.2 gave them), text:
            // nothing SDL 1.2 had.
            return classic_no_event;
    }
}

// The page is told after each clock event, as the desktop's wait is woken by its pipe.
void wake_page() {
    EM_ASM({
        if (Module["vantuWakeUp"]) {
            Module["vantuWakeUp"]();
        }
    });
}

void clock_tick(void* param) {
    static_cast<void>(timer_cb(0, param));
}

bool gained_focus(const SDL_WindowEvent& window) {
    return window.event == SDL_WINDOWEVENT_FOCUS_GAINED || window.event == SDL_WINDOWEVENT_SHOWN;
}

}  // namespace

namespace detail {

// The canvas holds red, green, blue, alpha bytes in that order, whatever the masks say.
std::uint32_t stored_word(std::uint32_t argb) {
    const std::uint32_t red = (argb >> 16) & 0xFFu;
    const std::uint32_t blue = argb & 0xFFu;
    return (argb & 0xFF00FF00u) | (blue << 16) | red;
}

// A fill takes its colour as red, green, blue bytes and the top byte as alpha. The screen has no
// alpha of its own (the desktop's ignores the byte), so its fills are opaque.
std::uint32_t fill_word(Surface surface, std::uint32_t colour) {
    const std::uint32_t word = stored_word(colour);
    return surface == SDL_GetVideoSurface() ? (word | 0xFF000000u) : word;
}

// The pixels live in the canvas; a lock copies them into memory and the unlock copies them back,
// whatever SDL_MUSTLOCK says.
bool lock_pixels(Surface surface) {
    if (SDL_LockSurface(surface) < 0) {
        std::fprintf(stderr, "Can't lock surface: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void unlock_pixels(Surface surface) {
    SDL_UnlockSurface(surface);
}

}  // namespace detail

// Only video: the page plays no sound and keeps its clock with the browser's timers.
std::int32_t ml_init() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        detail::say_unable(detail::sdl_reason());
        return 0;
    }
    return 1;
}

// The browser's interval timer: SDL's fires only once, whatever its callback returns.
std::uintptr_t ml_startclock(std::int32_t period_ms) {
    const long timer = emscripten_set_interval(
        clock_tick, period_ms, reinterpret_cast<void*>(static_cast<std::uintptr_t>(period_ms)));
    if (timer <= 0) {
        std::printf("Error starting clock.\n");
        return 0;
    }
    return static_cast<std::uintptr_t>(timer);
}

void ml_stopclock(TimerHandle handle) {
    if (handle == 0) {
        std::printf("Error stopping clock.\n");
        return;
    }
    emscripten_clear_interval(static_cast<long>(handle));
}

std::uint32_t timer_cb(std::uint32_t /*interval*/, void* param) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.user.type = SDL_USEREVENT;
    event.user.code = clock_code;
    // A full queue only loses one blink.
    static_cast<void>(SDL_PushEvent(&event));
    wake_page();
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(param));
}

// Nothing to sleep on: the page is called back instead.
std::int32_t ml_clock_wakeup() {
    return -1;
}

// The page's SDL keeps every event it is given; the desktop's takes them from the game's own
// queue (event_queue.cpp).
std::int32_t ml_pollevent(EventRecord record) {
    return SDL_PollEvent(record);
}

std::int32_t ml_eventtag(EventRecord event) {
    return classic_type(event->type);
}

// SDL 1.2's byte 1: the device number (0 for the one keyboard), or the gain of an active event.
std::int32_t ml_event8_2nd(EventRecord event) {
    switch (event->type) {
        case SDL_WINDOWEVENT:
            return gained_focus(event->window) ? 1 : 0;
        case SDL_MOUSEMOTION:
            return static_cast<std::int32_t>(event->motion.which & 0xFFu);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return static_cast<std::int32_t>(event->button.which & 0xFFu);
        default:
            return detail::joystick_byte(event, detail::JoystickByte::Device);
    }
}

// SDL 1.2's byte 2: the key's state, the button, the joystick's part; for an active event, input
// focus (SDL_APPINPUTFOCUS).
std::int32_t ml_event8_3rd(EventRecord event) {
    constexpr std::int32_t input_focus = 0x02;
    switch (event->type) {
        case SDL_WINDOWEVENT:
            return input_focus;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event->key.state;
        case SDL_MOUSEMOTION:
            return static_cast<std::int32_t>(event->motion.state & 0xFFu);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event->button.button;
        default:
            return detail::joystick_byte(event, detail::JoystickByte::Part);
    }
}

// Characters keep their codes; the keys without one get SDL 1.2's symbol, or 0 (unknown).
std::int32_t ml_event_keyboard_sym(EventRecord event) {
    const std::int32_t symbol = event->key.keysym.sym;
    if ((symbol & scan_code_flag) == 0) {
        return symbol;
    }
    const std::int32_t scan_code = symbol & ~scan_code_flag;
    for (const ScanSymbol& known : scan_symbols) {
        if (known.scan_code == scan_code) {
            return known.symbol;
        }
    }
    return 0;
}

// The modifier bits are SDL 1.2's, in a 16-bit field.
std::int32_t ml_event_keyboard_mod(EventRecord event) {
    return event->key.keysym.mod;
}

// SDL 1.2 kept 16 bits of the character.
std::int32_t ml_event_keyboard_unicode(EventRecord event) {
    return static_cast<std::int32_t>(event->key.keysym.unicode & 0xFFFFu);
}

}  // namespace vantu
