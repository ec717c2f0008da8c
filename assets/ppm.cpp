#include "assets/ppm.hpp"
