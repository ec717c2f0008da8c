// The proof's start, its parts worked out from scratch.
#include "solver/proof/node.hpp"

#include <algorithm>

#include "solver/ceiling/next_piece.hpp"

namespace vantu::solve {

// A memberwise copy would leave groups_at pointing into the other node, so each kind's groups are
// read through the other's pointers and written into this node's storage.
Node& Node::operator=(const Node& other) {
    // Assigning a node to itself must change nothing: own_groups repoints groups_at, which could
    // lose groups still shared with an earlier state.
    if (this == &other) {
        return *this;
    }
    packed = other.packed;
    counts = other.counts;
    parts = other.parts;
    sums = other.sums;
    firsts = other.firsts;
    sizes = other.sizes;
    capped_to = other.capped_to;
    cap = other.cap;
    filled_since = other.filled_since;
    for (std::size_t k = 0; k < 4; ++k) {
        copy_groups(other.groups(k), own_groups(k));
    }
    return *this;
}

Node root_node(const GameState& start, const Rules& rules) {
    // The zeros in capped_to and filled_since matter: no later piece's term has been capped yet,
    // and no filled square awaits its walk for the joins.
    Node n{};  // every figure zero, once per proof: the walk's own nodes are left unset
    n.packed = pack(start);
    for (const Cell c : start.queue) {
        ++n.counts[static_cast<std::size_t>(c) & 3];
    }
    const Bits empty = ~occupied(n.packed) & all_squares;
    for (std::size_t k = 0; k < 4; ++k) {
        LiveGroups& groups = n.own_groups(k);
        find_live_groups(n.packed.kinds[k], empty, groups);
        walk_joins(groups, all_squares, empty, n.counts[k]);
        n.sums[k] = kind_part(groups, empty, n.counts[k], n.firsts[k], part_rules(rules), INT32_MIN,
                              &n.sizes[k]);
        n.parts[k] = n.sums[k];
    }
    if (rules.on(Rule::next_piece_squares) && !start.queue.empty()) {
        const auto kind = static_cast<std::size_t>(start.queue.front()) & 3;
        NextLandings landings{};
        cap_first(n, kind, most_next_earns(n.packed, kind, n.groups(kind), landings));
    }
    // Summed last, because cap_first may just have lowered one of the parts.
    n.cap = sum_of(n.parts);
    return n;
}

}  // namespace vantu::solve
