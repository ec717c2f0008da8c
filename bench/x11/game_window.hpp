// The real program under an X server for the probes: the private server and the probe's own
// connection to it, the program started with a chosen environment, its window found by caption,
// its first frame seen through XGetImage.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/xvfb_server.hpp"

namespace vantu::bench {

using Clock = std::chrono::steady_clock;

// The game's backdrop grey, the first thing every frame paints.
constexpr unsigned long backdrop_rgb = 0x777777;

double ms_between(Clock::time_point a, Clock::time_point b);

// A private Xvfb with DISPLAY pointing at it, and the probe's own connection, on which X errors
// are ignored (the game's window may go at any moment). `display()` is null when either could not
// be had, after saying so on standard error under the probe's name.
class ProbeDisplay {
  public:
    explicit ProbeDisplay(const char* probe);
    ~ProbeDisplay();
    ProbeDisplay(const ProbeDisplay&) = delete;
    ProbeDisplay& operator=(const ProbeDisplay&) = delete;

    Display* display() const { return display_; }

  private:
    testing::XvfbServer server_;
    Display* display_ = nullptr;
};

// This process's environment as it was at the call, for the programs it starts: the probes
// change their own (DISPLAY, SDL's dummy driver) and the game must not inherit more than DISPLAY.
std::vector<std::string> environment_now();

// Starts `program` in `folder` with `environment` plus DISPLAY as this process has it now.
pid_t launch(const std::string& program, const std::string& folder,
             const std::vector<std::string>& environment);
void end(pid_t pid);

// The viewable child of the root with the game's caption, or 0.
Window game_window(Display* display);

// Looks every 0.2 ms for the window and then for the backdrop grey at (2, 2): the first frame as
// the X server has it. Gives the window and the moments of both, or 0 after 20 s.
Window first_frame(Display* display, Clock::time_point& mapped, Clock::time_point& shown);

// Waits until no window of the game is left, so an old one cannot pass for the next start's.
void wait_gone(Display* display);

}  // namespace vantu::bench
