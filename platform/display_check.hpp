// Whether the X display the environment names is there: the reason a start without a window got.
#pragma once

#include <string>

namespace vantu {

struct DisplayCheck {
    // An X server answered on DISPLAY.
    bool reachable = false;
    // Why the display could not be reached, when it is not simply that nobody serves it (too
    // few file descriptors, no memory, ...); empty otherwise.
    std::string reason;
};

// Connects to the display DISPLAY names, and leaves again at once. No display named, or one
// nobody answers on, is unreachable with no reason.
DisplayCheck check_display();

}  // namespace vantu
