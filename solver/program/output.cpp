// The program's texts and JSON objects for a search, a check and a review.
#include "solver/program/output.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vantu::solve {

namespace {

// "a, b, c": each item after the first with a comma before it.
void add_item(std::string& list, const std::string& item) {
    if (!list.empty()) {
        list += ", ";
    }
    list += item;
}

// The result has a point and one digit, so 2.34 gives "2.3"; answer_json writes it bare as a JSON
// number. snprintf stays within the 32 bytes and cuts a longer text short.
std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string letter(Direction d) {
    return key_string({d});
}

// "1099" when proven, else "at least 1059, at most 1099".
std::string best_text(const Reach& r) {
    if (r.proven()) {
        return std::to_string(r.low);
    }
    return "at least " + std::to_string(r.low) + ", at most " + std::to_string(r.high);
}

// The loss is known only as a range: 40 and 40 give "lost 40", 0 and 40 give "lost 0 to 40".
std::string lost_text(const MoveReview& m) {
    if (m.lost_low == m.lost_high) {
        return "lost " + std::to_string(m.lost_low);
    }
    return "lost " + std::to_string(m.lost_low) + " to " + std::to_string(m.lost_high);
}

// "1 piece", "2 pieces".
std::string counted(std::size_t n, const std::string& noun) {
    // Zero takes the plural too, "0 pieces"; the noun must form its plural with a plain s.
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// The plus sign is written even for nothing earned: 0 gives "+0 points", 1 gives "+1 point".
std::string points_text(std::int32_t points) {
    std::string out = "+";
    out += std::to_string(points) + (points == 1 ? " point" : " points");
    return out;
}

}  // namespace

std::string answer_text(const Answer& a) {
    const Solution& s = a.solution;
    const std::vector<Direction> rest = moves_of(s.best);
    std::string out;
    if (!a.given.empty()) {
        // The solution is recast as a Reach, score as the low end and bound as the high end, to
        // get its next move; the phrase is left out when there is none.
        const Reach r{s.best.score, s.bound, s.best};
        out += "after " + counted(a.given.size(), "move") + ": score " +
               std::to_string(a.position.score) + ", " + counted(a.position.queue.size(), "piece") +
               " to place" +
               (r.move() ? ", best next move " + arrow_names({*r.move()}) : std::string()) + "\n";
    }
    out += "best score " + std::to_string(s.best.score) + " (" + s.found_by + ", after " +
           one_decimal(s.found_after) + " s)\n";
    const std::string moves = rest.empty() ? "none" : arrow_names(rest);
    out += (a.given.empty() ? "moves: " : "moves from there: ") + moves + "\n";
    // The keys run from the start of the game, the given moves first, while the moves line above
    // holds only those still to play.
    out += "keys: " + key_string(joined(a.given, s.best)) + "\n";
    // The gap is what could still be gained at most: bound 1099 and score 1059 give 40, and 0
    // means the score is the best possible.
    out += "upper bound " + std::to_string(s.bound) + " (proven), gap " +
           std::to_string(s.bound - s.best.score) + "\n";
    return out;
}

// Texts go through json_string for their quotes, while numbers and true or false are written bare.
// As in answer_text, the keys cover the given moves as well as the rest.
std::string answer_json(const Answer& a) {
    const Solution& s = a.solution;
    const Reach r{s.best.score, s.bound, s.best};
    return "{\"score\": " + std::to_string(s.best.score) +
           ", \"keys\": " + json_string(key_letters(joined(a.given, s.best))) +
           ", \"bound\": " + std::to_string(s.bound) +
           ", \"proven\": " + (s.proven() ? "true" : "false") +
           ", \"given\": " + std::to_string(a.given.size()) + ", \"next\": " + json_key(r.move()) +
           ", \"found_by\": " + json_string(s.found_by) +
           ", \"found_after\": " + one_decimal(s.found_after) + "}\n";
}

std::string check_text(const Replay& r) {
    const std::size_t left = r.state.queue.size();
    std::string out = "score " + std::to_string(r.state.score) + "\n";
    // The queue holds only the pieces still to place, so the number placed is the full starting
    // queue less what is left.
    out += "pieces placed " + std::to_string(initial_state().queue.size() - left) + ", left " +
           std::to_string(left) + "\n";
    std::string nothing;
    for (const std::size_t m : r.placed_nothing) {
        // The move number is written as the replay holds it; nothing is added, unlike in
        // review_text, which numbers moves from its own index.
        add_item(nothing, std::to_string(m));
    }
    out += "moves that placed nothing: " + (nothing.empty() ? "none" : nothing) + "\n";
    return out + "board (kinds 0 to 3, . empty):\n" + board_text(r.state);
}

std::string check_json(const Replay& r) {
    std::string wasted;
    for (const std::size_t m : r.placed_nothing) {
        add_item(wasted, std::to_string(m));
    }
    std::string rows;
    for (std::int32_t row = 0; row < board_rows; ++row) {
        std::string line;
        for (std::int32_t col = 0; col < board_columns; ++col) {
            const Square& s = r.state.board[static_cast<std::size_t>(square_index({row, col}))];
            // A filled square becomes the digit of its kind, kind 2 giving '2'. One character per
            // square keeps each row board_columns long, which holds only while kinds are single
            // digits.
            line += s ? static_cast<char>('0' + static_cast<std::uint8_t>(*s)) : '.';
        }
        add_item(rows, json_string(line));
    }
    // With no wasted moves the list is empty and the brackets still make a valid array, [].
    return "{\"score\": " + std::to_string(r.state.score) +
           ", \"placed\": " + std::to_string(initial_state().queue.size() - r.state.queue.size()) +
           ", \"left\": " + std::to_string(r.state.queue.size()) + ", \"wasted\": [" + wasted +
           "], \"board\": [" + rows + "], \"cursor\": [" + std::to_string(r.state.cursor_row) +
           ", " + std::to_string(r.state.cursor_col) + "]}\n";
}

std::string review_text(const Review& r, double seconds) {
    std::string out;
    for (std::size_t i = 0; i < r.moves.size(); ++i) {
        const MoveReview& m = r.moves[i];
        out += "move " + std::to_string(i + 1) + " " + letter(m.key) + ": ";
        // Such a move gets no points, reach or loss in its line, and the ranking below passes over
        // it too.
        if (!m.placed) {
            out += "placed nothing\n";
            continue;
        }
        out += points_text(m.points) + ", best ";
        // One figure is enough only when both are proven and equal; two equal low ends that are
        // not proven still need their ranges shown.
        if (m.before.proven() && m.after.proven() && m.before.low == m.after.low) {
            out += std::to_string(m.before.low) + " before and after\n";
            continue;
        }
        out += best_text(m.before) + " before, " + best_text(m.after) + " after";
        // When even the high end is 0 the move cost nothing, so no loss is written.
        if (m.lost_high > 0) {
            out += ": " + lost_text(m);
        }
        if (m.better) {
            out += "; " + letter(*m.better) + " reaches " + std::to_string(m.before.low);
        }
        out += "\n";
    }
    out += "score " + std::to_string(r.score) + ", best possible " + best_text(r.best) +
           (r.best.proven() ? " (proven)" : "") + "\n";
    std::vector<std::size_t> costly;
    for (std::size_t i = 0; i < r.moves.size(); ++i) {
        // Only a certain loss counts: a move that lost 0 to 40 may have cost nothing and is left
        // out.
        if (r.moves[i].placed && r.moves[i].lost_low > 0) {
            costly.push_back(i);
        }
    }
    // The largest certain loss comes first, then the largest possible one: 30 to 30, then 20 to
    // 60, then 20 to 40. Being stable, the sort keeps full ties in the order played.
    std::stable_sort(costly.begin(), costly.end(), [&](std::size_t a, std::size_t b) {
        const MoveReview& x = r.moves[a];
        const MoveReview& y = r.moves[b];
        return x.lost_low != y.lost_low ? x.lost_low > y.lost_low : x.lost_high > y.lost_high;
    });
    // The min matters: resizing a shorter list to 3 would pad it with zeros, and index 0 would be
    // listed as move 1.
    costly.resize(std::min<std::size_t>(costly.size(), 3));
    std::string list;
    for (const std::size_t i : costly) {
        add_item(list, std::to_string(i + 1) + " " + letter(r.moves[i].key) + " (" +
                           lost_text(r.moves[i]) + ")");
    }
    if (list.empty()) {
        // Without proof of every position, a loss may still hide in a range that starts at 0, so a
        // plain "none" would claim too much.
        list = r.proven == r.positions ? "none" : "none known";
    }
    out += "moves that cost most: " + list + "\n";
    out += "proven: " +
           (r.proven == r.positions
                ? "every figure"
                : std::to_string(r.proven) + " of " + std::to_string(r.positions) + " positions") +
           ", in " + one_decimal(seconds) + " s\n";
    return out;
}

}  // namespace vantu::solve
