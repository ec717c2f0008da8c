// The descent of the bound: proofs at lower and lower targets, as far as the time allows.
#include "solver/proof/descent.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vantu::solve {

namespace {

using Clock = std::chrono::steady_clock;

// The next target after proofs at `last` (taking `last_cost` seconds) and, when known, at
// `previous` (taking `previous_cost`): the cost of a proof grows by about the same factor for
// every point lower, so the next one goes straight to `best` when that should fit in the time
// left, and otherwise to about half the time left. (The growth is steeper at high targets, so
// the estimate from them is high.)
std::int32_t next_target(std::int32_t last, double last_cost, std::int32_t previous,
                         double previous_cost, std::int32_t best, double left) {
    constexpr std::int32_t stride = 10;
    if (previous <= last || previous_cost < 1) {
        return last - 5 * stride;  // too quick to measure the growth: long strides
    }
    if (last_cost <= previous_cost) {
        return last - stride;
    }
    const double per_point = std::log(last_cost / previous_cost) / (previous - last);
    if (last_cost * std::exp(per_point * (last - best)) < left) {
        return best;
    }
    const double points = std::log(left / 2 / last_cost) / per_point;
    const std::int32_t strides =
        points > 1e6 ? 100'000 : static_cast<std::int32_t>(points / stride);
    return last - stride * std::max(1, strides);
}

}  // namespace

Descent descend(const GameState& start, std::int32_t from, std::int32_t best, unsigned threads,
                const Control& control, Clock::time_point until, ProofTable* table) {
    Descent out;
    const Clock::time_point end = std::min(until, control.deadline);
    std::unique_ptr<ProofTable> own;
    if (table == nullptr) {
        own = std::make_unique<ProofTable>(table_size_for(start));
        table = own.get();
    }
    std::int32_t previous = INT32_MIN;
    double previous_cost = 0;
    for (std::int32_t target = std::max(best, from - 10);;) {
        const auto began = Clock::now();
        control.publish_phase(Phase::Proof, static_cast<std::uint32_t>(target));
        const Proof p = prove_at_most(start, target, threads, control, table);
        ++out.proofs;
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
