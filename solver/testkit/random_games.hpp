// Random games for the solver's tests, all from one generator: random moves, each drawn from
// the seeded generator, the ones that place nothing skipped.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "game/game_state.hpp"
#include "game/rules.hpp"

namespace vantu::solve::random_games {

// A game of random moves from `start`: every position it passed through (the start first) and
// the moves that placed a piece. It ends once `placed` pieces are placed, when the queue runs
// out, or after a thousand draws (a game stuck where no move places anything).
struct Line {
    std::vector<GameState> positions;
    std::vector<Direction> moves;
};

inline Line random_line(std::mt19937& random, const GameState& start, std::size_t placed) {
    Line line{{start}, {}};
    for (int draws = 0;
         line.moves.size() < placed && !line.positions.back().queue.empty() && draws < 1000;
         ++draws) {
        const GameState& now = line.positions.back();
        const Direction d = all_directions[random() % 4];
        MoveResult r = make_move(d, now);
        if (r.state.queue.size() != now.queue.size()) {
            line.moves.push_back(d);
            line.positions.push_back(std::move(r.state));
        }
    }
    return line;
}

// The position after `placed` random placements from the game's start.
inline GameState random_game(std::mt19937& random, std::size_t placed) {
    return random_line(random, initial_state(), placed).positions.back();
}

}  // namespace vantu::solve::random_games
