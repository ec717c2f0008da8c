#!/usr/bin/env bash
# Installs what the suites need, builds the desktop builds (release, sanitizers), the page and the
# unit suites under node, and runs every test.
# shellcheck source-path=SCRIPTDIR source=scripts/common.sh
source "$(dirname "$0")/scripts/common.sh"

ensure_packages "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}" "$(sdl_package)" \
    "${web_packages[@]}" "${web_test_packages[@]}"

# The page (web) checks its frames against the release build's frame_dump, so it comes after it;
# web-node is the unit suites under node.
for preset in release debug web web-node; do
    configure_and_build "$preset"
    say "Testing the $preset build"
    if ! ctest --preset "$preset" -j "$(nproc)" >"$log_dir/ctest-$preset.log" 2>&1; then
        sed -n '/tests passed/,$p' "$log_dir/ctest-$preset.log" >&2
        die "the $preset tests failed; the whole output is in $log_dir/ctest-$preset.log"
    fi
    grep -E 'tests passed' "$log_dir/ctest-$preset.log"
done

say "Fuzzing the picture reader and the character classes (30 s per target)"
run_step "fuzz" "$repo_root/scripts/fuzz.sh" 30
grep -E '^[a-z_]+_fuzz: ' "$log_dir/fuzz.log"
