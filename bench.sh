#!/usr/bin/env bash
# Builds the release programs and prints one table: the load path, a frame, the rules, the
# present under X, start-up, idling, input throughput and the event wait, each beside its peer,
# with the goals; then the page's first frame, key-to-frame and sizes beside the desktop's, and
# the coach's solver in the page (hints, proofs, the review, slices and threads) with its goals.
#
#   ./bench.sh            on the SDL 1.2 the project installs (sdl12-compat)
#   ./bench.sh --classic  also on the classic SDL 1.2 library, fetched into the build folder
#                         and loaded only by these runs; nothing installed is changed
#   ./bench.sh --solver [THREADS]
#                         the solver alone: its beams, its proof and its solve from the start
#                         beside the landed solver's (built from the commit in landed_commit
#                         below, into the build folder), on THREADS threads (8); then the solve
#                         from positions of five games beside the bare proof, on one thread
#   ./bench.sh --threads [THREADS [AFTER]]
#                         the proof and the whole search from after AFTER moves (6) of the best
#                         game on one thread and on THREADS (8), natively and under node, and
#                         natively beside the solver whose beams still allocated
#
# It builds in its own folder, build/bench (VANTU_BENCH_BUILD names another), without the tests.
# The game is measured in the player's environment (no SDL or Mesa variable set), and beside it
# with the variables that once kept the figures down and with the player forcing OpenGL.
source "$(dirname "$0")/scripts/common.sh"

# The solver the proof was last measured against.
landed_commit=f215b29

classic=0
solver=0
solver_threads=8
case "${1:-}" in
    --classic) classic=1 ;;
    --solver)
        solver=1
        solver_threads=${2:-8}
        [[ $solver_threads =~ ^[1-9][0-9]*$ ]] || die "usage: ./bench.sh --solver [THREADS]"
        ;;
    --threads) exec "$(dirname "$0")/bench/threads/run.sh" "${@:2}" ;;
    "") ;;
    *) die "usage: ./bench.sh [--classic | --solver [THREADS] | --threads [THREADS [AFTER]]]" ;;
esac

build=${VANTU_BENCH_BUILD:-$repo_root/build/bench}
if [ "$solver" -eq 1 ]; then
    ensure_packages "${build_packages[@]}" "$(sdl_package)"
    cd "$repo_root" || exit
    run_step "configure $build" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVANTU_BUILD_TESTS=OFF
    run_step "build $build" cmake --build "$build" --target solver_bench positions_bench
    landed_src="$build/landed-$landed_commit/source"
    unpack_commit "$landed_commit" "$landed_src" solver/bound.hpp
    run_step "configure the landed proof" cmake -S "$repo_root/bench/solver/landed" \
        -B "$build/landed-$landed_commit/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DLANDED_SOURCE="$landed_src"
    run_step "build the landed proof" cmake --build "$build/landed-$landed_commit/build" \
        --target landed_proof
    say "Measuring the solver on $solver_threads threads (the whole proofs take many minutes)..."
    uptime
    "$build/bench/solver_bench" -j "$solver_threads" \
        --landed "$build/landed-$landed_commit/build/landed_proof"
    uptime
    say "The solve from positions of five games beside the bare proof, on one thread..."
    "$build/bench/positions_bench" -j 1
    uptime
    exit 0
fi

ensure_packages "${build_packages[@]}" "$(sdl_package)" libxtst-dev libbenchmark-dev \
    libsdl-image1.2-dev libnetpbm-dev xvfb

# Where this system keeps its libraries, for the classic SDL unpacked below.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null) ||
    multiarch=$("${CXX:-c++}" -print-multiarch 2>/dev/null) || multiarch=""
[ -n "$multiarch" ] || die "neither dpkg-architecture nor the compiler names the library folder"

cd "$repo_root" || exit
run_step "configure $build" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTU_BUILD_TESTS=OFF
run_step "build $build" cmake --build "$build" --target vantu-game vantu_bench process_probe \
    present_probe input_probe key_count wait_probe vantu-game-sdlwait write_sheets turn_probe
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

# The player's environment: none of the variables that steer SDL or Mesa.
player=(env)
while IFS= read -r name; do
    case $name in SDL_* | LP_* | MESA_* | GALLIUM_* | LIBGL_*) player+=(-u "$name") ;; esac
done < <(compgen -e)
# Mesa's helper threads and a sound device left out, as the figures were once taken.
controlled=("${player[@]}" LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy)
# A player who asks SDL for its OpenGL renderer.
opengl=("${player[@]}" SDL_RENDER_DRIVER=opengl)

# measure <what> <results file> <environment...> -- <command...>: a failed run ends the script.
measure() {
    local what=$1 file=$2; shift 2
    local environment=()
    while [ "$1" != "--" ]; do environment+=("$1"); shift; done
    shift
    if ! "${environment[@]}" "$@" >>"$file" 2>"$file.err"; then
        printf 'error: %s failed; the last lines of its output:\n' "$what" >&2
        tail -n 25 "$file.err" >&2
        exit 1
    fi
}

# run_all <label> [library folder]: every timing and probe on one SDL.
run_all() {
    local label=$1 libs=${2:-} with=()
    [ -n "$libs" ] && with=(LD_LIBRARY_PATH="$libs")
    local probe="$out/$label-probe.jsonl"
    say "Measuring on $label SDL (a few minutes)..."
    # The timings on SDL's dummy driver, which reads none of the variables but the sheets' folder.
    measure "the benchmarks on $label SDL" "$out/$label-bench.json" \
        "${controlled[@]}" "${with[@]}" VANTU_BENCH_PICTURES="$pictures" -- \
        "$build/bench/vantu_bench" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_min_time=0.3 \
        --benchmark_format=json
    mv "$out/$label-bench.json.err" "$out/$label-checks.txt"

    local environments=(player)
    [ "$label" = compat ] && environments+=(controlled opengl)
    local name env_of=()
    for name in "${environments[@]}"; do
        case $name in
            player) env_of=("${player[@]}") ;;
            controlled) env_of=("${controlled[@]}") ;;
            opengl) env_of=("${opengl[@]}") ;;
        esac
        measure "the start-up and idle probe ($label, $name)" "$probe" "${env_of[@]}" \
            "${with[@]}" -- "$build/bench/process_probe" "$label/$name" "$build/app/vantu-game" \
            "$pictures" 10 5
        [ "$name" = controlled ] && continue
        measure "the present probe ($label, $name)" "$probe" "${env_of[@]}" "${with[@]}" -- \
            "$build/bench/present_probe" "$label/$name" "$pictures" 500
        measure "the input probe ($label, $name)" "$probe" "${env_of[@]}" "${with[@]}" -- \
            "$build/bench/input_probe" "$label/$name" "$build/app/vantu-game" "$pictures" \
            "$build/bench/libkey_count.so" 20000 250 500 750 1000 1500 2000 3000 4500
    done
    measure "the event wait probe ($label)" "$probe" "${player[@]}" "${with[@]}" -- \
        "$build/bench/wait_probe" "$label/player" "$pictures" 40
    measure "the start-up and idle probe of the SDL_WaitEvent build ($label)" "$probe" \
        "${player[@]}" "${with[@]}" -- "$build/bench/process_probe" "$label/sdlwait" \
        "$build/bench/vantu-game-sdlwait" "$pictures" 10 5
}

labels=(compat)
run_all compat
if [ "$classic" -eq 1 ]; then
    classic_dir="$build/classic-sdl"
    classic_libs="$classic_dir/root/usr/lib/$multiarch"
    if [ ! -e "$classic_libs/libSDL-1.2.so.0" ]; then
        mkdir -p "$classic_dir"
        (cd "$classic_dir" && run_step "download classic SDL" apt-get download libsdl1.2debian libcaca0)
        for deb in "$classic_dir"/*.deb; do
            dpkg-deb -x "$deb" "$classic_dir/root"
        done
        [ -e "$classic_libs/libSDL-1.2.so.0" ] || die "no classic SDL in $classic_libs"
    fi
    labels+=(classic)
    run_all classic "$classic_libs"
fi

python3 "$repo_root/bench/kit/report.py" "$out" "${labels[@]}"

# The page beside the desktop: built by its own preset, measured in headless Chromium.
ensure_packages "${web_packages[@]}" "${web_test_packages[@]}"
configure_and_build web
say "Measuring the page..."
/usr/bin/python3 "$repo_root/bench/web/page_bench.py" "$repo_root/build/web/page" \
    "$build/bench/turn_probe" "$pictures" "$out/compat-probe.jsonl"
# The coach's solver in the page's worker: hints, proofs, the review, slices and threads.
say "Measuring the coach in the page (some minutes)..."
/usr/bin/python3 "$repo_root/bench/web/coach_bench.py" "$repo_root/build/web/page" \
    "$build/bench/five_games" "$build/solver/vantu-solve"
