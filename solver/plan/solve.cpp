// The order of searches from a position: a quick game, the proof at its score where it can
// finish, and only where that proof runs out of states (or is not tried) growing beams while
// they find better games (each followed by the proof at the best score), the descent of the
// bound, and the widest beams while time is left.
#include "solver/plan/solve.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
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
// piece from any position a game reaches, and to hold the best score more often than a width of
// 1000 did (the proof at the score held costs less the nearer that is to the best).
constexpr std::size_t quick_width = 4000;

// The states the proof at a beam's score may walk before the next beam, four times as wide,
// looks for a better game: about sixteen times the states that beam's layers would hold, so
// that the beams after the first cost the proofs a few percent at most. The held score is
// usually the best or close to it, and a proof at a score below the best costs little more
// than the proof at the best, as the walk meets the better game early and follows only better
// ones from there.
constexpr std::uint64_t proof_states_per_width = 10'000;

std::uint64_t proof_states_after(std::size_t width) {
    return std::uint64_t{width} * proof_states_per_width;
}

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
          control_(with_telemetry(control)),
          threads_(std::max(1u, plan.threads)),
          timed_(control.deadline != Clock::time_point::max()) {}

    Solution run();

  private:
    // The control given, counting states in a telemetry of the run's own when it has none: the
    // proofs' budgets are states.
    Control with_telemetry(Control c) {
        if (c.telemetry == nullptr) {
            c.telemetry = &own_telemetry_;
        }
        return c;
    }
    void found(const Packed& game, const std::string& by);
    bool done() const { return s_.proven() || control_.should_stop(); }
    bool held_first() const { return position_.queue.size() <= plan_.first_proof_pieces; }
    void beam(const SearchOptions& o) { beam(o, control_); }
    void beam(const SearchOptions& o, const Control& under);
    void quick_game();
    void prove_held(std::uint64_t states, Clock::duration longest = Clock::duration::max());
    void growing_beams();
    void descend_bound();
    void widest_beams();
    void slice();
    ProofTable* table();

    const GameState& position_;
    const SolvePlan& plan_;
    Telemetry own_telemetry_;
    const Control control_;
    const unsigned threads_;
    const bool timed_;
    const Clock::time_point began_ = Clock::now();
    std::unique_ptr<ProofTable> own_table_;
    Solution s_;
};

// One table for every proof of the solve: what a proof cut short walked serves the next.
ProofTable* SolveRun::table() {
    if (plan_.table != nullptr) {
        return plan_.table;
    }
    if (!own_table_) {
        own_table_ = std::make_unique<ProofTable>(table_size_for(position_));
    }
    return own_table_.get();
}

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

void SolveRun::beam(const SearchOptions& o, const Control& under) {
    if (s_.proven() || under.should_stop()) {
        return;
    }
    control_.publish_phase(Phase::Beam, static_cast<std::uint32_t>(o.width));
    s_.searches.push_back(beam_name(o.width));
    const SearchResult r = search(position_, o, under);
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
    if (plan_.slices == nullptr || plan_.known.empty()) {
        s_.searches.emplace_back("quick game");
        found(search(position_, {.width = quick_width}, {}).best, "quick game");
    }
    if (!plan_.known.empty()) {
        found(whole_game(position_, plan_.known), "the game given");
    }
}

// The proof at the best score held (the quick game's, the known line's, a beam's): done, it
// ends the solve, with the bound at that score or at the better game it met (a walk that meets
// a game above its target reaches the best of all, and then costs little more than the proof at
// that game's score). It walks at most `states` states and, with a deadline, has at most half
// the time left: cut short it proves nothing, but the positions it walked to their ends stay in
// the table for the proofs after it. Held games are often the best or close to it, and then
// this proof costs less than any beam that might find a better one.
void SolveRun::prove_held(std::uint64_t states, Clock::duration longest) {
    if (done()) {
        return;
    }
    const std::int32_t target = s_.best.score;
    control_.publish_phase(Phase::Proof, static_cast<std::uint32_t>(target));
    s_.searches.push_back("proof at " + std::to_string(target));
    Control part = control_;
    const std::uint64_t counted = control_.telemetry->states.load();
    part.states_until = counted + std::min(states, UINT64_MAX - counted);
    const auto now = Clock::now();
    if (longest != Clock::duration::max()) {
        part.deadline = std::min(part.deadline, now + longest);
    }
    if (timed_ && plan_.slices == nullptr) {
        part.deadline = std::min(part.deadline, now + (std::max(now, control_.deadline) - now) / 2);
    }
    const Proof p = prove_at_most(position_, target, threads_, part, table());
    if (p.done) {
        s_.bound = std::min(s_.bound, p.bound);
        control_.publish_bound(s_.bound);
    }
    if (p.best.score > s_.best.score) {
        found(p.best, "depth-first proof");
    }
}

// Where the first proof ran out of states: beams of growing widths while each finds a better
// game, and after each the proof at its score. A beam that finds none leaves the held score
// likely the best: what is left is a proof, not a wider beam. A game known beforehand (a
// review's played line, usually good) leaves the beams little to find: one beam at most.
void SolveRun::growing_beams() {
    const std::size_t end = plan_.known.empty() ? last_width : first_width * 4;
    for (std::size_t w = first_width; w < end && !done(); w *= 4) {
        const std::int32_t before = s_.best.score;
        beam(growing_beam(w, threads_));
        if (s_.best.score <= before) {
            return;
        }
        prove_held(proof_states_after(w));
    }
}

void SolveRun::descend_bound() {
    if (done()) {
        return;
    }
    const Descent d =
        descend(position_, s_.bound, s_.best.score, threads_, control_,
                timed_ ? Clock::time_point::max() : Clock::now() + plan_.descent, table());
    s_.searches.insert(s_.searches.end(), d.proofs, "descent step");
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

// One slice: where the whole search would try the first proof, the proof at the score held,
// for as long as the slice lasts and until the proofs at that score have walked the first
// proof's states; then, as the whole search would, the beam that looks for a better game, run
// to its end even past the slice's deadline (cut short, the next slice would run it again from
// nothing); then only the proof. Without the beam a held score well below the best left every
// later slice a proof at that score, which takes many times the proof at the best.
void SolveRun::slice() {
    SliceProgress& progress = *plan_.slices;
    if (progress.beam_ran) {
        prove_held(UINT64_MAX);
        return;
    }
    if (progress.held != s_.best.score) {
        progress.held = s_.best.score;
        progress.proof_states = 0;
    }
    if (!held_first()) {
        // No proof goes first: the slice that ran the quick game answers with it at once, and
        // the beam, many times as long, waits for the next slice.
        if (plan_.known.empty()) {
            return;
        }
    } else if (progress.proof_states < plan_.first_proof_states) {
        const std::uint64_t before = control_.telemetry->states.load();
        prove_held(plan_.first_proof_states - progress.proof_states);
        progress.proof_states += control_.telemetry->states.load() - before;
        if (done() || progress.proof_states < plan_.first_proof_states) {
            return;
        }
    }
    progress.beam_ran = true;
    Control whole = control_;
    whole.deadline = Clock::time_point::max();
    beam(growing_beam(first_width, threads_), whole);
    prove_held(UINT64_MAX);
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
        if (plan_.slices != nullptr) {
            slice();
            return s_;
        }
        // The proof at what the quick game holds first, where it can finish; beams only where
        // it does not finish in its states. Without a deadline, the proof at the best score
        // then has its long try: the steps of the descent above it cost more than they save.
        // Then the depth-first proofs lower the bound as far as the time allows, to the
        // optimum if they can; then the widest beams in a few orderings.
        if (held_first()) {
            prove_held(plan_.first_proof_states);
        }
        growing_beams();
        if (!timed_) {
            prove_held(UINT64_MAX, plan_.descent);
        }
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
