// Moves as text and back, and bad words named.
#include "solver/core/replay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantu::solve {
namespace {

TEST(Moves, TextRoundTripsAndBadWordsAreNamed) {
    // One text mixes upper and lower case, a comma, a double space, whole names and a run of two
    // letters.
    const std::vector<Direction> moves = parse_moves("R u, Left  DOWN ul");
    EXPECT_EQ(key_string(moves), "R U L D U L");
    EXPECT_EQ(arrow_names(moves), "Right Up Left Down Up Left");
    EXPECT_EQ(parse_moves(key_string(moves)), moves);
    EXPECT_EQ(parse_moves(arrow_names(moves)), moves);
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"R U X", "unknown move letter 'X' at character 5"},
        {"RUUp", "unknown move letter 'p' at character 4"},
        {"R 3", "unknown move '3' at character 3"},
    };
    // BadMoves has no base class, so it is caught by its own type. The message is searched for
    // rather than compared whole, which leaves room for the hint that follows an unknown letter.
    for (const auto& b : bad) {
        try {
            parse_moves(b.text);
            ADD_FAILURE() << b.text << " was accepted";
        } catch (const BadMoves& e) {
            EXPECT_NE(e.text.find(b.message), std::string::npos) << e.text;
        }
    }
}

}  // namespace
}  // namespace vantu::solve
