// The rule "the next piece earns at most its best landing": the next piece lands on one of at
// most four squares, one for each direction, so what it earns there caps its term in its kind's
// part.
//
// Why it holds. The next piece is the first of its kind's pieces still to come; its term in the
// kind's part is a ceiling on what it earns in any game. In every game it is sent from the
// cursor one way or another and lands on that way's square (or the move places nothing, and
// then no game places anything more), where it earns exactly group_score of the group it makes
// with the live groups beside the square. The most of those over the landing squares is what it
// earns in the best game, so it may take the place of its term whenever it is lower.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// Where the next piece lands from a state, one square for each direction (-1 where the move
// places nothing), and the size of the group it makes there: the next two pieces' cap walks the
// same landings again.
struct NextLandings {
    std::array<std::int32_t, 4> square;
    std::array<std::int32_t, 4> size;
    Bits all;  // the landing squares
};

// The most the next piece, of `kind`, earns from `p`, where `mine` holds that kind's live
// groups; where it lands goes to `landings`. Nothing when no move places it.
std::int32_t most_next_earns(const Packed& p, std::size_t kind, const LiveGroups& mine,
                             NextLandings& landings);

}  // namespace vantu::solve
