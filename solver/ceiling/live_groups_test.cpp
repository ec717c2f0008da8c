// Live groups kept placement by placement against a flood fill, their joins against fresh walks.
#include "solver/ceiling/live_groups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "game/rules.hpp"
#include "solver/ceiling/future.hpp"
#include "solver/ceiling/kind_part.hpp"
#include "solver/core/packed.hpp"
#include "solver/core/placement.hpp"
#include "solver/testkit/boards.hpp"

namespace vantu::solve {
namespace {

// The groups of `kept` are those of `fresh`, with the right sizes and neighbours, largest
// first, and the same joins.
bool same_groups(const LiveGroups& kept, const LiveGroups& fresh) {
    if (kept.count != fresh.count) {
        return false;
    }
    std::vector<std::tuple<std::uint64_t, std::uint64_t, int>> a;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, int>> b;
    for (std::uint32_t g = 0; g < kept.count; ++g) {
        if (kept.all[g].size != popcount(kept.all[g].squares) ||
            kept.all[g].around != neighbours(kept.all[g].squares) ||
            (g > 0 && kept.all[g].size > kept.all[g - 1].size)) {
            return false;
        }
        a.emplace_back(static_cast<std::uint64_t>(kept.all[g].squares >> 64),
                       static_cast<std::uint64_t>(kept.all[g].squares), kept.all[g].joins);
        b.emplace_back(static_cast<std::uint64_t>(fresh.all[g].squares >> 64),
                       static_cast<std::uint64_t>(fresh.all[g].squares), fresh.all[g].joins);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Each kind's live groups on the board of `p`, their joins walked for `pieces` pieces.
std::array<LiveGroups, 4> walked_groups(const Packed& p, std::int32_t pieces) {
    std::array<LiveGroups, 4> groups;
    for (std::size_t k = 0; k < 4; ++k) {
        find_live_groups(p.kinds[k], ~occupied(p) & all_squares, groups[k]);
        walk_joins(groups[k], all_squares, ~occupied(p) & all_squares, pieces);
    }
    return groups;
}

// The groups kept for a kind whose squares are `mine` against those found and walked from
// scratch, and the parts they give against kind_bound's.
void expect_as_found(const LiveGroups& kept, Bits mine, Bits empty, std::int32_t pieces,
                     const std::string& where) {
    LiveGroups fresh;
    find_live_groups(mine, empty, fresh);
    walk_joins(fresh, all_squares, empty, pieces);
    EXPECT_TRUE(same_groups(kept, fresh)) << where;
    for (const std::int32_t some : {1, 4, pieces}) {
        std::int32_t first = 0;
        const std::int32_t part = kind_part(kept, empty, some, first);
        EXPECT_EQ(part, kind_bound(mine, empty, some)) << where;
        EXPECT_TRUE(first >= 1 && first <= part && (some > 1 || first == part)) << where;
    }
}

TEST(LiveGroups, KeptAtEachPlacementAsAFloodFillFindsThem) {
    // Boards from empty to crowded, pieces of random kinds sent in random directions until the
    // board is full or nearly (groups merging, shut in by the piece itself or by another
    // kind): the groups kept placement by placement against the flood fill, their joins walked
    // again only where the landing may change them (at once, or placements later) against joins
    // walked from scratch, the parts they give against kind_bound's, and the placement they
    // score against place's.
    const std::uint32_t seed = 5;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t shut = 0;  // placements that shut a group in, so that the case is seen
    for (int board = 0; board < 80; ++board) {
        Packed p = boards::random_board(random, static_cast<std::uint32_t>(board % 8));
        // As far as the joins are walked: as many pieces of a kind as a whole queue holds.
        constexpr std::int32_t pieces = 12;
        std::array<LiveGroups, 4> groups = walked_groups(p, pieces);
        std::array<Bits, 4> waiting{};  // each kind's squares filled since its last walk
        // Until the board is full, or as many placements as a state records (two bits each).
        constexpr std::uint8_t most_placed = 60;
        for (int tries = 0; occupied(p) != all_squares && p.placed < most_placed && tries < 2000;
             ++tries) {
            const Direction d = all_directions[random() % 4];
            const Cell piece{static_cast<std::uint8_t>(random() % 4)};
            Packed placed{};
            if (!place(p, d, piece, placed)) {
                continue;
            }
            const auto kind = static_cast<std::size_t>(piece) & 3;
            const std::int32_t square = placed.cursor;
            const Bits empty = ~occupied(placed) & all_squares;
            const std::string where =
                "board " + std::to_string(board) + " square " + std::to_string(square);
            EXPECT_EQ(group_score(joined_size(groups[kind], p.kinds[kind], square)),
                      placed.score - p.score)
                << where;
            std::array<LiveGroups, 4> next;
            Packed stepped{};
            const std::int32_t size = join_square(groups[kind], square, empty, next[kind]);
            place_on(p, d, piece, square, size, stepped);
            EXPECT_EQ(stepped, placed) << where;
            std::uint32_t before = 0;
            std::uint32_t after = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                if (k != kind) {
                    shut_beside(groups[k], square, empty, next[k]);
                }
                before += groups[k].count;
                after += next[k].count;
                // Now and then a kind the landing is not beside has its walks wait, through
                // the next placements, till a later walk takes every square filled since.
                const Bits beside = square_neighbours[static_cast<std::size_t>(square)];
                waiting[k] |= one_bit << square;
                if (k != kind && (placed.kinds[k] & beside) == 0 && random() % 2 == 0) {
                    continue;
                }
                walk_joins(next[k], waiting[k], empty, pieces);
                waiting[k] = 0;
                expect_as_found(next[k], placed.kinds[k], empty, pieces,
                                where + " kind " + std::to_string(k));
            }
            shut += after < before ? 1 : 0;
            groups = next;
            p = placed;
        }
    }
    EXPECT_GT(shut, 100u);
}
}  // namespace
}  // namespace vantu::solve
