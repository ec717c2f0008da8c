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

namespace {

// One solve from a position, search by search, each improving the solution it holds.
class SolveRun {
  public:
    SolveRun(const GameState& position, const SolvePlan& plan, const Control& control)
        : position_(position),
          plan_(plan),
          control_(control),
          threads_(std::max(1u, plan.threads)),
          timed_(control.deadline != Clock::time_point::max()) {}

    Solution run();

  private:
    void found(const Packed& game, const std::string& by);
    bool done() const { return s_.proven() || control_.should_stop(); }
    void beam(const SearchOptions& o);
    void quick_game();
    void prove_known();
    void descend_bound();
    void widest_beams();

    const GameState& position_;
    const SolvePlan& plan_;
    const Control& control_;
    const unsigned threads_;
    const bool timed_;
    const Clock::time_point began_ = Clock::now();
    Solution s_;
};

void SolveRun::found(const Packed& game, const std::string& by) {
    // A beam's or a proof's best may stop short of the end; played on, it only gains.
    const Packed whole = whole_game(position_, moves_of(game));
    if (s_.found_by.empty() || whole.score > s_.best.score) {
        s_.best = whole;
        s_.found_by = by;
        s_.found_after = std::chrono::duration<double>(Clock::now() - began_).count();
        control_.publish_best(whole.score);
    }
}

void SolveRun::beam(const SearchOptions& o) {
    if (done()) {
        return;
    }
    control_.publish_phase(Phase::Beam, static_cast<std::uint32_t>(o.width));
    const SearchResult r = search(position_, o, control_);
    if (r.stopped) {
        return;  // a beam cut short proves nothing and its best is a game half played
    }
    s_.bound = std::min(s_.bound, r.bound);
    found(r.best, beam_name(o.width));
}

void SolveRun::quick_game() {
    control_.publish_phase(Phase::Quick, 0);
    const Packed root = pack(position_);
    s_.bound = position_.score + future_bound(root, position_.queue);
    control_.publish_bound(s_.bound);
    found(search(position_, {.width = quick_width}, {}).best, "quick game");
    if (!plan_.known.empty()) {
        found(whole_game(position_, plan_.known), "the game given");
    }
}

// A known game is usually the best or close to it (a review's played line and the best game
// after it): proving its score first lets the proofs of neighbouring positions meet on the same
// target and serve each other through the shared table. With a deadline it has half the time:
// when it cannot finish, the descent still narrows the range, with what the unfinished proof
// learnt.
void SolveRun::prove_known() {
    if (done() || plan_.known.empty() || plan_.table == nullptr) {
        return;
    }
    control_.publish_phase(Phase::Proof, static_cast<std::uint32_t>(s_.best.score));
    Control half = control_;
    if (timed_) {
        const auto now = Clock::now();
        half.deadline = now + (std::max(now, control_.deadline) - now) / 2;
    }
    const Proof p = prove_at_most(position_, s_.best.score, threads_, half, plan_.table);
    if (p.done) {
        s_.bound = std::min(s_.bound, p.bound);
        control_.publish_bound(s_.bound);
    }
    if (p.best.score > s_.best.score) {
        found(p.best, "depth-first proof");
    }
}

void SolveRun::descend_bound() {
    if (done()) {
        return;
    }
    const Descent d =
        descend(position_, s_.bound, s_.best.score, threads_, control_,
                timed_ ? Clock::time_point::max() : Clock::now() + plan_.descent, plan_.table);
    s_.bound = std::min(s_.bound, d.bound);
    if (d.best.placed > 0) {
        found(d.best, "depth-first proof");
    }
}

void SolveRun::widest_beams() {
    for (const auto& [ranking, weight] : wide_orders) {
        SearchOptions wide = growing_beam(last_width, threads_);
        wide.ranking = ranking;
        wide.weight = weight;
        beam(wide);
    }
    // With time to spare, more orderings of the widest beam: each weight keeps a different set
    // of states where scores tie.
    for (int round = 1; timed_ && !done(); ++round) {
        SearchOptions wide = growing_beam(last_width, threads_);
        wide.weight = 0.1f * static_cast<float>(round);
        beam(wide);
    }
}

Solution SolveRun::run() {
    quick_game();
    if (!plan_.search) {
        return s_;
    }
    try {
        if (plan_.width != 0) {
            beam(growing_beam(plan_.width, threads_));
            return s_;
        }
        // Growing beams find good games soon; then the depth-first proofs lower the bound as
        // far as the time allows, to the optimum if they can; then the widest beams in a few
        // orderings. A game known beforehand (a review's played line, usually good) leaves the
        // beams little to find: past the first, the time goes to the proofs.
        const std::size_t growing_end = plan_.known.empty() ? last_width : first_width * 4;
        for (std::size_t w = first_width; w < growing_end; w *= 4) {
            beam(growing_beam(w, threads_));
        }
        prove_known();
        descend_bound();
        widest_beams();
    } catch (const std::bad_alloc&) {
        s_.out_of_memory = true;
    }
    return s_;
}

}  // namespace

Solution solve(const GameState& position, const SolvePlan& plan, const Control& control) {
    return SolveRun(position, plan, control).run();
}

}  // namespace vantu::solve
