// What vantu-solve prints on standard output: plain text for people, one JSON object for
// scripts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/game_state.hpp"
#include "solver/core/replay.hpp"
#include "solver/plan/review.hpp"
#include "solver/plan/review_json.hpp"
#include "solver/plan/solve.hpp"

namespace vantu::solve {

// A best game from the start, or from the position after `given`.
struct Answer {
    std::vector<Direction> given;
    GameState position;  // after the moves given
    Solution solution;
};

std::string answer_text(const Answer& a);
std::string answer_json(const Answer& a);

std::string check_text(const Replay& r);
std::string check_json(const Replay& r);

// `seconds`: how long the review took (review_json is beside the review).
std::string review_text(const Review& r, double seconds);

}  // namespace vantu::solve
