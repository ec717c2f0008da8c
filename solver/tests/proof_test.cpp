// The proof's own parts against the plain rules: the packed placement against make_move, the
// ceiling's shortcuts against the whole ceiling, and proofs with every part on or off against
// an exhaustive search, on shortened queues and from positions inside whole games.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "game/rules.hpp"
#include "solver/bound.hpp"
#include "solver/groups.hpp"
#include "solver/outlook.hpp"
#include "solver/packed.hpp"
#include "solver/replay.hpp"
#include "solver/search.hpp"
#include "solver/step.hpp"
#include "solver/table.hpp"
#include "solver/tests/boards.hpp"
#include "solver/tests/oracle.hpp"

namespace vantu::solve {
namespace {

using oracle::exhaustive_best;
using oracle::shortened;

// A game of random moves (each placing a piece where one can) for `placed` pieces.
GameState random_game(std::mt19937& random, std::size_t placed) {
    GameState s = initial_state();
    const std::size_t whole = s.queue.size();
    for (int tries = 0; whole - s.queue.size() < placed && tries < 1000; ++tries) {
        s = make_move(all_directions[random() % 4], s).state;
    }
    return s;
}

// Every state of the games from `s`, its packed twin stepped with place beside make_move.
std::size_t compare_steps(const GameState& s, const Packed& p, std::size_t depth) {
    std::size_t failures = 0;
    for (const Direction d : all_directions) {
        const MoveResult r = make_move(d, s);
        Packed next{};
        const bool placed = !s.queue.empty() && place(p, d, s.queue.front(), next);
        const bool moved = r.state.queue.size() != s.queue.size();
        if (placed != moved) {
            ++failures;
            continue;
        }
        if (!moved) {
            continue;
        }
        const Packed whole = after_placement(p, d, r.state);
        if (!same_position(next, whole) || next.score != whole.score || next.moves != whole.moves ||
            next.placed != whole.placed) {
            ++failures;
        } else if (depth > 1) {
            failures += compare_steps(r.state, next, depth - 1);
        }
    }
    return failures;
}

TEST(PackedStep, PlacesAsMakeMoveDoesMoveByMove) {
    // Every game of the first eight pieces, and the next five moves of every way on from
    // random points of random games (full rows and columns, edges, the jumps over long runs).
    const GameState start = initial_state();
    EXPECT_EQ(compare_steps(start, pack(start), 8), 0u);
    const std::uint32_t seed = 21;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 40; ++game) {
        const GameState s = random_game(random, 5 + random() % 34);
        EXPECT_EQ(compare_steps(s, pack(s), 5), 0u) << "game " << game;
    }
}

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
        std::array<LiveGroups, 4> groups;
        for (std::size_t k = 0; k < 4; ++k) {
            find_live_groups(p.kinds[k], ~occupied(p) & all_squares, groups[k]);
            walk_joins(groups[k], all_squares, ~occupied(p) & all_squares, pieces);
        }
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
            EXPECT_EQ(10 * joined_size(groups[kind], square) - 9, placed.score - p.score) << where;
            std::array<LiveGroups, 4> next;
            Packed stepped{};
            const std::int32_t size = join_square(groups[kind], square, empty, next[kind]);
            place_on(p, d, piece, square, size, stepped);
            EXPECT_TRUE(same_position(stepped, placed) && stepped.score == placed.score &&
                        stepped.moves == placed.moves && stepped.placed == placed.placed)
                << where;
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
                if (k != kind && (placed.kinds[k] & beside) == 0 && random() % 2 == 0) {
                    walk_later(next[k], one_bit << square);
                    continue;
                }
                walk_joins(next[k], one_bit << square, empty, pieces);
                LiveGroups fresh;
                find_live_groups(placed.kinds[k], empty, fresh);
                walk_joins(fresh, all_squares, empty, pieces);
                EXPECT_TRUE(same_groups(next[k], fresh)) << where << " kind " << k;
                for (const std::int32_t some : {1, 4, pieces}) {
                    std::int32_t first = 0;
                    const std::int32_t part = kind_part(next[k], empty, some, first);
                    EXPECT_EQ(part, kind_bound(placed.kinds[k], empty, some)) << where;
                    EXPECT_TRUE(first >= 1 && first <= part && (some > 1 || first == part))
                        << where;
                }
            }
            shut += after < before ? 1 : 0;
            groups = next;
            p = placed;
        }
    }
    EXPECT_GT(shut, 100u);
}

// The most that `pieces` pieces of one kind earn when each may go on any empty square: every
// way of placing them, in turn.
std::int32_t best_anywhere(Bits mine, Bits empty, std::int32_t pieces) {
    if (pieces == 0) {
        return 0;
    }
    std::int32_t best = 0;
    for (std::int32_t square = 0; square < board_squares; ++square) {
        const Bits at = one_bit << square;
        if ((empty & at) == 0) {
            continue;
        }
        const std::int32_t n = popcount(group_of(mine | at, square));
        best = std::max(best, 10 * n - 9 + best_anywhere(mine | at, empty & ~at, pieces - 1));
    }
    return best;
}

// A board with `filled` squares in a hundred taken, each by kind 0 or 1: so crowded that a
// kind's pieces can be placed on its few empty squares in every order there is.
Packed crowded_board(std::mt19937& random, std::uint32_t filled) {
    Packed p = pack(initial_state());
    for (std::int32_t square = 0; square < board_squares; ++square) {
        if (random() % 100 < filled) {
            p.kinds[random() % 2] |= one_bit << square;
        }
    }
    return p;
}

TEST(Ceiling, NoPlacementOfAKindsPiecesAnywhereEarnsMore) {
    // The part of a kind bounds what its pieces earn wherever they go, the cursor aside: crowded
    // boards, whose few empty squares the pieces may fill in every order, so that groups a path
    // of two, three or four pieces apart are joined in every way there is.
    const std::uint32_t seed = 11;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t apart = 0;      // parts that groups apart lower, so that the case is seen
    std::size_t clustered = 0;  // and parts that clusters of groups lower
    for (int board = 0; board < 200; ++board) {
        const Packed p = crowded_board(random, static_cast<std::uint32_t>(82 + board % 8));
        const Bits empty = ~occupied(p) & all_squares;
        for (std::size_t k = 0; k < 2; ++k) {
            for (const std::int32_t pieces : {1, 2, 3, 4}) {
                if (pieces == 4 && popcount(empty) > 16) {
                    continue;
                }
                const std::int32_t best = best_anywhere(p.kinds[k], empty, pieces);
                const std::int32_t part = kind_bound(p.kinds[k], empty, pieces);
                EXPECT_GE(part, best) << "board " << board << " kind " << k << " pieces " << pieces;
                LiveGroups groups;
                find_live_groups(p.kinds[k], empty, groups);
                walk_joins(groups, all_squares, empty, pieces);
                std::int32_t first = 0;
                if (part < kind_part(groups, empty, pieces, first, false)) {
                    ++apart;
                }
                if (part < kind_part(groups, empty, pieces, first, true, false)) {
                    ++clustered;
                }
            }
        }
    }
    EXPECT_GT(apart, 5u);
    EXPECT_GT(clustered, 5u);
}

// A kind's squares ('0') and the empty ones ('.') of a board drawn row by row from the top left
// corner; every other square is taken by the other kinds.
struct Drawn {
    Bits mine = 0;
    Bits empty = 0;
};

Drawn drawn(std::initializer_list<const char*> rows) {
    Drawn d;
    std::int32_t row = 0;
    for (const char* r : rows) {
        for (std::int32_t col = 0; r[col] != 0; ++col) {
            const Bits at = one_bit << (row * board_columns + col);
            d.mine |= r[col] == '0' ? at : 0;
            d.empty |= r[col] == '.' ? at : 0;
        }
        ++row;
    }
    return d;
}

TEST(Ceiling, GroupsApartTakePiecesOfTheirOwn) {
    // One row of a board the other kind fills: groups of one square of kind 0 ('0') with runs
    // of empty squares ('.') between them. Three pieces join two groups three squares apart
    // (each takes one piece of its own, and their odd distance one more); two pieces cannot
    // join three groups two squares apart (each takes one), nor three pieces three groups two
    // and three squares apart (one each, and one for the odd distance), nor three pieces two
    // clusters of groups far apart; and the ceiling is the best placing of the pieces on each.
    struct Case {
        const char* row;
        std::int32_t pieces;
        std::int32_t best;  // worked out by hand: 10 n - 9 for each piece in turn
    };
    for (const Case& c :
         {Case{"0...0", 3, 11 + 21 + 41}, Case{"0..0..0", 2, 11 + 31},
          Case{"0..0...0", 3, 11 + 31 + 41},
          // Clusters: pairs of groups one piece apart, four pieces from the other
          // pair (each pair takes two of its own), and pairs two pieces apart,
          // gathered with the nearest one; three pieces grow one pair only.
          Case{"0.0....0.0", 3, 21 + 31 + 41}, Case{"0..0....0..0", 3, 11 + 31 + 41}}) {
        const Drawn d = drawn({c.row});
        SCOPED_TRACE(std::string(c.row) + ", " + std::to_string(c.pieces) + " pieces");
        ASSERT_EQ(best_anywhere(d.mine, d.empty, c.pieces), c.best);
        EXPECT_EQ(kind_bound(d.mine, d.empty, c.pieces), c.best);
    }
}

TEST(Ceiling, ClustersApartTakePiecesOfTheirOwn) {
    // Two pairs of groups of kind 0, each pair one piece apart, on a board the other kinds fill
    // but for a column of three empty squares ('.') between the pairs. The pairs are three
    // pieces apart: each takes one piece of its own, not two (the middle square lies on both
    // their rings), and three pieces placed from the bottom up earn 21 + 31 + 61.
    const Drawn d = drawn({"0.0", "x.x", "0.0"});
    const std::int32_t best = best_anywhere(d.mine, d.empty, 3);
    ASSERT_EQ(best, 21 + 31 + 61);
    LiveGroups groups;
    find_live_groups(d.mine, d.empty, groups);
    walk_joins(groups, all_squares, d.empty, 3);
    std::int32_t first = 0;
    const std::int32_t part = kind_part(groups, d.empty, 3, first);
    EXPECT_GE(part, best);
    EXPECT_LT(part, kind_part(groups, d.empty, 3, first, true, false));
}

TEST(Ceiling, APieceThatLandsAloneLeavesItsKindLess) {
    // Crowded boards, and a next piece that can land only on a few empty squares with no square
    // of its kind beside them: wherever it lands, the rest of its kind's pieces placed in every
    // way there is on the empty squares earn no more than the part with the pieces after it
    // capped (and the next piece's own term 1). Kind 2 has no square at all, so no live group.
    const std::uint32_t seed = 13;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t lowered = 0;  // parts the lone landing lowers, so that the case is seen
    for (int board = 0; board < 300; ++board) {
        const Packed p = crowded_board(random, static_cast<std::uint32_t>(80 + board % 10));
        const Bits empty = ~occupied(p) & all_squares;
        for (std::size_t k = 0; k < 3; ++k) {
            // Up to four of the empty squares with no square of the kind beside them.
            const Bits lone = empty & ~neighbours(p.kinds[k]);
            Bits landings = 0;
            for (std::int32_t square = 0; square < board_squares && popcount(landings) < 4;
                 ++square) {
                const Bits at = one_bit << square;
                landings |= (lone & at) != 0 && random() % 3 == 0 ? at : 0;
            }
            if (landings == 0) {
                continue;
            }
            for (const std::int32_t pieces : {2, 3, 4}) {
                if (pieces == 4 && popcount(empty) > 16) {
                    continue;
                }
                std::int32_t best = 0;
                for (std::int32_t square = 0; square < board_squares; ++square) {
                    const Bits at = one_bit << square;
                    if ((landings & at) != 0) {
                        best = std::max(
                            best, 1 + best_anywhere(p.kinds[k] | at, empty & ~at, pieces - 1));
                    }
                }
                LiveGroups groups;
                find_live_groups(p.kinds[k], empty, groups);
                walk_joins(groups, all_squares, empty, pieces);
                std::int32_t first = 0;
                FirstSizes sizes{};
                const std::int32_t part =
                    kind_part(groups, empty, pieces, first, true, true, INT32_MIN, &sizes);
                const std::int32_t upto = alone_after_next(landings, groups, empty, pieces);
                const std::int32_t capped = part - (first - 1) - alone_saving(sizes, upto);
                EXPECT_GE(capped, best) << "board " << board << " kind " << k << " pieces "
                                        << pieces << " capped up to piece " << upto;
                lowered += capped < part - (first - 1) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(lowered, 20u);
    // A kind whose last live group the landing shut in, while the walk went from the groups it
    // had before: its part allows the j-th piece j squares, and no piece fewer.
    LiveGroups none;
    find_live_groups(0, all_squares, none);
    std::int32_t first = 0;
    FirstSizes sizes{};
    kind_part(none, all_squares, 4, first, true, true, INT32_MIN, &sizes);
    EXPECT_EQ(alone_saving(sizes, 4), 0);
}

// Every part of the proof off in turn, all on, and all off (the plain walk).
std::vector<std::pair<std::string, ProofParts>> every_parts() {
    std::vector<std::pair<std::string, ProofParts>> out{{"all", {}}};
    out.push_back({"no table", {.table = false}});
    out.push_back({"no tightening", {.tighten = false}});
    out.push_back({"no sharing", {.share = false}});
    out.push_back({"no raising", {.raise = false}});
    out.push_back({"no next piece", {.next = false}});
    out.push_back({"no groups apart", {.apart = false}});
    out.push_back({"no clusters", {.clusters = false}});
    out.push_back({"no lone landing", {.alone = false}});
    out.push_back({"no later terms", {.rest = false}});
    out.push_back({"no next two together", {.pair = false}});
    out.push_back({"none", plain_walk});
    return out;
}

// The proofs from `start` at targets around its exhaustive optimum, with every set of parts.
void expect_proofs_agree(const GameState& start, std::int32_t optimum, const std::string& where) {
    for (const auto& [name, parts] : every_parts()) {
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(where + ", " + name + ", " + std::to_string(threads) + " threads");
            // Just below the optimum the walk must reach the best game: any unsound drop on
            // its way, by a single point, loses it.
            for (const std::int32_t target : {optimum - 1, optimum - 30}) {
                const Proof found = prove_at_most(start, target, threads, {}, nullptr, parts);
                EXPECT_TRUE(found.done);
                EXPECT_EQ(found.bound, optimum);
                EXPECT_EQ(found.best.score, optimum);
                EXPECT_EQ(replay(start, moves_of(found.best)).state.score, optimum);
            }
            const Proof proven = prove_at_most(start, optimum, threads, {}, nullptr, parts);
            EXPECT_TRUE(proven.done);
            EXPECT_EQ(proven.bound, optimum);
            EXPECT_LE(proven.best.score, optimum);
        }
    }
}

TEST(Proof, AgreesWithTheExhaustiveOptimumOnShortQueues) {
    for (const std::size_t pieces : {6u, 9u, 12u}) {
        const GameState start = shortened(pieces);
        expect_proofs_agree(start, exhaustive_best(start),
                            "first " + std::to_string(pieces) + " pieces");
    }
}

TEST(Proof, AgreesWithTheExhaustiveOptimumInsideWholeGames) {
    // Late positions, where groups lie far apart and squares run out, with the queue's last
    // pieces; and middle ones with the next eight pieces.
    const std::uint32_t seed = 5;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 12; ++game) {
        GameState s = random_game(random, game % 2 == 0 ? 31 : 12 + random() % 14);
        s.queue.resize(std::min<std::size_t>(s.queue.size(), 8));
        expect_proofs_agree(s, exhaustive_best(s), "game " + std::to_string(game));
    }
}

TEST(Proof, AgreesWithTheExhaustiveOptimumOnTheLastPieces) {
    // Late positions with their next three to five pieces only, where the ceilings come close
    // to what the games earn: a state dropped by a few points too many loses the best game.
    const std::uint32_t seed = 17;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 400; ++game) {
        GameState s = random_game(random, 20 + random() % 16);
        s.queue.resize(
            std::min<std::size_t>(s.queue.size(), 3 + static_cast<std::size_t>(game % 3)));
        const std::int32_t optimum = exhaustive_best(s);
        const Proof found = prove_at_most(s, optimum - 1, 1, {});
        EXPECT_EQ(found.best.score, optimum) << "game " << game;
        EXPECT_EQ(found.bound, optimum) << "game " << game;
    }
}

TEST(Proof, AgreesWithThePlainWalkOnLongerQueues) {
    // Too long for the exhaustive search: every part on against every part off, which walks
    // the states the plain depth-first proof walks.
    for (const std::size_t pieces : {16u, 21u, 26u}) {
        SCOPED_TRACE("first " + std::to_string(pieces) + " pieces");
        const GameState start = shortened(pieces);
        // Just below a good game's score, which a narrow beam finds.
        const std::int32_t target = search(start, {.width = 2000, .threads = 4}, {}).best.score - 1;
        const Proof slow = prove_at_most(start, target, 4, {}, nullptr, plain_walk);
        ASSERT_TRUE(slow.done);
        const Proof fast = prove_at_most(start, target, 4, {});
        EXPECT_TRUE(fast.done);
        EXPECT_EQ(fast.best.score, slow.best.score);
        EXPECT_EQ(fast.bound, slow.bound);
        EXPECT_LE(fast.states, slow.states);
        EXPECT_EQ(replay(start, moves_of(fast.best)).state.score, fast.best.score);
    }
}

TEST(Proof, WalksEveryStateOnceOnAnyNumberOfThreads) {
    // Without the table and without raising the target, which states the walk visits depends
    // on nothing but the target, so it is the same count on any number of threads: a child
    // handed over and walked by its own thread as well counts twice, one that nobody takes
    // goes missing. Idle threads take over the walks of busy ones all along, most from the
    // states nearest the start of what the busy one walks.
    const ProofParts fixed{.table = false, .raise = false};
    for (const std::size_t pieces : {16u, 26u}) {
        const GameState start = shortened(pieces);
        const std::int32_t target = search(start, {.width = 2000, .threads = 4}, {}).best.score - 1;
        const Proof alone = prove_at_most(start, target, 1, {}, nullptr, fixed);
        ASSERT_TRUE(alone.done);
        for (const unsigned threads : {2u, 8u}) {
            SCOPED_TRACE("first " + std::to_string(pieces) + " pieces, " + std::to_string(threads) +
                         " threads");
            const Proof shared = prove_at_most(start, target, threads, {}, nullptr, fixed);
            EXPECT_TRUE(shared.done);
            EXPECT_EQ(shared.states, alone.states);
            EXPECT_EQ(shared.bound, alone.bound);
            EXPECT_EQ(shared.best.score, alone.best.score);
        }
    }
}

TEST(ProofTable, ServesOnlyTheGameItLearntFrom) {
    const GameState start = initial_state();
    const GameState later = make_move(Direction::Right, start).state;
    // Two slots: every position looks in the same ones, so only whole keys tell them apart.
    ProofTable table(1);
    table.prepare(start);
    const Packed p = pack(later);
    EXPECT_EQ(table.ceiling_of(p), INT32_MAX);
    table.learn(p, 500, 100);
    table.learn(p, 700, 100);  // the lower of two ceilings stays
    EXPECT_EQ(table.ceiling_of(p), 500);
    Packed other = p;
    other.cursor = static_cast<std::uint8_t>(other.cursor + 1);
    EXPECT_EQ(table.ceiling_of(other), INT32_MAX);
    Packed swapped = p;  // the same squares taken, the cursor's piece of another kind
    const Bits at = one_bit << p.cursor;
    for (std::size_t k = 0; k < 4; ++k) {
        if ((p.kinds[k] & at) != 0) {
            swapped.kinds[k] &= ~at;
            swapped.kinds[(k + 1) & 3] |= at;
        }
    }
    EXPECT_EQ(table.ceiling_of(swapped), INT32_MAX);
    // The same game from a later position, or from the start again: kept.
    table.prepare(later);
    EXPECT_EQ(table.ceiling_of(p), 500);
    table.prepare(start);
    EXPECT_EQ(table.ceiling_of(p), 500);
    // The same board with a shortened queue is another game: forgotten.
    table.prepare(shortened(20));
    EXPECT_EQ(table.ceiling_of(p), INT32_MAX);
}

// How many of the positions up to `depth` moves on from `s` the table holds a ceiling for that
// falls below the best the games from them earn.
std::size_t wrong_lessons(const ProofTable& table, const GameState& s, int depth,
                          std::size_t& learnt) {
    std::size_t wrong = 0;
    const std::int32_t ceiling = table.ceiling_of(pack(s));
    if (ceiling != INT32_MAX) {
        ++learnt;
        wrong += ceiling < exhaustive_best(s) - s.score ? 1u : 0u;
    }
    for (const Direction d : all_directions) {
        const MoveResult r = make_move(d, s);
        if (depth > 0 && r.state.queue.size() != s.queue.size()) {
            wrong += wrong_lessons(table, r.state, depth - 1, learnt);
        }
    }
    return wrong;
}

// Every position of one random game of the first `pieces` pieces, the start first.
std::vector<GameState> random_positions(std::mt19937& random, std::size_t pieces) {
    GameState s = shortened(pieces);
    std::vector<GameState> positions{s};
    while (!s.queue.empty()) {
        const MoveResult r = make_move(all_directions[random() % 4], s);
        if (r.state.queue.size() != s.queue.size()) {
            s = r.state;
            positions.push_back(s);
        }
    }
    return positions;
}

// Proofs along three random games of the first `pieces` pieces, as a review runs them: one
// table for each game, one position after another from the end to the start (`prove` runs the
// proofs of a position, given its exhaustive optimum). Then every ceiling the table learnt near
// the first `checked` positions against the exhaustive search.
void expect_lessons_true(
    std::uint32_t seed, std::size_t pieces, std::size_t checked,
    const std::function<void(const GameState&, std::int32_t, ProofTable&)>& prove) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t learnt = 0;
    std::size_t wrong = 0;
    for (int game = 0; game < 3; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const std::vector<GameState> positions = random_positions(random, pieces);
        ProofTable table(table_size_for(positions.front()));
        for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
            prove(*it, exhaustive_best(*it), table);
        }
        for (std::size_t i = 0; i < checked; ++i) {
            wrong += wrong_lessons(table, positions[i], 2, learnt);
        }
    }
    EXPECT_GE(learnt, 3u);
    EXPECT_EQ(wrong, 0u) << "of " << learnt;
}

TEST(ProofTable, ProofsAlongAGameShareItAndAgree) {
    // A review's proofs with one table, against proofs with none.
    expect_lessons_true(4, 12, 9, [](const GameState& s, std::int32_t optimum, ProofTable& table) {
        for (const std::int32_t target : {optimum - 1, optimum}) {
            // One thread each, so that the same walk is done in the same order.
            const Proof shared = prove_at_most(s, target, 1, {}, &table);
            const Proof alone = prove_at_most(s, target, 1, {}, nullptr, {.table = false});
            EXPECT_TRUE(shared.done);
            EXPECT_EQ(shared.bound, optimum);
            EXPECT_EQ(alone.bound, optimum);
            EXPECT_LE(shared.states, alone.states);
        }
    });
}

TEST(ProofTable, StatesWhoseChildrenWereHandedOverAreLearntTrue) {
    // On several threads the first layers are walked by whichever thread is idle: a state whose
    // children went to other threads is learnt from all of them once the last has finished.
    expect_lessons_true(9, 11, 6, [](const GameState& s, std::int32_t optimum, ProofTable& table) {
        for (const std::int32_t target : {optimum, optimum - 1, optimum - 30}) {
            const Proof p = prove_at_most(s, target, 3, {}, &table);
            EXPECT_TRUE(p.done);
            EXPECT_EQ(p.bound, std::max(target, optimum));
        }
    });
}

}  // namespace
}  // namespace vantu::solve
