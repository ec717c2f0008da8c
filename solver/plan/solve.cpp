// The order of searches from a position: a quick game, growing beams, the descent of the bound,
// and the widest beams while time is left.
#include "solver/plan/solve.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "game/rules.hpp"
#include "solver/ceiling/future.hpp"
#include "solver/plan/beam_schedule.hpp"
#include "solver/proof/descent.hpp"
#include "solver/proof/prove.hpp"

namespace vantu::solve {

namespace {

using Clock = std::chrono::steady_clock;

// Narrow enough to take a few hundredths of a second on one thread, wide enough to place every
// piece from any position a game reaches.
constexpr std::size_t quick_width = 1000;

std::string beam_name(std::size_t width) {
    return "beam of width " + std::to_string(width);
}

}  // namespace

Packed whole_game(const GameState& position, const std::vector<Direction>& moves) {
    GameState state = position;
    Packed game = pack(position);
    const auto play = [&](Direction d) {
        MoveResult r = make_move(d, state);
        if (r.state.queue.size() == state.queue.size()) {
            return false;
        }
        game = after_placement(game, d, r.state);
        state = std::move(r.state);
        return true;
    };
    for (const Direction d : moves) {
        play(d);
    }
    for (;;) {
        Direction best = Direction::Left;
        std::int32_t points = -1;
        for (const Direction d : all_directions) {
            const MoveResult r = make_move(d, state);
            if (r.state.queue.size() != state.queue.size() &&
                r.state.score - state.score > points) {
                points = r.state.score - state.score;
                best = d;
            }
        }
        if (points < 0) {
            return game;
        }
        play(best);
    }
}

std::vector<Direction> joined(const std::vector<Direction>& given, const Packed& rest) {
    std::vector<Direction> all = given;
    const std::vector<Direction> more = moves_of(rest);
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

Solution solve(const GameState& position, const SolvePlan& plan, const Control& control) {
    const auto began = Clock::now();
    const unsigned threads = std::max(1u, plan.threads);
    Solution s;
    const auto found = [&](const Packed& game, const std::string& by) {
        // A beam's or a proof's best may stop short of the end; played on, it only gains.
        const Packed whole = whole_game(position, moves_of(game));
        if (s.found_by.empty() || whole.score > s.best.score) {
            s.best = whole;
            s.found_by = by;
            s.found_after = std::chrono::duration<double>(Clock::now() - began).count();
            control.publish_best(whole.score);
        }
    };

    control.publish_phase(Phase::Quick, 0);
    const Packed root = pack(position);
    s.bound = position.score + future_bound(root, position.queue);
    control.publish_bound(s.bound);
    found(search(position, {.width = quick_width}, {}).best, "quick game");
    if (!plan.known.empty()) {
        found(whole_game(position, plan.known), "the game given");
    }
    if (!plan.search) {
        return s;
    }

    const bool timed = control.deadline != Clock::time_point::max();
    const auto done = [&] { return s.proven() || control.should_stop(); };
    const auto beam = [&](const SearchOptions& o) {
        if (done()) {
            return;
        }
        control.publish_phase(Phase::Beam, static_cast<std::uint32_t>(o.width));
        const SearchResult r = search(position, o, control);
        if (r.stopped) {
            return;  // a beam cut short proves nothing and its best is a game half played
        }
        s.bound = std::min(s.bound, r.bound);
        found(r.best, beam_name(o.width));
    };
    try {
        if (plan.width != 0) {
            beam(growing_beam(plan.width, threads));
            return s;
        }
        // Growing beams find good games soon; then the depth-first proofs lower the bound as
        // far as the time allows, to the optimum if they can; then the widest beams in a few
        // orderings.
        // A game known beforehand (a review's played line, usually good) leaves the beams
        // little to find: past the first, the time goes to the proofs.
        const std::size_t growing_end = plan.known.empty() ? last_width : first_width * 4;
        for (std::size_t w = first_width; w < growing_end; w *= 4) {
            beam(growing_beam(w, threads));
        }
        // A known game is usually the best or close to it (a review's played line and the
        // best game after it): proving its score first lets the proofs of neighbouring
        // positions meet on the same target and serve each other through the shared table.
        // With a deadline it has half the time: when it cannot finish, the descent still
        // narrows the range, with what the unfinished proof learnt.
        if (!done() && !plan.known.empty() && plan.table != nullptr) {
            control.publish_phase(Phase::Proof, static_cast<std::uint32_t>(s.best.score));
            Control half = control;
            if (timed) {
                const auto now = Clock::now();
                half.deadline = now + (std::max(now, control.deadline) - now) / 2;
            }
            const Proof p = prove_at_most(position, s.best.score, threads, half, plan.table);
            if (p.done) {
                s.bound = std::min(s.bound, p.bound);
                control.publish_bound(s.bound);
            }
            if (p.best.score > s.best.score) {
                found(p.best, "depth-first proof");
            }
        }
        if (!done()) {
            const Descent d =
                descend(position, s.bound, s.best.score, threads, control,
                        timed ? Clock::time_point::max() : Clock::now() + plan.descent, plan.table);
            s.bound = std::min(s.bound, d.bound);
            if (d.best.placed > 0) {
                found(d.best, "depth-first proof");
            }
        }
        for (const auto& [ranking, weight] : wide_orders) {
            SearchOptions wide = growing_beam(last_width, threads);
            wide.ranking = ranking;
            wide.weight = weight;
            beam(wide);
        }
        // With time to spare, more orderings of the widest beam: each weight keeps a different
        // set of states where scores tie.
        for (int round = 1; timed && !done(); ++round) {
            SearchOptions wide = growing_beam(last_width, threads);
            wide.weight = 0.1f * static_cast<float>(round);
            beam(wide);
        }
    } catch (const std::bad_alloc&) {
        s.out_of_memory = true;
    }
    return s;
}

}  // namespace vantu::solve
