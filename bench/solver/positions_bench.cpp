// The solve from positions of five games beside the bare proof at each position's best score:
// the solve holds a game, proves it and ends, so its time should be the proof's and a little.
//
//   positions_bench [-j N] [--from K] [--every S] [--games LIST]
//
// From K moves into each game (10), every S moves (5), to its end; LIST names the games
// (best,greedy,1,2,3: the best game, the greedy game and the random games of those seeds).
// Each position's bare proof, with a table of its own, at the best score the solve proves, runs
// before the solve and after it; all on N threads (1). The searches column lists what the
// solve ran.
#include <getopt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/core/replay.hpp"
#include "solver/plan/solve.hpp"
#include "solver/proof/prove.hpp"
#include "solver/testkit/random_games.hpp"

namespace {

using namespace vantu;
using namespace vantu::solve;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::vector<Direction> game_named(const std::string& name) {
    if (name == "best") {
        return parse_moves(VANTU_BEST_GAME);
    }
    if (name == "greedy") {
        return moves_of(whole_game(initial_state(), {}));
    }
    std::mt19937 random(static_cast<std::uint32_t>(std::stoul(name)));
    return random_games::random_line(random, initial_state(), initial_state().queue.size()).moves;
}

// "quick game, proof at 1099 x2, beam of width 40000": repeats counted.
std::string searches_text(const std::vector<std::string>& searches) {
    std::string out;
    for (std::size_t i = 0; i < searches.size();) {
        std::size_t j = i;
        while (j < searches.size() && searches[j] == searches[i]) {
            ++j;
        }
        out += (out.empty() ? "" : ", ") + searches[i];
        if (j - i > 1) {
            out += " x" + std::to_string(j - i);
        }
        i = j;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = 1;
    std::size_t from = 10;
    std::size_t every = 5;
    std::string games = "best,greedy,1,2,3";
    const option long_options[] = {{"from", required_argument, nullptr, 'f'},
                                   {"every", required_argument, nullptr, 'e'},
                                   {"games", required_argument, nullptr, 'g'},
                                   {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "j:", long_options, nullptr)) != -1;) {
        switch (c) {
            case 'j':
                threads = static_cast<unsigned>(std::max(1, std::atoi(optarg)));
                break;
            case 'f':
                from = static_cast<std::size_t>(std::max(0, std::atoi(optarg)));
                break;
            case 'e':
                every = static_cast<std::size_t>(std::max(1, std::atoi(optarg)));
                break;
            case 'g':
                games = optarg;
                break;
            default:
                std::fprintf(stderr,
                             "usage: positions_bench [-j N] [--from K] [--every S] "
                             "[--games LIST]\n");
                return 2;
        }
    }
    std::printf("threads: %u\n\n| %-6s | %5s | %5s | %9s | %9s | %8s | %6s | %s\n", threads, "game",
                "moves", "best", "proof ms", "solve ms", "more ms", "ratio", "searches");
    std::printf("|--------|-------|-------|-----------|-----------|----------|--------|----\n");
    double proofs = 0;
    double solves = 0;
    double worst = 0;
    double most_more = 0;
    std::stringstream names(games);
    for (std::string name; std::getline(names, name, ',');) {
        const std::vector<Direction> game = game_named(name);
        for (std::size_t k = from; k < game.size(); k += every) {
            const GameState position =
                replay(initial_state(),
                       std::vector<Direction>(game.begin(), game.begin() + static_cast<long>(k)))
                    .state;
            // A solve for the score to prove; then the bare proof at that score, the solve
            // timed, and the proof again: the solve's time beside the mean of the two proofs,
            // which share the machine's drift around it.
            const std::int32_t best =
                vantu::solve::solve(position, {.threads = threads}, {}).best.score;
            auto t0 = Clock::now();
            const Proof p = prove_at_most(position, best, threads, {});
            double proof = since(t0);
            t0 = Clock::now();
            const Solution s = vantu::solve::solve(position, {.threads = threads}, {});
            const double took = since(t0);
            t0 = Clock::now();
            prove_at_most(position, best, threads, {});
            proof = (proof + since(t0)) / 2;
            const bool agree = p.done && p.bound == s.bound && s.proven();
            std::printf("| %-6s | %5zu | %5d | %9.1f | %9.1f | %8.1f | %6.2f | %s%s\n",
                        name.c_str(), k, s.best.score, proof * 1e3, took * 1e3,
                        (took - proof) * 1e3, took / proof, searches_text(s.searches).c_str(),
                        agree ? "" : "  (NOT PROVEN ALIKE)");
            std::fflush(stdout);
            proofs += proof;
            solves += took;
            worst = std::max(worst, took / proof);
            most_more = std::max(most_more, took - proof);
        }
    }
    std::printf(
        "\nin all: proofs %.2f s, solves %.2f s (%.2fx); the most a solve took over its proof "
        "%.0f ms, the highest ratio %.2fx\n",
        proofs, solves, solves / proofs, most_more * 1e3, worst);
    return 0;
}
