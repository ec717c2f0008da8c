// Watches one rectangle of a window through the X server and prints each change, timed.
//
// Usage: square_watch <window id> <x> <y> <width> <height> <seconds>   (DISPLAY names the server)
//
// Reads the rectangle over and over on one connection, for up to <seconds>. At the start and at
// every change it prints one line: the monotonic time (in seconds) of the read before, of the
// read that saw it, and the rectangle's pixels as hexadecimal red, green, blue bytes, row by row.
// A change lies between the two times, however long the machine kept this program waiting.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double monotonic_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The rectangle's pixels as hexadecimal bytes, or an empty text when it cannot be read.
std::string read_rectangle(Display* display, Window window, int x, int y, unsigned width,
                           unsigned height) {
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(static_cast<std::size_t>(width) * height * 6);
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned column = 0; column < width; ++column) {
            const unsigned long pixel =
                XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
            for (const int shift : {16, 8, 0}) {
                const unsigned byte = (pixel >> shift) & 0xFFu;
                text.push_back(digits[byte >> 4]);
                text.push_back(digits[byte & 0xFu]);
            }
        }
    }
    XDestroyImage(image);
    return text;
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;  // a window that has gone reads as nothing; the caller decides what that means
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: square_watch <window id> <x> <y> <width> <height> <seconds>\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const auto width = static_cast<unsigned>(std::atoi(argv[4]));
    const auto height = static_cast<unsigned>(std::atoi(argv[5]));
    const double seconds = std::atof(argv[6]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("square_watch: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    const double end = monotonic_seconds() + seconds;
    std::string last;
    double last_read = monotonic_seconds();
    bool first = true;
    while (last_read < end) {
        const std::string now = read_rectangle(display, window, x, y, width, height);
        const double read_at = monotonic_seconds();
        if (now.empty()) {
            return 1;
        }
        if (first || now != last) {
            std::printf("%.6f %.6f %s\n", first ? read_at : last_read, read_at, now.c_str());
            std::fflush(stdout);
            last = now;
            first = false;
        }
        last_read = read_at;
        // About two hundred reads a second: far finer than the blink, and little for the server.
        const timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    XCloseDisplay(display);
    return 0;
}
