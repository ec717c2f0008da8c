// SDL's own wait under the name the loop calls, for the idle comparison only.
#include <SDL.h>

#include "platform/sdl_layer.hpp"

namespace vantu {

std::int32_t sdl_waitevent(EventRecord event);

std::int32_t sdl_waitevent(EventRecord event) {
    return SDL_WaitEvent(event);
}

}  // namespace vantu
