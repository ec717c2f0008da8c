#!/usr/bin/env bash
# Plays a few moves of the built game on a private X server and saves the window to
# docs/screenshot.png. Usage: scripts/screenshot.sh [folder holding vantu-game and its pictures]
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game_dir=${1:-$repo_root/build/release/app}
output=$repo_root/docs/screenshot.png

die() { printf 'error: %s\n' "$*" >&2; exit 1; }

for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done
[ -x "$game_dir/vantu-game" ] || die "no vantu-game in $game_dir; build it first"
for picture in tiles.ppm vemo.ppm; do
    [ -f "$game_dir/$picture" ] || die "no $picture beside the game in $game_dir"
done

xvfb_pid=
game_pid=
display_file=$(mktemp)
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it once it accepts clients.
exec {display_fd}>"$display_file"
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-

# wait_until <what> <command...>: retries for up to ten seconds.
wait_until() {
    local what=$1 tries=0; shift
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || die "timed out waiting for $what"
        sleep 0.05
    done
}
wait_until "Xvfb" grep -q '[0-9]' "$display_file"
export DISPLAY=":$(tr -dc '0-9' <"$display_file")"

cd "$game_dir"
SDL_AUDIODRIVER=dummy ./vantu-game &
game_pid=$!

find_window() { window=$(xdotool search --onlyvisible --name '^Vantu Game$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
wait_until "the game window" find_window
xdotool windowfocus --sync "$window"

# Sixteen moves that end with a group of five highlighted and the cursor on row 6, column 1.
xdotool key --delay 120 Right Right Right Up Up Right Right Left Left Down Left Right Up Up Left Down
sleep 0.3

# The cursor blinks: capture until its black outer ring shows at that square's corner (64, 224).
capture=$(mktemp --suffix=.xwd)
cursor_shown() {
    xwd -silent -id "$window" >"$capture" &&
        [ "$(convert "$capture" -format '%[fx:int(255*(r+g+b))]' -crop 1x1+64+224 info:)" = 0 ]
}
wait_until "the cursor's visible phase" cursor_shown
mkdir -p "$(dirname "$output")"
convert "$capture" "$output"
rm -f "$capture"

xdotool key q
wait "$game_pid" || die "the game ended with status $?"
game_pid=
printf 'Saved %s\n' "$output"
