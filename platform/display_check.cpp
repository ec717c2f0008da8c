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

DisplayCheck check_display() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        return {};
    }
    errno = 0;
    Display* display = XOpenDisplay(name);
    const int error = errno;
    if (display != nullptr) {
        XCloseDisplay(display);
        return {true, ""};
    }
    if (nobody_there(error)) {
        return {};
    }
    return {false, std::string("cannot reach the display ") + name + ": " + std::strerror(error)};
}

}  // namespace vantu
