#include "assets/surfaces.hpp"
