// Runs the checks, then the timings; a failed check fails the whole run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/timing/checks.hpp"

namespace vantu::bench {

namespace {
// Keeps one flag that a failed check clears, calls the three check functions before the
// benchmarks, and turns the flag into the exit status: 0 if it still holds, 1 if not, 2 for
// unrecognised arguments. A failure is reported at once but does not hold back the timings.
bool every_check_passed = true;
}  // namespace

void record_check(const std::string& name, bool passed, const std::string& detail) {
    // Once false the flag stays false, so a later pass cannot hide an earlier failure.
    every_check_passed = every_check_passed && passed;
    std::fprintf(stderr, "check %s: %s%s%s\n", name.c_str(), passed ? "same" : "DIFFERENT",
                 detail.empty() ? "" : " (", detail.empty() ? "" : (detail + ")").c_str());
}

bool all_checks_passed() {
    return every_check_passed;
}

}  // namespace vantu::bench

int main(int argc, char** argv) {
    using namespace vantu::bench;
    check_load_path();
    check_frame();
    check_rules();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return all_checks_passed() ? 0 : 1;
}
