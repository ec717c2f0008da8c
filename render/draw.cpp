#include "render/draw.hpp"
