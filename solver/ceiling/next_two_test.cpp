// The next two pieces' joint cap against placing them move by move with the packed placement, on
// random boards, for every pair of kinds, and with a piece placed since the groups were found.
#include "solver/ceiling/next_two.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "game/rules.hpp"
#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"
#include "solver/core/placement.hpp"
#include "solver/testkit/boards.hpp"

namespace vantu::solve {
namespace {

using boards::random_board;

constexpr std::int32_t no_cap = 1'000'000;

// The most that a piece of `first` and then one of `second` earn together from `p`, and the
// most the second earns on its own in any of those games.
struct Most {
    std::int32_t both = 0;
    std::int32_t second = 0;
};

Most placed_move_by_move(const Packed& p, std::size_t first, std::size_t second) {
    Most most;
    for (const Direction d : all_directions) {
        Packed a{};
        if (!place(p, d, Cell{static_cast<std::uint8_t>(first)}, a)) {
            continue;
        }
        most.both = std::max(most.both, a.score - p.score);
        for (const Direction e : all_directions) {
            Packed b{};
            if (place(a, e, Cell{static_cast<std::uint8_t>(second)}, b)) {
                most.both = std::max(most.both, b.score - p.score);
                most.second = std::max(most.second, b.score - a.score);
            }
        }
    }
    return most;
}

std::array<LiveGroups, 4> groups_of(const Packed& p) {
    std::array<LiveGroups, 4> groups;
    for (std::size_t k = 0; k < 4; ++k) {
        find_live_groups(p.kinds[k], ~occupied(p) & all_squares, groups[k]);
    }
    return groups;
}

// The cap holds at the most the two pieces earn and fails one point below it, with the second's
// ceiling loose and exact (which lets it skip the second piece's landings).
void expect_tight(const Packed& p, const KindSquares& first, const KindSquares& second,
                  bool same_kind, const Most& most, const std::string& where) {
    SCOPED_TRACE(where);
    for (const std::int32_t second_most : {no_cap, most.second}) {
        EXPECT_TRUE(next_two_earn_at_most(p, first, second, same_kind, second_most, most.both));
        EXPECT_FALSE(
            next_two_earn_at_most(p, first, second, same_kind, second_most, most.both - 1));
    }
}

TEST(NextTwo, EarnTogetherWhatTheirPlacementsEarn) {
    std::mt19937 random(11);
    std::size_t joined = 0;  // cases where the pair earned more than two lone pieces
    for (int board = 0; board < 400; ++board) {
        const Packed p = random_board(random, static_cast<std::uint32_t>(board % 8));
        const std::array<LiveGroups, 4> groups = groups_of(p);
        for (std::size_t a = 0; a < 4; ++a) {
            for (std::size_t b = 0; b < 4; ++b) {
                const Most most = placed_move_by_move(p, a, b);
                joined += most.both > 2 ? 1 : 0;
                expect_tight(p, {&groups[a], p.kinds[a]}, {&groups[b], p.kinds[b]}, a == b, most,
                             "board " + std::to_string(board) + ", kinds " + std::to_string(a) +
                                 " then " + std::to_string(b));
            }
        }
    }
    EXPECT_GT(joined, 1000u);
}

TEST(NextTwo, MeetAPiecePlacedSinceTheGroupsWereFound) {
    // The groups are found before a piece of kind c lands; then pieces of another kind and of c
    // come: the second may join the fresh piece's whole group, through the square or a group
    // beside both.
    std::mt19937 random(12);
    std::size_t met = 0;  // cases where the groups alone, the fresh piece left out, fall short
    for (int board = 0; board < 600; ++board) {
        const Packed before = random_board(random, static_cast<std::uint32_t>(board % 8));
        const std::array<LiveGroups, 4> groups = groups_of(before);
        const std::size_t c = random() % 4;
        const Direction d = all_directions[random() % 4];
        Packed p{};
        if (!place(before, d, Cell{static_cast<std::uint8_t>(c)}, p)) {
            continue;
        }
        const std::int32_t square = landing_square(occupied(before), before.cursor, d);
        const std::int32_t size = (p.score - before.score + 9) / 10;
        const KindSquares fresh{&groups[c], before.kinds[c], square, size};
        for (std::size_t a = 0; a < 4; ++a) {
            if (a == c) {
                continue;
            }
            const Most most = placed_move_by_move(p, a, c);
            const KindSquares first{&groups[a], p.kinds[a]};
            if (next_two_earn_at_most(p, first, {&groups[c], before.kinds[c]}, false, no_cap,
                                      most.both - 1)) {
                ++met;
            }
            expect_tight(p, first, fresh, false, most,
                         "board " + std::to_string(board) + ", fresh kind " + std::to_string(c));
        }
    }
    EXPECT_GT(met, 100u);
}

TEST(NextTwo, NoGameAheadEarnsNothing) {
    // A full board: no piece lands.
    Packed full = pack(initial_state());
    full.kinds[0] = all_squares;
    full.cursor = 0;
    LiveGroups none;
    find_live_groups(0, 0, none);
    const KindSquares kind{&none, 0};
    EXPECT_TRUE(next_two_earn_at_most(full, kind, kind, false, no_cap, 0));
    EXPECT_FALSE(next_two_earn_at_most(full, kind, kind, false, no_cap, -1));
}

}  // namespace
}  // namespace vantu::solve
