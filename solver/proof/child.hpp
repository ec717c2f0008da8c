// A child of a state on the proof's walk: its placement, and the rules that may drop it, in
// named steps, the cheap ones first.
#pragma once

#include <cstdint>
#include <span>

#include "game/game_state.hpp"
#include "solver/proof/node.hpp"
#include "solver/proof/rules.hpp"
#include "solver/proof/table.hpp"

namespace vantu::solve {

// What making a child needs of its proof: the queue, the rules, the table (none without one)
// and how many pieces were placed at the proof's start.
struct ChildContext {
    std::span<const Cell> queue;
    const ProofTable* table;
    Rules rules;
    std::uint8_t first_placed;
};

enum class Child { none, dropped, open };

// The child after a placement `d` from `parent`: none when `d` places nothing, dropped when its
// ceiling is at most `level` (child.cap then bounds what it can earn), and otherwise open, its
// parts and groups those of its board.
Child child_of(const ChildContext& context, std::int32_t level, const Node& parent, Direction d,
               Node& child);

}  // namespace vantu::solve
