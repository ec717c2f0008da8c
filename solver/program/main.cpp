// vantu-solve: the command line, the progress line and the printing around the solver library.
#include <getopt.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "solver/core/replay.hpp"
#include "solver/plan/review.hpp"
#include "solver/plan/solve.hpp"
#include "solver/program/output.hpp"
#include "solver/program/progress.hpp"

namespace {

using namespace vantu;
using namespace vantu::solve;
using Clock = std::chrono::steady_clock;

constexpr int status_done = 0;
constexpr int status_failed = 1;
constexpr int status_usage = 2;
constexpr int status_interrupted = 130;

constexpr unsigned most_threads = 1024;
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

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) {
    interrupted.store(true);
}

struct UsageError {
    std::string text;
};

enum class Mode { Search, From, Review, Check };

struct Command {
    Mode mode = Mode::Search;
    const char* mode_flag = nullptr;
    std::optional<double> seconds;
    unsigned threads = 0;
    std::size_t width = 0;
    bool json = false;
    std::string moves;
};

std::optional<unsigned long long> whole_number(const std::string& text) {
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoull(text);
}

double seconds_from(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0 ||
        value > most_seconds) {
        throw UsageError{"--seconds needs a number of seconds from 0 to 1000000000, not '" + text +
                         "'"};
    }
    return value;
}

unsigned threads_from(const std::string& text) {
    const auto n = whole_number(text);
    if (!n || *n < 1 || *n > most_threads) {
        throw UsageError{"-j needs a whole number of threads from 1 to " +
                         std::to_string(most_threads) + ", not '" + text + "'"};
    }
    return static_cast<unsigned>(*n);
}

std::size_t width_from(const std::string& text) {
    const auto n = whole_number(text);
    if (!n || *n < 1) {
        throw UsageError{"--width needs a whole number of states of at least 1, not '" + text +
                         "'"};
    }
    return static_cast<std::size_t>(*n);
}

Command parse(int argc, char** argv) {
    enum : int { opt_seconds = 256, opt_width, opt_from, opt_review, opt_check, opt_json };
    static const option options[] = {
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
    Command c;
    bool seconds_given = false;
    bool threads_given = false;
    opterr = 0;  // the messages are ours, one line each
    for (;;) {
        const int at = optind;
        const int o = getopt_long(argc, argv, ":j:hV", options, nullptr);
        if (o == -1) {
            break;
        }
        const std::string arg = optarg != nullptr ? optarg : "";
        const auto mode = [&](Mode m, const char* flag) {
            if (c.mode_flag != nullptr) {
                throw UsageError{std::string(c.mode_flag) + " and " + flag +
                                 " cannot be used together"};
            }
            c.mode = m;
            c.mode_flag = flag;
            c.moves = arg;
        };
        switch (o) {
            case opt_seconds:
                c.seconds = seconds_from(arg);
                seconds_given = true;
                break;
            case 'j':
                c.threads = threads_from(arg);
                threads_given = true;
                break;
            case opt_width:
                c.width = width_from(arg);
                break;
            case opt_from:
                mode(Mode::From, "--from");
                break;
            case opt_review:
                mode(Mode::Review, "--review");
                break;
            case opt_check:
                mode(Mode::Check, "--check");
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
            case ':':
                throw UsageError{std::string(argv[optind - 1]) + " needs a value"};
            default: {
                // An unknown option, or a long one that is ambiguous or takes no value.
                const std::string word = optopt != 0 && at < argc && argv[at][1] != '-'
                                             ? std::string("-") + static_cast<char>(optopt)
                                             : std::string(argv[optind - 1]);
                throw UsageError{"unknown argument '" + word + "'"};
            }
        }
    }
    // The moves may be one argument or the rest of the line.
    for (int i = optind; i < argc; ++i) {
        if (c.mode_flag == nullptr) {
            throw UsageError{"unknown argument '" + std::string(argv[i]) + "'"};
        }
        c.moves += std::string(" ") + argv[i];
    }
    if (c.mode == Mode::Check) {
        const char* idle = seconds_given   ? "--seconds"
                           : threads_given ? "-j"
                           : c.width != 0  ? "--width"
                                           : nullptr;
        if (idle != nullptr) {
            throw UsageError{std::string(idle) +
                             " has no use with --check, which searches nothing"};
        }
    }
    if (c.width != 0 && c.seconds && *c.seconds == 0) {
        throw UsageError{"--width has no use with --seconds 0, which runs no beam"};
    }
    return c;
}

unsigned processors() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// What a beam of `width` holds at its widest: the layer, the next one, up to four children of
// each state and their ranks.
double beam_bytes(std::size_t width) {
    return static_cast<double>(width) * (6 * sizeof(Packed) + 4 * sizeof(float));
}

// The memory this process may still take: what the system has free or can free, and no more
// than its own limit allows.
double memory_available() {
    double bytes = 0;
    std::ifstream info("/proc/meminfo");
    std::string name;
    double kb = 0;
    while (info >> name >> kb) {
        info.ignore(64, '\n');
        if (name == "MemAvailable:") {
            bytes = kb * 1024;
        }
    }
    if (bytes == 0) {
        bytes = static_cast<double>(sysconf(_SC_AVPHYS_PAGES)) *
                static_cast<double>(sysconf(_SC_PAGESIZE));
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        bytes = std::min(bytes, static_cast<double>(limit.rlim_cur));
    }
    return bytes;
}

std::string gigabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    return text;
}

// Everything after the command line is parsed: the moves, the plan, the run.
struct Run {
    Command command;
    std::vector<Direction> moves;
    Replay given;
    SolvePlan plan;
    Control control;
};

int finish_output() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "vantu-solve: cannot write the output: %s\n", std::strerror(errno));
        return status_failed;
    }
    return status_done;
}

// A run whose output was written is "stopped by Ctrl-C" when one came, whenever it came.
int stopped_or(int written) {
    return written == status_done && interrupted.load() ? status_interrupted : written;
}

void say_out_of_memory(const char* what) {
    std::fprintf(stderr, "vantu-solve: out of memory %s\n", what);
}

int run(Run& r) {
    const Command& c = r.command;
    if (c.mode == Mode::Check) {
        std::fputs((c.json ? check_json(r.given) : check_text(r.given)).c_str(), stdout);
        return stopped_or(finish_output());
    }
    Telemetry telemetry;
    r.control = {&interrupted, Clock::time_point::max(), &telemetry};
    const auto began = Clock::now();
    if (c.seconds && *c.seconds > 0) {
        r.control.deadline = began + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(*c.seconds));
    }
    bool short_of_memory = false;
    std::string text;
    if (c.mode == Mode::Review) {
        Review review;
        {
            ProgressLine progress(telemetry);
            review = vantu::solve::review(initial_state(), r.moves, r.plan, r.control);
        }
        const double took = std::chrono::duration<double>(Clock::now() - began).count();
        short_of_memory = review.out_of_memory;
        text = c.json ? review_json(review, took) : review_text(review, took);
    } else {
        Answer a{c.mode == Mode::From ? r.moves : std::vector<Direction>{}, r.given.state, {}};
        {
            ProgressLine progress(telemetry);
            a.solution = vantu::solve::solve(a.position, r.plan, r.control);
        }
        short_of_memory = a.solution.out_of_memory;
        text = c.json ? answer_json(a) : answer_text(a);
    }
    std::fputs(text.c_str(), stdout);
    const int written = finish_output();
    if (short_of_memory) {
        say_out_of_memory("(the searches stopped; printed is what they had found before)");
        return status_failed;
    }
    return stopped_or(written);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a Ctrl-C at any moment from here on stops the searches, and the game in hand
    // is printed.
    std::signal(SIGINT, on_interrupt);
    Run r;
    try {
        r.command = parse(argc, argv);
        const Command& c = r.command;
        r.moves = parse_moves(c.moves);
        r.given = replay(initial_state(), r.moves);
        r.plan.threads = c.threads != 0 ? c.threads : processors();
        r.plan.width = c.width;
        r.plan.search = !(c.seconds && *c.seconds == 0);
        if (c.width != 0 && beam_bytes(c.width) > memory_available()) {
            throw UsageError{"--width " + std::to_string(c.width) + " needs about " +
                             gigabytes(beam_bytes(c.width)) + " of memory, and " +
                             gigabytes(memory_available()) + " is available"};
        }
        if (c.threads > processors() && c.mode != Mode::Check) {
            std::fprintf(stderr,
                         "vantu-solve: note: %u threads on %u processors; threads beyond the "
                         "processors take turns and slow the search\n",
                         c.threads, processors());
        }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vantu-solve: %s (see vantu-solve --help)\n", e.text.c_str());
        return status_usage;
    } catch (const BadMoves& bad) {
        std::fprintf(stderr, "vantu-solve: %s\n", bad.text.c_str());
        return status_usage;
    }
    try {
        return run(r);
    } catch (const std::bad_alloc&) {
        say_out_of_memory("(before a whole game was in hand)");
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::resource_unavailable_try_again) {
            say_out_of_memory("(no room to start a thread)");
        } else {
            std::fprintf(stderr, "vantu-solve: %s\n", e.what());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantu-solve: %s\n", e.what());
    }
    return status_failed;
}
