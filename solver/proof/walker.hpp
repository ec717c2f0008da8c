// The proof's walk on several threads: what the threads share, the states handed from busy
// threads to idle ones, and one thread's depth-first walk.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "solver/core/control.hpp"
#include "solver/core/packed.hpp"
#include "solver/proof/child.hpp"
#include "solver/proof/node.hpp"
#include "solver/proof/table.hpp"

namespace vantu::solve {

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
    ChildContext context;  // the queue, the rules, the table (learnt into as well)
    ProofTable* table;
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

// One thread's walk, on cache lines of its own: it writes `states` at every state.
class alignas(64) Walker {
  public:
    explicit Walker(Walk& walk) : walk_(walk) {}

    // Takes handed-over states until every serving thread is idle with nothing left to take:
    // work only comes from busy threads, so none can come any more.
    void serve();

    const Packed& best() const { return best_; }
    std::uint64_t states() const { return states_; }

  private:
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

    // A visit whose value goes to its join instead of its caller.
    static constexpr std::int32_t reported = INT32_MIN;

    void run_task(const Task& task);
    std::int32_t visit(const Node& n, std::int32_t earned);
    [[gnu::always_inline]] bool count_state();
    [[gnu::always_inline]] std::int32_t open_children(const Node& n, std::array<Node, 4>& open,
                                                      std::size_t& opened);
    [[gnu::always_inline]] void share(std::size_t depth, const Node& n, std::size_t opened);
    std::int32_t finish(const Node& n, const Frame& frame, std::size_t opened, std::int32_t most,
                        std::uint64_t before);
    void note_best(const Packed& p);
    int spare_frame(std::size_t depth) const;
    bool learns(const Node& n) const;
    Join* join_at(std::size_t depth);
    void hand_over(std::size_t depth, bool only_if_hungry);
    void report(Join* j, std::int32_t value, std::uint64_t work);

    Walk& walk_;
    Packed best_{};
    std::uint64_t states_ = 0;
    std::array<Frame, 64> frames_{};
    std::uint8_t task_placed_ = 0;
    Join* task_join_ = nullptr;
};

}  // namespace vantu::solve
