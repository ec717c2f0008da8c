#include "assets/charclass.hpp"
