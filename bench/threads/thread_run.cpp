// One proof from a position of the best game, timed on each number of threads asked for in
// turn, so that the runs of one invocation stand side by side: natively and, built through
// emscripten, under node, where the threads are workers sharing one memory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/core/replay.hpp"
#include "solver/plan/beam_schedule.hpp"
#include "solver/plan/solve.hpp"
#include "solver/proof/prove.hpp"
#include "solver/testkit/best_game.hpp"

namespace {

using vantu::solve::Control;
using vantu::solve::testkit::best_game_keys;
using vantu::solve::testkit::best_score;

// Replays the first AFTER moves of a stored game, then runs one kind of search from that position
// for each thread count on the command line and prints a line for each. A nonzero beam width picks
// the growing beam, else --solve picks the whole solve, else the proof at best_score runs. The
// start is built once, outside the timings, and each run gets a fresh Control, so within one
// invocation only the thread count changes. The steady clock keeps these durations free of jumps
// in the system time.
double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The result, 2, is handed straight back by main as the exit status.
int usage() {
    std::fprintf(stderr,
                 "usage: thread_run [--solve | --beam WIDTH] AFTER THREADS...\n"
                 "  the proof at the best game's score from after AFTER moves of the best game\n"
                 "  (with --solve: the whole search from there; with --beam: one growing beam),\n"
                 "  once for each THREADS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    const bool whole_solve = arg < argc && std::strcmp(argv[arg], "--solve") == 0;
    arg += whole_solve ? 1 : 0;
    std::size_t beam_width = 0;
    // --solve is looked for first, so both options can be given in that order, and the beam then
    // wins. A width of 0, which strtoul also returns for text without digits, selects no beam.
    if (arg + 1 < argc && std::strcmp(argv[arg], "--beam") == 0) {
        beam_width = std::strtoul(argv[arg + 1], nullptr, 10);
        arg += 2;
    }
    // AFTER and at least one thread count must remain: "--beam 1000 20 4" makes argc 5 and arg 3,
    // which leaves exactly two.
    if (argc - arg < 2) {
        return usage();
    }
    const int after = std::atoi(argv[arg++]);
    const std::vector<vantu::Direction> game = vantu::solve::parse_moves(best_game_keys);
    // AFTER may equal the game's length, which replays all of it; anything more would take the
    // iterator below past the end. The sign is tested first because a negative number turns huge
    // when cast to size_t.
    if (after < 0 || static_cast<std::size_t>(after) > game.size()) {
        return usage();
    }
    const vantu::GameState start =
        vantu::solve::replay(vantu::initial_state(),
                             {game.begin(), game.begin() + static_cast<std::ptrdiff_t>(after)})
            .state;
    for (; arg < argc; ++arg) {
        const auto threads = static_cast<unsigned>(std::atoi(argv[arg]));
        if (threads == 0) {
            return usage();
        }
        const auto t0 = std::chrono::steady_clock::now();
        std::int32_t bound = 0;
        std::int32_t best = 0;
        unsigned long long states = 0;
        bool done = false;
        if (beam_width != 0) {
            const vantu::solve::SearchResult r = vantu::solve::search(
                start, vantu::solve::growing_beam(beam_width, threads), Control{});
            bound = r.bound;
            best = r.best.score;
            states = r.states;
            // Here done says only that the beam was not stopped, while the other two branches
            // report whether the bound is proven or the proof finished.
            done = !r.stopped;
        } else if (whole_solve) {
            // No count of states is taken from a whole solve, so its line prints states 0.
            const vantu::solve::Solution s =
                vantu::solve::solve(start, {.threads = threads}, Control{});
            bound = s.bound;
            best = s.best.score;
            done = s.proven();
        } else {
            const vantu::solve::Proof p =
                vantu::solve::prove_at_most(start, best_score, threads, Control{});
            bound = p.bound;
            best = p.best.score;
            states = p.states;
            done = p.done;
        }
        std::printf("after %d threads %u seconds %.3f states %llu best %d bound %d done %d\n",
                    after, threads, seconds_since(t0), states, best, bound, done ? 1 : 0);
        // Flushing shows each result at once even through a pipe, and keeps the finished ones if a
        // later run is cut off.
        std::fflush(stdout);
    }
    return 0;
}
