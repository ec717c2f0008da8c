// Games as text (arrow names and key letters) and replaying them from the start with make_move.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.hpp"

namespace vantu::solve {

// "Left Down Right Up" and "L D R U".
std::string arrow_names(const std::vector<Direction>& moves);
std::string key_string(const std::vector<Direction>& moves);
// "LDRU": the letters alone, as the page and the JSON output carry moves.
std::string key_letters(const std::vector<Direction>& moves);

// Moves written as key letters (L, D, R, U, either case) and arrow names (Left, ...), with
// spaces or commas between them or none ("RUUL" is four moves). A word that is neither fails
// with a BadMoves whose text names it.
std::vector<Direction> parse_moves(std::string_view text);

struct BadMoves {
    std::string text;
};

struct Replay {
    GameState state;
    std::vector<std::size_t> placed_nothing;  // positions in the list, first move 1
};

// Plays `moves` from `start` through make_move. A move after the last piece is placed is one
// too many: BadMoves.
Replay replay(const GameState& start, const std::vector<Direction>& moves);

// The board as ten lines of twelve characters: the kind digit, '.' for an empty square, and
// the cursor's square in brackets on its line's right ("cursor: row 3, column 4").
std::string board_text(const GameState& state);

}  // namespace vantu::solve
