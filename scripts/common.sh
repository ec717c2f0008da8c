# Shared by play.sh, test.sh and bench.sh: quiet steps that say clearly what failed.
# shellcheck shell=bash

set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log_dir="$repo_root/build/logs"
mkdir -p "$log_dir"

say() { printf '%s\n' "$*"; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# run_step <label> <command...>: runs quietly; on failure shows the tail of its log and stops.
run_step() {
    local label=$1; shift
    local log="$log_dir/$(printf '%s' "$label" | tr -c 'A-Za-z0-9' '-').log"
    if ! "$@" >"$log" 2>&1; then
        printf 'error: %s failed; the last lines of %s:\n' "$label" "$log" >&2
        tail -n 25 "$log" >&2
        exit 1
    fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# ensure_packages <package...>: installs only what is missing, saying what.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        installed "$pkg" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    command -v apt-get >/dev/null || die "apt-get not found; please install: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "not root and no sudo; please install: ${missing[*]}"
        sudo=(sudo)
    fi
    say "Installing: ${missing[*]}"
    # A fresh machine has no package lists yet.
    if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -print -quit 2>/dev/null)" ]; then
        run_step "apt-get update" "${sudo[@]}" apt-get update
    fi
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${missing[@]}" >"$log_dir/apt-get-install.log" 2>&1; then
        # Stale package lists are the usual cause; refresh once and try again.
        run_step "apt-get update" "${sudo[@]}" apt-get update
        run_step "apt-get install" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# Either SDL 1.2 development package serves; they conflict, so keep whichever is there.
sdl_package() {
    if installed libsdl1.2-compat-dev || installed libsdl1.2-dev; then
        return 0
    fi
    printf 'libsdl1.2-compat-dev'
}

# python3 writes the icons at build time; Xlib lets the event wait sleep on the display.
build_packages=(build-essential cmake ninja-build pkg-config python3 libx11-dev)
# xmessage shows the notice when the game cannot start.
run_packages=(x11-utils)
test_packages=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps imagemagick xfonts-base valgrind
    clang libclang-rt-14-dev dpkg-dev file desktop-file-utils appstream libxtst-dev)

# configure_and_build <preset>
configure_and_build() {
    local preset=$1
    cd "$repo_root"
    run_step "configure $preset" cmake --preset "$preset"
    run_step "build $preset" cmake --build --preset "$preset"
}
