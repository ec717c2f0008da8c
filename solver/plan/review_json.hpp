// A review as one JSON object, the shape vantu-solve --review --json prints and the page's coach
// hands its panel.
#pragma once

#include <optional>
#include <string>

#include "game/game_state.hpp"
#include "solver/plan/review.hpp"

namespace vantu::solve {

// `seconds`: how long the review took.
std::string review_json(const Review& r, double seconds);

// A JSON string of `text`, quotes and backslashes escaped.
std::string json_string(const std::string& text);
// A move's key letter as a JSON string; null for none.
std::string json_key(const std::optional<Direction>& d);

}  // namespace vantu::solve
