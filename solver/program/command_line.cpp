// Reading vantu-solve's command line.
#include "solver/program/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vantu::solve {

namespace {

// An upper bound on -j. Its value also goes into the error text of threads_from, so changing it
// here changes both.
constexpr unsigned most_threads = 1024;
// Keeps the later conversion to clock ticks in range: 1e9 seconds are 1e18 nanoseconds, below the
// 9.2e18 or so that a signed 64-bit count can hold.
constexpr double most_seconds = 1e9;

constexpr const char* help_text =
    "usage: vantu-solve [--seconds=S] [-j N] [--width=W] [--json]\n"
    "       vantu-solve --from MOVES [--seconds=S] [-j N] [--width=W] [--json]\n"
    "       vantu-solve --review MOVES [--seconds=S] [-j N] [--width=W] [--json]\n"
    "       vantu-solve --check MOVES [--json]\n"
    "\n"
    "Searches the game's fixed queue of 39 pieces for its best game and proves an upper\n"
    "bound on every game's score. Prints the best score, its moves as arrow names and as\n"
    "key letters, and the bound with the gap. A progress line on standard error shows the\n"
    "phase, the best so far, the bound, states per second and the time; Ctrl-C stops the\n"
    "search and prints what it has, always a whole game.\n"
    "\n"
    "  --seconds=S     search for at most S seconds; 0: the quick game alone (default:\n"
    "                  until the planned searches end)\n"
    "  -j, --jobs=N    search with N threads (default: every processor)\n"
    "  --width=W       run one beam of width W instead of the growing ones\n"
    "  --from MOVES    the best game from the position after MOVES\n"
    "  --review MOVES  each move of a game: its points, the best final score reachable\n"
    "                  before and after it, and the better move where it lost points;\n"
    "                  --seconds caps the whole review\n"
    "  --check MOVES   replay MOVES from a new game and print the score, the moves that\n"
    "                  placed nothing and the final board\n"
    "  --json          print one JSON object on standard output instead of text\n"
    "  --help          print this text\n"
    "  --version       print the version\n"
    "\n"
    "MOVES are key letters L D R U (\"R U U L\" or \"RUUL\") or arrow names (Left Down Right\n"
    "Up), as one argument or as the rest of the command line.\n"
    "\n"
    "Exit status: 0 done, 1 the search failed, 2 bad command line or bad moves,\n"
    "130 stopped by Ctrl-C (after printing what it has). A search fails when memory runs\n"
    "out or the output cannot be written.\n";

// Digits alone are accepted, so a sign, a space or a decimal point gives nullopt; std::stoull by
// itself would take "-1" and wrap it to a huge value. The largest text let through is fifteen
// nines, which fits in unsigned long long, so stoull cannot throw here.
std::optional<unsigned long long> whole_number(const std::string& text) {
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoull(text);
}

double seconds_from(const std::string& text) {
    char* end = nullptr;
    // strtod reports a range error only through errno and never clears it, so an old value would
    // otherwise be taken for a failure of this number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Each test catches something the others let through: empty text leaves end on the terminator
    // as a good number does, "5s" stops at the s, 1e999 sets errno, and "inf" and "nan" parse
    // without an error.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0 ||
        value > most_seconds) {
        // The limit is spelt out by hand, since std::to_string would print the double with six
        // decimals; it has to change together with most_seconds.
        throw UsageError{"--seconds needs a number of seconds from 0 to 1000000000, not '" + text +
                         "'"};
    }
    return value;
}

unsigned threads_from(const std::string& text) {
    const auto n = whole_number(text);
    // Zero is refused because Command uses threads == 0 for "not given", which main turns into the
    // number of processors.
    if (!n || *n < 1 || *n > most_threads) {
        throw UsageError{"-j needs a whole number of threads from 1 to " +
                         std::to_string(most_threads) + ", not '" + text + "'"};
    }
    return static_cast<unsigned>(*n);
}

std::size_t width_from(const std::string& text) {
    const auto n = whole_number(text);
    // As with threads, 0 is kept for "not given": check_together and the plan both read width 0 as
    // no single width asked for.
    if (!n || *n < 1) {
        throw UsageError{"--width needs a whole number of states of at least 1, not '" + text +
                         "'"};
    }
    return static_cast<std::size_t>(*n);
}

// The options, each with its own code for getopt_long.
enum : int { opt_seconds = 256, opt_width, opt_from, opt_review, opt_check, opt_json };

// With a null flag pointer getopt_long returns the last field of the row, which take_option
// switches on. "jobs" returns 'j', so the long and short spellings share one case. The row of
// zeros ends the table and must stay last.
constexpr option options[] = {
    {"seconds", required_argument, nullptr, opt_seconds},
    {"jobs", required_argument, nullptr, 'j'},
    {"width", required_argument, nullptr, opt_width},
    {"from", required_argument, nullptr, opt_from},
    {"review", required_argument, nullptr, opt_review},
    {"check", required_argument, nullptr, opt_check},
    {"json", no_argument, nullptr, opt_json},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// What the options said beyond the command itself, for the checks of what goes together.
struct Given {
    // Set by take_option and read once by check_together, after the whole line is read.
    bool seconds = false;
    bool threads = false;
};

// A command line has at most one mode, so even the same flag twice is refused. A mode_flag that is
// not null also tells parse_command_line that loose words are moves. Only the pointer is kept, so
// `flag` must outlive the Command, as the string literals passed here do.
void set_mode(Command& c, Mode m, const char* flag, const std::string& moves) {
    if (c.mode_flag != nullptr) {
        throw UsageError{std::string(c.mode_flag) + " and " + flag + " cannot be used together"};
    }
    c.mode = m;
    c.mode_flag = flag;
    c.moves = moves;
}

// An unknown option, or a long one that is ambiguous or takes no value: the word as given.
[[noreturn]] void unknown_option(int argc, char** argv, int at) {
    // Short options can share a word: in "-xj" the scan is still inside the word when x fails, so
    // optind - 1 would name the word before it. The letter in optopt is used there, giving "-x".
    // For a long option optind has already moved past the word, and the whole word is shown.
    const std::string word = optopt != 0 && at < argc && argv[at][1] != '-'
                                 ? std::string("-") + static_cast<char>(optopt)
                                 : std::string(argv[optind - 1]);
    throw UsageError{"unknown argument '" + word + "'"};
}

// One option, `o`, with its value `arg`.
void take_option(Command& c, Given& given, int o, const std::string& arg, int argc, char** argv,
                 int at) {
    // Options act in the order they are read. A repeated --seconds, -j or --width replaces the
    // earlier value, and a bad value before --help throws before the help is printed, while one
    // after it is never looked at.
    switch (o) {
        case opt_seconds:
            c.seconds = seconds_from(arg);
            given.seconds = true;
            break;
        case 'j':
            c.threads = threads_from(arg);
            given.threads = true;
            break;
        case opt_width:
            c.width = width_from(arg);
            break;
        case opt_from:
            set_mode(c, Mode::From, "--from", arg);
            break;
        case opt_review:
            set_mode(c, Mode::Review, "--review", arg);
            break;
        case opt_check:
            set_mode(c, Mode::Check, "--check", arg);
            break;
        case opt_json:
            c.json = true;
            break;
        case 'h':
            std::fputs(help_text, stdout);
            std::exit(status_done);
        case 'V':
            std::printf("vantu-solve %s\n", VANTU_VERSION);
            std::exit(status_done);
        // The missing value means the option was the last word, so optind - 1 is that option.
        case ':':
            throw UsageError{std::string(argv[optind - 1]) + " needs a value"};
        default:
            unknown_option(argc, argv, at);
    }
}

// The options that have no use together.
void check_together(const Command& c, const Given& given) {
    // Run after the loop over the options, so the answer is the same whether --check comes before
    // or after the option it conflicts with. With several such options only the first in this
    // order is named: --seconds, then -j, then --width.
    if (c.mode == Mode::Check) {
        const char* idle = given.seconds   ? "--seconds"
                           : given.threads ? "-j"
                           : c.width != 0  ? "--width"
                                           : nullptr;
        if (idle != nullptr) {
            throw UsageError{std::string(idle) +
                             " has no use with --check, which searches nothing"};
        }
    }
    // An absent --seconds is not the same as 0: only an explicit 0 turns the search off, hence the
    // test of the optional before its value.
    if (c.width != 0 && c.seconds && *c.seconds == 0) {
        throw UsageError{"--width has no use with --seconds 0, which runs no beam"};
    }
}

}  // namespace

Command parse_command_line(int argc, char** argv) {
    Command c;
    Given given;
    opterr = 0;  // the messages are ours, one line each
    for (;;) {
        // Taken before the call because getopt_long moves optind; unknown_option needs the word
        // where the scan stood.
        const int at = optind;
        // The leading colon makes a missing value come back as ':' rather than '?', which gives it
        // a message of its own.
        const int o = getopt_long(argc, argv, ":j:hV", options, nullptr);
        if (o == -1) {
            break;
        }
        // optarg is null for an option without a value, and a std::string must not be built from a
        // null pointer.
        take_option(c, given, o, optarg != nullptr ? optarg : "", argc, argv, at);
    }
    // The moves may be one argument or the rest of the line.
    for (int i = optind; i < argc; ++i) {
        // Without a mode flag there is nothing a loose word could belong to.
        if (c.mode_flag == nullptr) {
            throw UsageError{"unknown argument '" + std::string(argv[i]) + "'"};
        }
        // The space keeps arrow names apart: "--from Left Down" takes "Left" as the option's
        // value, and this makes it "Left Down".
        c.moves += std::string(" ") + argv[i];
    }
    check_together(c, given);
    return c;
}

}  // namespace vantu::solve
