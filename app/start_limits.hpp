// Which of the limits set on the game left it too little to start: the cause a failed start names.
#pragma once

#include <string>

namespace vantu {

// One line for each limit of the process (ulimit) that leaves too little room now for what a
// start needs, in the game's own words, each ending in a line feed: too few file descriptors,
// too few processes and threads, too little memory. Empty when none does. Tries what it names:
// opens a few descriptors, starts a thread and maps some memory, and gives them all back.
std::string start_limits_cause() noexcept;

}  // namespace vantu
