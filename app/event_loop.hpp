// The desktop program's one loop: wait, translate, apply, and draw once when anything changed.
#pragma once

#include "app/event_turn.hpp"
#include "game/game_state.hpp"
#include "game/input.hpp"
#include "render/draw_context.hpp"

namespace vantu {

// Runs until the player quits; expects the first frame on screen and the clock running. Fails with
// Fail when there is no memory for the event record. Input from the display that already waits
// when a turn ends is taken before the turn's frame is drawn, so that a burst of keys faster than
// the frames is not drawn key by key: each key still makes its change, and the frame of the
// latest state is drawn once no more input waits (or the frame is overdue), and before the loop
// ends.
void run_event_loop(const GameState& initial, DrawContext& context, const KeyTable& keys);

// The game from its first frame to the end of the process: the loop, then status 0 when the
// player quits, or the notice of a failure that escaped it and status 1.
[[noreturn]] void play(const GameState& initial, DrawContext& context, const KeyTable& keys);

}  // namespace vantu
