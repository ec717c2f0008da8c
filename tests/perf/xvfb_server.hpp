// Where bench/process_probe.cpp still finds the private Xvfb; remove once it includes the kit.
#pragma once

#include "support/xvfb_server.hpp"
