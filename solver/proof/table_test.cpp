// The table of learnt ceilings: whole keys, one game only, and what proofs along a game learn
// against the exhaustive search.
#include "solver/proof/table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/core/packed.hpp"
#include "solver/proof/prove.hpp"
#include "solver/testkit/oracle.hpp"
#include "solver/testkit/random_games.hpp"

namespace vantu::solve {
namespace {

using oracle::exhaustive_best;
using oracle::shortened;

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
        const std::vector<GameState> positions =
            random_games::random_line(random, shortened(pieces), pieces).positions;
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
            const Proof alone =
                prove_at_most(s, target, 1, {}, nullptr, Rules{}.without(Rule::position_table));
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
