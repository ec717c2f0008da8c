// The depth-first proof of a bound, in threads, and the descent from one bound to the next.
#include "solver/bound.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "game/rules.hpp"
#include "solver/outlook.hpp"
#include "solver/threads.hpp"

namespace vantu::solve {

namespace {

using Clock = std::chrono::steady_clock;

// A state on the walk with the four parts of its ceiling, one per kind (see kind_bound).
struct Node {
    GameState state;
    Packed packed;
    std::array<std::int32_t, 4> counts;  // pieces of each kind still to come
    std::array<std::int32_t, 4> parts;

    std::int32_t ceiling() const {
        return packed.score + parts[0] + parts[1] + parts[2] + parts[3];
    }
};

Node root_node(const GameState& start) {
    Node n{start, pack(start), {}, {}};
    for (const Cell c : start.queue) {
        ++n.counts[static_cast<std::size_t>(c) & 3];
    }
    const Bits empty = ~occupied(n.packed) & all_squares;
    for (std::size_t k = 0; k < 4; ++k) {
        n.parts[k] = kind_bound(n.packed.kinds[k], empty, n.counts[k]);
    }
    return n;
}

// The child after a placement `d` from `parent`, or false when `d` places nothing or the
// child's ceiling is at most `target`. Only the parts that the landing square can change are
// worked out again: the others keep their parent's values, which are no lower (with fewer empty
// squares, groups only lose empty neighbours and paths only get longer). The part of the kind
// placed comes first, and the kinds beside the landing square only when that does not already
// put the ceiling at most `target`.
bool child_of(const Node& parent, Direction d, std::int32_t target, Node& child) {
    MoveResult r = make_move(d, parent.state);
    if (r.state.queue.size() == parent.state.queue.size()) {
        return false;
    }
    const auto kind = static_cast<std::size_t>(parent.state.queue.front()) & 3;
    child.packed = after_placement(parent.packed, d, r.state);
    child.counts = parent.counts;
    --child.counts[kind];
    child.parts = parent.parts;
    const Bits empty = ~occupied(child.packed) & all_squares;
    child.parts[kind] = kind_bound(child.packed.kinds[kind], empty, child.counts[kind]);
    if (child.ceiling() <= target) {
        return false;
    }
    const Bits around = neighbours(one_bit << child.packed.cursor);
    for (std::size_t k = 0; k < 4; ++k) {
        if (k != kind && (child.packed.kinds[k] & around) != 0) {
            child.parts[k] = kind_bound(child.packed.kinds[k], empty, child.counts[k]);
        }
    }
    if (child.ceiling() <= target) {
        return false;
    }
    child.state = std::move(r.state);
    return true;
}

// One thread's walk.
struct Walker {
    std::int32_t target;
    const Control& control;
    std::atomic<bool>& abort;
    Packed best{};
    std::uint64_t states = 0;

    void visit(const Node& n) {
        if ((++states & 4095) == 0) {
            if (control.telemetry != nullptr) {
                control.telemetry->states.fetch_add(4096, std::memory_order_relaxed);
            }
            if (control.should_stop()) {
                abort.store(true);
            }
        }
        if (abort.load(std::memory_order_relaxed)) {
            return;
        }
        if (n.packed.score > best.score) {
            best = n.packed;
        }
        Node child;
        for (const Direction d : all_directions) {
            if (child_of(n, d, target, child)) {
                visit(child);
            }
        }
    }
};

// The next target after proofs at `last` (taking `last_cost` seconds) and, when known, at
// `previous` (taking `previous_cost`): the cost of a proof grows by about the same factor for
// every point lower, so the next one goes straight to `best` when that should fit in the time
// left, and otherwise to about half the time left. (The growth is steeper at high targets, so
// the estimate from them is high.)
std::int32_t next_target(std::int32_t last, double last_cost, std::int32_t previous,
                         double previous_cost, std::int32_t best, double left) {
    constexpr std::int32_t step = 10;
    if (previous <= last || previous_cost < 1) {
        return last - 5 * step;  // too quick to measure the growth: big steps
    }
    if (last_cost <= previous_cost) {
        return last - step;
    }
    const double per_point = std::log(last_cost / previous_cost) / (previous - last);
    if (last_cost * std::exp(per_point * (last - best)) < left) {
        return best;
    }
    const double points = std::log(left / 2 / last_cost) / per_point;
    const std::int32_t steps = points > 1e6 ? 100'000 : static_cast<std::int32_t>(points / step);
    return last - step * std::max(1, steps);
}

}  // namespace

Proof prove_at_most(const GameState& start, std::int32_t target, unsigned threads,
                    const Control& control) {
    threads = std::max(1u, threads);
    Proof proof;
    const Node root = root_node(start);
    proof.best = root.packed;
    if (control.should_stop()) {
        return proof;  // asked to stop before it began: nothing proven
    }
    if (root.ceiling() <= target) {
        proof.done = true;
        proof.bound = std::max(target, root.packed.score);
        return proof;
    }
    // The first layers breadth first, whole but for the states the target drops, until there
    // are enough states for the threads to share out unevenly sized subtrees.
    std::vector<Node> frontier{root};
    while (!frontier.empty() && frontier.size() < 256 * static_cast<std::size_t>(threads)) {
        std::vector<Node> next;
        for (const Node& n : frontier) {
            if (n.packed.score > proof.best.score) {
                proof.best = n.packed;
            }
            Node child;
            for (const Direction d : all_directions) {
                if (child_of(n, d, target, child)) {
                    next.push_back(child);
                }
            }
        }
        proof.states += frontier.size();
        frontier.swap(next);
    }
    std::atomic<std::size_t> taken{0};
    std::atomic<bool> abort{false};
    std::vector<Walker> walkers(threads, Walker{target, control, abort});
    auto work = [&](unsigned t) {
        for (;;) {
            const std::size_t i = taken.fetch_add(1);
            if (i >= frontier.size() || abort.load()) {
                return;
            }
            walkers[t].visit(frontier[i]);
        }
    };
    run_threads(threads, work, &abort);
    for (const Walker& w : walkers) {
        proof.states += w.states;
        if (w.best.score > proof.best.score) {
            proof.best = w.best;
        }
    }
    proof.done = !abort.load();
    proof.bound = std::max(target, proof.best.score);
    return proof;
}

Descent descend(const GameState& start, std::int32_t from, std::int32_t best, unsigned threads,
                const Control& control, Clock::time_point until) {
    Descent out;
    const Clock::time_point end = std::min(until, control.deadline);
    std::int32_t previous = INT32_MIN;
    double previous_cost = 0;
    for (std::int32_t target = std::max(best, from - 10);;) {
        const auto began = Clock::now();
        control.publish_phase(Phase::Proof, static_cast<std::uint32_t>(target));
        const Proof p = prove_at_most(start, target, threads, control);
        if (p.best.score > out.best.score) {
            out.best = p.best;
        }
        if (!p.done) {
            break;
        }
        out.bound = std::min(out.bound, p.bound);
        control.publish_bound(out.bound);
        const auto now = Clock::now();
        if (p.best.score > target || target <= best || now >= end) {
            // Above the target the walk found the best game of all; at `best` it proved it.
            break;
        }
        const double cost = std::chrono::duration<double>(now - began).count();
        const double left = std::chrono::duration<double>(end - now).count();
        const std::int32_t next = next_target(target, cost, previous, previous_cost, best, left);
        previous = target;
        previous_cost = cost;
        target = std::max(best, next);
    }
    out.optimum = out.bound <= std::max(best, out.best.score);
    return out;
}

}  // namespace vantu::solve
