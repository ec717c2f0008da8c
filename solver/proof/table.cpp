// The table of learnt ceilings: two slots for each hash, read and written without locks.
#include "solver/proof/table.hpp"

#include <algorithm>

namespace vantu::solve {

unsigned table_size_for(const GameState& start) {
    return static_cast<unsigned>(std::min<std::size_t>(20, 10 + start.queue.size() / 2));
}

ProofTable::ProofTable(unsigned size_log2) : slots_(std::size_t{1} << size_log2) {}

ProofTable::Key ProofTable::key_of(const Packed& p) {
    // The taken squares and two planes of kind bits over them identify the board; the cursor
    // sits in the top bits of the taken squares, which are off the board.
    const Bits taken = occupied(p) | Bits{p.cursor} << 120;
    const Bits low_bit = p.kinds[1] | p.kinds[3];
    const Bits high_bit = p.kinds[2] | p.kinds[3];
    return {static_cast<std::uint64_t>(taken),    static_cast<std::uint64_t>(taken >> 64),
            static_cast<std::uint64_t>(low_bit),  static_cast<std::uint64_t>(low_bit >> 64),
            static_cast<std::uint64_t>(high_bit), static_cast<std::uint64_t>(high_bit >> 64)};
}

std::size_t ProofTable::index_of(const Packed& p) const {
    return static_cast<std::size_t>(position_hash(p)) & (slots_.size() - 2);
}

void ProofTable::clear() {
    for (Slot& s : slots_) {
        s.work.store(0, std::memory_order_relaxed);
    }
}

void ProofTable::prepare(const GameState& start) {
    std::int32_t taken = 0;
    for (const Square& s : start.board) {
        taken += s ? 1 : 0;
    }
    const auto ahead = static_cast<std::int32_t>(start.queue.size());
    const auto known = static_cast<std::int32_t>(queue_.size());
    if (taken_ >= 0) {
        // The same game: one queue is what is left of the other after the placements between.
        const std::int32_t placed = taken - taken_;
        if (placed >= 0 && placed <= known && placed + ahead == known &&
            std::equal(start.queue.begin(), start.queue.end(), queue_.begin() + placed)) {
            return;
        }
        if (placed < 0 && ahead + placed == known &&
            std::equal(queue_.begin(), queue_.end(), start.queue.begin() - placed)) {
            queue_ = start.queue;
            taken_ = taken;
            return;
        }
        clear();
    }
    queue_ = start.queue;
    taken_ = taken;
}

std::int32_t ProofTable::ceiling_at(const Packed& p, std::size_t at) const {
    const Key key = key_of(p);
    for (std::size_t i = at; i < at + 2; ++i) {
        const Slot& s = slots_[i];
        const std::uint32_t before = s.version.load(std::memory_order_acquire);
        if ((before & 1) != 0 || s.work.load(std::memory_order_relaxed) == 0) {
            continue;
        }
        bool same = true;
        for (std::size_t w = 0; w < key.size(); ++w) {
            same = same && s.key[w].load(std::memory_order_relaxed) == key[w];
        }
        const std::int32_t points = s.points.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (same && s.version.load(std::memory_order_relaxed) == before) {
            return points;
        }
    }
    return INT32_MAX;
}

void ProofTable::learn(const Packed& p, std::int32_t points, std::uint64_t work) {
    const Key key = key_of(p);
    const std::size_t at = index_of(p);
    // The slot of the same position if there is one, else the one whose walk was smaller.
    std::size_t chosen = at;
    std::uint64_t chosen_work = UINT64_MAX;
    for (std::size_t i = at; i < at + 2; ++i) {
        const Slot& s = slots_[i];
        bool same = true;
        for (std::size_t w = 0; w < key.size(); ++w) {
            same = same && s.key[w].load(std::memory_order_relaxed) == key[w];
        }
        const std::uint64_t w = s.work.load(std::memory_order_relaxed);
        if (same && w != 0) {
            chosen = i;
            chosen_work = 0;
            break;
        }
        if (w < chosen_work) {
            chosen = i;
            chosen_work = w;
        }
    }
    Slot& s = slots_[chosen];
    if (chosen_work != 0 && chosen_work > work) {
        return;  // both slots hold bigger walks
    }
    std::uint32_t version = s.version.load(std::memory_order_relaxed);
    if ((version & 1) != 0 ||
        !s.version.compare_exchange_strong(version, version + 1, std::memory_order_acquire)) {
        return;  // another thread writes it: this one is dropped, which only costs a walk
    }
    bool same = s.work.load(std::memory_order_relaxed) != 0;
    for (std::size_t w = 0; w < key.size(); ++w) {
        same = same && s.key[w].load(std::memory_order_relaxed) == key[w];
    }
    if (same) {
        // Both ceilings hold: keep the lower.
        points = std::min(points, s.points.load(std::memory_order_relaxed));
        work = std::max(work, s.work.load(std::memory_order_relaxed));
    }
    for (std::size_t w = 0; w < key.size(); ++w) {
        s.key[w].store(key[w], std::memory_order_relaxed);
    }
    s.points.store(points, std::memory_order_relaxed);
    s.work.store(std::max<std::uint64_t>(work, 1), std::memory_order_relaxed);
    s.version.store(version + 2, std::memory_order_release);
}

}  // namespace vantu::solve
