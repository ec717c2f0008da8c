// Every event the display sends, kept in order however long the game takes to draw.
#pragma once

#include <cstdint>

#include "platform/sdl_layer.hpp"

namespace vantu {

// SDL 1.2 keeps at most 128 events and drops the rest: a burst of keys faster than the game
// draws them filled its queue during one pump, and keys were lost. From this call on, every
// event SDL reads from the display goes into a queue of the game's own, without a bound, and SDL
// keeps only what is pushed to it (the clock). Called again, it does nothing; after SDL was
// started anew it starts afresh. Main thread only.
void ml_keep_every_event();

// Takes the oldest event not yet taken into `event` without waiting: a quit asked for with
// ml_request_quit first, then what the display sent earlier, then what was pushed to SDL, then
// what the display has sent since. 1 when one was taken, 0 when there is none. Main thread only.
std::int32_t ml_pollevent(EventRecord event);

// Whether the next event ml_pollevent would take now came from the display (a key, the mouse,
// the window), without taking it: SDL is pumped only when nothing is queued yet. False for a quit
// asked for and for what was pushed to SDL (the clock). Main thread only.
bool ml_display_event_waiting();

// Asks the game to end as if its window were closed: the next ml_pollevent gives a quit event
// before anything still queued. Async-signal-safe, from any thread.
void ml_request_quit();

// A descriptor that turns readable once a quit has been asked for, for a wait that sleeps
// outside SDL (-1 when none could be made). Made on the first call, from the main thread; a quit
// asked for before that is seen by the next ml_pollevent all the same.
std::int32_t ml_quit_wakeup();

}  // namespace vantu
