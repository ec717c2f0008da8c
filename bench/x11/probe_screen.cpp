// The game's window and sheets in a probe's process, on its own Xvfb.
#include "bench/x11/probe_screen.hpp"

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "assets/charclass.hpp"
#include "assets/surfaces.hpp"
#include "platform/sdl_layer.hpp"

namespace vantu::bench {

namespace {

// The change of directory holds for the whole process: it lets the bare sheet names in the
// constructor resolve, and any relative path used afterwards starts from this folder too. The same
// pointer comes back so that the check can run inside folder_'s initializer.
const char* entered(const char* folder) {
    if (chdir(folder) != 0) {
        throw std::runtime_error(std::string("no folder ") + folder);
    }
    return folder;
}

}  // namespace

ProbeScreen::ProbeScreen(const char* folder) : folder_(entered(folder)) {
    if (server_.display().empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    if (ml_init() == 0) {
        throw std::runtime_error("SDL did not start");
    }
    const Surface screen = ml_makescreen(640, 480);
    if (screen == nullptr) {
        throw std::runtime_error("no window: " + ml_error());
    }
    const CharClass separators = charspec(" \t\n\r\v");
    // A malformed sheet throws Pnm or Overflow from here, and both derive from std::runtime_error.
    context_ = DrawContext{newsurface_fromppm("vemo.ppm", separators),
                           newsurface_fromppm("tiles.ppm", separators), screen, 1};
}

}  // namespace vantu::bench
