// The next two pieces' placements, walked with early exits: most end at the first landing that
// earns too much.
#include "solver/ceiling/next_two.hpp"

#include <cstddef>

#include "game/rules.hpp"
#include "solver/core/placement.hpp"

namespace vantu::solve {

// Decides whether every placing of the next two pieces stays within a point limit. The shorter
// overload finds the first piece's landings and group sizes and hands them to the longer one,
// which sends the second piece on from each landing and compares the summed group scores with the
// limit. Both size a group through group_made, which folds in a piece placed after the live groups
// were found, so the groups need no new search.
std::int32_t group_made(const KindSquares& kind, std::int32_t square) {
    if (kind.fresh < 0) {
        return joined_size(*kind.groups, kind.squares, square);
    }
    const auto at = static_cast<std::size_t>(square);
    const Bits beside = square_neighbours[at];
    const Bits fresh = square_bit[static_cast<std::size_t>(kind.fresh)];
    // The squares may predate the fresh piece, so its bit is added before ruling out neighbours.
    if (((kind.squares | fresh) & beside) == 0) {
        return 1;
    }
    std::int32_t size = 1;
    bool meets_fresh = (fresh & beside) != 0;
    for (std::uint32_t g = 0; g < kind.groups->count; ++g) {
        const LiveGroup& group = kind.groups->all[g];
        if ((group.around & square_bit[at]) == 0) {
            continue;
        }
        // A group beside the fresh piece is already counted in the fresh piece's group.
        if ((group.around & fresh) != 0) {
            meets_fresh = true;
        } else {
            size += group.size;
        }
    }
    // fresh_size already holds the fresh piece and the groups it joined, so it is added once
    // however many of them touch the square. Say it is 5, a piece and a group of 4: a square
    // beside that group and another of 2 gives 1 + 2 + 5 = 8.
    return size + (meets_fresh ? kind.fresh_size : 0);
}

bool next_two_earn_at_most(const Packed& p, const KindSquares& first, const KindSquares& second,
                           bool same_kind, std::int32_t second_most, std::int32_t limit) {
    NextLandings landings{};
    const Bits taken = occupied(p);
    for (std::size_t i = 0; i < all_directions.size(); ++i) {
        landings.square[i] = landing_square(taken, p.cursor, all_directions[i]);
        landings.size[i] = landings.square[i] < 0 ? 0 : group_made(first, landings.square[i]);
    }
    return next_two_earn_at_most(p, landings, first, second, same_kind, second_most, limit);
}

bool next_two_earn_at_most(const Packed& p, const NextLandings& landings, const KindSquares& first,
                           const KindSquares& second, bool same_kind, std::int32_t second_most,
                           std::int32_t limit) {
    if (limit < 0 || (same_kind && first.fresh >= 0)) {
        return false;  // nothing to tell: a ceiling is never below nothing, and two fresh
                       // pieces of one kind are not followed
    }
    const Bits taken = occupied(p);
    for (std::size_t i = 0; i < all_directions.size(); ++i) {
        const std::int32_t square = landings.square[i];
        if (square < 0) {
            continue;
        }
        const std::int32_t size = landings.size[i];
        const std::int32_t earned = group_score(size);
        // Tested on its own because the inner loop compares nothing when the second piece has no
        // landing.
        if (earned > limit) {
            return false;
        }
        // With a limit of 20 and second_most 9, a landing earning 11 passes here.
        if (earned + second_most <= limit) {
            continue;
        }
        KindSquares then = second;
        if (same_kind) {
            // The groups still date from before the first piece landed, so its landing travels as
            // the fresh piece.
            then = first;
            then.fresh = square;
            then.fresh_size = size;
        }
        const Bits now_taken = taken | square_bit[static_cast<std::size_t>(square)];
        for (const Direction e : all_directions) {
            const std::int32_t next =
                landing_square(now_taken, static_cast<std::uint8_t>(square), e);
            if (next >= 0 && earned + group_score(group_made(then, next)) > limit) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace vantu::solve
