#!/usr/bin/env bash
# Builds the release programs and prints one table: the load path, a frame, the rules, start-up
# and idling, each beside its baseline, with the goals and whether they hold.
#
#   ./bench.sh            on the SDL 1.2 the project installs (sdl12-compat)
#   ./bench.sh --classic  also on the classic SDL 1.2 library, fetched into the build folder
#                         and loaded only by these runs; nothing installed is changed
#
# It builds in its own folder, build/bench (VANTU_BENCH_BUILD names another), without the tests.
source "$(dirname "$0")/scripts/common.sh"

classic=0
case "${1:-}" in
    --classic) classic=1 ;;
    "") ;;
    *) die "usage: ./bench.sh [--classic]" ;;
esac

sdl=$(sdl_package)
# shellcheck disable=SC2206
packages=("${build_packages[@]}" $sdl libx11-dev libbenchmark-dev libsdl-image1.2-dev
    libnetpbm-dev xvfb python3)
ensure_packages "${packages[@]}"

build=${VANTU_BENCH_BUILD:-$repo_root/build/bench}
cd "$repo_root"
run_step "configure $build" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTU_BUILD_TESTS=OFF
run_step "build $build" cmake --build "$build" --target vantu-game vantu_bench process_probe \
    vantu-game-sdlwait write_sheets
[ -x "$build/bench/vantu_bench" ] || die "Google Benchmark was not found, so nothing was built to run"

out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"

# The game's own pictures where they are built; otherwise sheets of the same shape.
pictures="$build/app"
if [ ! -f "$pictures/tiles.ppm" ] || [ ! -f "$pictures/vemo.ppm" ]; then
    pictures="$out/pictures"
    mkdir -p "$pictures"
    "$build/bench/write_sheets" "$pictures"
fi

# The frame is painted with the same pictures the program shows.
export VANTU_BENCH_PICTURES="$pictures"
# Mesa's helper threads and a missing sound device would otherwise count as the game's.
export LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy

# run_all <label> [library folder]: every timing and the probe of both waits, on one SDL.
run_all() {
    local label=$1 libs=${2:-}
    say "Measuring on $label SDL (about a minute)..."
    env ${libs:+LD_LIBRARY_PATH="$libs"} "$build/bench/vantu_bench" \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.3 --benchmark_format=json \
        --benchmark_out="$out/$label-bench.json" --benchmark_out_format=json \
        >/dev/null 2>"$out/$label-checks.txt" || true
    env ${libs:+LD_LIBRARY_PATH="$libs"} "$build/bench/process_probe" "$label/ml_waitevent" \
        "$build/app/vantu-game" "$pictures" 10 5 >>"$out/$label-probe.jsonl" 2>/dev/null ||
        say "warning: the probe of the game failed on $label SDL"
    env ${libs:+LD_LIBRARY_PATH="$libs"} "$build/bench/process_probe" "$label/SDL_WaitEvent" \
        "$build/bench/vantu-game-sdlwait" "$pictures" 10 5 >>"$out/$label-probe.jsonl" \
        2>/dev/null || say "warning: the probe of the SDL_WaitEvent build failed on $label SDL"
}

labels=(compat)
run_all compat
if [ "$classic" -eq 1 ]; then
    classic_dir="$build/classic-sdl"
    if [ ! -e "$classic_dir/root/usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0" ]; then
        mkdir -p "$classic_dir"
        (cd "$classic_dir" && run_step "download classic SDL" apt-get download libsdl1.2debian libcaca0)
        for deb in "$classic_dir"/*.deb; do
            dpkg-deb -x "$deb" "$classic_dir/root"
        done
    fi
    labels+=(classic)
    run_all classic "$classic_dir/root/usr/lib/x86_64-linux-gnu"
fi

python3 "$repo_root/bench/report.py" "$out" "${labels[@]}"
