// A child on the proof's walk, step by step. Only the parts that the landing square can change
// are worked out again: the others keep their parent's values, which still hold (no piece of
// theirs was placed, and with fewer empty squares groups only lose empty neighbours and paths
// only get longer). The cheap caps come first: what the parent's part and terms leave the kind
// placed, then the next piece's landing squares; then the part of the kind placed, and the
// kinds beside the landing square only when that does not already drop the child. Each step
// keeps the lowest of what holds, and the child is dropped as soon as its ceiling is at most
// the level.
#include "solver/proof/child.hpp"

#include <algorithm>
#include <climits>

#include "solver/ceiling/lone_landing.hpp"
#include "solver/ceiling/next_piece.hpp"
#include "solver/ceiling/next_two.hpp"
#include "solver/core/placement.hpp"

namespace vantu::solve {

namespace {

class ChildStep {
  public:
    ChildStep(const ChildContext& context, std::int32_t level, const Node& parent, Node& child)
        : c_(context), level_(level), parent_(parent), child_(child) {}

    Child make(Direction d);

  private:
    // The steps are inlined into make, as one function: the proof makes every child with them.
    [[gnu::always_inline]] bool land(Direction d);
    [[gnu::always_inline]] void place(Direction d);
    [[gnu::always_inline]] bool settle_held();
    [[gnu::always_inline]] void take_lone_walk();
    [[gnu::always_inline]] bool settle();
    [[gnu::always_inline]] void by_parent_less_earned();
    [[gnu::always_inline]] bool by_parent_later_terms();
    [[gnu::always_inline]] bool by_next_piece(const LiveGroups& groups);
    bool by_next_two_pieces();
    [[gnu::always_inline]] bool work_out(std::size_t k, std::int32_t before);
    [[gnu::always_inline]] bool by_kinds_beside();
    bool by_table();
    void keep_groups();
    [[gnu::always_inline]] void cap_next_kind();

    const ChildContext& c_;
    const std::int32_t level_;
    const Node& parent_;
    Node& child_;
    std::size_t at_ = 0;  // pieces placed before the child's
    std::size_t kind_ = 0;
    std::int32_t square_ = 0;
    std::int32_t size_ = 0;  // of the group the piece made
    std::int32_t earned_ = 0;
    Bits empty_ = 0;
    Bits filled_ = 0;
    // The next piece, when it is looked at: its kind and the most it can earn.
    bool capping_ = false;
    std::size_t next_ = 4;
    std::int32_t next_earns_ = INT32_MAX;
    NextLandings landings_;          // where it lands, once looked at
    std::int32_t alone_upto_ = 0;    // its kind's pieces after it capped by alone_after_next
    std::int32_t held_ = INT32_MAX;  // what the kind placed can still earn, before its part
    std::uint32_t walked_ = 0;       // the kinds whose joins are walked for the child's board
    std::size_t table_at_ = 0;       // where the table holds the child's position
    Walked lone_walk_{0, 0};         // from the square, when the piece landed alone
};

// Where the piece lands and what it earns there; the child itself is not written yet.
inline bool ChildStep::land(Direction d) {
    at_ = parent_.packed.placed;
    const Bits taken = occupied(parent_.packed);
    square_ = landing_square(taken, parent_.packed.cursor, d);
    if (square_ < 0) {
        return false;
    }
    kind_ = static_cast<std::size_t>(c_.queue[at_]) & 3;
    filled_ = square_bit[static_cast<std::size_t>(square_)];
    empty_ = ~(taken | filled_) & all_squares;
    // The kind's groups are made for the child only once the cheap caps have kept it.
    size_ = joined_size(parent_.groups(kind_), parent_.packed.kinds[kind_], square_);
    earned_ = group_score(size_);
    capping_ = c_.rules.on(Rule::next_piece_squares) && at_ + 1 < c_.queue.size();
    next_ = capping_ ? static_cast<std::size_t>(c_.queue[at_ + 1]) & 3 : 4;
    return true;
}

// The child's figures, its parent's to begin with, once the first cap has kept it.
inline void ChildStep::place(Direction d) {
    place_on(parent_.packed, d, c_.queue[at_], square_, size_, child_.packed);
    child_.counts = parent_.counts;
    --child_.counts[kind_];
    child_.parts = parent_.parts;
    child_.sums = parent_.sums;
    child_.firsts = parent_.firsts;
    child_.sizes = parent_.sizes;
    child_.capped_to = parent_.capped_to;
}

// Whether the parent's parts, with `held_` for the kind placed, drop the child: then only its
// score and ceiling are written, which is all a dropped child tells.
inline bool ChildStep::settle_held() {
    const std::int32_t cap = sum_of(parent_.parts) - parent_.parts[kind_] + held_;
    const std::int32_t score = parent_.packed.score + earned_;
    if (score + cap > level_) {
        return false;
    }
    child_.packed.score = score;
    child_.cap = cap;
    return true;
}

inline bool ChildStep::settle() {
    child_.cap = sum_of(child_.parts);
    return child_.ceiling() <= level_;
}

// The next piece's caps on its kind's sum, put back after the sum is worked out again.
inline void ChildStep::cap_next_kind() {
    cap_first(child_, next_, next_earns_);
    cap_after_alone(child_, next_, alone_upto_);
}

// Rule "the parent's ceiling less what the piece earned": what the kind placed can still earn,
// before its part is worked out again.
//
// Why it holds. The parent's part of the kind placed held for every game from the parent; the
// games through the child are some of them, and this piece earned `earned` of it, so the rest of
// those games' pieces of the kind earn at most the part less `earned`.
inline void ChildStep::by_parent_less_earned() {
    if (c_.rules.on(Rule::parent_less_earned)) {
        held_ = parent_.parts[kind_] - earned_;
    }
}

// Rule "the parent's terms for the pieces after this one still hold".
//
// Why it holds. The parent's sum of the kind placed is one ceiling for each piece of that kind
// still to come from the parent, each holding for every game from it. The first term was this
// piece's; the others hold for the pieces after it in every game through the child, so their
// sum, the parent's sum less its first term, is a ceiling on what the kind placed still earns.
// When this piece landed alone, the later terms are capped further as a lone next piece's are
// (lone_landing.hpp), from the one square it took.
inline bool ChildStep::by_parent_later_terms() {
    if (!c_.rules.on(Rule::parent_later_terms)) {
        return false;
    }
    const std::int32_t rest = parent_.sums[kind_] - parent_.firsts[kind_];
    held_ = std::min(held_, rest);
    if (settle_held()) {
        return true;
    }
    if (!c_.rules.on(Rule::lone_landing) || earned_ != 1) {
        return false;
    }
    held_ =
        std::min(held_, rest - landed_alone_saving(parent_, kind_, square_, empty_, lone_walk_));
    return settle_held();
}

// Rules "the next piece earns at most its best landing" and, for a next piece that can land
// only where no square of its kind is beside it, "a piece that lands alone leaves its kind's
// later pieces less" (next_piece.hpp, lone_landing.hpp). A lone landing's walk costs more than
// the caps before it, and is taken only when they keep the child: a dropped child's ceiling
// need only be at most the level.
inline bool ChildStep::by_next_piece(const LiveGroups& groups) {
    next_earns_ = most_next_earns(child_.packed, next_, groups, landings_);
    cap_next_kind();
    const bool dropped = settle();
    if (dropped || next_earns_ != 1 || !c_.rules.on(Rule::lone_landing)) {
        return dropped;
    }
    alone_upto_ = alone_after_next(landings_.all, groups, empty_, child_.counts[next_]);
    cap_after_alone(child_, next_, alone_upto_);
    return settle();
}

// Rule "the next two pieces' landings together cap their two terms" (next_two.hpp, where the
// argument is, with the part `second_most` plays). The kind placed still has its parent's sum,
// so when the piece after next is of that kind, it is the parent's second piece of it, and may
// join the group this piece made. When they drop the child, its ceiling is at most the level.
// It follows by_next_piece over the same groups, and takes the next piece's landings from it.
bool ChildStep::by_next_two_pieces() {
    if (!c_.rules.on(Rule::next_two_pieces) || at_ + 2 >= c_.queue.size()) {
        return false;
    }
    const auto after = static_cast<std::size_t>(c_.queue[at_ + 2]) & 3;
    // The two kinds' parts, and their sums' terms other than the two pieces'.
    std::int32_t parts = child_.parts[next_];
    std::int32_t terms = child_.sums[next_] - child_.firsts[next_];
    KindSquares second{&parent_.groups(after), child_.packed.kinds[after]};
    std::int32_t second_most = 0;  // the after-next piece's term, or less (second_term)
    if (after == next_) {
        second_most = second_term(child_, next_);
    } else if (after == kind_) {
        parts += child_.parts[kind_];
        second_most = second_term(parent_, kind_);
        terms += parent_.sums[kind_] - parent_.firsts[kind_];
        second = {&parent_.groups(kind_), parent_.packed.kinds[kind_], square_, size_};
    } else {
        parts += child_.parts[after];
        second_most = child_.firsts[after];
        terms += child_.sums[after];
    }
    terms -= second_most;
    const std::int32_t limit =
        level_ - child_.packed.score - (sum_of(child_.parts) - parts) - terms;
    // The next piece alone can earn next_earns, and the one after it never less than nothing.
    if (limit < next_earns_) {
        return false;
    }
    const KindSquares first{&parent_.groups(next_), child_.packed.kinds[next_]};
    if (!next_two_earn_at_most(child_.packed, landings_, first, second, after == next_, second_most,
                               limit)) {
        return false;
    }
    child_.cap = std::min(child_.cap, level_ - child_.packed.score);
    return true;
}

// The walk from the square of a piece that landed alone to its kind's groups, taken for its
// saving, is the walk that finds the joins of the group of one the piece made: the same squares
// beside it, towards the same groups (none was beside it, so every group stays), over the same
// empty squares. Where it met them within the pieces still to come, its joins are taken over
// and not walked again.
inline void ChildStep::take_lone_walk() {
    LiveGroups& groups = child_.own[kind_];
    if (lone_walk_.pieces == 0 || lone_walk_.pieces > child_.counts[kind_] || groups.count == 0) {
        return;
    }
    LiveGroup& made = groups.all[groups.count - 1];  // of one square: the last
    if (made.squares == filled_) {
        made.joins = static_cast<std::uint8_t>(lone_walk_.pieces);
        made.walked = lone_walk_.covered;
    }
}

// Works out the part of kind k again from its joins, walked again where the landing may have
// changed them, and whether that drops the child; `before` is still a ceiling (the parent's).
inline bool ChildStep::work_out(std::size_t k, std::int32_t before) {
    LiveGroups& groups = child_.own[k];
    walk_joins(groups, filled_ | parent_.filled_since[k], empty_, child_.counts[k]);
    walked_ |= 1u << k;
    // A kind beside the landing whose groups kept their joins keeps its part as well.
    if (groups.part_pieces != child_.counts[k]) {
        // A part that drops the child with the other parts as they are is not tightened any
        // further: it drops the child as it is.
        const std::int32_t low_enough =
            level_ - child_.packed.score - (sum_of(child_.parts) - child_.parts[k]);
        groups.part = kind_part(groups, empty_, child_.counts[k], groups.part_first,
                                part_rules(c_.rules), low_enough, &groups.part_sizes);
        groups.part_pieces = child_.counts[k];
    }
    child_.sums[k] = groups.part;
    child_.firsts[k] = groups.part_first;
    child_.sizes[k] = groups.part_sizes;
    child_.capped_to[k] = 0;
    child_.parts[k] = std::min(child_.sums[k], before);
    if (k == next_) {
        cap_next_kind();
    }
    return settle();
}

// The parts of the other kinds with a square beside the landing: a group of theirs may have lost
// its last empty neighbour. With "the parent's ceiling less what the piece earned", the parent's
// part of such a kind still holds, since its pieces earned nothing here.
inline bool ChildStep::by_kinds_beside() {
    const Bits around = square_neighbours[static_cast<std::size_t>(square_)];
    for (std::size_t k = 0; k < 4; ++k) {
        if (k == kind_ || (child_.packed.kinds[k] & around) == 0) {
            continue;  // it keeps the parent's groups below, if the child is kept
        }
        shut_beside(parent_.groups(k), square_, empty_, child_.own_groups(k));
        const bool tighten = c_.rules.on(Rule::parent_less_earned);
        if (work_out(k, tighten ? parent_.parts[k] : INT32_MAX)) {
            return true;
        }
    }
    return false;
}

// Rule "a position's learnt ceiling serves every state on it" (table.hpp). Only the states the
// ceiling keeps are looked up: most are dropped, and cheaper so.
bool ChildStep::by_table() {
    child_.cap = std::min(child_.cap, c_.table->ceiling_at(child_.packed, table_at_));
    return child_.ceiling() <= level_;
}

// The child is walked: every kind's groups must hold for its board, and their joins once they
// are walked. The kinds whose joins were not walked for it keep the parent's groups, not
// copied: the parent is visited till after the child.
void ChildStep::keep_groups() {
    for (std::size_t k = 0; k < 4; ++k) {
        if ((walked_ & 1u << k) == 0) {
            child_.groups_at[k] = parent_.groups_at[k];
            child_.filled_since[k] = parent_.filled_since[k] | filled_;
        } else {
            child_.filled_since[k] = 0;
        }
    }
}

Child ChildStep::make(Direction d) {
    if (!land(d)) {
        return Child::none;
    }
    by_parent_less_earned();
    if (by_parent_later_terms()) {
        return Child::dropped;
    }
    place(d);
    if (c_.rules.on(Rule::parent_later_terms)) {
        child_.parts[kind_] = held_;
    }
    // The next piece's squares cost less than a part. When it is of another kind, its kind's
    // sum and first term are still the parent's, and with the part of the kind placed held as
    // above they drop many children before that part is worked out. (The groups are the
    // parent's: one that the landing shut in has no empty square beside it, so no landing
    // square joins it.)
    const bool next_first = capping_ && next_ != kind_ && held_ < INT32_MAX;
    if (next_first) {
        child_.parts[kind_] = held_;
        if (by_next_piece(parent_.groups(next_)) || by_next_two_pieces()) {
            return Child::dropped;
        }
    }
    join_square(parent_.groups(kind_), square_, empty_, child_.own_groups(kind_));
    take_lone_walk();
    if (work_out(kind_, held_)) {
        return Child::dropped;
    }
    // Most children that get this far are looked up: the memory is asked for while the other
    // parts are worked out.
    const bool looked_up = c_.table != nullptr && at_ - c_.first_placed < table_layers;
    if (looked_up) {
        table_at_ = c_.table->index_of(child_.packed);
        c_.table->prefetch(table_at_);
    }
    // Otherwise the next piece's squares come before the kinds beside the landing.
    if (capping_ && !next_first &&
        by_next_piece(next_ == kind_ ? child_.own[kind_] : parent_.groups(next_))) {
        return Child::dropped;
    }
    if (by_kinds_beside() || (looked_up && by_table())) {
        return Child::dropped;
    }
    keep_groups();
    return Child::open;
}

}  // namespace

Child child_of(const ChildContext& context, std::int32_t level, const Node& parent, Direction d,
               Node& child) {
    return ChildStep(context, level, parent, child).make(d);
}

}  // namespace vantu::solve
