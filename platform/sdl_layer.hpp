// The thin layer that alone builds and reads SDL's structures; the game sees handles and integers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct SDL_Surface;
union SDL_Event;

namespace vantu {

// An SDL surface, opaque to everything outside this layer. Never freed.
using Surface = SDL_Surface*;
// One SDL event record from ml_newevent, released by the caller with std::free.
using EventRecord = SDL_Event*;
// The clock's SDL timer id, carried as a word; 0 when the clock could not start.
using TimerHandle = std::uintptr_t;

// SDL start-up with timer, audio and video; 1 on success, 0 after printing why not.
std::int32_t ml_init();
// The resizable 32-bit window captioned "Vantu Game"; null when the mode cannot be set.
Surface ml_makescreen(std::int32_t width, std::int32_t height);
// After a null screen: prints why, as a failed ml_init does.
void ml_screen_failed();

std::uintptr_t ml_startclock(std::int32_t period_ms);
void ml_stopclock(TimerHandle handle);
// SDL timer callback: posts one clock event and keeps the period it was given as `param`.
std::uint32_t timer_cb(std::uint32_t interval, void* param);
// The clock's wake-up for a wait that sleeps outside SDL's queue: the read end of a pipe that
// timer_cb writes a byte to after each event it pushes (never blocking), -1 if the pipe could
// not be made. The wait empties it before it looks at SDL's queue. Safe on any thread.
std::int32_t ml_clock_wakeup();

// A width x height surface in the layer's 0xAARRGGBB format holding `pixels` row by row; null
// when a size is negative, `pixels` is shorter than width x height or SDL cannot make it.
Surface ml_newsurface(std::int32_t width, std::int32_t height,
                      std::span<const std::uint32_t> pixels);
// A 64 x 64 test pattern: blue 4x, green 4y, alpha x XOR y; null when SDL cannot make it.
Surface ml_create_image();
std::int32_t ml_surfacewidth(Surface surface);
std::int32_t ml_surfaceheight(Surface surface);

// Rectangle coordinates keep only their low 16 bits, as SDL's rectangles do.
std::int32_t ml_blit(Surface source, Surface destination, std::int32_t sx, std::int32_t sy,
                     std::int32_t w, std::int32_t h, std::int32_t dx, std::int32_t dy);
std::int32_t ml_blitall(Surface source, Surface destination, std::int32_t dx, std::int32_t dy);
std::int32_t ml_fillrect(Surface surface, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, std::uint32_t colour);
std::int32_t ml_clearsurface(Surface surface, std::uint32_t colour);
void ml_putpixel(Surface surface, std::int32_t x, std::int32_t y, std::uint32_t colour);

void maybe_lock(Surface surface);
void maybe_unlock(Surface surface);

// A fresh, uninitialised event record from malloc; null when memory runs out.
EventRecord ml_newevent();
// Takes the next event into `record` without waiting; 0 when there is none. On the desktop it
// comes from the game's own queue before SDL's (event_queue.hpp).
std::int32_t ml_pollevent(EventRecord record);
std::int32_t ml_eventtag(EventRecord event);
std::int32_t ml_event8_2nd(EventRecord event);
std::int32_t ml_event8_3rd(EventRecord event);
std::int32_t ml_event_keyboard_sym(EventRecord event);
std::int32_t ml_event_keyboard_mod(EventRecord event);
std::int32_t ml_event_keyboard_unicode(EventRecord event);

std::int32_t ml_mouse_x();
std::int32_t ml_mouse_y();
std::int32_t ml_mouse_buttons();

// SDL's text for its most recent failure, so callers can say why a surface was not made.
std::string ml_error();

}  // namespace vantu
