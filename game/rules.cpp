#include "game/rules.hpp"
