// Reviewing a played game: one search per position, from the last to the first, and the
// figures of each move from the positions before and after it.
#include "solver/plan/review.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "game/rules.hpp"
#include "solver/proof/prove.hpp"

namespace vantu::solve {

namespace {

using Clock = std::chrono::steady_clock;

// `game` from a position, after `d` is played first: a game from the position before.
Packed prefixed(const Packed& game, Direction d, std::int32_t score) {
    Packed p = game;
    p.moves = (game.moves << 2) | Bits{static_cast<std::uint8_t>(d)};
    p.placed = static_cast<std::uint8_t>(game.placed + 1);
    p.score = score;
    return p;
}

Packed without_first(const Packed& game) {
    Packed p = game;
    p.moves = game.moves >> 2;
    p.placed = static_cast<std::uint8_t>(game.placed - 1);
    return p;
}

}  // namespace

std::optional<Direction> Reach::move() const {
    if (game.placed == 0) {
        return std::nullopt;
    }
    return move_at(game, 0);
}

Reach best_reachable(const GameState& position, const SolvePlan& plan, const Control& control) {
    const Solution s = solve(position, plan, control);
    return {s.best.score, s.bound, s.best, s.out_of_memory};
}

Clock::time_point position_deadline(Clock::time_point now, Clock::time_point end,
                                    std::size_t left) {
    if (end == Clock::time_point::max() || now >= end) {
        return end;
    }
    return now + (end - now) / static_cast<Clock::rep>(std::max<std::size_t>(1, left));
}

namespace {

// Each move's key, whether it placed a piece and its points, into `out`; the positions before
// each move and after the last.
std::vector<GameState> play_moves(const GameState& start, const std::vector<Direction>& moves,
                                  Review& out) {
    std::vector<GameState> positions{start};
    for (const Direction d : moves) {
        const GameState& now = positions.back();
        MoveResult r = make_move(d, now);
        MoveReview m{};
        m.key = d;
        m.placed = r.state.queue.size() != now.queue.size();
        m.points = r.state.score - now.score;
        out.moves.push_back(m);
        positions.push_back(std::move(r.state));
    }
    out.score = positions.back().score;
    out.positions = 1;
    for (const MoveReview& m : out.moves) {
        out.positions += m.placed ? 1 : 0;
    }
    return positions;
}

// One search per distinct position, the last first; a move that placed nothing shares the
// search of the position after it. The played line from each position goes with it. One table
// for every proof of the review: each position's proof learns ceilings of the positions that
// the one before it meets again a move later.
std::vector<Reach> search_positions(const std::vector<GameState>& positions,
                                    const std::vector<Direction>& moves, const SolvePlan& plan,
                                    const Control& control, const Review& out) {
    const std::size_t n = moves.size();
    std::vector<Reach> reach(n + 1);
    std::size_t searches = out.positions;
    bool out_of_memory = false;
    std::unique_ptr<ProofTable> own;
    ProofTable* table = plan.table;
    if (table == nullptr && plan.search) {
        try {
            own = std::make_unique<ProofTable>(table_size_for(positions.front()));
            table = own.get();
        } catch (const std::bad_alloc&) {
            // No room for it: each proof tries a table of its own, and says when that fails.
        }
    }
    for (std::size_t i = n + 1; i-- > 0;) {
        if (i < n && !out.moves[i].placed) {
            reach[i] = reach[i + 1];
            continue;
        }
        SolvePlan here = plan;
        here.table = table;
        here.search = plan.search && !out_of_memory;
        if (i < n) {
            here.known = {moves[i]};
            const std::vector<Direction> rest = moves_of(reach[i + 1].game);
            here.known.insert(here.known.end(), rest.begin(), rest.end());
        }
        Control part = control;
        part.deadline = position_deadline(Clock::now(), control.deadline, searches);
        --searches;
        control.publish_position(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(n));
        reach[i] = best_reachable(positions[i], here, part);
        out_of_memory = out_of_memory || reach[i].out_of_memory;
    }
    return reach;
}

// The neighbours' figures: the played move and the best game after it is a game from before
// it; a best game before it that starts with the played move goes on from after it; and no
// game after it beats the best before it.
void hold_neighbours(const std::vector<Direction>& moves, const Review& out,
                     std::vector<Reach>& reach) {
    const std::size_t n = moves.size();
    for (std::size_t i = n; i-- > 0;) {
        if (!out.moves[i].placed) {
            reach[i] = reach[i + 1];
        } else if (reach[i + 1].low > reach[i].low) {
            reach[i].low = reach[i + 1].low;
            reach[i].game = prefixed(reach[i + 1].game, moves[i], reach[i + 1].low);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!out.moves[i].placed) {
            reach[i + 1] = reach[i];
            continue;
        }
        reach[i + 1].high = std::min(reach[i + 1].high, reach[i].high);
        if (reach[i].move() == moves[i] && reach[i].low > reach[i + 1].low) {
            reach[i + 1].low = reach[i].low;
            reach[i + 1].game = without_first(reach[i].game);
        }
    }
}

// Each move's figures from the positions before and after it.
void fill_moves(const std::vector<Reach>& reach, Review& out) {
    const std::size_t n = out.moves.size();
    for (std::size_t i = 0; i < n; ++i) {
        MoveReview& m = out.moves[i];
        m.before = reach[i];
        m.after = reach[i + 1];
        if (!m.placed) {
            continue;  // the same position before and after: nothing lost, nothing better
        }
        m.lost_low = std::max(0, m.before.low - m.after.high);
        m.lost_high = m.before.high - m.after.low;
        if (m.before.low > m.after.low) {
            m.better = m.before.move();
        }
    }
    out.best = reach[0];
    out.out_of_memory =
        std::any_of(reach.begin(), reach.end(), [](const Reach& r) { return r.out_of_memory; });
    out.proven = reach[n].proven() ? 1u : 0u;
    for (std::size_t i = 0; i < n; ++i) {
        out.proven += out.moves[i].placed && reach[i].proven() ? 1u : 0u;
    }
}

}  // namespace

std::vector<GameState> review_positions(const GameState& start,
                                        const std::vector<Direction>& moves) {
    Review ignored;
    return play_moves(start, moves, ignored);
}

Review review_of(const GameState& start, const std::vector<Direction>& moves,
                 std::vector<Reach> reach) {
    Review out;
    play_moves(start, moves, out);
    reach.resize(moves.size() + 1);
    hold_neighbours(moves, out, reach);
    fill_moves(reach, out);
    return out;
}

Review review(const GameState& start, const std::vector<Direction>& moves, const SolvePlan& plan,
              const Control& control) {
    Review out;
    const std::vector<GameState> positions = play_moves(start, moves, out);
    return review_of(start, moves, search_positions(positions, moves, plan, control, out));
}

}  // namespace vantu::solve
