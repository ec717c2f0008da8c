// One depth-first proof from the start, timed: built against this tree's solver and, by
// bench.sh, against the landed one's, so that solver_bench can set the two side by side.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// The landed solver kept its proof in one flat folder.
#if __has_include("solver/proof/prove.hpp")
#include "solver/proof/prove.hpp"
#else
#include "solver/bound.hpp"
#endif

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: proof_run TARGET THREADS\n");
        return 2;
    }
    const std::int32_t target = std::atoi(argv[1]);
    const auto threads = static_cast<unsigned>(std::atoi(argv[2]));
    const auto t0 = std::chrono::steady_clock::now();
    const vantu::solve::Proof p =
        vantu::solve::prove_at_most(vantu::initial_state(), target, threads, {});
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("states %llu seconds %.3f done %d bound %d\n",
                static_cast<unsigned long long>(p.states), s, p.done ? 1 : 0, p.bound);
    return 0;
}
