// The best game of all, as its key letters: 1099 points, proven best (docs/solver.md). The keys
// are set once, in solver/CMakeLists.txt, for the C++ tests and the program's test alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantu::solve::testkit {

inline constexpr std::string_view best_game_keys = VANTU_BEST_GAME;
inline constexpr std::int32_t best_score = 1099;

}  // namespace vantu::solve::testkit
