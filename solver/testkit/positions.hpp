// Positions of every kind for the tests of solve and review: short queues, idle moves, and the
// last moves of the best game, of a greedy game and of random games.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/game_state.hpp"
#include "game/rules.hpp"
#include "solver/core/packed.hpp"
#include "solver/core/replay.hpp"
#include "solver/plan/solve.hpp"
#include "solver/testkit/best_game.hpp"
#include "solver/testkit/oracle.hpp"
#include "solver/testkit/random_games.hpp"

namespace vantu::solve::positions {

// Whether no move places anything from `s`: the game ends there.
inline bool ends_there(const GameState& s) {
    return std::none_of(all_directions.begin(), all_directions.end(), [&](Direction d) {
        return make_move(d, s).state.queue.size() != s.queue.size();
    });
}

inline GameState after(const GameState& start, const std::vector<Direction>& moves) {
    return replay(start, moves).state;
}

inline std::vector<Direction> then(std::vector<Direction> first,
                                   const std::vector<Direction>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Random key presses, some of which may place nothing.
inline std::vector<Direction> random_moves(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<Direction> moves;
    for (std::size_t i = 0; i < count; ++i) {
        moves.push_back(all_directions[random() % 4]);
    }
    return moves;
}

// A game's position some moves before its end, and the moves from there.
struct Late {
    GameState start;
    std::vector<Direction> moves;
};

inline Late late_in(const std::vector<Direction>& game, std::size_t from) {
    const std::vector<Direction> first(game.begin(), game.begin() + static_cast<long>(from));
    return {after(initial_state(), first),
            std::vector<Direction>(game.begin() + static_cast<long>(from), game.end())};
}

inline const std::vector<Direction> best_game = parse_moves(testkit::best_game_keys);

inline std::vector<Direction> greedy_game() {
    return moves_of(whole_game(initial_state(), {}));
}

// A whole game of random moves, from the seed.
inline std::vector<Direction> random_game(std::uint32_t seed) {
    std::mt19937 random(seed);
    return random_games::random_line(random, initial_state(), initial_state().queue.size()).moves;
}

struct Case {
    std::string name;
    GameState start;
    std::vector<Direction> moves;
};

inline std::vector<Case> cases() {
    using oracle::shortened;
    std::vector<Case> all{
        {"greedy, first 10 pieces", shortened(10), moves_of(whole_game(shortened(10), {}))},
        // Left and Down place nothing at the start: they are listed, and change nothing.
        {"random with idle moves, first 9 pieces", shortened(9),
         then(parse_moves("L D"), random_moves(5, 7))},
        {"half a game, first 10 pieces", shortened(10), random_moves(8, 5)},
    };
    const Late best = late_in(best_game, 30);
    all.push_back({"the best game's last 9 moves", best.start, best.moves});
    const std::vector<Direction> greedy = greedy_game();
    const Late g = late_in(greedy, greedy.size() - 9);
    all.push_back({"a greedy game's last 9 moves", g.start, g.moves});
    for (const std::uint32_t seed : {3u, 11u}) {
        const std::vector<Direction> game = random_game(seed);
        const Late r = late_in(game, game.size() - 9);
        all.push_back(
            {"random game " + std::to_string(seed) + "'s last 9 moves", r.start, r.moves});
    }
    return all;
}

}  // namespace vantu::solve::positions
