// The solver's speed beside the plain beam of width one million, and its proof beside the
// landed one's, each measured in the same run.
//
//   solver_bench [-j N] [--landed PROGRAM] [--target T] [--proofs | --programs]
//
// PROGRAM is proof_run built against the landed solver (bench.sh builds it, and the landed
// vantu-solve beside it); T is the target of the whole proof (1099); --proofs leaves out the
// beams; --programs runs only the solve from the start beside the landed program.
#include <getopt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/rules.hpp"
#include "solver/core/placement.hpp"
#include "solver/plan/beam_schedule.hpp"
#include "solver/plan/solve.hpp"
#include "solver/proof/prove.hpp"
#include "solver/proof/rules.hpp"
#include "solver/search/beam.hpp"

namespace {

using namespace vantu;
using namespace vantu::solve;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t target = 1099;

struct Row {
    std::string name;
    double seconds;
    std::uint64_t states;
    std::int32_t score;
    std::int32_t bound;
};

Row timed(const std::string& name, const SearchOptions& o) {
    const auto t0 = Clock::now();
    const SearchResult r = search(initial_state(), o, {});
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return {name, s, r.states, r.best.score, r.bound};
}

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
    const Solution s = vantu::solve::solve(initial_state(), {.threads = threads}, control);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    stop.store(true);
    watch.join();
    return {"vantu-solve, until 1099 (" + s.found_by + ")", seconds, telemetry.states.load(),
            s.best.score, s.bound};
}

void print(const Row& r) {
    std::printf("| %-50s | %8.2f | %10.2f | %6d | %6d |\n", r.name.c_str(), r.seconds,
                static_cast<double>(r.states) / r.seconds / 1e6, r.score, r.bound);
}

struct ProofRow {
    std::string name;
    double seconds = 0;
    std::uint64_t states = 0;
    std::int32_t bound = 0;
    bool done = false;
};

void print_proof(const ProofRow& r) {
    std::printf("| %-72s | %14llu | %9.2f | %6d |\n", r.name.c_str(),
                static_cast<unsigned long long>(r.states), r.seconds, r.done ? r.bound : 0);
}

void proof_header(const std::string& title) {
    std::printf("\n%s\n\n| %-72s | %14s | %9s | %6s |\n", title.c_str(), "proof", "states",
                "seconds", "bound");
    std::printf("|%s|%s|%s|%s|\n", std::string(74, '-').c_str(), std::string(16, '-').c_str(),
                std::string(11, '-').c_str(), std::string(8, '-').c_str());
}

ProofRow new_proof(const std::string& name, std::int32_t at_most, unsigned threads,
                   const Rules& rules = {}) {
    const auto t0 = Clock::now();
    const Proof p = prove_at_most(initial_state(), at_most, threads, {}, nullptr, rules);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return {name, s, p.states, p.bound, p.done};
}

// `threads` one-thread proofs from the start at once, each with a table of its own: the row's
// seconds are their mean.
ProofRow side_by_side(std::int32_t at_most, unsigned threads) {
    std::vector<ProofRow> rows(threads);
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) {
        running.emplace_back([&rows, t, at_most] { rows[t] = new_proof("", at_most, 1); });
    }
    for (std::thread& r : running) {
        r.join();
    }
    ProofRow out{"every rule, " + std::to_string(threads) + " one-thread proofs at once (mean)"};
    out.done = true;
    for (const ProofRow& r : rows) {
        out.seconds += r.seconds / threads;
        out.states = r.states;
        out.bound = r.bound;
        out.done = out.done && r.done;
    }
    return out;
}

// The landed solver's proof, run as its own program; a failed run is a row of nothing.
ProofRow landed_proof(const std::string& program, std::int32_t at_most, unsigned threads) {
    ProofRow row{"landed proof", 0, 0, 0, false};
    const std::string command =
        program + " " + std::to_string(at_most) + " " + std::to_string(threads);
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return row;
    }
    unsigned long long states = 0;
    int done = 0;
    if (std::fscanf(out, "states %llu seconds %lf done %d bound %d", &states, &row.seconds, &done,
                    &row.bound) == 4) {
        row.states = states;
        row.done = done == 1;
    }
    pclose(out);
    return row;
}

// This tree's solve from the start until it has proven its best game, in this process, and the
// landed vantu-solve (beside the landed proof, in landed/solver/) until it prints "upper bound
// 1099 (proven)", with all the time it asks for: this one before the landed one and after it.
void whole_runs(unsigned threads, const std::string& landed_proof_program) {
    const std::string program =
        landed_proof_program.substr(0, landed_proof_program.find_last_of('/') + 1) +
        "landed/solver/vantu-solve";
    const auto ours = [threads] {
        const auto t0 = Clock::now();
        const Solution s = vantu::solve::solve(initial_state(), {.threads = threads}, {});
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        return s.proven() && s.bound == target ? seconds : 0.0;
    };
    std::printf("\nvantu-solve from the start until \"upper bound %d (proven)\", %u threads:\n\n",
                target, threads);
    const double before = ours();
    const auto t0 = Clock::now();
    const std::string command =
        program + " -j " + std::to_string(threads) + " --seconds 36000 2>/dev/null";
    double landed = 0;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[4096];
        const std::string proven = "upper bound " + std::to_string(target) + " (proven)";
        bool found = false;
        while (std::fgets(line, sizeof line, out) != nullptr) {
            found = found || std::string(line).find(proven) != std::string::npos;
        }
        landed = pclose(out) == 0 && found
                     ? std::chrono::duration<double>(Clock::now() - t0).count()
                     : 0.0;
    }
    const double after = ours();
    std::printf("| %-40s | %9.2f |\n| %-40s | %9.2f |\n| %-40s | %9.2f |\n",
                "this solve, before the landed program", before, "the landed program", landed,
                "this solve, after the landed program", after);
    std::printf(
        "\n%.1fx sooner than the landed program in the mean of the two runs (%.1fx before "
        "it, %.1fx after); 0 s is a run that did not prove %d\n",
        landed * 2 / (before + after), landed / before, landed / after, target);
}

// Moves a second through make_move (with the packing after it, as the landed proof stepped)
// and through place, over the same states of random games.
void step_rates() {
    std::mt19937 random(11);
    std::vector<GameState> states;
    while (states.size() < 20'000) {
        GameState s = initial_state();
        const std::size_t stop = random() % 38;
        while (initial_state().queue.size() - s.queue.size() < stop) {
            s = make_move(all_directions[random() % 4], s).state;
        }
        states.push_back(s);
    }
    std::vector<Packed> packed;
    for (const GameState& s : states) {
        packed.push_back(pack(s));
    }
    constexpr int rounds = 20;
    std::uint64_t check = 0;
    const auto t0 = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < states.size(); ++i) {
            for (const Direction d : all_directions) {
                const MoveResult r = make_move(d, states[i]);
                check += static_cast<std::uint64_t>(after_placement(packed[i], d, r.state).score);
            }
        }
    }
    const auto t1 = Clock::now();
    Packed after{};
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < states.size(); ++i) {
            for (const Direction d : all_directions) {
                if (place(packed[i], d, states[i].queue.front(), after)) {
                    check -= static_cast<std::uint64_t>(after.score);
                } else {
                    check -= static_cast<std::uint64_t>(packed[i].score);
                }
            }
        }
    }
    const auto t2 = Clock::now();
    const double moves = 4.0 * rounds * static_cast<double>(states.size());
    const double slow = std::chrono::duration<double>(t1 - t0).count();
    const double fast = std::chrono::duration<double>(t2 - t1).count();
    std::printf(
        "\none step, one thread: make_move and packing %.1f M moves/s, place %.1f M "
        "moves/s: %.1fx (check %llu)\n",
        moves / slow / 1e6, moves / fast / 1e6, slow / fast,
        static_cast<unsigned long long>(check));
}

void proofs(unsigned threads, const std::string& landed, std::int32_t whole_target) {
    const std::string j = ", " + std::to_string(threads) + " threads";
    proof_header("The whole proof from the start, that no game scores over " +
                 std::to_string(whole_target) + j + ":");
    if (!landed.empty()) {
        // This proof runs before the landed one and after it: the machine's speed drifts over
        // the landed proof's minutes, and the two runs on either side of it share that drift.
        const ProofRow first =
            new_proof("this proof, before the landed one", whole_target, threads);
        const ProofRow old = landed_proof(landed, whole_target, threads);
        const ProofRow then = new_proof("this proof, after the landed one", whole_target, threads);
        print_proof(first);
        print_proof(old);
        print_proof(then);
        const double mean = (first.seconds + then.seconds) / 2;
        std::printf(
            "\n%.1fx faster than the landed proof in the mean of the two runs (%.1fx before it, "
            "%.1fx after), %.2fx fewer states\n",
            old.seconds / mean, old.seconds / first.seconds, old.seconds / then.seconds,
            static_cast<double>(old.states) / static_cast<double>(then.states));
        whole_runs(threads, landed);
    } else {
        print_proof(new_proof("this proof", whole_target, threads));
    }

    // Each rule of the registry off in turn, and the plain walk with none of them.
    constexpr std::int32_t at = 1250;
    proof_header("What each rule gives, proof that no game scores over 1250" + j + ":");
    if (!landed.empty()) {
        print_proof(landed_proof(landed, at, threads));
    }
    print_proof(new_proof("every rule", at, threads));
    for (const RuleRow& row : proof_rules) {
        print_proof(
            new_proof("without " + std::string(row.name), at, threads, Rules{}.without(row.rule)));
    }
    print_proof(new_proof("none: the plain walk (the landed walk on the packed placement)", at,
                          threads, plain_walk));

    constexpr std::int32_t quick = 1350;
    proof_header("Threads, proof that no game scores over 1350:");
    const ProofRow one = new_proof("every rule, one thread", quick, 1);
    const ProofRow many = new_proof("every rule" + j, quick, threads);
    // What the processors give: as many one-thread proofs at once, each on its own, as the
    // threads above share one (caches, memory and clock shared, other users beside them).
    const ProofRow apart = side_by_side(quick, threads);
    print_proof(one);
    print_proof(many);
    print_proof(apart);
    std::printf(
        "\n%u threads: %.1fx one thread's speed; %u one-thread proofs at once: each "
        "%.2fx the time of one alone, so the processors allow %.1fx\n",
        threads, one.seconds / many.seconds, threads, apart.seconds / one.seconds,
        threads * one.seconds / apart.seconds);
    step_rates();
}

// The beams: vantu-solve's until it holds the target's score, beside the plain beam of width
// one million, and what each of the beam's parts gives at a few widths.
void beam_rows(unsigned threads) {
    std::printf("| %-50s | %8s | %10s | %6s | %6s |\n", "search", "seconds", "Mstates/s", "score",
                "bound");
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
    for (const std::size_t narrow : {10'000u, 20'000u, 40'000u}) {
        print(timed("ties to the higher ceiling, width " + std::to_string(narrow),
                    growing_beam(narrow, threads)));
        print(timed("by score, width " + std::to_string(narrow),
                    {.width = narrow, .merge = false, .threads = threads}));
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::string landed;
    std::int32_t whole_target = 1099;
    bool beams = true;
    bool programs = false;
    const option long_options[] = {{"landed", required_argument, nullptr, 'l'},
                                   {"target", required_argument, nullptr, 't'},
                                   {"proofs", no_argument, nullptr, 'p'},
                                   {"programs", no_argument, nullptr, 'P'},
                                   {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "j:", long_options, nullptr)) != -1;) {
        switch (c) {
            case 'j':
                threads = static_cast<unsigned>(std::max(1, std::atoi(optarg)));
                break;
            case 'l':
                landed = optarg;
                break;
            case 't':
                whole_target = std::atoi(optarg);
                break;
            case 'p':
                beams = false;
                break;
            case 'P':
                programs = true;
                break;
            default:
                std::fprintf(stderr,
                             "usage: solver_bench [-j N] [--landed PROGRAM] [--target T] "
                             "[--proofs | --programs]\n");
                return 2;
        }
    }
    if (programs) {
        if (landed.empty()) {
            std::fprintf(stderr, "solver_bench: --programs needs --landed\n");
            return 2;
        }
        whole_runs(threads, landed);
        return 0;
    }
    if (!beams) {
        std::printf("threads: %u\n", threads);
        proofs(threads, landed, whole_target);
        return 0;
    }
    std::printf("threads: %u\n\n", threads);
    beam_rows(threads);
    proofs(threads, landed, whole_target);
    return 0;
}
