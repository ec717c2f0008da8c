// Clusters of live groups and what they leave a new group: sets of bits, walks and a knapsack.
#include "solver/ceiling/clusters.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "solver/core/empty_walk.hpp"

namespace vantu::solve {

namespace {

// A set of live groups, a bit for each place in LiveGroups::all (at most 60), and a set of
// clusters the same way: a handful of each, so sets of bits beat any union-find.
using Set = std::uint64_t;
static_assert(LiveGroups::most < 64);

constexpr Set bit_of(std::uint32_t i) {
    return Set{1} << i;
}

std::uint32_t lowest(Set s) {
    return static_cast<std::uint32_t>(std::countr_zero(s));
}

// One way of gathering, cluster by cluster.
struct Clusters {
    static constexpr std::int32_t unwalked = -1;
    std::uint32_t count = 0;
    std::int32_t largest = 0;                   // the most squares of a cluster
    std::array<Bits, LiveGroups::most> around;  // the neighbours of the cluster's groups
    std::array<std::int32_t, LiveGroups::most> size;
    // The pieces of its own the cluster takes (`unwalked` while its walk is still to come), and
    // the squares its walk covered up to the groups nearest to it (none when none is within the
    // pieces to come).
    std::array<std::int32_t, LiveGroups::most> own;
    std::array<Bits, LiveGroups::most> met;

    void add(Bits next_to, std::int32_t squares) {
        around[count] = next_to;
        size[count] = squares;
        own[count] = unwalked;
        largest = std::max(largest, squares);
        ++count;
    }
};

// A cluster of one group has its joins walked already.
void take_joins(const LiveGroup& g, std::int32_t pieces, Clusters& c) {
    const std::size_t x = c.count - 1;
    c.own[x] = pieces + 1;  // out of reach: never with another cluster
    c.met[x] = 0;
    if (g.joins <= pieces) {
        c.own[x] = g.joins / 2;
        c.met[x] = g.walked;
    }
}

// The first way: the groups that share an empty neighbour with another (joined by one piece).
// A group shares one with a cluster when it shares one with a group of it, so each cluster
// grows from its first group over the neighbours of all of its groups.
void gather_one_piece_apart(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                            Clusters& c) {
    Set one_apart = 0;  // the groups joined by one piece, not yet in a cluster
    for (std::uint32_t g = 0; g < groups.count; ++g) {
        one_apart |= groups.all[g].joins == 1 ? bit_of(g) : 0;
    }
    c.count = 0;
    c.largest = 0;
    Set gathered = 0;
    for (std::uint32_t g = 0; g < groups.count; ++g) {
        if ((gathered & bit_of(g)) != 0) {
            continue;
        }
        if ((one_apart & bit_of(g)) == 0) {
            c.add(groups.all[g].around, groups.all[g].size);
            take_joins(groups.all[g], pieces, c);
            continue;
        }
        one_apart &= ~bit_of(g);
        Set in = bit_of(g);
        Bits around = groups.all[g].around;
        std::int32_t size = groups.all[g].size;
        for (bool grew = true; grew;) {
            grew = false;
            for (Set left = one_apart; left != 0; left &= left - 1) {
                const LiveGroup& h = groups.all[lowest(left)];
                if ((h.around & around & empty) != 0) {
                    in |= left & (~left + 1);
                    around |= h.around;
                    size += h.size;
                    grew = true;
                }
            }
            one_apart &= ~in;
        }
        gathered |= in;
        c.add(around, size);
        if (in == bit_of(g)) {
            take_joins(groups.all[g], pieces, c);
        }
    }
}

// The next way: each cluster with every one nearest to it, the ones whose neighbours its walk
// met. Gathered so, the clusters do not depend on the order the groups are kept in. A cluster
// that gathers none keeps its walk: the same squares towards the same other groups. Returns
// whether the clusters that meet another within the pieces to come lie in more than one of
// the new clusters.
bool gather_nearest(const Clusters& from, Clusters& to) {
    std::array<Set, LiveGroups::most> nearest;
    std::fill(nearest.begin(), nearest.begin() + from.count, 0);
    Set reaching = 0;
    for (std::uint32_t x = 0; x < from.count; ++x) {
        if (from.met[x] == 0) {
            continue;
        }
        reaching |= bit_of(x);
        for (std::uint32_t y = 0; y < from.count; ++y) {
            if (y != x && (from.around[y] & from.met[x]) != 0) {
                nearest[x] |= bit_of(y);
                nearest[y] |= bit_of(x);
            }
        }
    }
    to.count = 0;
    to.largest = 0;
    std::uint32_t reach = 0;  // the new clusters that hold a cluster that meets another
    Set left = bit_of(from.count) - 1;
    while (left != 0) {
        const std::uint32_t first = lowest(left);
        Set in = bit_of(first);
        for (Set next = in; next != 0;) {
            const Set more = nearest[lowest(next)] & ~in;
            next = (next & (next - 1)) | more;
            in |= more;
        }
        left &= ~in;
        reach += (in & reaching) != 0 ? 1 : 0;
        Bits around = 0;
        std::int32_t size = 0;
        for (Set each = in; each != 0; each &= each - 1) {
            const std::uint32_t x = lowest(each);
            around |= from.around[x];
            size += from.size[x];
        }
        to.add(around, size);
        if (in == bit_of(first)) {
            to.own[to.count - 1] = from.own[first];
            to.met[to.count - 1] = from.met[first];
        }
    }
    return reach > 1;
}

// The pieces of its own each cluster not yet walked takes, J / 2, walked as a group's joins are.
void walk_clusters(const EmptySquares& squares, Bits empty, std::int32_t pieces, Clusters& c) {
    for (std::uint32_t x = 0; x < c.count; ++x) {
        if (c.own[x] != Clusters::unwalked) {
            continue;
        }
        Bits others = 0;
        for (std::uint32_t y = 0; y < c.count; ++y) {
            others |= y != x ? c.around[y] : 0;
        }
        const Walked walk = walk_until(c.around[x] & empty, others, squares, pieces);
        c.own[x] = pieces + 1;
        c.met[x] = 0;
        if (walk.pieces > 0) {
            c.own[x] = walk.pieces / 2;
            c.met[x] = walk.covered;
        }
    }
}

// Lowers most[j] to the ceiling of this way of gathering, for each j.
void lower_to_knapsack(const Clusters& c, std::int32_t pieces, std::array<std::int32_t, 64>& most) {
    std::array<std::int32_t, 64> best;
    std::fill(best.begin(), best.begin() + pieces + 1, 0);
    for (std::uint32_t x = 0; x < c.count; ++x) {
        const std::int32_t own = c.own[x];
        if (own > pieces) {
            continue;
        }
        for (std::int32_t j = pieces; j >= own; --j) {
            const auto at = static_cast<std::size_t>(j);
            best[at] = std::max(best[at], best[at - static_cast<std::size_t>(own)] + c.size[x]);
        }
    }
    for (std::size_t j = 0; j <= static_cast<std::size_t>(pieces); ++j) {
        most[j] = std::min(most[j], std::max(c.largest, best[j]));
    }
}

// Lowers most[j] to what the clusters `c` leave, walking those still to walk; clusters of one
// group each cap nothing that their joins do not.
void cap_by(const LiveGroups& groups, const EmptySquares& squares, Bits empty, std::int32_t pieces,
            Clusters& c, bool& capped, std::array<std::int32_t, 64>& most) {
    walk_clusters(squares, empty, pieces, c);
    if (c.count < groups.count) {
        if (!capped) {
            std::fill(most.begin(), most.begin() + pieces + 1, INT32_MAX);
            capped = true;
        }
        lower_to_knapsack(c, pieces, most);
    }
}

}  // namespace

bool cluster_ceilings(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                      const std::array<std::int32_t, 64>& joined,
                      std::array<std::int32_t, 64>& most) {
    // With two groups, either one cluster holds both or each is alone: nothing new. With three,
    // the ways below give one cluster, three alone, or two one piece apart and the third alone
    // (or out of reach). The pair and the third are J pieces apart both ways, so the knapsack
    // holds all three from 2 (J / 2) pieces on; but the third group's own joins are J as well,
    // and no piece before the J-th joins it: nothing new either.
    if (groups.count < 4 || pieces <= 0 || pieces > 63) {
        return false;
    }
    // No ceiling of a way (nor of the next, whose clusters are larger) falls below its largest
    // cluster's squares: nothing more to cap when one cluster holds every live group, or when
    // the ceilings so far are no higher for any piece, and so for the last, whose ceilings are
    // the highest.
    const auto last_piece = static_cast<std::size_t>(pieces);
    Clusters first;
    gather_one_piece_apart(groups, empty, pieces, first);
    if (first.count < 2 || first.largest >= joined[last_piece]) {
        return false;
    }
    const EmptySquares squares(empty);
    bool capped = false;
    cap_by(groups, squares, empty, pieces, first, capped, most);
    // A cluster whose walk met none is as far from every other, so it stays as it is, out of
    // reach. When all the others gather into one, that one is out of reach as well, and no
    // piece joins two clusters: each ceiling is then the largest cluster, which holds every
    // square the clusters before could give a piece.
    Clusters next;
    if (!gather_nearest(first, next) || next.count < 2) {
        return capped;
    }
    const std::int32_t so_far =
        capped ? std::min(joined[last_piece], most[last_piece]) : joined[last_piece];
    if (next.largest >= so_far) {
        return capped;
    }
    cap_by(groups, squares, empty, pieces, next, capped, most);
    return capped;
}

}  // namespace vantu::solve
