// The proof's start, and the caps a node's sums take from its next pieces.
#include "solver/proof/node.hpp"

#include <algorithm>

#include "game/rules.hpp"
#include "solver/ceiling/lone_landing.hpp"
#include "solver/ceiling/next_piece.hpp"

namespace vantu::solve {

namespace {

// What the sum of `kind` in `n` falls by when its pieces 2 to `upto` take the terms of the
// pieces before them, beyond the caps it took already: each counts once.
std::int32_t alone_saving_beyond(const Node& n, std::size_t kind, std::int32_t upto) {
    const std::int32_t before = n.capped_to[kind];
    return upto > before ? alone_saving(n.sizes[kind], upto) - alone_saving(n.sizes[kind], before)
                         : 0;
}

}  // namespace

void cap_after_alone(Node& n, std::size_t kind, std::int32_t upto) {
    n.sums[kind] -= alone_saving_beyond(n, kind, upto);
    n.capped_to[kind] = std::max(n.capped_to[kind], upto);
    n.parts[kind] = std::min(n.parts[kind], n.sums[kind]);
}

std::int32_t landed_alone_saving(const Node& parent, std::size_t kind, std::int32_t square,
                                 Bits empty) {
    return alone_saving_beyond(parent, kind,
                               alone_after_next(square_bit[static_cast<std::size_t>(square)],
                                                parent.groups[kind], empty, parent.counts[kind]));
}

std::int32_t second_term(const Node& n, std::size_t kind) {
    return group_score(std::int32_t{n.sizes[kind][n.capped_to[kind] >= 2 ? 0 : 1]});
}

void cap_first(Node& n, std::size_t kind, std::int32_t most) {
    if (most < n.firsts[kind]) {
        n.sums[kind] -= n.firsts[kind] - most;
        n.firsts[kind] = most;
        n.parts[kind] = std::min(n.parts[kind], n.sums[kind]);
    }
}

Node root_node(const GameState& start, const Rules& rules) {
    Node n{pack(start), {}, {}, {}, {}, {}, {}, 0, {}};
    for (const Cell c : start.queue) {
        ++n.counts[static_cast<std::size_t>(c) & 3];
    }
    const Bits empty = ~occupied(n.packed) & all_squares;
    for (std::size_t k = 0; k < 4; ++k) {
        find_live_groups(n.packed.kinds[k], empty, n.groups[k]);
        walk_joins(n.groups[k], all_squares, empty, n.counts[k]);
        n.sums[k] = kind_part(n.groups[k], empty, n.counts[k], n.firsts[k], part_rules(rules),
                              INT32_MIN, &n.sizes[k]);
        n.parts[k] = n.sums[k];
    }
    if (rules.on(Rule::next_piece_squares) && !start.queue.empty()) {
        const auto kind = static_cast<std::size_t>(start.queue.front()) & 3;
        Bits landings = 0;
        cap_first(n, kind, most_next_earns(n.packed, kind, n.groups[kind], landings));
    }
    n.cap = sum_of(n.parts);
    return n;
}

}  // namespace vantu::solve
