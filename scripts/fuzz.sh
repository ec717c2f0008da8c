#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
# The targets run side by side, each from its committed seeds (fuzz/corpus/load/ for load_fuzz,
# fuzz/corpus/charclass/ for charclass_fuzz); what they find goes to build/fuzz/corpus/<target>,
# and any input that breaks a target to build/fuzz/artifacts/.
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "$0")/common.sh"

seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "usage: scripts/fuzz.sh [seconds per target]"

targets=(load_fuzz charclass_fuzz)
build_dir="$repo_root/build/fuzz"

cd "$repo_root"
run_step "configure fuzz" cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTU_FUZZ=ON -DVANTU_BUILD_TESTS=OFF -DVANTU_WERROR=ON
run_step "build fuzz" cmake --build "$build_dir" --target "${targets[@]}"

mkdir -p "$build_dir/artifacts"
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build_dir/corpus/$target"
    # The working corpus first (new finds are written there), then the committed seeds.
    SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -artifact_prefix="$build_dir/artifacts/$target-" \
        "$build_dir/corpus/$target" "$repo_root/fuzz/corpus/${target%_fuzz}" \
        >"$log_dir/fuzz-$target.log" 2>&1 &
    pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || failed+=("${targets[$i]}")
done

for target in "${targets[@]}"; do
    log="$log_dir/fuzz-$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    units=$(find "$build_dir/corpus/$target" -type f | wc -l)
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 || true)
    say "$target: ${runs:-?} runs in ${seconds} s, ${rate:-?} exec/s, ${cov:-cov: ?}," \
        "$units units found so far"
done

for target in "${failed[@]}"; do
    printf 'error: %s failed; the last lines of %s:\n' "$target" "$log_dir/fuzz-$target.log" >&2
    grep -E 'ERROR|SUMMARY|fuzz:|Test unit written' "$log_dir/fuzz-$target.log" >&2 ||
        tail -n 25 "$log_dir/fuzz-$target.log" >&2
done
[ ${#failed[@]} -eq 0 ] || exit 1
