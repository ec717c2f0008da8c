// Holding signals back and giving them their default action: what the game's start-up and its
// notice both do around SDL, the dialog's child and a write nobody may read; and how the signals
// that ask the game to end are answered.
#pragma once

#include <signal.h>

#include <span>

namespace vantu {

// The signals that ask the game to end.
inline constexpr int ending_signal_numbers[] = {SIGTERM, SIGINT, SIGHUP};

// Holds `numbers` back on the calling thread, beside what it held already; `previous`, when
// given, receives the mask from before. False when the mask could not be changed.
// Async-signal-safe.
bool hold_back_signals(std::span<const int> numbers, sigset_t* previous = nullptr);

// Gives the signal `number` its default action; false when that failed. Async-signal-safe.
bool give_default_action(int number);

// From the first line on: each ending signal the game was not told to ignore ends it at once by
// its own default action, whatever the game is doing, a blocked open or read of a picture too.
// It is a handler of the game's own that does so, set before SDL starts, because SDL sets its
// own only over the default action: SDL's would turn the signal into a quit event that a failed
// start never reads. An ignored one stays ignored.
void end_on_ending_signals();

// From the loop on: SIGTERM and SIGINT call `ask_quit` (async-signal-safe), which ends the loop as
// a closed window does. A loop that has not ended 60 ms later, a second one, or SIGHUP still ends
// the game by the signal's default action.
void quit_on_ending_signals(void (*ask_quit)());

}  // namespace vantu
