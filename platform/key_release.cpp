// Closing the window only once the key that closed it is up again.
//
// A program that sends keys to the window that has the input focus as a real keyboard does
// (through the X server's test extension, as xdotool does for the focused window) gets its key
// release refused when the window has gone in between, and may stop there: the key then stays
// down in the server, for every later program on that display. The next game never sees that
// key's next press, because to the server it is no press. Waiting for the release before the
// window closes keeps the key's press and release on one window.
#include "platform/key_release.hpp"

#include <SDL.h>

#include "platform/event_queue.hpp"

namespace vantu {

namespace {

constexpr Uint32 nap_ms = 5;

}  // namespace

void ml_await_key_release(EventRecord pressed, std::int32_t timeout_ms) {
    if (pressed->type != SDL_KEYDOWN) {
        return;
    }
    const SDLKey key = pressed->key.keysym.sym;
    const Uint32 started = SDL_GetTicks();
    // SDL 1.2 has no timed wait; a few naps of a few milliseconds cost nothing at the end.
    while (SDL_GetTicks() - started < static_cast<Uint32>(timeout_ms)) {
        SDL_Event event;
        if (ml_pollevent(&event) == 0) {
            SDL_Delay(nap_ms);
        } else if ((event.type == SDL_KEYUP && event.key.keysym.sym == key) ||
                   event.type == SDL_QUIT) {
            return;  // up again, or the game is asked to end now
        }
    }
}

}  // namespace vantu
