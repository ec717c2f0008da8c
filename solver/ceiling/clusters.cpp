// Clusters of live groups and what they leave a new group: union-find, walks and a knapsack.
#include "solver/ceiling/clusters.hpp"

#include <algorithm>
#include <cstddef>

#include "solver/core/empty_walk.hpp"

namespace vantu::solve {

namespace {

// Each group points towards its cluster's first group; a handful of groups, so no ranks.
class Gathering {
  public:
    explicit Gathering(std::uint32_t groups) {
        for (std::uint32_t g = 0; g < groups; ++g) {
            first_[g] = static_cast<std::uint8_t>(g);
        }
    }

    std::uint32_t cluster_of(std::uint32_t g) const {
        while (first_[g] != g) {
            g = first_[g];
        }
        return g;
    }

    // Every group pointing at its cluster's first straight away, for the lookups that follow:
    // a group points at a lower one, settled before it.
    void settle(std::uint32_t groups) {
        for (std::uint32_t g = 0; g < groups; ++g) {
            first_[g] = first_[first_[g]];
        }
    }

    // After settle: the cluster's first group, which comes before every other group of it.
    std::uint32_t settled_first(std::uint32_t g) const { return first_[g]; }

    void gather(std::uint32_t a, std::uint32_t b) {
        a = cluster_of(a);
        b = cluster_of(b);
        if (a != b) {
            first_[std::max(a, b)] = static_cast<std::uint8_t>(std::min(a, b));
        }
    }

  private:
    std::array<std::uint8_t, LiveGroups::most> first_;
};

// One way of gathering, cluster by cluster.
struct Clusters {
    std::uint32_t count = 0;
    std::array<Bits, LiveGroups::most> around;  // the neighbours of the cluster's groups
    std::array<std::int32_t, LiveGroups::most> size;
    std::array<std::uint32_t, LiveGroups::most> first;  // the cluster's first group
    std::array<std::uint32_t, LiveGroups::most> groups;
    std::array<std::uint8_t, LiveGroups::most> index;  // of each group's cluster
    // The pieces of its own the cluster takes, and the squares its walk covered up to the
    // groups nearest to it (none when none is within the pieces to come).
    std::array<std::int32_t, LiveGroups::most> own;
    std::array<Bits, LiveGroups::most> met;
};

void gather_into(const LiveGroups& groups, Gathering& gathering, Clusters& c) {
    gathering.settle(groups.count);
    c.count = 0;
    for (std::uint32_t g = 0; g < groups.count; ++g) {
        const std::uint32_t first = gathering.settled_first(g);
        if (first == g) {
            c.index[g] = static_cast<std::uint8_t>(c.count);
            c.around[c.count] = groups.all[g].around;
            c.size[c.count] = groups.all[g].size;
            c.first[c.count] = g;
            c.groups[c.count] = 1;
            ++c.count;
            continue;
        }
        const std::size_t x = c.index[first];
        c.index[g] = static_cast<std::uint8_t>(x);
        c.around[x] |= groups.all[g].around;
        c.size[x] += groups.all[g].size;
        ++c.groups[x];
    }
}

// The pieces of its own each cluster takes, J / 2: a cluster of one group has its joins walked
// already; the others are walked here, as a group's joins are.
void walk_clusters(const LiveGroups& groups, const EmptySquares& squares, Bits empty,
                   std::int32_t pieces, Clusters& c) {
    for (std::uint32_t x = 0; x < c.count; ++x) {
        c.own[x] = pieces + 1;  // out of reach: never with another cluster
        c.met[x] = 0;
        if (c.groups[x] == 1) {
            const LiveGroup& g = groups.all[c.first[x]];
            if (g.joins <= pieces) {
                c.own[x] = g.joins / 2;
                c.met[x] = g.walked;
            }
            continue;
        }
        Bits others = 0;
        for (std::uint32_t y = 0; y < c.count; ++y) {
            others |= y != x ? c.around[y] : 0;
        }
        const Walked walk = walk_until(c.around[x] & empty, others, squares, pieces);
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
    std::int32_t alone = 0;
    for (std::uint32_t x = 0; x < c.count; ++x) {
        alone = std::max(alone, c.size[x]);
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
        most[j] = std::min(most[j], std::max(alone, best[j]));
    }
}

// Whether the clusters that meet another within the pieces to come lie in more than one
// cluster of `gathering`.
bool several_reach(const Clusters& c, const Gathering& gathering) {
    std::uint32_t first = LiveGroups::most;
    for (std::uint32_t x = 0; x < c.count; ++x) {
        if (c.met[x] == 0) {
            continue;
        }
        const std::uint32_t cluster = gathering.cluster_of(c.first[x]);
        if (first == LiveGroups::most) {
            first = cluster;
        } else if (cluster != first) {
            return true;
        }
    }
    return false;
}

// The first way: the groups that share an empty neighbour with another (joined by one piece).
void gather_one_piece_apart(const LiveGroups& groups, Bits empty, Gathering& gathering) {
    for (std::uint32_t g = 0; g < groups.count; ++g) {
        if (groups.all[g].joins != 1) {
            continue;
        }
        for (std::uint32_t h = g + 1; h < groups.count; ++h) {
            if (groups.all[h].joins == 1 &&
                (groups.all[g].around & groups.all[h].around & empty) != 0) {
                gathering.gather(g, h);
            }
        }
    }
}

// The next way: each cluster with every one nearest to it. Gathered so, the clusters do not
// depend on the order the groups are kept in.
void gather_nearest(const Clusters& c, Gathering& gathering) {
    for (std::uint32_t x = 0; x < c.count; ++x) {
        if (c.met[x] == 0) {
            continue;
        }
        for (std::uint32_t y = 0; y < c.count; ++y) {
            if (y != x && (c.around[y] & c.met[x]) != 0) {
                gathering.gather(c.first[x], c.first[y]);
            }
        }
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
    Gathering gathering(groups.count);
    gather_one_piece_apart(groups, empty, gathering);
    constexpr int ways = 2;
    const EmptySquares squares(empty);
    Clusters c;
    bool capped = false;
    for (int way = 0; way < ways; ++way) {
        gather_into(groups, gathering, c);
        if (c.count < 2) {
            break;  // one cluster: its squares are every live group's
        }
        // No ceiling of this way or a later one (whose clusters are larger) falls below the
        // largest cluster's squares: nothing more to cap when the ceilings so far are no higher
        // for any piece, and so for the last, whose ceilings are the highest.
        const auto last_piece = static_cast<std::size_t>(pieces);
        const std::int32_t so_far =
            capped ? std::min(joined[last_piece], most[last_piece]) : joined[last_piece];
        if (*std::max_element(c.size.begin(), c.size.begin() + c.count) >= so_far) {
            break;
        }
        const bool last = way + 1 == ways;
        walk_clusters(groups, squares, empty, pieces, c);
        // Clusters of one group each cap nothing that their joins do not.
        if (c.count < groups.count) {
            if (!capped) {
                std::fill(most.begin(), most.begin() + pieces + 1, INT32_MAX);
                capped = true;
            }
            lower_to_knapsack(c, pieces, most);
        }
        if (last) {
            break;
        }
        gather_nearest(c, gathering);
        // A cluster whose walk met none is as far from every other, so it stays as it is, out of
        // reach. When all the others gather into one, that one is out of reach as well, and no
        // piece joins two clusters: each ceiling is then the largest cluster, which holds every
        // square the clusters before could give a piece.
        if (!several_reach(c, gathering)) {
            break;
        }
    }
    return capped;
}

}  // namespace vantu::solve
