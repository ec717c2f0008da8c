// Whether the X display the environment names is there: the reason a start without a window got.
#pragma once

#include <optional>
#include <string>

namespace vantu {

// For a start that found no display to open a window on: nothing when there is none (DISPLAY
// names none, or nobody answers on it), else why the display named could not be used: it
// answers, or it could not be reached for a cause of the game's own (too few file descriptors,
// no memory). Connects to the display and leaves again at once.
std::optional<std::string> why_no_window_on_display();

}  // namespace vantu
