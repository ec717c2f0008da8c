// The depth-first proof of a bound: the walk from the start, on every thread, and its answer.
#include "solver/proof/prove.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "solver/core/threads.hpp"
#include "solver/proof/node.hpp"
#include "solver/proof/walker.hpp"

namespace vantu::solve {

Proof prove_at_most(const GameState& start, std::int32_t target, unsigned threads,
                    const Control& control, ProofTable* table, const Rules& rules) {
    // With no walker at all nobody would take the start's task, yet abort would stay unset and the
    // proof would count as done.
    threads = std::max(1u, threads);
    Proof proof;
    Node root = root_node(start, rules);
    proof.best = root.packed;
    if (control.should_stop()) {
        return proof;  // asked to stop before it began: nothing proven
    }
    std::unique_ptr<ProofTable> own;
    // The switch wins over the caller: with the rule off, even a table passed in is neither read
    // nor filled.
    if (!rules.on(Rule::position_table)) {
        table = nullptr;
    } else if (table == nullptr) {
        own = std::make_unique<ProofTable>(table_size_for(start));
        table = own.get();
    }
    if (table != nullptr) {
        table->prepare(start);
        // Taking the minimum also keeps ceiling() from overflowing, since it adds the score to
        // cap.
        root.cap = std::min(root.cap, table->ceiling_of(root.packed));  // no sum: may be INT32_MAX
    }
    // A start at 100 points with a cap of 50 meets a target of 150 here, with no state walked and
    // best still the start itself.
    if (root.ceiling() <= target) {
        proof.done = true;
        proof.bound = std::max(target, root.packed.score);
        return proof;
    }
    Walk walk{.context = {.queue = std::span<const Cell>(start.queue),
                          .table = table,
                          .rules = rules,
                          .first_placed = root.packed.placed},
              .table = table,
              .control = control,
              .level{target}};
    // The whole proof begins as this single task, whose copy of the root holds its own groups.
    walk.tasks.push_back({root, nullptr, 0});
    std::vector<Walker> walkers(threads, Walker{walk});
    run_threads(
        threads, [&](unsigned t) { walkers[t].serve(); }, &walk.abort);
    for (const Walker& w : walkers) {
        proof.states += w.states();
        if (w.best().score > proof.best.score) {
            proof.best = w.best();
        }
    }
    proof.done = !walk.abort.load();
    // At a target of 1000, a best of 1040 gives a bound of 1040, and a best of 990 gives 1000.
    // After an abort the figure is set too, but proves nothing, so callers must check done first.
    proof.bound = std::max(target, proof.best.score);
    return proof;
}

}  // namespace vantu::solve
