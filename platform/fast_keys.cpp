// Telling a held key's repeats from new presses, on the display connection SDL reads.
#include "platform/fast_keys.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlibint.h>

namespace vantu {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Below this many milliseconds between a key's release and the next press, SDL may take the pair
// for a repeat and drop the release (SDL 2 under SDL 1.2 does so whichever key the press is of).
constexpr Time repeat_window_ms = 2;

// The one connection watched, Xlib's own readers of its two key events, and the last release
// read. Xlib calls the readers below with the connection locked, in the order the server sent
// the events, on whichever thread reads.
struct Watch {
    Display* display = nullptr;
    WireToEvent read_press = nullptr;
    WireToEvent read_release = nullptr;
    bool after_release = false;
    Time released_at = 0;
};

Watch watch;

Bool press_read(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = watch.read_press(display, event, wire);
    if (kept != False && watch.after_release &&
        event->xkey.time - watch.released_at < repeat_window_ms) {
        event->xkey.time = watch.released_at + repeat_window_ms;
    }
    watch.after_release = false;
    return kept;
}

Bool release_read(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = watch.read_release(display, event, wire);
    if (kept != False) {
        watch.after_release = true;
        watch.released_at = event->xkey.time;
    }
    return kept;
}

}  // namespace

void ml_keep_fast_key_presses(Display* display) {
    if (display == nullptr || display == watch.display) {
        return;
    }
    watch.display = display;
    Bool detectable = False;
    // Without it a held key's repeats come as release and press pairs as well, which SDL must go
    // on dropping.
    if (XkbSetDetectableAutoRepeat(display, True, &detectable) == False || detectable == False) {
        return;
    }
    watch.read_press = XESetWireToEvent(display, KeyPress, press_read);
    watch.read_release = XESetWireToEvent(display, KeyRelease, release_read);
}

}  // namespace vantu
