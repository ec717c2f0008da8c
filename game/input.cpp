#include "game/input.hpp"
