// Holding signals back and giving them their default action: what the game's start-up and its
// notice both do around SDL, the dialog's child and a write nobody may read.
#pragma once

#include <signal.h>

#include <span>

namespace vantu {

// Holds `numbers` back on the calling thread, beside what it held already; `previous`, when
// given, receives the mask from before. False when the mask could not be changed.
// Async-signal-safe.
bool hold_back_signals(std::span<const int> numbers, sigset_t* previous = nullptr);

// Gives the signal `number` its default action; false when that failed. Async-signal-safe.
bool give_default_action(int number);

}  // namespace vantu
