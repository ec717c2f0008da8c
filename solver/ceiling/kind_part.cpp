// A kind's part: the terms piece by piece, the groups each piece can reach tabulated by their
// joins, and a closed form once nothing more joins.
#include "solver/ceiling/kind_part.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "game/rules.hpp"
#include "solver/ceiling/clusters.hpp"
#include "solver/ceiling/groups_apart.hpp"
#include "solver/ceiling/touch_limit.hpp"

namespace vantu::solve {

namespace {

// The points of pieces q = first .. last, each in a group of q + m squares: a sum of evenly
// spaced terms, the count times the mean of the first and the last (an even sum).
std::int32_t sum_over_pieces(std::int32_t first, std::int32_t last, std::int32_t m) {
    if (last < first) {
        return 0;
    }
    const std::int32_t count = last - first + 1;
    return count * (group_score(first + m) + group_score(last + m)) / 2;
}

// One part worked out, piece by piece.
class PartSum {
  public:
    PartSum(const LiveGroups& groups, std::int32_t pieces, const PartRules& rules,
            FirstSizes* first_sizes)
        : groups_(groups),
          pieces_(pieces),
          rules_(rules),
          first_sizes_(first_sizes),
          count_(static_cast<std::int32_t>(groups.count)),
          largest_(groups.count > 0 ? groups.all[0].size : 0) {}

    std::int32_t total(Bits empty, std::int32_t low_enough);
    std::int32_t first_term() const { return first_term_; }

  private:
    // The squares of the groups that piece p can join first, by p: a short table (clearing a
    // long one at every state costs more than the rest), the groups beyond it looked up.
    static constexpr std::int32_t near = 16;
    using Table = std::array<std::int32_t, near>;

    void tabulate();
    std::int32_t at_piece(const Table& table, bool sizes, std::int32_t piece) const;
    std::int32_t joined_at(std::int32_t piece);
    std::int32_t term(std::int32_t piece, std::int32_t joined);
    bool steady(std::int32_t piece) const;
    void note_steady_sizes(std::int32_t piece, std::int32_t joined);
    std::int32_t capped_by_clusters(Bits empty, std::int32_t total);

    const LiveGroups& groups_;
    const std::int32_t pieces_;
    const PartRules& rules_;
    FirstSizes* const first_sizes_;
    const std::int32_t count_;
    const std::int32_t largest_;
    std::int32_t first_term_ = 0;
    Table ready_at_{};  // the squares of the groups each piece can join first
    Table take_at_{};   // and the pieces of their own they take
    std::int32_t last_joining_ = 0;
    std::int32_t all_take_ = 0;  // by every group that can be joined
    std::int32_t ready_ = 0;     // the squares joinable by now
    std::int32_t take_ = 0;      // and the pieces of their own they take
    bool knapsack_ = false;
    GroupsApart apart_;
    std::int32_t added_ = 0;  // the J whose groups are in the knapsack: up to this
    // The squares joined by each piece, kept for the clusters to cap: up to `steady_at_`, after
    // which they stay as they are.
    std::array<std::int32_t, 64> joined_by_;  // from 1 on: written before it is read
    std::int32_t steady_at_ = 0;
};

void PartSum::tabulate() {
    if (count_ < 2) {
        return;
    }
    std::uint64_t odd = 0;
    for (std::size_t g = 0; g < groups_.count; ++g) {
        const std::int32_t joins = groups_.all[g].joins;
        if (joins > pieces_) {
            continue;
        }
        const auto at = static_cast<std::size_t>(std::min(joins, near - 1));
        ready_at_[at] += joins < near ? groups_.all[g].size : 0;
        last_joining_ = std::max(last_joining_, joins);
        // (Beyond 63 pieces, every group of an odd J counted as the first: more, not less.)
        const auto bit = joins < 64 ? std::uint64_t{1} << joins : 0;
        const bool first_of_odd = joins % 2 == 1 && (odd & bit) == 0;
        odd |= joins % 2 == 1 ? bit : 0;
        const std::int32_t own = own_pieces(joins, first_of_odd);
        take_at_[at] += joins < near ? own : 0;
        all_take_ += own;
    }
}

std::int32_t PartSum::at_piece(const Table& table, bool sizes, std::int32_t piece) const {
    if (piece < near) {
        return table[static_cast<std::size_t>(piece)];
    }
    std::int32_t sum = 0;  // the far ones, rare: looked up
    bool odd_seen = false;
    for (std::size_t g = 0; g < groups_.count; ++g) {
        if (groups_.all[g].joins == piece) {
            sum += sizes ? groups_.all[g].size : own_pieces(piece, !odd_seen);
            odd_seen = true;
        }
    }
    return sum;
}

// The squares of live groups that the group of piece `piece` can take in.
std::int32_t PartSum::joined_at(std::int32_t piece) {
    if (count_ >= 2) {
        ready_ += at_piece(ready_at_, true, piece);
        take_ += at_piece(take_at_, false, piece);
    }
    // Pieces 1 to `piece` of this kind touch at most 3 piece + 1 groups between them: the
    // largest that many of those that can be joined by now, all of them when room allows.
    std::int32_t joined = ready_;
    if (rules_.touch_limit && most_groups_touched(piece) < count_) {
        joined = largest_touched(groups_, piece);
    }
    // And when they take more pieces of their own than there are, only the best that fit.
    if (knapsack_ && (take_ > piece || added_ > 0)) {
        if (added_ == 0) {
            apart_.clear(pieces_);
        }
        for (; added_ < piece; ++added_) {
            const std::int32_t joins = added_ + 1;
            if (joins >= near || ready_at_[static_cast<std::size_t>(joins)] > 0) {
                apart_.add(groups_, joins);
            }
        }
        if (take_ > piece) {
            joined = std::min(joined, apart_.within(piece));
        }
    }
    return joined;
}

// The term of a piece whose group joins that many squares of live groups.
std::int32_t PartSum::term(std::int32_t piece, std::int32_t joined) {
    const std::int32_t n = piece + std::max(largest_, joined);
    if (piece == 1) {
        first_term_ = group_score(n);
    }
    if (first_sizes_ != nullptr && piece <= static_cast<std::int32_t>(first_sizes_->size())) {
        (*first_sizes_)[static_cast<std::size_t>(piece - 1)] = static_cast<std::uint8_t>(n);
    }
    return group_score(n);
}

// Whether nothing joins after `piece` any more, and every group fits in the pieces and the
// room: each later piece adds one to n.
bool PartSum::steady(std::int32_t piece) const {
    return piece >= last_joining_ && (!rules_.groups_apart || piece >= all_take_) &&
           (!rules_.touch_limit || most_groups_touched(piece) >= count_);
}

void PartSum::note_steady_sizes(std::int32_t piece, std::int32_t joined) {
    if (first_sizes_ == nullptr) {
        return;
    }
    const auto last = std::min(pieces_, static_cast<std::int32_t>(first_sizes_->size()));
    for (std::int32_t later = piece + 1; later <= last; ++later) {
        (*first_sizes_)[static_cast<std::size_t>(later - 1)] =
            static_cast<std::uint8_t>(later + std::max(largest_, joined));
    }
}

std::int32_t PartSum::total(Bits empty, std::int32_t low_enough) {
    tabulate();
    // Most parts never need the knapsack: it is laid out at the first piece that does.
    knapsack_ = rules_.groups_apart && count_ >= 2 && pieces_ < 64 && all_take_ > 1;
    steady_at_ = pieces_;
    std::int32_t total = 0;
    for (std::int32_t piece = 1; piece <= pieces_; ++piece) {
        const std::int32_t joined = joined_at(piece);
        if (piece < 64) {
            joined_by_[static_cast<std::size_t>(piece)] = joined;
        }
        total += term(piece, joined);
        if (steady(piece)) {
            total += sum_over_pieces(piece + 1, pieces_, std::max(largest_, joined));
            note_steady_sizes(piece, joined);
            steady_at_ = piece;
            break;
        }
    }
    // Clusters of near groups may leave a piece's group fewer squares still: worth the walks only
    // when the part is not low enough as it is, and when some piece joins more squares than the
    // largest group (every cluster's ceiling is at least that).
    if (!rules_.groups_apart || !rules_.clusters_apart || total <= low_enough || pieces_ >= 64 ||
        joined_by_[static_cast<std::size_t>(steady_at_)] <= largest_) {
        return total;
    }
    return capped_by_clusters(empty, total);
}

std::int32_t PartSum::capped_by_clusters(Bits empty, std::int32_t total) {
    std::fill(joined_by_.begin() + steady_at_ + 1, joined_by_.begin() + pieces_ + 1,
              joined_by_[static_cast<std::size_t>(steady_at_)]);
    std::array<std::int32_t, 64> most;
    if (!cluster_ceilings(groups_, empty, pieces_, joined_by_, most)) {
        return total;
    }
    std::int32_t capped = 0;
    for (std::int32_t piece = 1; piece <= pieces_; ++piece) {
        const auto at = static_cast<std::size_t>(piece);
        capped += term(piece, std::min(joined_by_[at], most[at]));
    }
    return capped;
}

}  // namespace

std::int32_t kind_part(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                       std::int32_t& first_term, const PartRules& rules, std::int32_t low_enough,
                       FirstSizes* first_sizes) {
    if (first_sizes != nullptr) {
        first_sizes->fill(0);
    }
    if (pieces == 0) {
        first_term = 0;
        return 0;
    }
    PartSum sum(groups, pieces, rules, first_sizes);
    const std::int32_t total = sum.total(empty, low_enough);
    first_term = sum.first_term();
    return total;
}

}  // namespace vantu::solve
