// The solver against an exhaustive search on shortened queues, its games replayed through
// make_move, and the program's --check on good and bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/bound.hpp"
#include "solver/outlook.hpp"
#include "solver/packed.hpp"
#include "solver/replay.hpp"
#include "solver/search.hpp"
#include "solver/tests/oracle.hpp"

namespace vantu::solve {
namespace {

using oracle::shortened;

// The oracle: every game, move by move, with nothing but make_move. On the way it checks at
// every state that the ceiling is at least what the state's best game earns, and that the
// search's packed step agrees with packing the new state whole.
struct Exhaustive {
    std::size_t states = 0;
    std::size_t ceiling_failures = 0;
    std::size_t packing_failures = 0;

    std::int32_t best_from(const GameState& s, const Packed& packed) {
        ++states;
        std::int32_t best = s.score;
        for (const Direction d : all_directions) {
            const MoveResult r = make_move(d, s);
            if (r.state.queue.size() == s.queue.size()) {
                continue;
            }
            const Packed next = after_placement(packed, d, r.state);
            const Packed whole = pack(r.state);
            if (!same_position(next, whole) || next.score != whole.score) {
                ++packing_failures;
            }
            best = std::max(best, best_from(r.state, next));
        }
        const std::int32_t ceiling = s.score + future_bound(packed, s.queue);
        if (ceiling < best) {
            ++ceiling_failures;
        }
        return best;
    }
};

std::int32_t replayed_score(const GameState& start, const Packed& game) {
    return replay(start, moves_of(game)).state.score;
}

TEST(Solver, MatchesTheExhaustiveOptimumOnShortQueues) {
    for (const std::size_t pieces : {8u, 10u, 12u}) {
        SCOPED_TRACE("first " + std::to_string(pieces) + " pieces");
        const GameState start = shortened(pieces);
        Exhaustive oracle;
        const std::int32_t optimum = oracle.best_from(start, pack(start));
        EXPECT_EQ(oracle.ceiling_failures, 0u);
        EXPECT_EQ(oracle.packing_failures, 0u);

        // Every state kept: the optimum, proven.
        const SearchResult all = search(start, {.merge = true, .threads = 3}, {});
        EXPECT_TRUE(all.exact);
        EXPECT_EQ(all.best.score, optimum);
        EXPECT_EQ(all.bound, optimum);
        EXPECT_EQ(replayed_score(start, all.best), optimum);

        // The depth-first proof: below the optimum it finds the best game, from the optimum up
        // it proves its target; the descent ends at the optimum, found and proven.
        const Proof found = prove_at_most(start, optimum - 10, 3, {});
        EXPECT_TRUE(found.done);
        EXPECT_EQ(found.bound, optimum);
        EXPECT_EQ(found.best.score, optimum);
        EXPECT_EQ(replayed_score(start, found.best), optimum);
        for (const std::int32_t target : {optimum, optimum + 10}) {
            const Proof proven = prove_at_most(start, target, 2, {});
            EXPECT_TRUE(proven.done);
            EXPECT_EQ(proven.bound, target);
            EXPECT_LE(proven.best.score, optimum);
        }
        const Descent descent = descend(start, start.score + future_bound(pack(start), start.queue),
                                        optimum - 40, 2, {});
        EXPECT_TRUE(descent.optimum);
        EXPECT_EQ(descent.bound, optimum);
        EXPECT_EQ(descent.best.score, optimum);

        // Narrow beams drop states: never more than the optimum, and a bound no lower.
        for (const Ranking ranking : {Ranking::Score, Ranking::Ceiling, Ranking::Potential}) {
            const SearchResult narrow = search(
                start, {.width = 20, .merge = false, .ranking = ranking, .weight = 0.5f}, {});
            EXPECT_LE(narrow.best.score, optimum);
            EXPECT_GE(narrow.bound, optimum);
            EXPECT_FALSE(narrow.exact);
            EXPECT_EQ(replayed_score(start, narrow.best), narrow.best.score);
        }
    }
}

TEST(Solver, WholeQueueGamesReplayToTheirScores) {
    const GameState start = initial_state();
    for (const bool merge : {false, true}) {
        const SearchResult r = search(start, {.width = 300, .merge = merge, .threads = 4}, {});
        EXPECT_EQ(r.best.placed, start.queue.size());
        EXPECT_EQ(replayed_score(start, r.best), r.best.score);
        EXPECT_GE(r.bound, r.best.score);
    }
}

TEST(Solver, CeilingHoldsOnScatteredBoards) {
    // Random games leave groups of a kind far apart, which the ceiling's paths between groups
    // must not undercount; from each, every way of placing the next seven pieces.
    const std::uint32_t seed = 14;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 16; ++game) {
        GameState s = initial_state();
        const std::size_t placed = 12 + random() % 20;
        while (initial_state().queue.size() - s.queue.size() < placed) {
            const MoveResult r = make_move(all_directions[random() % 4], s);
            s = r.state;
        }
        s.queue.resize(7);
        Exhaustive oracle;
        oracle.best_from(s, pack(s));
        EXPECT_EQ(oracle.ceiling_failures, 0u) << "game " << game;
    }
}

TEST(Solver, StopsWhenAsked) {
    std::atomic<bool> stop{true};
    const SearchResult r = search(initial_state(), {.width = 1000}, {.stop = &stop});
    EXPECT_TRUE(r.stopped);
    EXPECT_GE(r.bound, r.best.score);
    EXPECT_FALSE(prove_at_most(initial_state(), 1000, 2, {.stop = &stop}).done);
    const Descent d = descend(initial_state(), 1839, 1099, 2, {.stop = &stop});
    EXPECT_FALSE(d.optimum);
    EXPECT_EQ(d.bound, INT32_MAX);
}

TEST(Moves, TextRoundTripsAndBadWordsAreNamed) {
    const std::vector<Direction> moves = parse_moves("R u, Left  DOWN ul");
    EXPECT_EQ(key_string(moves), "R U L D U L");
    EXPECT_EQ(arrow_names(moves), "Right Up Left Down Up Left");
    EXPECT_EQ(parse_moves(key_string(moves)), moves);
    EXPECT_EQ(parse_moves(arrow_names(moves)), moves);
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"R U X", "unknown move letter 'X' at character 5"},
        {"RUUp", "unknown move letter 'p' at character 4"},
        {"R 3", "unknown move '3' at character 3"},
    };
    for (const auto& b : bad) {
        try {
            parse_moves(b.text);
            ADD_FAILURE() << b.text << " was accepted";
        } catch (const BadMoves& e) {
            EXPECT_NE(e.text.find(b.message), std::string::npos) << e.text;
        }
    }
}

// The real program, its standard output and error in files.
struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ProgramRun run_solve(const std::string& args) {
    // CTest runs each test as a process of its own, side by side: the files are this process's.
    const std::string prefix = testing::TempDir() + "vantu-solve-" + std::to_string(getpid());
    const std::string out = prefix + ".out";
    const std::string err = prefix + ".err";
    const std::string command =
        std::string(VANTU_SOLVE_PROGRAM) + " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

TEST(Program, CheckReplaysAGameAndRejectsBadMoves) {
    // A beam's game, replayed by the program: the same score, and no move wasted.
    const SearchResult r = search(initial_state(), {.width = 50}, {});
    const std::string keys = key_string(moves_of(r.best));
    const ProgramRun good = run_solve("--check '" + keys + "'");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find("score " + std::to_string(r.best.score) + "\n"), std::string::npos)
        << good.out;
    EXPECT_NE(good.out.find("moves that placed nothing: none"), std::string::npos);

    // Left at the start places nothing, and says so by its number.
    const ProgramRun wasted = run_solve("--check L U");
    EXPECT_EQ(wasted.status, 0);
    EXPECT_NE(wasted.out.find("score 1\n"), std::string::npos) << wasted.out;
    EXPECT_NE(wasted.out.find("moves that placed nothing: 1\n"), std::string::npos);
    EXPECT_NE(wasted.out.find("1.........."), std::string::npos) << wasted.out;

    const struct {
        std::string args;
        std::string message;
    } bad[] = {
        {"--check 'R U Q'", "unknown move letter 'Q'"},
        {"--check '" + keys + " U'", "too many moves: every piece is placed after move 39"},
        {"--seconds soon", "--seconds needs a number"},
        {"--frobnicate", "unknown argument '--frobnicate'"},
    };
    for (const auto& b : bad) {
        const ProgramRun run = run_solve(b.args);
        EXPECT_EQ(run.status, 2) << b.args;
        EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(Program, SearchesWithinItsTimeAndHelpNamesTheStatuses) {
    const ProgramRun help = run_solve("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status: 0 done, 1 the search failed, 2 bad command line"),
              std::string::npos);
    const ProgramRun run = run_solve("--seconds 0.5 -j 2");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("best score "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("upper bound "), std::string::npos) << run.out;
    const std::size_t keys = run.out.find("keys: ");
    ASSERT_NE(keys, std::string::npos);
    const std::string moves = run.out.substr(keys + 6, run.out.find('\n', keys) - keys - 6);
    const ProgramRun check = run_solve("--check '" + moves + "'");
    const std::string score = run.out.substr(11, run.out.find(' ', 11) - 11);
    EXPECT_NE(check.out.find("score " + score + "\n"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace vantu::solve
