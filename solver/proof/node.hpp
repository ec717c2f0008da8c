// A state on the proof's walk: the packed state, each kind's part of its ceiling and the sums
// of terms they come from, and each kind's live groups, kept from state to state.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_state.hpp"
#include "game/rules.hpp"
#include "solver/ceiling/kind_part.hpp"
#include "solver/ceiling/live_groups.hpp"
#include "solver/ceiling/lone_landing.hpp"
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
    // Each kind's live groups, kept up to date at each placement instead of found again: the
    // node's own where its placement changed them, and otherwise those of the state on the walk
    // that last changed them, which the walk visits till after this one, and the squares
    // filled since, whose walks for the joins wait till the kind's part is worked out again. A
    // kind's groups are copied only where they change.
    std::array<const LiveGroups*, 4> groups_at;
    std::array<Bits, 4> filled_since;
    std::array<LiveGroups, 4> own;

    Node() = default;
    // A copy holds every kind's groups as its own: it may outlive the states it shared them
    // with (a state handed over to another thread).
    Node(const Node& other) { *this = other; }
    Node& operator=(const Node& other);

    std::int32_t ceiling() const { return packed.score + cap; }
    const LiveGroups& groups(std::size_t kind) const { return *groups_at[kind]; }
    // The node's own groups of `kind`, from now on the ones it holds.
    LiveGroups& own_groups(std::size_t kind) {
        groups_at[kind] = &own[kind];
        return own[kind];
    }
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

// What the sum of `kind` in `n` falls by when its pieces 2 to `upto` take the terms of the
// pieces before them, beyond the caps it took already: each counts once.
inline std::int32_t alone_saving_beyond(const Node& n, std::size_t kind, std::int32_t upto) {
    const std::int32_t before = n.capped_to[kind];
    return upto > before ? alone_saving(n.sizes[kind], upto) - alone_saving(n.sizes[kind], before)
                         : 0;
}

// Puts `most`, what the first piece of `kind` still to come can earn, in place of its term in
// the kind's sum, when lower (the next piece's squares).
inline void cap_first(Node& n, std::size_t kind, std::int32_t most) {
    if (most < n.firsts[kind]) {
        n.sums[kind] -= n.firsts[kind] - most;
        n.firsts[kind] = most;
        n.parts[kind] = std::min(n.parts[kind], n.sums[kind]);
    }
}

// Lowers the sum of `kind` for its pieces 2 to `upto`, when the next piece lands alone: each
// takes the term of the piece before it (alone_after_next), each piece capped once.
inline void cap_after_alone(Node& n, std::size_t kind, std::int32_t upto) {
    n.sums[kind] -= alone_saving_beyond(n, kind, upto);
    n.capped_to[kind] = std::max(n.capped_to[kind], upto);
    n.parts[kind] = std::min(n.parts[kind], n.sums[kind]);
}

// What the parent's sum of `kind` falls by for the games through a child whose piece of that
// kind, the first of the parent's to come, landed alone on `square`: its later pieces' terms are
// capped as a lone next piece's are, from the one square it took.
// The walk from the square goes to `walk`.
inline std::int32_t landed_alone_saving(const Node& parent, std::size_t kind, std::int32_t square,
                                        Bits empty, Walked& walk) {
    return alone_saving_beyond(
        parent, kind,
        alone_after_next(square_bit[static_cast<std::size_t>(square)], parent.groups(kind), empty,
                         parent.counts[kind], walk));
}

// At most the term of the second piece of `kind` still to come in the node's sum of that kind,
// and equal to it where the kind has a live group. The sum is the part's terms, the first
// capped (cap_first), and the second the part's first when a lone next piece capped it
// (cap_after_alone). For a kind with no live group that cap changed nothing, and the part's
// first term is less than its second: this understates the second term then, which the next
// two pieces' rule allows for (next_two.hpp).
inline std::int32_t second_term(const Node& n, std::size_t kind) {
    return group_score(std::int32_t{n.sizes[kind][n.capped_to[kind] >= 2 ? 0 : 1]});
}

}  // namespace vantu::solve
