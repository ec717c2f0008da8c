// A kind's groups that can still grow, kept up to date placement by placement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_state.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// One group of a kind's squares that has an empty neighbour. Its neighbours are kept beside it:
// the ceiling walks from them at every state.
struct LiveGroup {
    Bits squares;
    Bits around;  // neighbours(squares)
    // The empty squares the walk for `joins` covered (see walk_joins).
    Bits walked;
    std::uint8_t size;
    // The fewest pieces of the kind that join the group to another live one (1 when the two
    // share an empty neighbour; see kind_bound), or LiveGroups::out_of_reach when the walk found
    // none as far as it went.
    std::uint8_t joins;
};
// One group to a cache line: the walk reads and copies whole groups at every state.
static_assert(sizeof(LiveGroup) == 64);

// The size of the group that a kind's part (kind_part) allows each of the first pieces it sums
// over, from the first piece on, for whoever caps some of those pieces' terms afterwards.
using FirstSizes = std::array<std::uint8_t, 16>;

// The groups of one kind's squares that have an empty neighbour, largest first. Groups of one
// kind never touch, so one square of each is a set of squares no two of which are neighbours:
// a 12 x 10 board holds at most 60 of them.
struct LiveGroups {
    static constexpr std::size_t most = board_squares / 2;
    static constexpr std::uint8_t out_of_reach = 255;
    std::array<LiveGroup, most> all;  // the first `count`, largest first
    std::uint32_t count;
    // The kind's part (kind_part) for `part_pieces` pieces and its first term, kept while the
    // groups and their joins stay as they were; part_pieces is -1 when there is none.
    std::int32_t part_pieces;
    std::int32_t part;
    std::int32_t part_first;
    FirstSizes part_sizes;
    // The neighbours of every group, together: where a walk towards any of them ends.
    Bits reach;
};

// The live groups of `mine`, flood-filled from scratch; their joins are still to be walked.
void find_live_groups(Bits mine, Bits empty, LiveGroups& out);

// The size of the group made on `square` when `beside`, the kind's squares next to it, is not
// empty: those squares lie in live groups (the square is empty), and the look stops at the
// group that holds the last of them.
std::int32_t joined_size_beside(const LiveGroups& groups, Bits beside);

// The size of the group a piece of the kind forms on the empty square `square`, `mine` holding
// the kind's squares: the square and the groups beside it (all live, since the square was
// empty). Mostly none is beside the square, and the piece makes a group of one without a look
// at the groups. Inline: the proof asks at every placement.
inline std::int32_t joined_size(const LiveGroups& groups, Bits mine, std::int32_t square) {
    const Bits beside = mine & square_neighbours[static_cast<std::size_t>(square)];
    return beside == 0 ? 1 : joined_size_beside(groups, beside);
}

// The kind's live groups after a piece of it lands on `square`, with `empty` the empty squares
// after the placement: the groups beside the square become one with it, which stays live when
// it has an empty neighbour; the others lose no empty neighbour and stay as they were.
// Returns the size of the new group, whose joins are still to be walked. `after` must not be
// `before`.
std::int32_t join_square(const LiveGroups& before, std::int32_t square, Bits empty,
                         LiveGroups& after);

// Another kind's live groups after a piece lands on `square`: a group beside it may have lost
// its last empty neighbour, and the rest stay as they were. `after` may be `before`.
void shut_beside(const LiveGroups& before, std::int32_t square, Bits empty, LiveGroups& after);

// The groups of `from` in `to`, copying only the groups held.
inline void copy_groups(const LiveGroups& from, LiveGroups& to) {
    for (std::uint32_t g = 0; g < from.count; ++g) {
        to.all[g] = from.all[g];
    }
    to.count = from.count;
    to.part_pieces = from.part_pieces;
    to.part = from.part;
    to.part_first = from.part_first;
    to.part_sizes = from.part_sizes;
    to.reach = from.reach;
}

// Walks again, over the empty squares `empty` and for the `pieces` pieces of the kind still to
// come, the joins of the groups new since the last walk and of those whose walk covered a square
// of `filled`, every square filled since the joins were last walked (the joins of a kind are
// wanted only where its part is worked out again, so whoever keeps the groups may let their
// walks wait till then, and gather the squares filled meanwhile). The others keep theirs, which
// are still exact:
// - the walk from a group g grows from its empty neighbours one square per piece, and ends at
//   the first piece whose squares touch another group's neighbours, or when it cannot grow, or
//   at the last piece (then taking one square more into `walked`);
// - filling a square q outside the squares it covered leaves every square it covered empty and
//   as near as before; another group it reached is still there (the square it reached it by is
//   still empty); q's neighbours are no nearer than before, since the walk reaching one of them
//   would have covered q a piece later; so the walk from g goes exactly as before, even when q
//   joined a group of g's kind or started one.
void walk_joins(LiveGroups& groups, Bits filled, Bits empty, std::int32_t pieces);

}  // namespace vantu::solve
