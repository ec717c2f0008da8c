// The review's JSON object.
#include "solver/plan/review_json.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

#include "solver/core/replay.hpp"

namespace vantu::solve {

namespace {

// The low end comes first, and both ends are written even when they meet: a proven 1099 gives
// [1099, 1099].
std::string json_range(std::int32_t low, std::int32_t high) {
    // Built up in steps: GCC 12 warns of an overlap that is not there in "[" + a string.
    std::string out = "[";
    out += std::to_string(low) + ", " + std::to_string(high) + "]";
    return out;
}

// Rounds to one digit after the point, so 12.34 gives 12.3.
std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // A backslash needs escaping as well as a quote: left bare at the end of the text, it
        // would escape the closing quote.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string json_key(const std::optional<Direction>& d) {
    return d ? json_string(key_string({*d})) : "null";
}

std::string review_json(const Review& r, double seconds) {
    std::string moves;
    for (const MoveReview& m : r.moves) {
        // Empty only before the first move, so no comma leads or trails, and a review without
        // moves gives [].
        moves += moves.empty() ? "" : ", ";
        moves += "{\"key\": " + json_key(m.key) + ", \"placed\": " + (m.placed ? "true" : "false") +
                 ", \"points\": " + std::to_string(m.points) +
                 ", \"best_before\": " + json_range(m.before.low, m.before.high) +
                 ", \"best_after\": " + json_range(m.after.low, m.after.high) +
                 ", \"lost\": " + json_range(m.lost_low, m.lost_high) +
                 ", \"better\": " + json_key(m.better) + "}";
    }
    // Both counts leave out moves that placed nothing: three moves, one of them idle, make three
    // positions, and all three must be proven for true.
    return "{\"moves\": [" + moves + "], \"score\": " + std::to_string(r.score) +
           ", \"best\": " + json_range(r.best.low, r.best.high) +
           ", \"proven\": " + (r.proven == r.positions ? "true" : "false") +
           ", \"seconds\": " + one_decimal(seconds) + "}\n";
}

}  // namespace vantu::solve
