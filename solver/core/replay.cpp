// Games as text, and replaying them from the start with make_move.
#include "solver/core/replay.hpp"

#include <cctype>
#include <cstdint>
#include <string>

#include "game/rules.hpp"

namespace vantu::solve {

namespace {

// Indexed by the numeric value of a Direction. parse_moves turns an index back into a Direction,
// so a change of order here must follow the enum. The first letters double as the key letters and
// have to stay distinct.
constexpr const char* names[] = {"Left", "Down", "Right", "Up"};

std::string lower(std::string_view s) {
    std::string out;
    for (const char c : s) {
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Puts the space before each move but the first, so there is none at the end and an empty list
// gives an empty string.
std::string join(const std::vector<Direction>& moves, bool whole_names) {
    std::string out;
    for (const Direction d : moves) {
        if (!out.empty()) {
            out += ' ';
        }
        const char* name = names[static_cast<std::uint8_t>(d)];
        out += whole_names ? std::string(name) : std::string(1, name[0]);
    }
    return out;
}

}  // namespace

std::string arrow_names(const std::vector<Direction>& moves) {
    return join(moves, true);
}

std::string key_string(const std::vector<Direction>& moves) {
    return join(moves, false);
}

std::string key_letters(const std::vector<Direction>& moves) {
    std::string keys = key_string(moves);
    std::erase(keys, ' ');
    return keys;
}

// Takes one run of letters at a time and tries it as a whole arrow name before reading it as key
// letters. So "Up" is one move, while "RUUp" matches no name and is read letter by letter until
// 'p' fails. Text with only spaces and commas gives an empty list. Positions in the messages count
// from 1.
std::vector<Direction> parse_moves(std::string_view text) {
    std::vector<Direction> moves;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c) || c == ',') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        // A character that is neither a separator nor a letter leaves the run empty. Without the
        // throw, `i = end` would not advance and the loop would never finish.
        if (end == i) {
            throw BadMoves{"unknown move '" + std::string(1, text[i]) + "' at character " +
                           std::to_string(i + 1)};
        }
        const std::string word = lower(text.substr(i, end - i));
        bool named = false;
        for (std::uint8_t d = 0; d < 4; ++d) {
            if (word == lower(names[d])) {
                moves.push_back(Direction{d});
                named = true;
            }
        }
        if (!named) {
            // A run of key letters, one move each.
            for (std::size_t j = i; j < end; ++j) {
                const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(text[j])));
                bool known = false;
                for (std::uint8_t d = 0; d < 4; ++d) {
                    if (k == names[d][0]) {
                        moves.push_back(Direction{d});
                        known = true;
                    }
                }
                if (!known) {
                    throw BadMoves{"unknown move letter '" + std::string(1, text[j]) +
                                   "' at character " + std::to_string(j + 1) +
                                   " (use L, D, R, U or Left, Down, Right, Up)"};
                }
            }
        }
        i = end;
    }
    return moves;
}

Replay replay(const GameState& start, const std::vector<Direction>& moves) {
    Replay r{start, {}};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // Tested before the move is made, so `i` is the number of moves already played, those that
        // placed nothing included.
        if (r.state.queue.empty()) {
            throw BadMoves{"too many moves: every piece is placed after move " + std::to_string(i) +
                           ", but " + std::to_string(moves.size()) + " were given"};
        }
        MoveResult next = make_move(moves[i], r.state);
        // A queue of unchanged length is the sign that no piece was placed. Such a move takes up a
        // position in the list but no piece, so a valid list can be longer than the queue. The
        // test has to come before the new state is moved into `r.state`.
        if (next.state.queue.size() == r.state.queue.size()) {
            r.placed_nothing.push_back(i + 1);
        }
        r.state = std::move(next.state);
    }
    return r;
}

std::string board_text(const GameState& state) {
    std::string out;
    for (std::int32_t row = 0; row < board_rows; ++row) {
        for (std::int32_t col = 0; col < board_columns; ++col) {
            const Square& s = state.board[static_cast<std::size_t>(square_index({row, col}))];
            out += s ? static_cast<char>('0' + static_cast<std::uint8_t>(*s)) : '.';
        }
        if (row == state.cursor_row) {
            out += "   cursor: row " + std::to_string(row) + ", column " +
                   std::to_string(state.cursor_col);
        }
        out += '\n';
    }
    return out;
}

}  // namespace vantu::solve
