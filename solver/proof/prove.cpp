// The depth-first proof of a bound, in threads, and the descent from one bound to the next.
#include "solver/proof/prove.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "game/rules.hpp"
#include "solver/ceiling/kind_part.hpp"
#include "solver/ceiling/live_groups.hpp"
#include "solver/ceiling/lone_landing.hpp"
#include "solver/ceiling/next_piece.hpp"
#include "solver/ceiling/next_two.hpp"
#include "solver/core/placement.hpp"
#include "solver/core/threads.hpp"

namespace vantu::solve {

namespace {

using Clock = std::chrono::steady_clock;

// The table is slow memory: a position is looked up and learnt only this few placements from
// the proof's start, where walks are long (and where the next position of a review stands),
// and learnt only after a walk of this many states.
constexpr std::uint8_t table_layers = 10;
constexpr std::uint64_t learn_from = 64;
// A busy thread hands children to idle ones only where this many pieces are still to come, so
// that what it hands over is worth the handing.
constexpr std::size_t share_from = 8;
// Without sharing, the children of the first layers are handed out, as a fixed first split.
constexpr std::uint8_t fixed_split_layers = 6;

// A state on the walk with the four parts of its ceiling, one per kind (see kind_bound).
struct Node {
    Packed packed;
    std::array<std::int32_t, 4> counts;  // pieces of each kind still to come
    std::array<std::int32_t, 4> parts;   // what the walk drops by: the lowest ceilings known
    // Ceilings that are sums of one term for each piece to come, and their first pieces' terms.
    std::array<std::int32_t, 4> sums;
    std::array<std::int32_t, 4> firsts;
    std::array<FirstSizes, 4> sizes;  // the groups the sums allow their first pieces
    // The last piece of each kind whose term a lone landing capped in its sum (0: none).
    std::array<std::int32_t, 4> capped_to;
    std::int32_t cap;  // no game earns more from here: the parts' sum, or less if learnt so
    // Each kind's live groups, kept up to date at each placement instead of found again.
    std::array<LiveGroups, 4> groups;

    std::int32_t ceiling() const { return packed.score + cap; }
};

std::int32_t sum_of(const std::array<std::int32_t, 4>& parts) {
    return parts[0] + parts[1] + parts[2] + parts[3];
}

// What the sum of `kind` in `n` falls by when its pieces 2 to `upto` take the terms of the pieces
// before them (alone_after_next), beyond the caps it took already: each counts once.
std::int32_t alone_saving_beyond(const Node& n, std::size_t kind, std::int32_t upto) {
    const std::int32_t before = n.capped_to[kind];
    return upto > before ? alone_saving(n.sizes[kind], upto) - alone_saving(n.sizes[kind], before)
                         : 0;
}

// Lowers the sum of `kind` for its pieces 2 to `upto`, when the next piece lands alone.
void cap_after_alone(Node& n, std::size_t kind, std::int32_t upto) {
    n.sums[kind] -= alone_saving_beyond(n, kind, upto);
    n.capped_to[kind] = std::max(n.capped_to[kind], upto);
    n.parts[kind] = std::min(n.parts[kind], n.sums[kind]);
}

// What the parent's sum of `kind` falls by for the games through a child whose piece of that kind,
// the first of the parent's to come, landed alone on `square`: its later pieces' terms are capped
// as a lone next piece's are, from the one square it took.
std::int32_t landed_alone_saving(const Node& parent, std::size_t kind, std::int32_t square,
                                 Bits empty) {
    return alone_saving_beyond(parent, kind,
                               alone_after_next(square_bit[static_cast<std::size_t>(square)],
                                                parent.groups[kind], empty, parent.counts[kind]));
}

// The term of the second piece of `kind` still to come in the node's sum of that kind. The sum
// is the part's terms, the first capped (cap_first) and the second the part's first when a lone
// next piece capped it (cap_after_alone). (For a kind with no live group that cap changed
// nothing, and the part's first term is less than its second: the rest of the sum is then taken
// for more than it is, which only loosens it.)
std::int32_t second_term(const Node& n, std::size_t kind) {
    return group_score(std::int32_t{n.sizes[kind][n.capped_to[kind] >= 2 ? 0 : 1]});
}

// Puts `most`, what the first piece of `kind` still to come can earn, in place of its term in
// the kind's sum, when lower.
void cap_first(Node& n, std::size_t kind, std::int32_t most) {
    if (most < n.firsts[kind]) {
        n.sums[kind] -= n.firsts[kind] - most;
        n.firsts[kind] = most;
        n.parts[kind] = std::min(n.parts[kind], n.sums[kind]);
    }
}

Node root_node(const GameState& start, const ProofParts& parts) {
    Node n{pack(start), {}, {}, {}, {}, {}, {}, 0, {}};
    for (const Cell c : start.queue) {
        ++n.counts[static_cast<std::size_t>(c) & 3];
    }
    const Bits empty = ~occupied(n.packed) & all_squares;
    for (std::size_t k = 0; k < 4; ++k) {
        find_live_groups(n.packed.kinds[k], empty, n.groups[k]);
        walk_joins(n.groups[k], all_squares, empty, n.counts[k]);
        n.sums[k] = kind_part(n.groups[k], empty, n.counts[k], n.firsts[k],
                              {.groups_apart = parts.apart, .clusters_apart = parts.clusters},
                              INT32_MIN, &n.sizes[k]);
        n.parts[k] = n.sums[k];
    }
    if (parts.next && !start.queue.empty()) {
        const auto kind = static_cast<std::size_t>(start.queue.front()) & 3;
        Bits landings = 0;
        cap_first(n, kind, most_next_earns(n.packed, kind, n.groups[kind], landings));
    }
    n.cap = sum_of(n.parts);
    return n;
}

// A state near the proof's start whose children were handed over to other threads: what they
// earn is gathered here, and the last of them to finish learns the state's ceiling and passes
// it on to the state's own parent, so that the first layers of every proof are learnt whoever
// walked them (a review's next position is one of them).
struct Join {
    Packed packed{};
    std::int32_t cap = 0;     // the state's own ceiling
    std::int32_t earned = 0;  // what its piece scored from its parent
    Join* parent = nullptr;   // where its ceiling goes; none for the proof's start
    std::atomic<std::int32_t> most{0};
    // Reports still to come: its own thread's, and one for each child handed over or gathered
    // in a join of its own.
    std::atomic<std::uint32_t> pending{1};
    std::atomic<std::uint64_t> work{0};
};

// A state handed over, and where what its games earn goes.
struct Task {
    Node node;
    Join* join;
    std::int32_t earned;  // what its piece scored from its parent
};

// What one proof's threads share. Every thread reads the first part at every state and it is
// seldom written; the handing over below it is written at every lock, so it lies on cache
// lines of its own, and taking the lock does not cost every other thread its next read.
struct Walk {
    std::span<const Cell> queue;
    ProofTable* table;
    ProofParts parts;
    std::uint8_t first_placed;
    const Control& control;
    std::atomic<std::int32_t> level;  // states whose ceiling is at most this are dropped
    std::atomic<bool> abort{false};
    // Idle threads that no task in the pool waits for: while there are any, busy threads hand
    // part of their walk over. Written under the mutex.
    std::atomic<unsigned> hungry{0};
    // States handed over by busy threads, for idle ones.
    alignas(64) std::mutex mutex{};
    std::condition_variable handed{};
    std::vector<Task> tasks{};
    std::deque<Join> joins{};  // stable addresses; freed with the walk
    unsigned idle = 0;
    // Threads inside serve, under the mutex: a thread that could not be started, or that
    // failed, is not waited for.
    unsigned serving = 0;
    bool finished = false;

    // Under the mutex, after the idle threads or the pool changed.
    void count_hungry() {
        const auto pool = static_cast<unsigned>(std::min<std::size_t>(tasks.size(), idle));
        hungry.store(idle - pool, std::memory_order_relaxed);
    }
};

enum class Child { none, dropped, open };

// One thread's walk, on cache lines of its own: it writes `states` at every state.
struct alignas(64) Walker {
    Walk& walk;
    Packed best{};
    std::uint64_t states = 0;

    // The states from the task's start down to the one visited, one per placement, with the
    // children each still has to walk: those from `next` to `kept`.
    struct Frame {
        const Node* node;
        std::int32_t earned;
        Join* join;  // once a state below it was handed over
        const Node* open;
        std::uint8_t next;
        std::uint8_t kept;
    };
    std::array<Frame, 64> frames{};
    std::uint8_t task_placed = 0;
    Join* task_join = nullptr;

    // A visit whose value goes to its join instead of its caller.
    static constexpr std::int32_t reported = INT32_MIN;

    // The child after a placement `d` from `parent`: none when `d` places nothing, dropped
    // when its ceiling is at most the level (child.cap then bounds what it can earn). Only the
    // parts that the landing square can change are worked out again: the others keep their
    // parent's values, which still hold (no piece of theirs was placed, and with fewer empty
    // squares groups only lose empty neighbours and paths only get longer). The cheap caps
    // come first: what the parent's part and terms leave the kind placed, then the next
    // piece's landing squares; then the part of the kind placed, and the kinds beside the
    // landing square only when that does not already drop the child. The parent's part of the
    // kind placed held for every game from it, so less what this piece earned it holds for the
    // games through the child: the child keeps the lowest of what holds.
    Child child_of(const Node& parent, Direction d, Node& child) const {
        const std::size_t at = parent.packed.placed;
        const Bits taken = occupied(parent.packed);
        const std::int32_t square = landing_square(taken, parent.packed.cursor, d);
        if (square < 0) {
            return Child::none;
        }
        const auto kind = static_cast<std::size_t>(walk.queue[at]) & 3;
        const Bits empty = ~(taken | square_bit[static_cast<std::size_t>(square)]) & all_squares;
        // The kind's groups are made for the child only once the cheap caps have kept it.
        const std::int32_t size =
            joined_size(parent.groups[kind], parent.packed.kinds[kind], square);
        place_on(parent.packed, d, walk.queue[at], square, size, child.packed);
        const std::int32_t earned = child.packed.score - parent.packed.score;
        child.counts = parent.counts;
        --child.counts[kind];
        child.parts = parent.parts;
        child.sums = parent.sums;
        child.firsts = parent.firsts;
        child.sizes = parent.sizes;
        child.capped_to = parent.capped_to;
        const std::int32_t level = walk.level.load(std::memory_order_relaxed);
        // The next piece, when it is looked at: its kind and the most it can earn.
        const bool capping = walk.parts.next && at + 1 < walk.queue.size();
        const std::size_t next = capping ? static_cast<std::size_t>(walk.queue[at + 1]) & 3 : 4;
        std::int32_t next_earns = INT32_MAX;
        std::int32_t alone_upto = 0;  // its kind's pieces after it capped by alone_after_next
        // The next piece's caps on its kind's sum, put back after the sum is worked out again.
        const auto cap_next_kind = [&] {
            cap_first(child, next, next_earns);
            cap_after_alone(child, next, alone_upto);
        };
        const auto settle = [&] {
            child.cap = sum_of(child.parts);
            return child.ceiling() <= level;
        };
        // Works out the part of kind k again from its joins, walked again where the landing
        // may have changed them, and whether that drops the child; `before` is the parent's,
        // still a ceiling.
        const Bits filled = square_bit[static_cast<std::size_t>(square)];
        std::uint32_t walked = 0;  // the kinds whose joins are walked for the child's board
        const auto work_out = [&](std::size_t k, std::int32_t before) {
            LiveGroups& groups = child.groups[k];
            walk_joins(groups, filled, empty, child.counts[k]);
            walked |= 1u << k;
            // A kind beside the landing whose groups kept their joins keeps its part as well.
            if (groups.part_pieces != child.counts[k]) {
                // A part that drops the child with the other parts as they are is not
                // tightened any further: it drops the child as it is.
                const std::int32_t low_enough =
                    level - child.packed.score - (sum_of(child.parts) - child.parts[k]);
                groups.part = kind_part(
                    groups, empty, child.counts[k], groups.part_first,
                    {.groups_apart = walk.parts.apart, .clusters_apart = walk.parts.clusters},
                    low_enough, &groups.part_sizes);
                groups.part_pieces = child.counts[k];
            }
            child.sums[k] = groups.part;
            child.firsts[k] = groups.part_first;
            child.sizes[k] = groups.part_sizes;
            child.capped_to[k] = 0;
            child.parts[k] = std::min(child.sums[k], before);
            if (k == next) {
                cap_next_kind();
            }
            return settle();
        };
        // The next piece's squares cost less than a part. When it is of another kind, its
        // kind's sum and first term are still the parent's, and with the part of the kind
        // placed held as below they drop about one child in four before that part is worked
        // out. (The groups are the parent's: one that the landing shut in has no empty square
        // beside it, so no landing square joins it.)
        // A lone landing's walk costs more than the caps before it, and is taken only when they
        // keep the child: a dropped child's ceiling need only be at most the level.
        const auto cap_next = [&](const LiveGroups& groups) {
            Bits landings = 0;
            next_earns = most_next_earns(child.packed, next, groups, landings);
            cap_next_kind();
            const bool dropped = settle();
            if (dropped || next_earns != 1 || !walk.parts.alone) {
                return dropped;
            }
            alone_upto = alone_after_next(landings, groups, empty, child.counts[next]);
            cap_after_alone(child, next, alone_upto);
            return settle();
        };
        // What the kind placed can still earn, before its part is worked out again: its
        // parent's part less what this piece earned (tightening), and its parent's sum less the
        // first term. That sum is one ceiling for each piece of the kind still to come from the
        // parent, each holding for every game from it; the first term was this piece's, so the
        // others hold for the pieces after it in every game through the child, capped further
        // when this piece landed alone.
        std::int32_t held = walk.parts.tighten ? parent.parts[kind] - earned : INT32_MAX;
        if (walk.parts.rest) {
            const std::int32_t rest = parent.sums[kind] - parent.firsts[kind];
            held = std::min(held, rest);
            child.parts[kind] = held;
            if (settle()) {
                return Child::dropped;
            }
            if (walk.parts.alone && earned == 1) {
                held = std::min(held, rest - landed_alone_saving(parent, kind, square, empty));
                child.parts[kind] = held;
                if (settle()) {
                    return Child::dropped;
                }
            }
        }
        const bool next_first = capping && next != kind && held < INT32_MAX;
        if (next_first) {
            child.parts[kind] = held;
            if (cap_next(parent.groups[next])) {
                return Child::dropped;
            }
            if (walk.parts.pair && at + 2 < walk.queue.size() &&
                next_two_drop(parent, kind, square, size, next_earns, level, child)) {
                return Child::dropped;
            }
        }
        join_square(parent.groups[kind], square, empty, child.groups[kind]);
        if (work_out(kind, held)) {
            return Child::dropped;
        }
        // Most children that get this far are looked up: the memory is asked for while the
        // other parts are worked out.
        const bool looked_up = walk.table != nullptr && at - walk.first_placed < table_layers;
        if (looked_up) {
            walk.table->prefetch(child.packed);
        }
        // Otherwise the next piece's squares come before the kinds beside the landing.
        if (capping && !next_first &&
            cap_next(next == kind ? child.groups[kind] : parent.groups[next])) {
            return Child::dropped;
        }
        const Bits around = square_neighbours[static_cast<std::size_t>(square)];
        for (std::size_t k = 0; k < 4; ++k) {
            if (k == kind) {
                continue;
            }
            if ((child.packed.kinds[k] & around) == 0) {
                continue;  // its groups are copied below, if the child is kept
            }
            shut_beside(parent.groups[k], square, empty, child.groups[k]);
            if (work_out(k, walk.parts.tighten ? parent.parts[k] : INT32_MAX)) {
                return Child::dropped;
            }
        }
        // Only the states the ceiling keeps are looked up: most are dropped, and cheaper so.
        if (looked_up) {
            child.cap = std::min(child.cap, walk.table->ceiling_of(child.packed));
            if (child.ceiling() <= level) {
                return Child::dropped;
            }
        }
        // The child is walked: every kind's groups must hold for its board, and their joins
        // once they are walked.
        for (std::size_t k = 0; k < 4; ++k) {
            if ((walked & 1u << k) == 0) {
                copy_groups(parent.groups[k], child.groups[k]);
                walk_later(child.groups[k], filled);
            }
        }
        return Child::open;
    }

    // Whether the next two pieces, taken together, drop `child`, kept by the caps before: its
    // piece, of `kind`, landed on `square` in a group of `size`, and the next piece earns at most
    // `next_earns`; states at most `level` are dropped. The kind placed still has its parent's sum,
    // so when the piece after next is of that kind, it is the parent's second piece of it. When
    // they drop the child, its ceiling is at most the level.
    //
    // Why it holds. Each kind's sum is one term for each of its pieces to come, each holding for
    // every game through the child; so the two kinds' parts together are at most their sums less
    // the terms of the next two pieces, plus what those two pieces earn, which is at most the
    // most that any placing of the one and then the other earns (next_two_earn_at_most).
    bool next_two_drop(const Node& parent, std::size_t kind, std::int32_t square, std::int32_t size,
                       std::int32_t next_earns, std::int32_t level, Node& child) const {
        const std::size_t at = parent.packed.placed;
        const auto next = static_cast<std::size_t>(walk.queue[at + 1]) & 3;
        const auto after = static_cast<std::size_t>(walk.queue[at + 2]) & 3;
        // The two kinds' parts, and their sums' terms other than the two pieces'.
        std::int32_t parts = child.parts[next];
        std::int32_t terms = child.sums[next] - child.firsts[next];
        KindSquares second{&parent.groups[after], child.packed.kinds[after]};
        std::int32_t second_most = 0;  // the after-next piece's term
        if (after == next) {
            second_most = second_term(child, next);
        } else if (after == kind) {
            parts += child.parts[kind];
            second_most = second_term(parent, kind);
            terms += parent.sums[kind] - parent.firsts[kind];
            second = {&parent.groups[kind], parent.packed.kinds[kind], square, size};
        } else {
            parts += child.parts[after];
            second_most = child.firsts[after];
            terms += child.sums[after];
        }
        terms -= second_most;
        const std::int32_t limit =
            level - child.packed.score - (sum_of(child.parts) - parts) - terms;
        // The next piece alone can earn next_earns, and the one after it never less than nothing.
        if (limit < next_earns) {
            return false;
        }
        const KindSquares first{&parent.groups[next], child.packed.kinds[next]};
        if (!next_two_earn_at_most(child.packed, first, second, after == next, second_most,
                                   limit)) {
            return false;
        }
        child.cap = std::min(child.cap, level - child.packed.score);
        return true;
    }

    void note_best(const Packed& p) {
        best = p;
        if (!walk.parts.raise) {
            return;
        }
        std::int32_t level = walk.level.load();
        while (p.score > level && !walk.level.compare_exchange_weak(level, p.score)) {
        }
    }

    // The frame whose children are handed over to a hungry thread: the one nearest the
    // task's start with a child not yet begun, since the walks below it are the longest, and
    // only where enough pieces are still to come. None (-1) when no frame down to `depth` has.
    int spare_frame(std::size_t depth) const {
        for (std::size_t k = 0; k <= depth; ++k) {
            const Frame& f = frames[k];
            if (walk.queue.size() - f.node->packed.placed < share_from) {
                return -1;  // every frame below has fewer pieces to come
            }
            if (std::max<std::uint8_t>(f.next, 1) < f.kept) {
                return static_cast<int>(k);
            }
        }
        return -1;
    }

    bool learns(const Node& n) const {
        return walk.table != nullptr && n.packed.placed - walk.first_placed < table_layers;
    }

    // The join of the state `depth` placements below the task's start, and of every state
    // above it, made where missing (under the walk's mutex).
    Join* join_at(std::size_t depth) {
        for (std::size_t k = 0; k <= depth; ++k) {
            Frame& f = frames[k];
            if (f.join != nullptr) {
                continue;
            }
            Join& j = walk.joins.emplace_back();
            j.packed = f.node->packed;
            j.cap = f.node->cap;
            j.earned = f.earned;
            // The task's own join already counts the task.
            j.parent = k == 0 ? task_join : frames[k - 1].join;
            if (k > 0) {
                j.parent->pending.fetch_add(1);
            }
            f.join = &j;
        }
        return frames[depth].join;
    }

    // Hands the children of the frame `depth` below the task's start that this thread has
    // not begun over to the pool (all but the first, when it has begun none). With
    // `only_if_hungry`, only while some idle thread still waits for one, which another busy thread
    // may have answered first.
    void hand_over(std::size_t depth, bool only_if_hungry) {
        Frame& f = frames[depth];
        const std::uint8_t from = std::max<std::uint8_t>(f.next, 1);
        const Node& n = *f.node;
        std::size_t handed = 0;
        {
            const std::lock_guard lock(walk.mutex);
            if (only_if_hungry && walk.hungry.load(std::memory_order_relaxed) == 0) {
                return;
            }
            handed = f.kept - from;
            Join* join = nullptr;
            if (learns(n)) {
                join = join_at(depth);
                join->pending.fetch_add(static_cast<std::uint32_t>(handed));
            }
            for (std::uint8_t i = from; i < f.kept; ++i) {
                walk.tasks.push_back({f.open[i], join, f.open[i].packed.score - n.packed.score});
            }
            f.kept = from;
            walk.count_hungry();
        }
        for (std::size_t i = 0; i < handed; ++i) {
            walk.handed.notify_one();
        }
    }

    // Gives `value`, a ceiling on what some of the games from the join's state earn from it,
    // to the join; the last report learns the state's ceiling and reports it to its parent.
    void report(Join* j, std::int32_t value, std::uint64_t work) {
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
            if (work >= learn_from && !walk.abort.load(std::memory_order_relaxed)) {
                walk.table->learn(j->packed, ceiling, work);
            }
            value = j->earned + ceiling;
            j = j->parent;
        }
    }

    // Walks every game from `n` (whose piece scored `earned`) and returns a ceiling on what
    // they earn from `n` on: the highest over its children of what the child earned plus the
    // child's ceiling (its walk's, or its own when dropped), and never above `n`'s own. Where
    // children of `n` or below it were handed over with a join, the ceiling goes to `n`'s join
    // instead, and the visit returns `reported`.
    std::int32_t visit(const Node& n, std::int32_t earned) {
        if ((++states & 4095) == 0) {
            if (walk.control.telemetry != nullptr) {
                walk.control.telemetry->states.fetch_add(4096, std::memory_order_relaxed);
            }
            if (walk.control.should_stop()) {
                walk.abort.store(true);
            }
        }
        if (walk.abort.load(std::memory_order_relaxed)) {
            return n.cap;
        }
        if (n.packed.score > best.score) {
            note_best(n.packed);
        }
        if (n.packed.placed == walk.queue.size()) {
            return 0;  // every piece placed
        }
        const std::uint64_t before = states;
        const std::size_t depth = n.packed.placed - task_placed;
        Frame& frame = frames[depth];
        std::array<Node, 4> open;
        std::size_t opened = 0;
        std::int32_t most = 0;  // a state where no move places anything earns nothing more
        for (const Direction d : all_directions) {
            Node& child = open[opened];
            switch (child_of(n, d, child)) {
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
        frame = {&n, earned, nullptr, open.data(), 0, static_cast<std::uint8_t>(opened)};
        if (!walk.parts.share) {
            // The fixed first split: every child but the first of the first layers.
            if (opened > 1 && n.packed.placed - walk.first_placed < fixed_split_layers) {
                hand_over(depth, false);
            }
        } else if (walk.hungry.load(std::memory_order_relaxed) != 0) {
            if (const int k = spare_frame(depth); k >= 0) {
                hand_over(static_cast<std::size_t>(k), true);
            }
        }
        // Walks below may hand this state's later children over: `kept` is read afresh.
        while (frame.next < frame.kept) {
            const Node& child = open[frame.next++];
            const std::int32_t gained = child.packed.score - n.packed.score;
            const std::int32_t future = visit(child, gained);
            if (future != reported) {
                most = std::max(most, gained + future);
            }
        }
        if (frame.join != nullptr) {
            report(frame.join, most, states - before);
            return reported;
        }
        if (frame.kept < opened) {
            return n.cap;  // the children handed over answer to nobody: n's own ceiling stands
        }
        most = std::min(most, n.cap);
        if (walk.table != nullptr && n.packed.placed - walk.first_placed < table_layers &&
            states - before >= learn_from && !walk.abort.load(std::memory_order_relaxed)) {
            walk.table->learn(n.packed, most, states - before);
        }
        return most;
    }

    // Takes handed-over states until every serving thread is idle with nothing left to take:
    // work only comes from busy threads, so none can come any more.
    void serve() {
        std::unique_lock lock(walk.mutex);
        ++walk.serving;
        for (;;) {
            if (!walk.tasks.empty()) {
                const Task task = walk.tasks.back();
                walk.tasks.pop_back();
                walk.count_hungry();
                lock.unlock();
                try {
                    task_placed = task.node.packed.placed;
                    task_join = task.join;
                    const std::uint64_t before = states;
                    const std::int32_t future = visit(task.node, task.earned);
                    if (future != reported && task.join != nullptr) {
                        report(task.join, task.earned + future, states - before);
                    }
                } catch (...) {
                    // Memory ran out: the walk proves nothing now, and the others must not
                    // wait for this thread.
                    lock.lock();
                    walk.abort.store(true);
                    --walk.serving;
                    if (walk.tasks.empty() && walk.idle == walk.serving) {
                        walk.finished = true;
                    }
                    walk.handed.notify_all();
                    throw;
                }
                lock.lock();
                continue;
            }
            if (walk.finished) {
                return;
            }
            if (walk.idle + 1 == walk.serving) {
                walk.finished = true;
                walk.handed.notify_all();
                return;
            }
            ++walk.idle;
            walk.count_hungry();
            walk.handed.wait(lock, [this] { return !walk.tasks.empty() || walk.finished; });
            --walk.idle;
            walk.count_hungry();
        }
    }
};

}  // namespace
Proof prove_at_most(const GameState& start, std::int32_t target, unsigned threads,
                    const Control& control, ProofTable* table, const ProofParts& parts) {
    threads = std::max(1u, threads);
    Proof proof;
    Node root = root_node(start, parts);
    proof.best = root.packed;
    if (control.should_stop()) {
        return proof;  // asked to stop before it began: nothing proven
    }
    std::unique_ptr<ProofTable> own;
    if (parts.table && table == nullptr) {
        own = std::make_unique<ProofTable>(table_size_for(start));
        table = own.get();
    }
    if (!parts.table) {
        table = nullptr;
    }
    if (table != nullptr) {
        table->prepare(start);
        root.cap = std::min(root.cap, table->ceiling_of(root.packed));  // no sum: may be INT32_MAX
    }
    if (root.ceiling() <= target) {
        proof.done = true;
        proof.bound = std::max(target, root.packed.score);
        return proof;
    }
    Walk walk{.queue = std::span<const Cell>(start.queue),
              .table = table,
              .parts = parts,
              .first_placed = root.packed.placed,
              .control = control,
              .level{target}};
    walk.tasks.push_back({root, nullptr, 0});
    std::vector<Walker> walkers(threads, Walker{walk});
    run_threads(
        threads, [&](unsigned t) { walkers[t].serve(); }, &walk.abort);
    for (const Walker& w : walkers) {
        proof.states += w.states;
        if (w.best.score > proof.best.score) {
            proof.best = w.best;
        }
    }
    proof.done = !walk.abort.load();
    proof.bound = std::max(target, proof.best.score);
    return proof;
}

}  // namespace vantu::solve
