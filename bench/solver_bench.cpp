// The solver's speed beside the plain beam of width one million, measured in the same run.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "solver/bound.hpp"
#include "solver/plan.hpp"
#include "solver/search.hpp"
#include "solver/solve.hpp"

namespace {

using namespace vantu;
using namespace vantu::solve;
using Clock = std::chrono::steady_clock;

// Times searches from the initial state one after another and prints each as a table row with its
// seconds, millions of states a second, score and bound. The first is a full solve that a watcher
// thread stops once telemetry shows a score of at least this target; the time of the plain beam of
// a million divided by its time gives the speed-up. Beams of one width then compare options,
// narrower beams compare two settings, and proofs run at three score limits. The runs follow one
// another, so they do not compete for cores.
constexpr std::int32_t target = 1099;

struct Row {
    std::string name;
    double seconds;
    std::uint64_t states;
    std::int32_t score;
    std::int32_t bound;
};

// The clock is read just before and just after the search, so building the row is not counted. The
// control is left at its defaults: unlike until_target, nothing here ends the run early.
Row timed(const std::string& name, const SearchOptions& o) {
    const auto t0 = Clock::now();
    const SearchResult r = search(initial_state(), o, {});
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return {name, s, r.states, r.best.score, r.bound};
}

// The watcher polls telemetry.best about once a millisecond, so the time measured can include up
// to a poll, plus what the solver needs to notice the flag. The flag and the telemetry live on
// this stack and are shared by address, so the watcher must be joined before the return.
Row until_target(unsigned threads) {
    Telemetry telemetry;
    std::atomic<bool> stop{false};
    const Control control{&stop, Clock::time_point::max(), &telemetry};
    std::thread watch([&] {
        while (!stop.load() && telemetry.best.load() < target) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop.store(true);
    });
    const auto t0 = Clock::now();
    // The name is written in full because, with both using-directives in force, a bare solve could
    // mean the namespace or the function.
    const Solution s = vantu::solve::solve(initial_state(), {.threads = threads}, control);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // A solve that ends by itself below the target would leave the watcher looping and the join
    // waiting for ever. Storing true a second time changes nothing.
    stop.store(true);
    watch.join();
    return {"vantu-solve, until 1099 (" + s.found_by + ")", seconds, telemetry.states.load(),
            s.best.score, s.bound};
}

void print(const Row& r) {
    // 30 000 000 states in 2 seconds print as 15.00.
    std::printf("| %-50s | %8.2f | %10.2f | %6d | %6d |\n", r.name.c_str(), r.seconds,
                static_cast<double>(r.states) / r.seconds / 1e6, r.score, r.bound);
}

}  // namespace

int main(int argc, char** argv) {
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (argc == 3 && std::string(argv[1]) == "-j") {
        threads = static_cast<unsigned>(std::atoi(argv[2]));
    }
    std::printf("threads: %u\n\n", threads);
    std::printf("| %-50s | %8s | %10s | %6s | %6s |\n", "search", "seconds", "Mstates/s", "score",
                "bound");
    // Each run of dashes is two longer than its column, for the space on either side: 50 + 2 = 52.
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(52, '-').c_str(), std::string(10, '-').c_str(),
                std::string(12, '-').c_str(), std::string(8, '-').c_str(),
                std::string(8, '-').c_str());

    // What vantu-solve runs, stopped as soon as it holds a game of the target's score.
    const Row growing = until_target(threads);
    const Row plain = timed("plain beam, width 1 000 000, by score",
                            {.width = 1'000'000, .merge = false, .threads = threads});
    print(growing);
    print(plain);
    std::printf("\ntime to %d: %.1fx faster than the plain beam of width 1 000 000\n\n", target,
                plain.seconds / growing.seconds);

    // What each part contributes, at one width.
    constexpr std::size_t w = 100'000;
    const std::string at = ", width 100 000";
    print(timed("by score" + at, {.width = w, .merge = false, .threads = threads}));
    print(timed("by score, merged" + at, {.width = w, .merge = true, .threads = threads}));
    print(timed("by score, one thread" + at, {.width = w, .merge = false, .threads = 1}));
    print(timed("ties to the higher ceiling" + at, growing_beam(w, threads)));
    print(timed("by potential" + at, {.width = w,
                                      .merge = false,
                                      .ranking = Ranking::Potential,
                                      .weight = 0.05f,
                                      .threads = threads}));
    // Each width runs twice, so that neighbouring rows compare growing_beam's settings with the
    // unmerged ranking by score.
    for (const std::size_t narrow : {10'000u, 20'000u, 40'000u}) {
        print(timed("ties to the higher ceiling, width " + std::to_string(narrow),
                    growing_beam(narrow, threads)));
        print(timed("by score, width " + std::to_string(narrow),
                    {.width = narrow, .merge = false, .threads = threads}));
    }
    // The depth-first proofs of the bound, one target each.
    for (const std::int32_t at_most : {1400, 1300, 1200}) {
        const auto t0 = Clock::now();
        const Proof p = prove_at_most(initial_state(), at_most, threads, {});
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        // A proof that did not finish prints bound 0, not a limit it has yet to establish.
        print({"depth-first proof that no game scores over " + std::to_string(at_most), s, p.states,
               p.best.score, p.done ? p.bound : 0});
    }
    return 0;
}
