// The rules alone: a whole game of 39 placements with make_move.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/timing/checks.hpp"
#include "game/game_state.hpp"
#include "game/rules.hpp"

namespace vantu::bench {

namespace {

// A game that places every queued piece: each turn the first direction that places one.
std::vector<Direction> whole_game() {
    constexpr std::array<Direction, 4> order{Direction::Right, Direction::Up, Direction::Left,
                                             Direction::Down};
    std::vector<Direction> moves;
    GameState state = initial_state();
    while (!state.queue.empty()) {
        bool placed = false;
        for (Direction d : order) {
            MoveResult result = make_move(d, state);
            // A shorter queue is the sign that a piece was placed. Any other result is dropped and
            // `state` stays as it was, so the next direction starts from the same position.
            if (result.state.queue.size() < state.queue.size()) {
                state = std::move(result.state);
                moves.push_back(d);
                placed = true;
                break;
            }
        }
        // When no direction places a piece the queue can no longer shrink, and without this break
        // the loop would not end.
        if (!placed) {
            break;
        }
    }
    return moves;
}

const std::vector<Direction>& game_moves() {
    // Built on the first call and kept, so the search, up to four tries a turn, stays outside the
    // timed loop.
    static const std::vector<Direction> moves = whole_game();
    return moves;
}

void BM_WholeGame(benchmark::State& state) {
    const std::vector<Direction>& moves = game_moves();
    const GameState start = initial_state();
    for (auto _ : state) {
        // Every pass replays from a new copy of the start, so that copy is part of the measured
        // time.
        GameState current = start;
        for (Direction d : moves) {
            MoveResult result = make_move(d, current);
            current = std::move(result.state);
            benchmark::DoNotOptimize(result.highlight.data());
        }
        benchmark::DoNotOptimize(current.score);
    }
    state.counters["moves"] = static_cast<double>(moves.size());
}
BENCHMARK(BM_WholeGame)->Name("rules/whole_game")->UseRealTime();

}  // namespace

void check_rules() {
    // Fewer than 39 means whole_game() stopped early and the benchmark would time a shorter game.
    record_check("rules whole game places all 39", game_moves().size() == 39,
                 std::to_string(game_moves().size()) + " moves");
}

}  // namespace vantu::bench
