#include "platform/sdl_layer.hpp"
