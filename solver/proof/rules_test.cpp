// The registry of the proof's rules, and proofs that need each rule at its limit: boards drawn
// by hand, and crowded random boards with a few pieces left, each proof at the exact best and
// below it held against every way of placing the pieces.
#include "solver/proof/rules.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "solver/core/packed.hpp"
#include "solver/proof/prove.hpp"
#include "solver/proof/table.hpp"
#include "solver/testkit/boards.hpp"
#include "solver/testkit/oracle.hpp"

namespace vantu::solve {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(std::string(VANTU_SOURCE_DIR) + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Rules, EachHasItsArgumentItsTestAndItsSectionInTheDesign) {
    const std::string design = slurp("docs/solver.md");
    for (const RuleRow& row : proof_rules) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_NE(slurp(std::string(row.argument)).find("Why it holds"), std::string::npos)
            << row.argument;
        EXPECT_NE(design.find(std::string(row.name)), std::string::npos);
        // "file: Suite.Case": the case is in that file.
        const std::string test(row.test);
        const std::size_t colon = test.find(": ");
        const std::size_t dot = test.find('.', colon);
        ASSERT_NE(dot, std::string::npos) << test;
        const std::string name =
            "TEST(" + test.substr(colon + 2, dot - colon - 2) + ", " + test.substr(dot + 1) + ")";
        EXPECT_NE(slurp(test.substr(0, colon)).find(name), std::string::npos) << test;
    }
}

// A position drawn row by row from the top: '0' to '3' the kinds, '.' empty, and the cursor on
// the square marked 'c' (which holds a piece of kind 3); `queue` the pieces to come.
GameState drawn_position(std::initializer_list<const char*> rows, std::vector<Cell> queue) {
    GameState s = initial_state();
    s.board.fill(Square{});
    std::int32_t row = 0;
    for (const char* r : rows) {
        for (std::int32_t col = 0; r[col] != 0; ++col) {
            Square& square = s.board[static_cast<std::size_t>(square_index({row, col}))];
            if (r[col] == 'c') {
                s.cursor_row = row;
                s.cursor_col = col;
                square = Cell{3};
            } else if (r[col] != '.') {
                square = Cell{static_cast<std::uint8_t>(r[col] - '0')};
            }
        }
        ++row;
    }
    s.score = 0;
    s.queue = std::move(queue);
    return s;
}

// The proofs from `start`, with every rule, at its exhaustive best, one below it and twenty
// below: below the best, the walk must reach the best game (a state dropped a point too soon
// loses it, and so does a target raised too far once a game beats it); at the best, it proves
// it.
void expect_proofs_exact(const GameState& start, std::int32_t best, ProofTable* table,
                         const std::string& where) {
    for (const std::int32_t target : {best - 20, best - 1, best}) {
        const Proof p = prove_at_most(start, target, 1, {}, table);
        ASSERT_TRUE(p.done) << where;
        ASSERT_EQ(p.bound, best) << where << ", target " << target;
        if (target < best) {
            ASSERT_EQ(p.best.score, best) << where;
        }
    }
}

TEST(Rules, EachHoldsOnABoardThatNeedsItAtItsLimit) {
    const Cell zero{0};
    struct Case {
        const char* rule;
        GameState start;
        std::int32_t best;  // worked out by hand: group_score of each piece's group in turn
    };
    const Case cases[] = {
        // The next piece, sent right over the 0 beside the cursor, lands beside four groups of
        // kind 0, one on each side: 1 + 4 squares, 41 points; a fifth group lies elsewhere, so
        // that the limit of 3 j + 1 = 4 groups is what caps the piece, and meets what it
        // earns.
        {"touch limit",
         drawn_position(
             {"............", "....10......", "...c0.0.....", "....10...0..", ".....2......"},
             {zero}),
         41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_EQ(oracle::exhaustive_best(c.start), c.best);
        expect_proofs_exact(c.start, c.best, nullptr, c.rule);
    }
}

TEST(Rules, EachHoldsAtTheExactBestOfCrowdedBoards) {
    // Boards five to seven eighths full, a random cursor and two to five random pieces to come:
    // groups one or two empty squares apart, lone landings, pieces that join several groups, the
    // next two pieces meeting. Fewer boards in the debug build, whose sanitizers are slow.
#ifdef NDEBUG
    constexpr int boards = 300'000;
#else
    constexpr int boards = 15'000;
#endif
    const std::uint32_t seed = 34;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    ProofTable table(12);
    GameState start = initial_state();
    for (int board = 0; board < boards; ++board) {
        Packed p = boards::random_board(random, 5 + static_cast<std::uint32_t>(board % 3));
        if ((occupied(p) & square_bit[p.cursor]) == 0) {
            p.kinds[random() % 4] |= square_bit[p.cursor];  // the last piece placed is there
        }
        std::vector<Cell> queue(2 + random() % 4);
        for (Cell& c : queue) {
            c = Cell{static_cast<std::uint8_t>(random() % 4)};
        }
        unpack_into(p, start);
        start.queue = queue;
        const std::int32_t best = start.score + oracle::packed_best(pack(start), queue);
        expect_proofs_exact(start, best, &table, "board " + std::to_string(board));
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace vantu::solve
