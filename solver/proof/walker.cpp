// One thread's depth-first walk, and the handing over of work between threads.
#include "solver/proof/walker.hpp"

#include <algorithm>

namespace vantu::solve {

namespace {

// A state is learnt only after a walk of this many states.
constexpr std::uint64_t learn_from = 64;
// A busy thread hands children to idle ones only where this many pieces are still to come, so
// that what it hands over is worth the handing.
constexpr std::size_t share_from = 8;
// Without sharing, the children of the first layers are handed out, as a fixed first split.
constexpr std::uint8_t fixed_split_layers = 6;

}  // namespace

// Counts a state, and every 4096 tells the watcher and looks whether to stop. Whether the walk
// is to end.
inline bool Walker::count_state() {
    if ((++states_ & 4095) == 0) {
        if (walk_.control.telemetry != nullptr) {
            walk_.control.telemetry->states.fetch_add(4096, std::memory_order_relaxed);
        }
        if (walk_.control.should_stop()) {
            walk_.abort.store(true);
        }
    }
    return walk_.abort.load(std::memory_order_relaxed);
}

// The children of `n` that are not dropped go to `open`; returns the most the dropped ones can
// earn from `n` (nothing when no move places anything: then no game earns more).
inline std::int32_t Walker::open_children(const Node& n, std::array<Node, 4>& open,
                                          std::size_t& opened) {
    std::int32_t most = 0;
    opened = 0;
    for (const Direction d : all_directions) {
        Node& child = open[opened];
        const std::int32_t level = walk_.level.load(std::memory_order_relaxed);
        switch (child_of(walk_.context, level, n, d, child)) {
            case Child::none:
                break;
            case Child::dropped:
                most = std::max(most, child.packed.score - n.packed.score + child.cap);
                break;
            case Child::open:
                ++opened;
                break;
        }
    }
    return most;
}

// Rule "idle threads take over part of a busy thread's walk".
//
// Why it holds. Handing children over changes who walks them, not what is walked: a child is
// handed over only before this thread begins it (the frame's `kept` falls to where the handing
// began, and the loop over children reads it afresh), so every child is walked once, by one
// thread. What it earns reaches the state it came from through the state's join, which takes
// the highest report of all its children and learns only once the last has come; and a state
// whose children went to the pool without a join answers with its own ceiling, which holds.
inline void Walker::share(std::size_t depth, const Node& n, std::size_t opened) {
    if (!walk_.context.rules.on(Rule::shared_walk)) {
        // The fixed first split: every child but the first of the first layers.
        if (opened > 1 && n.packed.placed - walk_.context.first_placed < fixed_split_layers) {
            hand_over(depth, false);
        }
    } else if (walk_.hungry.load(std::memory_order_relaxed) != 0) {
        if (const int k = spare_frame(depth); k >= 0) {
            hand_over(static_cast<std::size_t>(k), true);
        }
    }
}

// Walks every game from `n` (whose piece scored `earned`) and returns a ceiling on what they
// earn from `n` on: the highest over its children of what the child earned plus the child's
// ceiling (its walk's, or its own when dropped), and never above `n`'s own. Where children of
// `n` or below it were handed over with a join, the ceiling goes to `n`'s join instead, and the
// visit returns `reported`.
std::int32_t Walker::visit(const Node& n, std::int32_t earned) {
    if (count_state()) {
        return n.cap;
    }
    if (n.packed.score > best_.score) {
        note_best(n.packed);
    }
    if (n.packed.placed == walk_.context.queue.size()) {
        return 0;  // every piece placed
    }
    const std::uint64_t before = states_;
    const std::size_t depth = n.packed.placed - task_placed_;
    Frame& frame = frames_[depth];
    std::array<Node, 4> open;
    std::size_t opened = 0;
    std::int32_t most = open_children(n, open, opened);
    frame = {&n, earned, nullptr, open.data(), 0, static_cast<std::uint8_t>(opened)};
    share(depth, n, opened);
    // Walks below may hand this state's later children over: `kept` is read afresh.
    while (frame.next < frame.kept) {
        const Node& child = open[frame.next++];
        const std::int32_t gained = child.packed.score - n.packed.score;
        const std::int32_t future = visit(child, gained);
        if (future != reported) {
            most = std::max(most, gained + future);
        }
    }
    return finish(n, frame, opened, most, before);
}

// What the visit of `n` answers once its own thread's children are walked, learning it when the
// walk was long enough.
std::int32_t Walker::finish(const Node& n, const Frame& frame, std::size_t opened,
                            std::int32_t most, std::uint64_t before) {
    if (frame.join != nullptr) {
        report(frame.join, most, states_ - before);
        return reported;
    }
    if (frame.kept < opened) {
        return n.cap;  // the children handed over answer to nobody: n's own ceiling stands
    }
    most = std::min(most, n.cap);
    if (learns(n) && states_ - before >= learn_from &&
        !walk_.abort.load(std::memory_order_relaxed)) {
        walk_.table->learn(n.packed, most, states_ - before);
    }
    return most;
}

// Rule "once a game beats the target, only better games are followed".
//
// Why it holds. The walk drops states whose ceiling is at most the level. Once a game scores s
// above the target, a state dropped at level s holds no game above s, and the best game above
// the target is still followed to its end: the walk's best is the optimum, and its bound,
// the larger of the target and the best found, still holds.
void Walker::note_best(const Packed& p) {
    best_ = p;
    if (!walk_.context.rules.on(Rule::raised_target)) {
        return;
    }
    std::int32_t level = walk_.level.load();
    while (p.score > level && !walk_.level.compare_exchange_weak(level, p.score)) {
    }
}

// The frame whose children are handed over to a hungry thread: the one nearest the task's start
// with a child not yet begun, since the walks below it are the longest, and only where enough
// pieces are still to come. None (-1) when no frame down to `depth` has.
int Walker::spare_frame(std::size_t depth) const {
    for (std::size_t k = 0; k <= depth; ++k) {
        const Frame& f = frames_[k];
        if (walk_.context.queue.size() - f.node->packed.placed < share_from) {
            return -1;  // every frame below has fewer pieces to come
        }
        if (std::max<std::uint8_t>(f.next, 1) < f.kept) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

bool Walker::learns(const Node& n) const {
    return walk_.table != nullptr && n.packed.placed - walk_.context.first_placed < table_layers;
}

// The join of the state `depth` placements below the task's start, and of every state above
// it, made where missing (under the walk's mutex).
Join* Walker::join_at(std::size_t depth) {
    for (std::size_t k = 0; k <= depth; ++k) {
        Frame& f = frames_[k];
        if (f.join != nullptr) {
            continue;
        }
        Join& j = walk_.joins.emplace_back();
        j.packed = f.node->packed;
        j.cap = f.node->cap;
        j.earned = f.earned;
        // The task's own join already counts the task.
        j.parent = k == 0 ? task_join_ : frames_[k - 1].join;
        if (k > 0) {
            j.parent->pending.fetch_add(1);
        }
        f.join = &j;
    }
    return frames_[depth].join;
}

// Hands the children of the frame `depth` below the task's start that this thread has not
// begun over to the pool (all but the first, when it has begun none). With `only_if_hungry`,
// only while some idle thread still waits for one, which another busy thread may have answered
// first.
void Walker::hand_over(std::size_t depth, bool only_if_hungry) {
    Frame& f = frames_[depth];
    const std::uint8_t from = std::max<std::uint8_t>(f.next, 1);
    const Node& n = *f.node;
    std::size_t handed = 0;
    {
        const std::lock_guard lock(walk_.mutex);
        if (only_if_hungry && walk_.hungry.load(std::memory_order_relaxed) == 0) {
            return;
        }
        handed = f.kept - from;
        Join* join = nullptr;
        if (learns(n)) {
            join = join_at(depth);
            join->pending.fetch_add(static_cast<std::uint32_t>(handed));
        }
        for (std::uint8_t i = from; i < f.kept; ++i) {
            walk_.tasks.push_back({f.open[i], join, f.open[i].packed.score - n.packed.score});
        }
        f.kept = from;
        walk_.count_hungry();
    }
    for (std::size_t i = 0; i < handed; ++i) {
        walk_.handed.notify_one();
    }
}

// Gives `value`, a ceiling on what some of the games from the join's state earn from it, to the
// join; the last report learns the state's ceiling and reports it to its parent.
void Walker::report(Join* j, std::int32_t value, std::uint64_t work) {
    while (j != nullptr) {
        j->work.fetch_add(work);
        std::int32_t most = j->most.load();
        while (value > most && !j->most.compare_exchange_weak(most, value)) {
        }
        if (j->pending.fetch_sub(1) != 1) {
            return;
        }
        const std::int32_t ceiling = std::min(j->most.load(), j->cap);
        work = j->work.load();
        if (work >= learn_from && !walk_.abort.load(std::memory_order_relaxed)) {
            walk_.table->learn(j->packed, ceiling, work);
        }
        value = j->earned + ceiling;
        j = j->parent;
    }
}

// One handed-over state, walked to the end, its ceiling reported to its join.
void Walker::run_task(const Task& task) {
    task_placed_ = task.node.packed.placed;
    task_join_ = task.join;
    const std::uint64_t before = states_;
    const std::int32_t future = visit(task.node, task.earned);
    if (future != reported && task.join != nullptr) {
        report(task.join, task.earned + future, states_ - before);
    }
}

void Walker::serve() {
    std::unique_lock lock(walk_.mutex);
    ++walk_.serving;
    for (;;) {
        if (!walk_.tasks.empty()) {
            const Task task = walk_.tasks.back();
            walk_.tasks.pop_back();
            walk_.count_hungry();
            lock.unlock();
            try {
                run_task(task);
            } catch (...) {
                // Memory ran out: the walk proves nothing now, and the others must not wait for
                // this thread.
                lock.lock();
                walk_.abort.store(true);
                --walk_.serving;
                if (walk_.tasks.empty() && walk_.idle == walk_.serving) {
                    walk_.finished = true;
                }
                walk_.handed.notify_all();
                throw;
            }
            lock.lock();
            continue;
        }
        if (walk_.finished) {
            return;
        }
        if (walk_.idle + 1 == walk_.serving) {
            walk_.finished = true;
            walk_.handed.notify_all();
            return;
        }
        ++walk_.idle;
        walk_.count_hungry();
        walk_.handed.wait(lock, [this] { return !walk_.tasks.empty() || walk_.finished; });
        --walk_.idle;
        walk_.count_hungry();
    }
}

}  // namespace vantu::solve
