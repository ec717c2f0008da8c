// The proven ceiling on future points, and the beam's estimate of a position's promise.
#include "solver/outlook.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "solver/clusters.hpp"
#include "solver/empty_steps.hpp"
#include "solver/groups.hpp"

namespace vantu::solve {

namespace {

std::array<std::int32_t, 4> counts_of(std::span<const Cell> rest) {
    std::array<std::int32_t, 4> counts{};
    for (const Cell c : rest) {
        ++counts[static_cast<std::size_t>(c) & 3];
    }
    return counts;
}

}  // namespace

namespace {

// The sum of 10 (q + m) - 9 over the pieces q = first .. last.
std::int32_t sum_over_pieces(std::int32_t first, std::int32_t last, std::int32_t m) {
    if (last < first) {
        return 0;
    }
    const std::int32_t count = last - first + 1;
    return 10 * (count * (first + last) / 2) + (10 * m - 9) * count;
}

// The groups a piece's group may hold, by the pieces of their own they take (see
// future_bound): J / 2 for a group whose nearest other group is J empty squares away, and one
// more for one of the groups of each odd J held. A knapsack, small enough to solve exactly: the
// most squares of groups that take at most c pieces, for every c, the groups of one J added at
// a time, in the order of J, so that it serves every piece in turn.
class JoinedGroups {
  public:
    // Empty, for at most `pieces` pieces.
    void clear(std::int32_t pieces) {
        most_ = static_cast<std::size_t>(pieces);
        std::fill(best_.begin(), best_.begin() + static_cast<std::ptrdiff_t>(most_) + 1, 0);
    }

    // Adds the groups of `groups` whose J is `joins`.
    void add(const LiveGroups& groups, std::int32_t joins) {
        const auto own = static_cast<std::size_t>(joins / 2);
        if (joins % 2 == 0) {
            for (std::uint32_t g = 0; g < groups.count; ++g) {
                if (groups.all[g].joins == joins) {
                    take(best_, own, groups.all[g].size);
                }
            }
            return;
        }
        // Some of them, one piece spent first for all; or none of them, as before.
        Best with;
        with[0] = none;
        for (std::size_t c = 1; c <= most_; ++c) {
            with[c] = best_[c - 1];
        }
        for (std::uint32_t g = 0; g < groups.count; ++g) {
            if (groups.all[g].joins == joins) {
                take(with, own, groups.all[g].size);
            }
        }
        for (std::size_t c = 0; c <= most_; ++c) {
            best_[c] = std::max(best_[c], with[c]);
        }
    }

    // The most squares of the groups added that take at most `pieces` pieces.
    std::int32_t within(std::int32_t pieces) const {
        return best_[static_cast<std::size_t>(pieces)];
    }

  private:
    using Best = std::array<std::int32_t, 64>;
    static constexpr std::int32_t none = -100'000;

    void take(Best& into, std::size_t own, std::int32_t size) const {
        for (std::size_t c = most_ + 1; c-- > own;) {
            into[c] = std::max(into[c], into[c - own] + size);
        }
    }

    std::size_t most_ = 0;
    Best best_;
};

}  // namespace

std::int32_t kind_part(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                       std::int32_t& first_term, bool apart, bool clusters, std::int32_t low_enough,
                       FirstSizes* first_sizes) {
    if (first_sizes != nullptr) {
        first_sizes->fill(0);
    }
    if (pieces == 0) {
        first_term = 0;
        return 0;
    }
    const auto count = static_cast<std::int32_t>(groups.count);
    const std::int32_t largest = count > 0 ? groups.all[0].size : 0;
    // The squares of the groups that piece p can join first, by p: a short table (clearing a
    // long one at every state costs more than the rest), the groups beyond it looked up; and
    // the pieces of their own the groups take, by the J they join at.
    constexpr std::int32_t near = 16;
    std::array<std::int32_t, near> ready_at{};
    std::array<std::int32_t, near> take_at{};
    std::int32_t last_joining = 0;
    std::int32_t all_take = 0;  // by every group that can be joined
    if (count >= 2) {
        std::uint64_t odd = 0;
        for (std::size_t g = 0; g < groups.count; ++g) {
            const std::int32_t joins = groups.all[g].joins;
            if (joins > pieces) {
                continue;
            }
            const auto at = static_cast<std::size_t>(std::min(joins, near - 1));
            ready_at[at] += joins < near ? groups.all[g].size : 0;
            last_joining = std::max(last_joining, joins);
            // (Beyond 63 pieces, every group of an odd J counted as the first: more, not less.)
            const auto bit = joins < 64 ? std::uint64_t{1} << joins : 0;
            const bool first_of_odd = joins % 2 == 1 && (odd & bit) == 0;
            odd |= joins % 2 == 1 ? bit : 0;
            const std::int32_t own = joins / 2 + (first_of_odd ? 1 : 0);
            take_at[at] += joins < near ? own : 0;
            all_take += own;
        }
    }
    // Most parts never need the knapsack: it is laid out at the first piece that does.
    const bool knapsack = apart && count >= 2 && pieces < 64 && all_take > 1;
    JoinedGroups joined_groups;
    std::int32_t added = 0;  // the J whose groups are in the knapsack: up to this
    const auto at_piece = [&](const std::array<std::int32_t, near>& table, bool sizes,
                              std::int32_t piece) {
        if (piece < near) {
            return table[static_cast<std::size_t>(piece)];
        }
        std::int32_t sum = 0;  // the far ones, rare: looked up
        bool odd_seen = false;
        for (std::size_t g = 0; g < groups.count; ++g) {
            if (groups.all[g].joins == piece) {
                sum += sizes ? groups.all[g].size : piece / 2 + (piece % 2 == 1 && !odd_seen);
                odd_seen = true;
            }
        }
        return sum;
    };
    // The squares joined by each piece, kept for the clusters to cap: up to `steady`, after
    // which they stay as they are.
    std::array<std::int32_t, 64> joined_by;  // from 1 on: written before it is read
    std::int32_t steady = pieces;
    // The term of a piece whose group joins that many squares of live groups.
    const auto term = [&](std::int32_t piece, std::int32_t joined) {
        const std::int32_t n = piece + std::max(largest, joined);
        if (piece == 1) {
            first_term = 10 * n - 9;
        }
        if (first_sizes != nullptr && piece <= static_cast<std::int32_t>(first_sizes->size())) {
            (*first_sizes)[static_cast<std::size_t>(piece - 1)] = static_cast<std::uint8_t>(n);
        }
        return 10 * n - 9;
    };
    std::int32_t total = 0;
    std::int32_t ready = 0;
    std::int32_t take = 0;  // by the groups joinable by now
    for (std::int32_t piece = 1; piece <= pieces; ++piece) {
        if (count >= 2) {
            ready += at_piece(ready_at, true, piece);
            take += at_piece(take_at, false, piece);
        }
        // Pieces 1 to `piece` of this kind touch at most 3 piece + 1 groups between them: the
        // largest that many of those that can be joined by now, all of them when room allows.
        std::int32_t joined = ready;
        if (3 * piece + 1 < count) {
            joined = 0;
            std::int32_t room = 3 * piece + 1;
            for (std::size_t g = 0; g < groups.count && room > 0; ++g) {
                if (groups.all[g].joins <= piece) {
                    joined += groups.all[g].size;
                    --room;
                }
            }
        }
        // And when they take more pieces of their own than there are, only the best that fit.
        if (knapsack && (take > piece || added > 0)) {
            if (added == 0) {
                joined_groups.clear(pieces);
            }
            for (; added < piece; ++added) {
                const std::int32_t joins = added + 1;
                if (joins >= near || ready_at[static_cast<std::size_t>(joins)] > 0) {
                    joined_groups.add(groups, joins);
                }
            }
            if (take > piece) {
                joined = std::min(joined, joined_groups.within(piece));
            }
        }
        if (piece < 64) {
            joined_by[static_cast<std::size_t>(piece)] = joined;
        }
        total += term(piece, joined);
        if (piece >= last_joining && (!apart || piece >= all_take) && 3 * piece + 1 >= count) {
            // Nothing joins any more, and every group fits in the pieces and the room: each
            // later piece adds one to n.
            total += sum_over_pieces(piece + 1, pieces, std::max(largest, joined));
            if (first_sizes != nullptr) {
                const auto last = std::min(pieces, static_cast<std::int32_t>(first_sizes->size()));
                for (std::int32_t later = piece + 1; later <= last; ++later) {
                    (*first_sizes)[static_cast<std::size_t>(later - 1)] =
                        static_cast<std::uint8_t>(later + std::max(largest, joined));
                }
            }
            steady = piece;
            break;
        }
    }
    // Clusters of near groups may leave a piece's group fewer squares still: worth the walks only
    // when the part is not low enough as it is, and when some piece joins more squares than the
    // largest group (every cluster's ceiling is at least that).
    if (!apart || !clusters || total <= low_enough || pieces >= 64 ||
        joined_by[static_cast<std::size_t>(steady)] <= largest) {
        return total;
    }
    std::fill(joined_by.begin() + steady + 1, joined_by.begin() + pieces + 1,
              joined_by[static_cast<std::size_t>(steady)]);
    std::array<std::int32_t, 64> most;
    if (!cluster_ceilings(groups, empty, pieces, joined_by, most)) {
        return total;
    }
    total = 0;
    for (std::int32_t piece = 1; piece <= pieces; ++piece) {
        const auto at = static_cast<std::size_t>(piece);
        total += term(piece, std::min(joined_by[at], most[at]));
    }
    return total;
}

std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces, bool paths) {
    LiveGroups groups;
    find_live_groups(mine, empty, groups);
    if (paths) {
        walk_joins(groups, all_squares, empty, pieces);
    } else {
        for (std::uint32_t g = 0; g < groups.count; ++g) {
            groups.all[g].joins = 1;
        }
    }
    std::int32_t first_term = 0;
    return kind_part(groups, empty, pieces, first_term, paths, paths);
}

namespace {

std::int32_t sum_of_kinds(const Packed& p, std::span<const Cell> rest, bool paths) {
    const Bits empty = ~occupied(p) & all_squares;
    const std::array<std::int32_t, 4> counts = counts_of(rest);
    std::int32_t total = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        total += kind_bound(p.kinds[k], empty, counts[k], paths);
    }
    return total;
}

}  // namespace

std::int32_t future_bound(const Packed& p, std::span<const Cell> rest) {
    return sum_of_kinds(p, rest, true);
}

std::int32_t loose_bound(const Packed& p, std::span<const Cell> rest) {
    return sum_of_kinds(p, rest, false);
}

std::int32_t alone_after_next(Bits landings, const LiveGroups& mine, Bits empty,
                              std::int32_t pieces) {
    const std::int32_t last =
        std::min(pieces, static_cast<std::int32_t>(std::tuple_size_v<FirstSizes>));
    if (landings == 0 || mine.count == 0 || last < 2) {
        return 0;
    }
    const Bits start = neighbours(landings);
    Bits goal = 0;
    for (std::uint32_t g = 0; g < mine.count; ++g) {
        goal |= mine.all[g].around;
    }
    const Walked walk = walk_until(start & empty, goal, EmptySteps(empty), last);
    return walk.pieces > 0 ? walk.pieces : last;
}

std::int32_t alone_saving(const FirstSizes& sizes, std::int32_t upto) {
    if (upto < 2 || sizes[0] < 2) {
        return 0;
    }
    return 10 * (sizes[static_cast<std::size_t>(upto - 1)] - sizes[0]);
}

float potential(const Packed& p, std::span<const Cell> rest) {
    const Bits empty = ~occupied(p) & all_squares;
    const std::array<std::int32_t, 4> counts = counts_of(rest);
    float total = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (counts[k] == 0) {
            continue;
        }
        LiveGroups groups;
        find_live_groups(p.kinds[k], empty, groups);
        const std::int32_t largest = groups.count > 0 ? groups.all[0].size : 0;
        total += static_cast<float>(counts[k] * largest);
    }
    return total;
}

}  // namespace vantu::solve
