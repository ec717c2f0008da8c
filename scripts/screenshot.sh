#!/usr/bin/env bash
# Plays a few moves of the built game on a private X server and saves the window to
# docs/screenshot.png. Usage: scripts/screenshot.sh [folder holding vantu-game and its pictures]
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

output=$repo_root/docs/screenshot.png

# First the checks, then this script once more on a private display (support/xserver.py).
if [ "${1-}" != --on-private-display ]; then
    game_dir=${1:-$repo_root/build/release/app}
    for tool in python3 Xvfb xdotool xwd convert; do
        command -v "$tool" >/dev/null || die "$tool is not installed"
    done
    [ -x "$game_dir/vantu-game" ] || die "no vantu-game in $game_dir; build it first"
    for picture in tiles.ppm vemo.ppm; do
        [ -f "$game_dir/$picture" ] || die "no $picture beside the game in $game_dir"
    done
    exec python3 "$repo_root/support/xserver.py" "${BASH_SOURCE[0]}" --on-private-display \
        "$game_dir"
fi
game_dir=$2

game_pid=
capture=$(mktemp --suffix=.xwd)
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    rm -f "$capture"
}
trap cleanup EXIT

# wait_until <what> <command...>: retries for up to ten seconds.
wait_until() {
    local what=$1 tries=0; shift
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || die "timed out waiting for $what"
        sleep 0.05
    done
}

cd "$game_dir"
SDL_AUDIODRIVER=dummy ./vantu-game &
game_pid=$!

find_window() {
    window=$(xdotool search --onlyvisible --name '^Vantu Game$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
wait_until "the game window" find_window
xdotool windowfocus --sync "$window"

# Sixteen moves that end with a group of five highlighted and the cursor on row 6, column 1.
xdotool key --delay 120 Right Right Right Up Up Right Right Left Left Down Left Right Up Up Left Down
sleep 0.3

# The cursor blinks: capture until its black outer ring shows at that square's corner (64, 224).
cursor_shown() {
    xwd -silent -id "$window" >"$capture" &&
        [ "$(convert "$capture" -format '%[fx:int(255*(r+g+b))]' -crop 1x1+64+224 info:)" = 0 ]
}
wait_until "the cursor's visible phase" cursor_shown
mkdir -p "$(dirname "$output")"
convert "$capture" "$output"

xdotool key q
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || die "the game ended with status $status"
say "Saved $output"
