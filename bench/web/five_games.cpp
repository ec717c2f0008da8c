// The games the coach's bench plays in the page, one line each as key letters: the best game, the
// greedy game and three seeded random games, as the solver's tests play them (solver/testkit).
#include <cstdio>
#include <string>

#include "solver/core/replay.hpp"
#include "solver/testkit/positions.hpp"

int main() {
    using namespace vantu::solve;
    std::printf("best %s\n", key_letters(positions::best_game).c_str());
    std::printf("greedy %s\n", key_letters(positions::greedy_game()).c_str());
    for (const unsigned seed : {3u, 11u, 5u}) {
        std::printf("random-%u %s\n", seed, key_letters(positions::random_game(seed)).c_str());
    }
    return 0;
}
