// The coach's solver in a Web Worker: the figures of positions asked by the page, each worked on
// in short slices of the same solve as vantu-solve's, all sharing one table of learnt ceilings and
// one cache of figures for as long as the page is open; and the review of a game built from that
// cache by the same code as vantu-solve --review's.
//
// The worker's script calls these functions between the page's messages; each returns a JSON
// text that stays valid until the next call.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/game_state.hpp"
#include "game/rules.hpp"
#include "solver/ceiling/future.hpp"
#include "solver/core/replay.hpp"
#include "solver/plan/review.hpp"
#include "solver/plan/review_json.hpp"
#include "solver/plan/solve.hpp"
#include "solver/proof/table.hpp"

namespace {

using namespace vantu;
using namespace vantu::solve;
using Clock = std::chrono::steady_clock;

// A position as the page names it, by the moves played from a new game.
struct Asked {
    GameState state;
    std::string key;  // the moves that placed a piece: one key for one position
};

// The page's moves as directions: one key letter each, either case; anything else is no move.
std::vector<Direction> directions_of(const std::string& moves) {
    std::vector<Direction> out;
    for (const char c : moves) {
        try {
            const std::vector<Direction> d = parse_moves(std::string(1, c));
            out.insert(out.end(), d.begin(), d.end());
        } catch (const BadMoves&) {
        }
    }
    return out;
}

// Moves that place nothing (after the last piece too) leave the position as it was.
Asked position_of(const std::string& moves) {
    Asked p{initial_state(), ""};
    for (const Direction d : directions_of(moves)) {
        MoveResult r = make_move(d, p.state);
        if (r.state.queue.size() != p.state.queue.size()) {
            p.state = std::move(r.state);
            p.key += key_string({d});
        }
    }
    return p;
}

struct Coach {
    // One table for the page's life, so that what a slice's proofs learnt serves the next slice
    // and every other position of the game.
    ProofTable table{table_size_for(initial_state())};
    std::map<std::string, Reach> figures;         // by position key
    std::map<std::string, SliceProgress> slices;  // by position key: those that have had one
    unsigned threads = 1;
    std::string text;  // the last answer handed to the script
};

Coach& coach() {
    static Coach c;
    return c;
}

// What is known of a position before any search: a greedy game and the ceiling on the rest.
Reach first_figure(const GameState& state) {
    const Packed game = whole_game(state, {});
    return {game.score, state.score + future_bound(pack(state), state.queue), game, false};
}

Reach& figure_of(const Asked& p) {
    auto [at, added] = coach().figures.try_emplace(p.key);
    if (added) {
        at->second = first_figure(p.state);
    }
    return at->second;
}

// Keeps the better of both: the higher game and the lower ceiling.
void merge(Reach& known, const Reach& found) {
    if (found.low > known.low) {
        known.low = found.low;
        known.game = found.game;
    }
    known.high = std::min(known.high, found.high);
}

const char* answer(std::string text) {
    coach().text = std::move(text);
    return coach().text.c_str();
}

std::string figure_json(const std::string& key, const Reach& r) {
    return "{\"key\": " + json_string(key) + ", \"low\": " + std::to_string(r.low) +
           ", \"high\": " + std::to_string(r.high) +
           ", \"proven\": " + (r.proven() ? "true" : "false") +
           ", \"move\": " + json_key(r.move()) +
           ", \"line\": " + json_string(key_letters(moves_of(r.game))) + "}";
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void coach_set_threads(int threads) {
    coach().threads = threads > 1 ? static_cast<unsigned>(threads) : 1u;
}

// The key of the position after `moves`.
EMSCRIPTEN_KEEPALIVE const char* coach_key(const char* moves) {
    return answer(position_of(moves).key);
}

// The figure known now of the position after `moves`, without searching.
EMSCRIPTEN_KEEPALIVE const char* coach_figure(const char* moves) {
    const Asked p = position_of(moves);
    return answer(figure_json(p.key, figure_of(p)));
}

// One slice of the solve from the position after `moves`, at most `milliseconds` long (a proof
// cut short by the deadline keeps what its finished walks learnt in the table), starting from
// the best game known there; then its figure. A proven position is not searched again.
EMSCRIPTEN_KEEPALIVE const char* coach_work(const char* moves, double milliseconds) {
    const Asked p = position_of(moves);
    Reach& known = figure_of(p);
    if (!known.proven()) {
        SolvePlan plan;
        plan.threads = coach().threads;
        plan.table = &coach().table;
        // The first slice finds its game with the quick game's beam; the later ones start
        // from the best game found.
        const auto [progress, first] = coach().slices.try_emplace(p.key);
        plan.slices = &progress->second;
        if (!first) {
            plan.known = moves_of(known.game);
        }
        Control control;
        control.deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double, std::milli>(milliseconds));
        merge(known, best_reachable(p.state, plan, control));
    }
    return answer(figure_json(p.key, known));
}

// The review of `moves` from the figures known now: vantu-solve --review --json's object.
// `seconds`: since the review was first asked.
EMSCRIPTEN_KEEPALIVE const char* coach_review(const char* moves, double seconds) {
    const std::vector<Direction> played = directions_of(moves);
    // The review's moves end where the last piece was placed, as vantu-solve takes them.
    std::vector<Direction> kept;
    GameState state = initial_state();
    for (const Direction d : played) {
        if (state.queue.empty()) {
            break;
        }
        kept.push_back(d);
        state = make_move(d, state).state;
    }
    std::vector<Reach> reach;
    std::string letters;
    reach.push_back(figure_of(position_of(letters)));
    for (const Direction d : kept) {
        letters += key_string({d});
        reach.push_back(figure_of(position_of(letters)));
    }
    return answer(review_json(review_of(initial_state(), kept, std::move(reach)), seconds));
}

}  // extern "C"
