#include "render/text.hpp"
