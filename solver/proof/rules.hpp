// The proof's rules, in one table: each rule's switch, its name, where its argument ("Why it
// holds") is written and the test that fails when it is made unsound. The proof's parts read
// their switches from here, and so do the tests that switch each rule off, solver_bench and
// docs/solver.md (whose sections carry the names). A new rule is one row, one step, one test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantu::solve {

enum class Rule : std::uint8_t {
    position_table,
    parent_less_earned,
    shared_walk,
    raised_target,
    next_piece_squares,
    parent_later_terms,
    touch_limit,
    groups_apart,
    clusters_apart,
    lone_landing,
    next_two_pieces,
};

struct RuleRow {
    Rule rule;
    std::string_view name;      // what the rule says, for a newcomer
    std::string_view argument;  // the file whose "Why it holds" argues it
    std::string_view test;      // "file: Suite.Case", the case that fails when it is unsound
};

inline constexpr std::array<RuleRow, 11> proof_rules{{
    {Rule::position_table, "a position's learnt ceiling serves every state on it",
     "solver/proof/table.hpp",
     "solver/proof/table_test.cpp: ProofTable.ServesOnlyTheGameItLearntFrom"},
    {Rule::parent_less_earned, "the parent's ceiling less what the piece earned",
     "solver/proof/child.cpp",
     "solver/proof/rules_test.cpp: Rules.EachHoldsAtTheExactBestOfCrowdedBoards"},
    {Rule::shared_walk, "idle threads take over part of a busy thread's walk",
     "solver/proof/walker.cpp",
     "solver/proof/prove_test.cpp: Proof.WalksEveryStateOnceOnAnyNumberOfThreads"},
    {Rule::raised_target, "once a game beats the target, only better games are followed",
     "solver/proof/walker.cpp",
     "solver/proof/prove_test.cpp: Proof.AgreesWithTheExhaustiveOptimumInsideWholeGames"},
    {Rule::next_piece_squares, "the next piece earns at most its best landing",
     "solver/ceiling/next_piece.hpp",
     "solver/proof/rules_test.cpp: Rules.EachHoldsAtTheExactBestOfCrowdedBoards"},
    {Rule::parent_later_terms, "the parent's terms for the pieces after this one still hold",
     "solver/proof/child.cpp",
     "solver/proof/rules_test.cpp: Rules.EachHoldsAtTheExactBestOfCrowdedBoards"},
    {Rule::touch_limit, "j pieces touch at most 3 j + 1 groups", "solver/ceiling/touch_limit.hpp",
     "solver/proof/rules_test.cpp: Rules.EachHoldsOnABoardThatNeedsItAtItsLimit"},
    {Rule::groups_apart, "groups far apart take pieces of their own",
     "solver/ceiling/groups_apart.hpp",
     "solver/ceiling/kind_part_test.cpp: Ceiling.GroupsApartTakePiecesOfTheirOwn"},
    {Rule::clusters_apart, "clusters of near groups take pieces of their own",
     "solver/ceiling/clusters.hpp",
     "solver/ceiling/clusters_test.cpp: Ceiling.ClustersApartTakePiecesOfTheirOwn"},
    {Rule::lone_landing, "a piece that lands alone leaves its kind's later pieces less",
     "solver/ceiling/lone_landing.hpp",
     "solver/ceiling/lone_landing_test.cpp: Ceiling.APieceThatLandsAloneLeavesItsKindLess"},
    {Rule::next_two_pieces, "the next two pieces' landings together cap their two terms",
     "solver/ceiling/next_two.hpp",
     "solver/ceiling/next_two_test.cpp: NextTwo.EarnTogetherWhatTheirPlacementsEarn"},
}};

// Which rules a proof uses: all of them unless switched off (each is sound on its own).
class Rules {
  public:
    constexpr bool on(Rule r) const { return (off_ & bit(r)) == 0; }
    constexpr Rules without(Rule r) const { return Rules(off_ | bit(r)); }
    constexpr Rules with(Rule r) const { return Rules(off_ & ~bit(r)); }
    static constexpr Rules none() { return Rules(~std::uint32_t{0}); }

    constexpr Rules() = default;

  private:
    constexpr explicit Rules(std::uint32_t off) : off_(off) {}
    static constexpr std::uint32_t bit(Rule r) { return std::uint32_t{1} << static_cast<int>(r); }

    std::uint32_t off_ = 0;
};

// Every rule off but the touch limit, which the ceiling had from the first: the plain
// depth-first walk with the plain ceiling, which the rules are measured and tested against.
inline constexpr Rules plain_walk = Rules::none().with(Rule::touch_limit);

}  // namespace vantu::solve
