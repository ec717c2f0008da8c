// A state on the proof's walk: the packed state, each kind's part of its ceiling and the sums
// of terms they come from, and each kind's live groups, kept from state to state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_state.hpp"
#include "solver/ceiling/kind_part.hpp"
#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"
#include "solver/proof/rules.hpp"

namespace vantu::solve {

struct Node {
    Packed packed;
    std::array<std::int32_t, 4> counts;  // pieces of each kind still to come
    std::array<std::int32_t, 4> parts;   // what the walk drops by: the lowest ceilings known
    // Ceilings that are sums of one term for each piece to come, and their first pieces' terms.
    std::array<std::int32_t, 4> sums;
    std::array<std::int32_t, 4> firsts;
    std::array<FirstSizes, 4> sizes;  // the groups the sums allow their first pieces
    // The last piece of each kind whose term a lone landing capped in its sum (0: none).
    std::array<std::int32_t, 4> capped_to;
    std::int32_t cap;  // no game earns more from here: the parts' sum, or less if learnt so
    // Each kind's live groups, kept up to date at each placement instead of found again.
    std::array<LiveGroups, 4> groups;

    std::int32_t ceiling() const { return packed.score + cap; }
};

inline std::int32_t sum_of(const std::array<std::int32_t, 4>& parts) {
    return parts[0] + parts[1] + parts[2] + parts[3];
}

// The switches of a kind's part among the proof's rules.
inline PartRules part_rules(const Rules& rules) {
    return {.touch_limit = rules.on(Rule::touch_limit),
            .groups_apart = rules.on(Rule::groups_apart),
            .clusters_apart = rules.on(Rule::clusters_apart)};
}

// The proof's start, its parts worked out from scratch.
Node root_node(const GameState& start, const Rules& rules);

// Puts `most`, what the first piece of `kind` still to come can earn, in place of its term in
// the kind's sum, when lower (the next piece's squares).
void cap_first(Node& n, std::size_t kind, std::int32_t most);

// Lowers the sum of `kind` for its pieces 2 to `upto`, when the next piece lands alone: each
// takes the term of the piece before it (alone_after_next), each piece capped once.
void cap_after_alone(Node& n, std::size_t kind, std::int32_t upto);

// What the parent's sum of `kind` falls by for the games through a child whose piece of that
// kind, the first of the parent's to come, landed alone on `square`: its later pieces' terms are
// capped as a lone next piece's are, from the one square it took.
std::int32_t landed_alone_saving(const Node& parent, std::size_t kind, std::int32_t square,
                                 Bits empty);

// At most the term of the second piece of `kind` still to come in the node's sum of that kind,
// and equal to it where the kind has a live group. The sum is the part's terms, the first
// capped (cap_first), and the second the part's first when a lone next piece capped it
// (cap_after_alone). For a kind with no live group that cap changed nothing, and the part's
// first term is less than its second: this understates the second term then, which the next
// two pieces' rule allows for (next_two.hpp).
std::int32_t second_term(const Node& n, std::size_t kind);

}  // namespace vantu::solve
