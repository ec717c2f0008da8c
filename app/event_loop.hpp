// The program's one loop: wait for an event, translate it, release it, apply it.
#pragma once

#include "game/game_state.hpp"
#include "game/input.hpp"
#include "render/draw.hpp"

namespace vantu {

// The variables that live across events.
struct LoopState {
    GameState current;
    Highlight highlight;
};

// Applies one event to the loop's variables, redrawing once when anything changed.
// Returns false when the loop ends.
bool apply_event(const GameEvent& event, LoopState& loop, const GameState& initial,
                 DrawContext& context);

// Runs until the player quits; expects the first frame on screen and the clock running.
void run_event_loop(const GameState& initial, DrawContext& context, const KeyTable& keys);

}  // namespace vantu
