#!/usr/bin/env bash
# Installs what the game needs, builds the game alone (no test suites) and starts it.
# shellcheck source-path=SCRIPTDIR source=scripts/common.sh
source "$(dirname "$0")/scripts/common.sh"

# The game opens a window; with no desktop to show it on there is no point in building it.
if [ -z "${DISPLAY-}" ] && [ -z "${WAYLAND_DISPLAY-}" ]; then
    die "the game needs a graphical desktop, and there is none here (neither DISPLAY nor" \
        "WAYLAND_DISPLAY is set). Run ./play.sh from a terminal on your desktop."
fi

ensure_packages "${build_packages[@]}" "${run_packages[@]}" "$(sdl_package)"
configure_and_build play

game_dir="$repo_root/build/play/app"
[ -x "$game_dir/vantu-game" ] ||
    die "the build ended without $game_dir/vantu-game; its log is $log_dir/build-play.log"
cd "$game_dir"
exec ./vantu-game "$@"
