// SDL started as the game starts it (ml_init, ml_makescreen) in a probe's own process, on a
// private Xvfb, drawing with the game's sheets: for the probes that time the present and the
// event wait.
#pragma once

#include "render/draw_context.hpp"
#include "support/xvfb_server.hpp"

namespace vantu::bench {

class ProbeScreen {
  public:
    // Enters `folder`, where the sheets are, starts the server and opens the game's window on
    // it; throws std::runtime_error saying what failed.
    explicit ProbeScreen(const char* folder);
    ProbeScreen(const ProbeScreen&) = delete;
    ProbeScreen& operator=(const ProbeScreen&) = delete;

    const DrawContext& context() const { return context_; }

  private:
    const char* folder_;  // entered before the server starts, so that it is checked first
    testing::XvfbServer server_;
    DrawContext context_{};
};

}  // namespace vantu::bench
