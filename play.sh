#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it.
source "$(dirname "$0")/scripts/common.sh"

ensure_packages "${build_packages[@]}" "${run_packages[@]}" libgtest-dev $(sdl_package)
configure_and_build release

game_dir="$repo_root/build/release/app"
if [ ! -x "$game_dir/vantu-game" ]; then
    say "Built; the program itself is not there yet."
    exit 0
fi
cd "$game_dir"
exec ./vantu-game "$@"
