#include "app/event_loop.hpp"
