// Starting the real program for the probes and watching its window come up.
#include "bench/x11/game_window.hpp"

#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace vantu::bench {

// Signed: negative when `b` is before `a`. A gap of 1500 µs gives 1.5.
double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

ProbeDisplay::ProbeDisplay(const char* probe) {
    if (server_.display().empty()) {
        std::fprintf(stderr, "%s: Xvfb did not start\n", probe);
        return;
    }
    // A null name makes Xlib read DISPLAY, so `server_` has to be up before this call.
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", probe);
        return;
    }
    // Xlib's default handler ends the process on a protocol error. With this one, which holds for
    // the whole process, the failed call just reports failure to its caller.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// The body runs before `server_` is destroyed, so the connection closes while its server still
// exists.
ProbeDisplay::~ProbeDisplay() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

std::vector<std::string> environment_now() {
    std::vector<std::string> copy;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        copy.emplace_back(*entry);
    }
    return copy;
}

pid_t launch(const std::string& program, const std::string& folder,
             const std::vector<std::string>& environment) {
    std::vector<std::string> strings;
    for (const std::string& entry : environment) {
        // A match at position 0 only: "DISPLAY=:1" is left out, while a name that merely ends in
        // DISPLAY is kept.
        if (entry.rfind("DISPLAY=", 0) != 0) {
            strings.push_back(entry);
        }
    }
    const char* display = std::getenv("DISPLAY");
    strings.push_back(std::string("DISPLAY=") + (display != nullptr ? display : ""));
    std::vector<char*> pointers;
    for (std::string& entry : strings) {
        // These pointers reach into `strings`, which must not change from here until the exec.
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child enters the folder first, so a relative `program` is looked up from there.
        // `_exit` leaves without flushing the stdio buffers copied from the parent.
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), pointers.data());
        _exit(127);
    }
    return pid;
}

void end(pid_t pid) {
    // SIGKILL cannot be caught, so the wait is short; waitpid then clears the zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Window game_window(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // Only direct children of the root are looked at, which suits a server with no window manager
    // to wrap the window in a frame.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr &&
                std::string(name) == "Vantu Game" &&
                XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
        XFree(children);
    }
    return found;
}

Window first_frame(Display* display, Clock::time_point& mapped, Clock::time_point& shown) {
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    Window window = 0;
    while (Clock::now() < give_up) {
        // Once found, the window is not looked up again, so `mapped` keeps the time of the first
        // sighting.
        if (window == 0 && (window = game_window(display)) != 0) {
            mapped = Clock::now();
        }
        if (window != 0) {
            // A window not yet drawable gives an error, which is ignored; the next look retries.
            XImage* image = XGetImage(display, window, 2, 2, 1, 1, AllPlanes, ZPixmap);
            if (image != nullptr) {
                // The mask drops any bits above the 24 of colour: 0xFF777777 becomes 0x777777 and
                // matches.
                const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
                XDestroyImage(image);
                if (pixel == backdrop_rgb) {
                    shown = Clock::now();
                    return window;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 0;
}

void wait_gone(Display* display) {
    // There is no time limit here, so the program has to be ended first, as run_trial does with
    // end().
    while (game_window(display) != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace vantu::bench
