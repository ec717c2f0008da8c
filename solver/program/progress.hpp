// vantu-solve's progress line on standard error: the phase, the best so far, the bound, speed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "solver/search/beam.hpp"

namespace vantu::solve {

// Redraws one line on a terminal; writes a plain line now and then otherwise.
class ProgressLine {
  public:
    explicit ProgressLine(const Telemetry& t);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

  private:
    void run();

    const Telemetry& telemetry_;
    bool tty_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace vantu::solve
