// Closing the window only once the key that closed it is up again.
#pragma once

#include <cstdint>

#include "platform/sdl_layer.hpp"

namespace vantu {

// When `pressed` is a key press, takes events from SDL's queue until that key's release, or
// until `timeout_ms` have passed; returns at once for any other event. Whatever else is taken
// meanwhile is dropped: the game is ending.
void ml_await_key_release(EventRecord pressed, std::int32_t timeout_ms);

}  // namespace vantu
