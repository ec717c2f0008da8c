// The game's own queue for what SDL reads from the display, and the quit a signal asks for.
#include "platform/event_queue.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <new>

namespace vantu {

namespace {

// What SDL read from the display, oldest first. Only the thread that pumps SDL's events (the
// main thread) reaches it.
std::deque<SDL_Event>& kept_events() {
    static std::deque<SDL_Event> events;
    return events;
}

pthread_t pumping_thread{};

// SDL's filter, called for each event SDL is about to queue, before its queue can overflow.
// SDL does not call it for events pushed with SDL_PushEvent, which stay in SDL's queue.
int SDLCALL keep_event(const SDL_Event* event) {
    if (pthread_equal(pthread_self(), pumping_thread) == 0) {
        return 1;  // queued by another thread: SDL's queue takes it, as it did
    }
    try {
        kept_events().push_back(*event);
    } catch (const std::bad_alloc&) {
        return 1;  // no memory for one more: SDL's queue has the event if it has room
    }
    return 0;  // SDL drops it from its own queue, but its key and mouse state still follow it
}

std::atomic<bool> quit_asked{false};
std::atomic<int> quit_write_end{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

bool take_kept(EventRecord event) {
    std::deque<SDL_Event>& events = kept_events();
    if (events.empty()) {
        return false;
    }
    *event = events.front();
    events.pop_front();
    return true;
}

bool take_pushed(EventRecord event) {
    return SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1;
}

}  // namespace

void ml_keep_every_event() {
    if (SDL_GetEventFilter() == keep_event) {
        return;
    }
    // Whatever is left from an SDL that was shut down belongs to no window of this one.
    kept_events().clear();
    pumping_thread = pthread_self();
    SDL_SetEventFilter(keep_event);
}

std::int32_t ml_pollevent(EventRecord event) {
    if (quit_asked.load()) {
        std::memset(event, 0, sizeof *event);
        event->type = SDL_QUIT;
        return 1;
    }
    // What the display sent before anything now in SDL's queue was pushed; the next pump only
    // once both are empty, so that nothing read from the display passes what is already here.
    if (take_kept(event) || take_pushed(event)) {
        return 1;
    }
    SDL_PumpEvents();
    return take_kept(event) || take_pushed(event) ? 1 : 0;
}

bool ml_display_event_waiting() {
    if (quit_asked.load()) {
        return false;
    }
    if (!kept_events().empty()) {
        return true;
    }
    SDL_Event pushed;
    if (SDL_PeepEvents(&pushed, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 1) {
        return false;
    }
    SDL_PumpEvents();
    return !kept_events().empty();
}

void ml_request_quit() {
    quit_asked.store(true);
    const int fd = quit_write_end.load();
    if (fd >= 0) {
        const char byte = 1;
        // Never blocks; a full pipe is awake already.
        while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
        }
    }
}

std::int32_t ml_quit_wakeup() {
    static const int read_end = [] {
        std::array<int, 2> fds{};
        if (::pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
            return -1;
        }
        quit_write_end.store(fds[1]);
        return fds[0];
    }();
    return read_end;
}

}  // namespace vantu
