# Shared by play.sh, test.sh and bench.sh: quiet steps that say clearly what failed.
# shellcheck shell=bash

set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log_dir="$repo_root/build/logs"
mkdir -p "$log_dir"

say() { printf '%s\n' "$*"; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# fail_with_log <label> <log>: says what failed, shows the tail of its log and stops.
fail_with_log() {
    printf 'error: %s failed; the last lines of %s:\n' "$1" "$2" >&2
    tail -n 25 "$2" >&2
    exit 1
}

# run_step <label> <command...>: runs quietly; on failure shows the tail of its log and stops.
run_step() {
    local label=$1; shift
    local log
    log="$log_dir/$(printf '%s' "$label" | tr -c 'A-Za-z0-9' '-').log"
    "$@" >"$log" 2>&1 || fail_with_log "$label" "$log"
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Where apt keeps its package lists; a fresh machine has none yet.
apt_lists=/var/lib/apt/lists
# What apt says when its package lists are out of date: a package it cannot find or fetch.
apt_stale_lists='Unable to locate package|has no installation candidate|is not available, but is referred to|Failed to fetch|Unable to fetch some archives'

# may_install: true when this user can install packages: root, or sudo that works (asking for
# the password at most once, and only on a terminal).
may_install() {
    [ "$(id -u)" -eq 0 ] && return 0
    command -v sudo >/dev/null || return 1
    sudo -n true 2>/dev/null && return 0
    [ -t 0 ] || return 1
    say "Installing packages needs root; sudo asks for your password."
    sudo -v
}

# ensure_packages <package...>: installs only what is missing, saying what. An empty name (as
# sdl_package gives when SDL is there already) asks for nothing.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if [ -n "$pkg" ] && ! installed "$pkg"; then missing+=("$pkg"); fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! command -v apt-get >/dev/null || ! may_install; then
        die "these packages are missing: ${missing[*]}. Install them as root" \
            "(apt-get install ${missing[*]}), or with sudo if you may use it" \
            "(sudo apt-get install ${missing[*]}), then run this again."
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # apt speaks English here, so that what it says can be read below.
    local install=("${sudo[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive
        apt-get install -y --no-install-recommends "${missing[@]}")
    say "Installing: ${missing[*]}"
    if [ -z "$(find "$apt_lists" -maxdepth 1 -name '*Packages*' -print -quit 2>/dev/null)" ]; then
        run_step "apt-get update" "${sudo[@]}" apt-get update
    fi
    local log="$log_dir/apt-get-install.log"
    if ! "${install[@]}" >"$log" 2>&1; then
        # Only out-of-date package lists are mended by an update; a held lock, a full disk or
        # a broken dependency are not, and are shown as they are.
        grep -qE "$apt_stale_lists" "$log" || fail_with_log "apt-get install" "$log"
        run_step "apt-get update" "${sudo[@]}" apt-get update
        run_step "apt-get install" "${install[@]}"
    fi
}

# Either SDL 1.2 development package serves; they conflict, so keep whichever is there.
sdl_package() {
    if installed libsdl1.2-compat-dev || installed libsdl1.2-dev; then
        return 0
    fi
    printf 'libsdl1.2-compat-dev'
}

# The package lists, for the scripts that source this file.
# shellcheck disable=SC2034
{
# python3 writes the icons at build time; Xlib lets the event wait sleep on the display.
build_packages=(build-essential cmake ninja-build pkg-config python3 libx11-dev)
# xmessage shows the notice when the game cannot start.
run_packages=(x11-utils)
test_packages=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick xfonts-base valgrind
    clang clang-format libclang-rt-14-dev dpkg-dev file desktop-file-utils appstream libxtst-dev
    debhelper lintian groff-base)
# The page: Debian's emscripten builds it (and brings node), python3 serves it.
web_packages=(emscripten cmake ninja-build python3)
# The page's tests: a headless Chromium spoken to over its DevTools socket, and GoogleTest's
# sources for the suites under node.
web_test_packages=(chromium python3-websocket googletest)
}

# emscripten's tools need Debian's node modules even when another node comes first on PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# configure_and_build <preset>
configure_and_build() {
    local preset=$1
    cd "$repo_root"
    run_step "configure $preset" cmake --preset "$preset"
    run_step "build $preset" cmake --build --preset "$preset"
}

# unpack_commit <commit> <folder> <file>: the commit's tree in <folder>, for a bench to build
# beside this one; left as it is when <file> is already there.
unpack_commit() {
    local commit=$1 folder=$2 file=$3
    [ -f "$folder/$file" ] && return
    git -C "$repo_root" rev-parse --verify -q "$commit^{commit}" >/dev/null ||
        die "commit $commit is not in this clone; fetch it to compare with it"
    mkdir -p "$folder"
    git -C "$repo_root" archive "$commit" | tar -x -C "$folder"
}
