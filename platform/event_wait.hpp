// Waiting for the next event without waking up until there is one.
#pragma once

#include <cstdint>

#include "platform/sdl_layer.hpp"

namespace vantu {

// SDL_WaitEvent's contract: blocks until SDL's queue holds an event, moves the oldest into
// `event` and returns 1 (0 when SDL reports an error). Between events it sleeps in the kernel on
// the display connection and on the clock's wake-up (ml_clock_wakeup) instead of SDL's
// poll-and-nap loop. A library of its own, so that a program can be linked with another wait.
std::int32_t ml_waitevent(EventRecord event);

}  // namespace vantu
