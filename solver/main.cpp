// vantu-solve: searches the fixed queue for its best game, proves a ceiling, checks games.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "solver/bound.hpp"
#include "solver/plan.hpp"
#include "solver/replay.hpp"
#include "solver/search.hpp"

namespace {

using namespace vantu;
using namespace vantu::solve;
using Clock = std::chrono::steady_clock;

constexpr int status_done = 0;
constexpr int status_failed = 1;
constexpr int status_usage = 2;
// 128 plus 2, the number of SIGINT: the status shells report for a program ended by that signal.
constexpr int status_interrupted = 130;

constexpr const char* help_text =
    "usage: vantu-solve [--seconds S] [-j N] [--width W]\n"
    "       vantu-solve --check MOVES...\n"
    "\n"
    "Searches the game's fixed queue of 39 pieces for its best game and proves an upper\n"
    "bound on every game's score. Prints the best score, its moves as arrow names and as\n"
    "key letters, and the bound with the gap. A progress line on standard error shows the\n"
    "best so far, the bound, states per second and the time; Ctrl-C stops the search and\n"
    "prints what it has.\n"
    "\n"
    "  --seconds S    search for S seconds (default: until the planned searches end)\n"
    "  -j N           search with N threads (default: every processor)\n"
    "  --width W      run one beam of width W instead of the growing ones\n"
    "  --check MOVES  replay MOVES from a new game and print the score, the moves that\n"
    "                 placed nothing and the final board. MOVES are key letters L D R U\n"
    "                 (\"R U U L\" or \"RUUL\") or arrow names (Left Down Right Up).\n"
    "  --help         print this text\n"
    "\n"
    "Exit status: 0 done, 1 the search failed, 2 bad command line or bad moves,\n"
    "130 stopped by Ctrl-C (after printing what it has).\n";

// Shared by the signal handler, which does nothing but set it, the search, which gets its address
// in Control, and the end of run_search, which picks the exit status from it.
std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) {
    interrupted.store(true);
}

[[noreturn]] void usage_error(const std::string& message) {
    std::fprintf(stderr, "vantu-solve: %s (see vantu-solve --help)\n", message.c_str());
    std::exit(status_usage);
}

// Reads the value after a flag and moves `i` onto it, so that the loop in main goes on with the
// argument after the value. It does not return on bad input: usage_error ends the program.
double number_after(int& i, int argc, char** argv, const char* flag, double least) {
    if (i + 1 >= argc) {
        usage_error(std::string(flag) + " needs a number");
    }
    const std::string text = argv[++i];
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // `*end` catches text left over, as in "4x". Writing the test as `!(value >= least)` also
    // turns away NaN, which compares false with everything. The upper limit stops infinity and
    // keeps the later cast to unsigned in range; that cast drops fractions, so "-j 2.7" gives 2
    // threads.
    if (text.empty() || *end != '\0' || !(value >= least) || value > 1e9) {
        usage_error(std::string(flag) + " needs a number of at least " +
                    std::to_string(static_cast<long>(least)) + ", not '" + text + "'");
    }
    return value;
}

// Both a word that cannot be read and a move after the last piece arrive here as BadMoves and end
// with the usage status. Nothing is printed on standard output in that case, since the replay
// finishes before the first printf.
int check(const std::string& text) {
    try {
        const Replay r = replay(initial_state(), parse_moves(text));
        std::printf("score %d\n", r.state.score);
        std::printf("pieces placed %zu, left %zu\n",
                    initial_state().queue.size() - r.state.queue.size(), r.state.queue.size());
        std::string nothing;
        for (const std::size_t m : r.placed_nothing) {
            nothing += (nothing.empty() ? "" : ", ") + std::to_string(m);
        }
        std::printf("moves that placed nothing: %s\n", nothing.empty() ? "none" : nothing.c_str());
        std::printf("board (kinds 0 to 3, . empty):\n%s", board_text(r.state).c_str());
        return status_done;
    } catch (const BadMoves& bad) {
        std::fprintf(stderr, "vantu-solve: %s\n", bad.text.c_str());
        return status_usage;
    }
}

// Redraws one line on a terminal; writes a plain line now and then otherwise.
class ProgressLine {
  public:
    // The thread starts in the body, once every member is initialised, because run() reads `done_`
    // and `tty_` straight away. The telemetry is held by reference and has to outlive this object.
    explicit ProgressLine(const Telemetry& t) : telemetry_(t), tty_(isatty(STDERR_FILENO) == 1) {
        thread_ = std::thread([this] { run(); });
    }
    // The thread must be joined before the members it reads are destroyed. It looks at `done_`
    // once a round, so this can wait for about a quarter of a second. On a terminal the newline
    // leaves the last progress line standing above what is printed next.
    ~ProgressLine() {
        done_.store(true);
        thread_.join();
        if (tty_) {
            std::fputs("\n", stderr);
        }
    }

  private:
    void run() {
        const auto start = Clock::now();
        auto last_line = start;
        std::uint64_t last_states = 0;
        auto last_time = start;
        double rate = 0;
        while (!done_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const auto now = Clock::now();
            const std::uint64_t states = telemetry_.states.load();
            const double dt = std::chrono::duration<double>(now - last_time).count();
            // The rate is renewed over spans of at least a second, which steadies it against the
            // shorter redraws. For example, 3,000,000 new states in 1.5 s show as 2.00M states/s.
            // Until the first span ends it shows 0.
            if (dt >= 1.0) {
                rate = static_cast<double>(states - last_states) / dt;
                last_states = states;
                last_time = now;
            }
            if (!tty_ && now - last_line < std::chrono::seconds(5)) {
                continue;
            }
            last_line = now;
            const double elapsed = std::chrono::duration<double>(now - start).count();
            // On a terminal, "\r" goes back to the start of the line and "\033[K" clears what a
            // longer earlier text left behind.
            std::fprintf(stderr, "%sbest %d  bound %d  %.2fM states/s  %.0f s%s", tty_ ? "\r" : "",
                         telemetry_.best.load(), telemetry_.bound.load(), rate / 1e6, elapsed,
                         tty_ ? "\033[K" : "\n");
            std::fflush(stderr);
        }
    }

    const Telemetry& telemetry_;
    bool tty_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Zero in any field means the option was not given: no time limit, as many threads as the hardware
// reports, and the growing beams in place of a single one.
struct Plan {
    double seconds = 0;  // 0: no limit
    unsigned threads = 0;
    std::size_t width = 0;
};

void print_result(const Packed& best, std::int32_t bound, const std::string& how) {
    const std::vector<Direction> moves = moves_of(best);
    std::printf("best score %d (%s)\n", best.score, how.c_str());
    std::printf("moves: %s\n", arrow_names(moves).c_str());
    std::printf("keys: %s\n", key_string(moves).c_str());
    std::printf("upper bound %d (proven), gap %d\n", bound, bound - best.score);
}

int run_search(const Plan& plan) {
    const GameState start = initial_state();
    Telemetry telemetry;
    // Every stage shares this one Control, so Ctrl-C and the deadline act on the whole sequence
    // and not on a single search. The latest possible time point stands for no deadline.
    Control control{&interrupted, Clock::time_point::max(), &telemetry};
    const auto began = Clock::now();
    if (plan.seconds > 0) {
        control.deadline = began + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(plan.seconds));
    }
    // hardware_concurrency may return 0 when the count is unknown; the max turns that into one
    // thread.
    const unsigned threads =
        plan.threads != 0 ? plan.threads : std::max(1u, std::thread::hardware_concurrency());
    Packed best{};
    // Below a score of 0, so that even a first game scoring 0 replaces it.
    best.score = -1;
    std::int32_t bound = INT32_MAX;
    std::string how;
    bool solved = false;  // the bound is the best score: nothing left to search
    {
        // Lives only in this block: its thread is joined and its line ended before print_result
        // writes the outcome.
        ProgressLine progress(telemetry);
        const auto found = [&](const Packed& game, const std::string& name) {
            best = game;
            char at[32];
            std::snprintf(at, sizeof at, "%.1f",
                          std::chrono::duration<double>(Clock::now() - began).count());
            how = name + ", after " + at + " s";
        };
        // Does nothing once the optimum is known or a stop is asked for, so the loops below can
        // call it without checking first. The bound is taken from every search, even one that
        // finds no better game, and the smallest so far is kept.
        auto run = [&](const SearchOptions& o, const std::string& name) {
            if (solved || control.should_stop()) {
                return;
            }
            const SearchResult r = search(start, o, control);
            bound = std::min(bound, r.bound);
            if (r.best.score > best.score && r.best.placed > 0) {
                found(r.best, name);
            }
        };
        if (plan.width != 0) {
            run(growing_beam(plan.width, threads), "beam of width " + std::to_string(plan.width));
        } else {
            // Growing beams find good games soon; then the depth-first proofs lower the bound
            // as far as the time allows, to the optimum if they can; then the widest beams in
            // a few orderings.
            for (std::size_t w = first_width; w < last_width; w *= 4) {
                run(growing_beam(w, threads), "beam of width " + std::to_string(w));
            }
            if (!control.should_stop()) {
                // Starts from the bound and best score the beams reached. With --seconds its own
                // time limit is left open, since the deadline in `control` already applies;
                // without it the proof gets `descent_time`, so that the wide beams after it have
                // their turn.
                const Descent d = descend(
                    start, bound, best.score, threads, control,
                    plan.seconds > 0 ? Clock::time_point::max() : Clock::now() + descent_time);
                bound = std::min(bound, d.bound);
                if (d.best.score > best.score) {
                    found(d.best, "depth-first proof");
                }
                solved = d.optimum;
            }
            for (const auto& [ranking, weight] : wide_orders) {
                SearchOptions wide = growing_beam(last_width, threads);
                wide.ranking = ranking;
                wide.weight = weight;
                run(wide, "beam of width " + std::to_string(last_width));
            }
            // With time to spare, more orderings of the widest beam: each weight keeps a
            // different set of states where scores tie.
            for (int round = 1; !solved && plan.seconds > 0 && !control.should_stop(); ++round) {
                SearchOptions wide = growing_beam(last_width, threads);
                // Round 1 ranks by Ceiling with weight 0.1, round 2 by Potential with 0.2, round 3
                // by Ceiling with 0.3, and so on. Only the deadline or Ctrl-C ends these rounds,
                // which is why they need --seconds.
                wide.ranking = round % 2 == 0 ? Ranking::Potential : Ranking::Ceiling;
                wide.weight = 0.1f * static_cast<float>(round);
                run(wide, "beam of width " + std::to_string(last_width));
            }
        }
    }
    print_result(best, bound, how);
    // Running out of time counts as done; only Ctrl-C changes the status, and the result is
    // printed either way.
    return interrupted.load() ? status_interrupted : status_done;
}

}  // namespace

int main(int argc, char** argv) {
    Plan plan;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(help_text, stdout);
            return status_done;
        } else if (a == "--check") {
            std::string moves;
            // Everything after --check is taken as moves, even what looks like an option. The
            // space added after each argument keeps neighbouring words apart: "Left" and "Down"
            // would otherwise join into one unknown word.
            for (int j = i + 1; j < argc; ++j) {
                moves += std::string(argv[j]) + " ";
            }
            return check(moves);
        } else if (a == "--seconds") {
            plan.seconds = number_after(i, argc, argv, "--seconds", 0.001);
        } else if (a == "-j") {
            plan.threads = static_cast<unsigned>(number_after(i, argc, argv, "-j", 1));
        } else if (a == "--width") {
            plan.width = static_cast<std::size_t>(number_after(i, argc, argv, "--width", 1));
        } else {
            usage_error("unknown argument '" + a + "'");
        }
    }
    // Installed only once the arguments are read, so Ctrl-C during --check still ends the program
    // in the default way.
    std::signal(SIGINT, on_interrupt);
    try {
        return run_search(plan);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantu-solve: %s\n", e.what());
        return status_failed;
    }
}
