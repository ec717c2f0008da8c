#!/usr/bin/env bash
# ./bench.sh --threads [THREADS [AFTER]]: the proof and the whole search from the position after
# AFTER (6) moves of the best game on one thread and on THREADS (8), natively and under node (the web-node build, whose threads
# are workers sharing one memory), and natively before and after the searches stopped
# allocating in their hot path; each pair side by side in one run.
source "$(dirname "$0")/../../scripts/common.sh"

threads=${1:-8}
after=${2:-6}
[[ $threads =~ ^[1-9][0-9]*$ && $after =~ ^[0-9]+$ ]] ||
    die "usage: ./bench.sh --threads [THREADS [AFTER]]"
# Under node a thread is one of the workers the web-node build starts beforehand
# (PTHREAD_POOL_SIZE in cmake/VantuWeb.cmake); one more would wait for the event loop forever.
[ "$threads" -le 8 ] || die "under node at most 8 threads: the web-node build starts 8 workers"
# The last commit whose beams allocated for every child they made.
before_commit=114ab2d

build=${VANTU_BENCH_BUILD:-$repo_root/build/bench}
ensure_packages "${build_packages[@]}" "$(sdl_package)" "${web_packages[@]}" googletest
cd "$repo_root" || exit
run_step "configure $build" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTU_BUILD_TESTS=OFF
run_step "build $build" cmake --build "$build" --target thread_run
run_step "configure web-node" cmake --preset web-node
run_step "build web-node" cmake --build --preset web-node --target thread_run
before_src="$build/threads-before-$before_commit/source"
unpack_commit "$before_commit" "$before_src" solver/proof/prove.hpp
run_step "configure the solver of $before_commit" cmake -S "$repo_root/bench/threads/before" \
    -B "$build/threads-before-$before_commit/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBEFORE_SOURCE="$before_src"
run_step "build the solver of $before_commit" \
    cmake --build "$build/threads-before-$before_commit/build" --target before_thread_run

native="$build/bench/thread_run"
node_run=(node --no-experimental-fetch "$repo_root/build/web-node/bench/threads/thread_run.js")
before="$build/threads-before-$before_commit/build/before_thread_run"

# seconds_of <runs> <threads>: the seconds of the run on that many threads.
seconds_of() { awk -v t="$2" '$4 == t { print $6 }' <<<"$1"; }
# row <what> <runs>: one thread beside THREADS, and the speed-up.
row() {
    local one many
    one=$(seconds_of "$2" 1)
    many=$(seconds_of "$2" "$threads")
    printf '%-44s %9.2f s %9.2f s %8.2fx\n' "$1" "$one" "$many" "$(awk -v a="$one" -v b="$many" \
        'BEGIN { print a / b }')"
}

say "Measuring after $after moves of the best game, on 1 and $threads threads (several minutes)..."
uptime
proof_native=$("$native" "$after" 1 "$threads")
proof_node=$("${node_run[@]}" "$after" 1 "$threads")
solve_native=$("$native" --solve "$after" 1 "$threads")
solve_before=$("$before" --solve "$after" 1 "$threads")
solve_node=$("${node_run[@]}" --solve "$after" 1 "$threads")
uptime
printf '\n%-44s %11s %11s %9s\n' "after $after moves of the best game" "1 thread" \
    "$threads threads" "speed-up"
row "the proof at 1099, native" "$proof_native"
row "the proof at 1099, node" "$proof_node"
row "the whole search (--from), native" "$solve_native"
row "the whole search (--from), node" "$solve_node"
row "the whole search (--from), native, $before_commit" "$solve_before"
printf '\n%-44s %11s %11s %9s\n' "the whole search (--from), native" "$before_commit" "this tree" \
    "speed-up"
for t in 1 "$threads"; do
    b=$(seconds_of "$solve_before" "$t")
    a=$(seconds_of "$solve_native" "$t")
    label="on $t threads"
    [ "$t" -eq 1 ] && label="on 1 thread"
    printf '%-44s %9.2f s %9.2f s %8.2fx\n' "$label" "$b" "$a" \
        "$(awk -v x="$b" -v y="$a" 'BEGIN { print x / y }')"
done
