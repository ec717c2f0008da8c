// The event wait as SDL itself does it, linked into the game in place of its own for the idle
// comparison only.
#include <SDL.h>

#include "platform/event_wait.hpp"

namespace vantu {

std::int32_t ml_waitevent(EventRecord event) {
    return SDL_WaitEvent(event);
}

}  // namespace vantu
