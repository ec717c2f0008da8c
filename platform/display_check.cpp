// Whether the X display the environment names is there: the reason a start without a window got.
#include "platform/display_check.hpp"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantu {

namespace {

// A failed connection whose cause is the game's own: it ran out of descriptors or memory. Xlib
// leaves errno as the last of its tries left it, so anything else (no socket, a refusal, a
// retry's EAGAIN) means nobody serves the display.
bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
}

}  // namespace

std::optional<std::string> why_no_window_on_display() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        return std::nullopt;
    }
    errno = 0;
    Display* display = XOpenDisplay(name);
    const int error = errno;
    if (display != nullptr) {
        XCloseDisplay(display);
        return std::string("the display ") + name +
               " answers, but SDL could not open its window there";
    }
    if (!out_of_resources(error)) {
        return std::nullopt;
    }
    return std::string("cannot reach the display ") + name + ": " + std::strerror(error);
}

}  // namespace vantu
