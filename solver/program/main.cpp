// vantu-solve: the run around the solver library, from its command line to its exit status.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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
#include "solver/program/command_line.hpp"
#include "solver/program/output.hpp"
#include "solver/program/progress.hpp"

namespace {

using namespace vantu;
using namespace vantu::solve;
using Clock = std::chrono::steady_clock;

// Set by the signal handler, polled by the searches through Control's stop pointer, and read at
// the end by stopped_or. It is never cleared, so one Ctrl-C holds for the rest of the run.
std::atomic<bool> interrupted{false};

// Only stores to the atomic: printing, allocating or locking is not allowed in a handler that may
// interrupt any of these.
extern "C" void on_interrupt(int) {
    interrupted.store(true);
}

unsigned processors() {
    // hardware_concurrency may return 0 when the number is not known, and a plan needs at least
    // one thread.
    return std::max(1u, std::thread::hardware_concurrency());
}

// What a beam of `width` holds at its widest: the layer, the next one, up to four children of
// each state and their ranks.
double beam_bytes(std::size_t width) {
    // Six states for each place in the width are one for the layer, one for the next layer and
    // four children, with a float rank for each child. The width becomes a double first, so a huge
    // one cannot wrap round to a small figure and pass the memory check.
    return static_cast<double>(width) * (6 * sizeof(Packed) + 4 * sizeof(float));
}

// The memory this process may still take: what the system has free or can free, and no more
// than its own limit allows.
double memory_available() {
    double bytes = 0;
    std::ifstream info("/proc/meminfo");
    std::string name;
    double kb = 0;
    // Each line is a name, a number and sometimes a unit; the rest of the line is dropped so that
    // the next name starts clean. If the file cannot be opened the loop does not run and bytes
    // stays 0.
    while (info >> name >> kb) {
        info.ignore(64, '\n');
        if (name == "MemAvailable:") {
            bytes = kb * 1024;
        }
    }
    // Zero means no figure was read, so the system's count of free pages times the page size is
    // used instead.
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
    // Decimal gigabytes with one decimal: 2500000000 bytes read "2.5 GB".
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    return text;
}

// Everything after the command line is parsed: the moves, the plan, the run.
struct Run {
    // main fills the fields in order, since the moves come from the command and the replay from
    // the moves; control is set only in run, where its telemetry lives.
    Command command;
    std::vector<Direction> moves;
    Replay given;
    SolvePlan plan;
    Control control;
};

int finish_output() {
    // stdout is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "vantu-solve: cannot write the output: %s\n", std::strerror(errno));
        return status_failed;
    }
    return status_done;
}

// A run whose output was written is "stopped by Ctrl-C" when one came, whenever it came.
int stopped_or(int written) {
    // A failed write keeps its own status even after a Ctrl-C, since 130 promises that the result
    // was printed.
    return written == status_done && interrupted.load() ? status_interrupted : written;
}

void say_out_of_memory(const char* what) {
    std::fprintf(stderr, "vantu-solve: out of memory %s\n", what);
}

int run(Run& r) {
    const Command& c = r.command;
    // The replay made in main already holds the whole answer, so this mode returns before any
    // clock, telemetry or search is set up.
    if (c.mode == Mode::Check) {
        std::fputs((c.json ? check_json(r.given) : check_text(r.given)).c_str(), stdout);
        return stopped_or(finish_output());
    }
    Telemetry telemetry;
    // The latest time point stands for no deadline. The control points at the local telemetry, so
    // it must not be used once run has returned.
    r.control = {&interrupted, Clock::time_point::max(), &telemetry};
    const auto began = Clock::now();
    // With 0 seconds no deadline is needed, because main has already turned the search off in the
    // plan.
    if (c.seconds && *c.seconds > 0) {
        r.control.deadline = began + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(*c.seconds));
    }
    bool short_of_memory = false;
    std::string text;
    if (c.mode == Mode::Review) {
        Review review;
        {
            // The inner block ends the progress line before the result is written, so the two do
            // not overlap on a terminal.
            ProgressLine progress(telemetry);
            review = vantu::solve::review(initial_state(), r.moves, r.plan, r.control);
        }
        const double took = std::chrono::duration<double>(Clock::now() - began).count();
        short_of_memory = review.out_of_memory;
        text = c.json ? review_json(review, took) : review_text(review, took);
    } else {
        // Without --from the command has no moves, so the replayed state is the starting position
        // and one call serves both modes.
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
    // Checked after printing, because what was found before memory ran out is still a result. It
    // outranks a Ctrl-C: the status is 1 even if both happened.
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
    // Failures are split by cause: what is wrong with the command line or the moves ends here with
    // status 2, and what goes wrong in the run below ends with status 1.
    try {
        r.command = parse_command_line(argc, argv);
        const Command& c = r.command;
        r.moves = parse_moves(c.moves);
        r.given = replay(initial_state(), r.moves);
        r.plan.threads = c.threads != 0 ? c.threads : processors();
        r.plan.width = c.width;
        // False only for an explicit --seconds 0; with the option absent the planned searches run
        // to their end.
        r.plan.search = !(c.seconds && *c.seconds == 0);
        // Refused before the search starts rather than after it has run for a while. Only a width
        // given by the user is checked; 0 leaves the choice to the plan.
        if (c.width != 0 && beam_bytes(c.width) > memory_available()) {
            throw UsageError{"--width " + std::to_string(c.width) + " needs about " +
                             gigabytes(beam_bytes(c.width)) + " of memory, and " +
                             gigabytes(memory_available()) + " is available"};
        }
        // A note and not an error: the run goes on with the number asked for. The default never
        // exceeds the processors, so only -j can bring this up.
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
        // Reached only when the quick game itself found no memory, so there is no game to print.
        // This and the handlers after it fall through to status_failed.
        say_out_of_memory("(before a whole game was in hand)");
    } catch (const std::system_error& e) {
        // std::thread reports this code when the system cannot start another thread, so it is told
        // as a lack of resources and not as a bare system message.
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
