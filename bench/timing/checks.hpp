// Checks run before the timings: that each timed path gives the pixels it should.
#pragma once

#include <string>

namespace vantu::bench {

// Printed as "check <name>: same|DIFFERENT" before the timings; any failure fails the run.
void record_check(const std::string& name, bool passed, const std::string& detail = "");
bool all_checks_passed();

void check_load_path();
void check_frame();
void check_rules();

}  // namespace vantu::bench
