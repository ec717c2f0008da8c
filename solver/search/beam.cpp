// The layered search: expand every kept state by the placement rule, merge, rank, keep the best.
#include "solver/search/beam.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>
#include <utility>

#include "solver/ceiling/future.hpp"
#include "solver/core/placement.hpp"
#include "solver/core/threads.hpp"

namespace vantu::solve {

namespace {

// What one thread finds while it expands its share of a layer.
struct Share {
    std::vector<Packed> children;
    std::int32_t top_ceiling = INT32_MIN;  // over the children it keeps
    std::int32_t best_score = INT32_MIN;
    std::size_t best_index = 0;
    bool stopped = false;
};

void expand(const std::vector<Packed>& parents, std::size_t from, std::size_t to,
            const GameState& start, std::size_t depth, const SearchOptions& o, bool ceilings,
            const Control& control, Share& share) {
    const Cell piece = start.queue[depth];
    const std::span<const Cell> rest(start.queue.data() + depth + 1,
                                     start.queue.size() - depth - 1);
    // At most four children each: room for them all at once, so the buffer never moves and a
    // beam's memory is known before it starts.
    share.children.reserve((to - from) * 4);
    // The watcher's count moves as the work does, not a whole layer at a time.
    std::size_t reported = from;
    const auto report = [&](std::size_t done) {
        if (control.telemetry != nullptr && done > reported) {
            control.telemetry->states.fetch_add(done - reported, std::memory_order_relaxed);
        }
        reported = done;
    };
    for (std::size_t i = from; i < to; ++i) {
        if ((i - from) % 1024 == 0) {
            report(i);
            if (control.should_stop()) {
                share.stopped = true;
                return;
            }
        }
        const Packed& parent = parents[i];
        for (const Direction d : all_directions) {
            // The packed placement, which gives what make_move gives without a board, a queue
            // or a group to allocate: on many threads those allocations wait for each other.
            Packed child;
            if (!place(parent, d, piece, child)) {
                continue;  // placed nothing
            }
            if (ceilings) {
                share.top_ceiling =
                    std::max(share.top_ceiling, child.score + future_bound(child, rest));
            }
            child.rank = static_cast<float>(child.score);
            if (o.ranking == Ranking::Ceiling) {
                child.rank += o.weight * static_cast<float>(loose_bound(child, rest));
            }
            if (child.score > share.best_score) {
                share.best_score = child.score;
                share.best_index = share.children.size();
            }
            share.children.push_back(child);
        }
    }
    report(to);
}

bool better(const Packed& a, const Packed& b) {
    return a.score > b.score || (a.score == b.score && a.rank > b.rank);
}

// One state per board and cursor: the children are split into shards by hash, each shard sorted
// by hash and cleared of repeats by a thread of its own.
std::vector<std::vector<Packed>> merge_shares(std::vector<Share>& shares, unsigned threads) {
    struct Entry {
        std::uint64_t hash;
        std::uint32_t share;
        std::uint32_t index;
    };
    const std::size_t shards = threads;
    std::vector<std::vector<std::vector<Entry>>> split(shares.size(),
                                                       std::vector<std::vector<Entry>>(shards));
    run_threads(threads, [&](unsigned t) {
        for (std::size_t s = t; s < shares.size(); s += threads) {
            const std::vector<Packed>& children = shares[s].children;
            for (std::size_t i = 0; i < children.size(); ++i) {
                const std::uint64_t h = position_hash(children[i]);
                split[s][(h >> 40) % shards].push_back(
                    {h, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(i)});
            }
        }
    });
    std::vector<std::vector<Packed>> merged(shards);
    run_threads(threads, [&](unsigned t) {
        for (std::size_t shard = t; shard < shards; shard += threads) {
            std::vector<Entry> entries;
            for (std::size_t s = 0; s < shares.size(); ++s) {
                entries.insert(entries.end(), split[s][shard].begin(), split[s][shard].end());
                std::vector<Entry>().swap(split[s][shard]);
            }
            std::sort(entries.begin(), entries.end(),
                      [](const Entry& a, const Entry& b) { return a.hash < b.hash; });
            std::vector<Packed>& out = merged[shard];
            std::size_t run_start = 0;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const Packed& c = shares[entries[i].share].children[entries[i].index];
                if (i == 0 || entries[i].hash != entries[i - 1].hash) {
                    run_start = out.size();
                }
                // Within one hash the few kept states are compared in full.
                bool found = false;
                for (std::size_t j = run_start; j < out.size(); ++j) {
                    if (same_position(out[j], c)) {
                        if (better(c, out[j])) {
                            out[j] = c;
                        }
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    out.push_back(c);
                }
            }
        }
    });
    return merged;
}

// A rank as a key whose order as an unsigned number is the rank's order, equal ranks equal keys.
std::uint32_t rank_key(float rank) {
    const float plus = rank + 0.0f;  // -0 made +0
    std::uint32_t bits = 0;
    std::memcpy(&bits, &plus, sizeof bits);  // no std::bit_cast in every library this builds on
    return (bits & 0x8000'0000u) != 0 ? ~bits : bits | 0x8000'0000u;
}

// Counts of keys by their high half, or by their low half among those of one high half.
constexpr std::size_t halves = std::size_t{1} << 16;
using Histogram = std::vector<std::uint32_t>;

// How many of the parts' states each keeps, in order: every one with a rank above the edge and
// the first of those on it while ties are left.
struct Kept {
    std::uint32_t edge_key = 0;
    std::vector<std::size_t> above;
    std::vector<std::size_t> ties;
};

// The key of the `width`-th best rank over all parts and what each part keeps, from histograms
// of the keys' two halves that each part's thread counts (a radix selection, on every thread,
// where one nth_element over every rank would keep the other threads waiting).
Kept select_kept(const std::vector<std::vector<Packed>>& parts, std::size_t width,
                 unsigned threads) {
    const std::size_t n = parts.size();
    std::vector<Histogram> high(n, Histogram(halves)), low(n, Histogram(halves));
    run_threads(threads, [&](unsigned t) {
        for (std::size_t p = t; p < n; p += threads) {
            for (const Packed& s : parts[p]) {
                ++high[p][rank_key(s.rank) >> 16];
            }
        }
    });
    // The half of the edge's key: the first from the top where the counts reach the width,
    // with `above` counting the keys above it. There are more states than the width.
    const auto find_edge = [&](const std::vector<Histogram>& counts, std::size_t& above) {
        std::size_t h = halves;
        while (h-- > 1) {
            std::size_t here = 0;
            for (std::size_t p = 0; p < n; ++p) {
                here += counts[p][h];
            }
            if (above + here >= width) {
                break;
            }
            above += here;
        }
        return static_cast<std::uint32_t>(h);
    };
    std::size_t above = 0;
    const std::uint32_t edge_high = find_edge(high, above);
    run_threads(threads, [&](unsigned t) {
        for (std::size_t p = t; p < n; p += threads) {
            for (const Packed& s : parts[p]) {
                const std::uint32_t key = rank_key(s.rank);
                if (key >> 16 == edge_high) {
                    ++low[p][key & 0xffff];
                }
            }
        }
    });
    const std::uint32_t edge_low = find_edge(low, above);
    Kept kept{.edge_key = edge_high << 16 | edge_low, .above = {}, .ties = {}};
    std::size_t ties = width - above;
    for (std::size_t p = 0; p < n; ++p) {
        std::size_t part_above = 0;
        for (std::size_t h = edge_high + 1; h < halves; ++h) {
            part_above += high[p][h];
        }
        for (std::size_t l = edge_low + 1; l < halves; ++l) {
            part_above += low[p][l];
        }
        const std::size_t part_ties = std::min<std::size_t>(low[p][edge_low], ties);
        ties -= part_ties;
        kept.above.push_back(part_above);
        kept.ties.push_back(part_ties);
    }
    return kept;
}

// The `width` best by rank; ties at the edge go to the earliest. Each part is copied out by a
// thread of its own, to its place in `out`.
void keep_best(std::vector<std::vector<Packed>>& parts, std::size_t width, unsigned threads,
               bool& dropped, std::vector<Packed>& out) {
    std::size_t total = 0;
    for (const auto& p : parts) {
        total += p.size();
    }
    const bool all = width == 0 || total <= width;
    Kept kept;
    if (all) {
        for (const auto& p : parts) {
            kept.above.push_back(p.size());
            kept.ties.push_back(0);
        }
    } else {
        dropped = true;
        kept = select_kept(parts, width, threads);
    }
    std::vector<std::size_t> offsets{0};
    for (std::size_t p = 0; p < parts.size(); ++p) {
        offsets.push_back(offsets.back() + kept.above[p] + kept.ties[p]);
    }
    // Resized rather than cleared: the layers keep the same size once the beam is full, so
    // nothing is written twice.
    out.resize(offsets.back());
    run_threads(threads, [&](unsigned t) {
        for (std::size_t p = t; p < parts.size(); p += threads) {
            Packed* to = out.data() + offsets[p];
            if (all) {
                std::copy(parts[p].begin(), parts[p].end(), to);
                continue;
            }
            std::size_t ties = kept.ties[p];
            for (const Packed& s : parts[p]) {
                const std::uint32_t key = rank_key(s.rank);
                if (key > kept.edge_key || (key == kept.edge_key && ties > 0)) {
                    if (key == kept.edge_key) {
                        --ties;
                    }
                    *to++ = s;
                }
            }
        }
    });
    for (auto& p : parts) {
        p.clear();
    }
}

// Expands the layer on every thread, each its share of it: the children go to the shares, the
// best child to `result` (and whether a share was stopped); returns the highest ceiling of the
// children, when `ceilings` asks for them.
std::int32_t expand_layer(const std::vector<Packed>& layer, const GameState& start,
                          std::size_t depth, const SearchOptions& o, bool ceilings,
                          const Control& control, std::vector<Share>& shares,
                          SearchResult& result) {
    for (Share& share : shares) {
        share.children.clear();
        share.top_ceiling = INT32_MIN;
        share.best_score = INT32_MIN;
        share.best_index = 0;
    }
    const auto threads = static_cast<unsigned>(shares.size());
    const std::size_t chunk = (layer.size() + threads - 1) / threads;
    run_threads(threads, [&](unsigned t) {
        const std::size_t from = std::min(layer.size(), t * chunk);
        const std::size_t to = std::min(layer.size(), from + chunk);
        expand(layer, from, to, start, depth, o, ceilings, control, shares[t]);
    });
    std::int32_t top_ceiling = INT32_MIN;
    for (const Share& s : shares) {
        if (s.stopped) {
            result.stopped = true;
        }
        top_ceiling = std::max(top_ceiling, s.top_ceiling);
        if (s.best_score > result.best.score) {
            result.best = s.children[s.best_index];
        }
    }
    return top_ceiling;
}

// The children of the shares, one state per board and cursor when merged.
std::vector<std::vector<Packed>> gather_children(std::vector<Share>& shares, bool merge,
                                                 unsigned threads) {
    if (merge) {
        return merge_shares(shares, threads);
    }
    std::vector<std::vector<Packed>> parts;
    for (Share& s : shares) {
        parts.push_back(std::move(s.children));
    }
    return parts;
}

}  // namespace

SearchResult search(const GameState& start, const SearchOptions& o, const Control& control) {
    const unsigned threads = std::max(1u, o.threads);
    SearchResult result;
    Packed root = pack(start);
    root.rank = static_cast<float>(root.score);
    result.best = root;
    const std::span<const Cell> whole_queue(start.queue.data(), start.queue.size());
    // Every game passes through one state of each layer, so while no state has been dropped
    // for want of room, the highest ceiling in a layer bounds every game. Games that got stuck
    // earlier are covered by the best score.
    result.bound = root.score + future_bound(root, whole_queue);
    control.publish_bound(result.bound);
    std::vector<Packed> layer{root};
    bool whole = true;
    // The buffers live across layers: fresh memory for every layer costs more in page faults
    // than the moves themselves on small beams.
    std::vector<Share> shares(threads);
    std::vector<Packed> next;
    for (std::size_t depth = 0; depth < start.queue.size() && !layer.empty(); ++depth) {
        const std::int32_t top_ceiling =
            expand_layer(layer, start, depth, o, whole, control, shares, result);
        result.states += layer.size();
        if (result.stopped) {
            return result;
        }
        std::vector<std::vector<Packed>> parts = gather_children(shares, o.merge, threads);
        if (whole) {
            const std::int32_t layer_bound = std::max(top_ceiling, result.best.score);
            result.bound = std::min(result.bound, layer_bound);
            control.publish_bound(result.bound);
        }
        bool dropped = false;
        keep_best(parts, o.width, threads, dropped, next);
        layer.swap(next);
        if (!o.merge) {
            for (std::size_t t = 0; t < threads; ++t) {
                shares[t].children.swap(parts[t]);
            }
        }
        if (dropped) {
            whole = false;
        }
    }
    if (whole) {
        result.bound = std::min(result.bound, result.best.score);
        result.exact = result.bound == result.best.score;
        control.publish_bound(result.bound);
    }
    // Only whole searches publish their best: a layer's best is a game cut short.
    control.publish_best(result.best.score);
    return result;
}

}  // namespace vantu::solve
