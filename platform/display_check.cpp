// Whether the X display the environment names is there: the reason a start without a window got.
#include "platform/display_check.hpp"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantu {

namespace {

// What a failed connection says when nobody serves the display, or its name leads nowhere.
bool nobody_there(int error) {
    return error == 0 || error == ENOENT || error == ECONNREFUSED || error == EHOSTUNREACH ||
           error == ENETUNREACH || error == ETIMEDOUT;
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
    if (nobody_there(error)) {
        return std::nullopt;
    }
    return std::string("cannot reach the display ") + name + ": " + std::strerror(error);
}

}  // namespace vantu
