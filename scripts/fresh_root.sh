#!/usr/bin/env bash
# The package on a fresh Debian 12 root, as a new user's machine has it. Needs root, the Debian
# mirror (for debootstrap and apt) and several minutes, so ./test.sh does not run it; the README
# test in the suite runs the same lines on this machine, with apt's simulation for sudo.
#
#   scripts/fresh_root.sh readme ROOT    copies this tree into a fresh root and runs the
#                                        README's package lines there, as written, as a user
#                                        with sudo: the build without the test tools, the
#                                        package's autopkgtest, the uninstall, then the build
#                                        with its unit suites in another folder, which must make
#                                        the same .deb byte for byte
#   scripts/fresh_root.sh install ROOT DEB
#                                        installs DEB with apt-get, plays both programs from
#                                        /usr/games as a player, opens both manual pages, purges
#                                        the package and lists whatever it left
#
# ROOT is made with debootstrap --variant=minbase bookworm when it does not exist yet. Only apt
# reaches the mirror; everything else (the builds, autopkgtest, playing) runs without network
# (unshare -n), so autopkgtest finds its tests' packages already downloaded.
# The commands run inside the root are quoted whole, for the root's shell to expand.
# shellcheck disable=SC2016
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mirror=http://deb.debian.org/debian
[ "$(id -u)" -eq 0 ] || die "this needs root (debootstrap, chroot, unshare)"
[ $# -ge 2 ] || die "usage: $0 readme ROOT | install ROOT DEB"
mode=$1
root=$(realpath -m "$2")
ensure_packages debootstrap

if [ ! -d "$root/usr" ]; then
    say "Making a fresh Debian 12 root in $root"
    run_step "debootstrap" debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
trap 'umount "$root/dev/pts" "$root/proc" 2>/dev/null || true' EXIT

in_root=(chroot "$root" env LC_ALL=C DEBIAN_FRONTEND=noninteractive
    PATH=/usr/sbin:/usr/bin:/sbin:/bin)
online() { "${in_root[@]}" "$@"; }
offline() { unshare -n "${in_root[@]}" "$@"; }
# as_player online|offline FOLDER LINE: runs LINE in FOLDER of the player's home, in a login
# shell of the player's, with no terminal to answer a question.
as_player() {
    "$1" su - player -c "cd ~/$2 && $3" </dev/null
}

# A user's account with sudo, as a desktop installation makes it.
make_player() {
    online apt-get update
    online apt-get install -y --no-install-recommends sudo
    online sh -c 'id player >/dev/null 2>&1 || useradd -m -s /bin/bash player'
    online sh -c 'echo "player ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/player &&
        chmod 0440 /etc/sudoers.d/player'
}

# copy_tree FOLDER: this tree, as a fresh clone has it, into FOLDER of the player's home.
copy_tree() {
    local target="$root/home/player/$1"
    rm -rf "$target" && mkdir -p "$target"
    git -C "$repo_root" ls-files -z -co --exclude-standard |
        (cd "$repo_root" && xargs -0 cp --parents -t "$target")
    online chown -R player:player "/home/player/${1%%/*}"
}

# readme_lines BLOCK: the lines of one block of the README's Installing section.
readme_lines() {
    python3 "$repo_root/packaging/tests/readme_install.py" "$repo_root/README.md" "$1"
}

# run_block FOLDER BLOCK: the block's lines, one by one, as written; those that ask apt for
# packages may reach the mirror, and nothing else may.
run_block() {
    local line
    say "== $2, in ~/$1"
    while IFS= read -r line; do
        say "\$ $line"
        case $line in
        "sudo apt-get "*) as_player online "$1" "$line" ;;
        *) as_player offline "$1" "$line" ;;
        esac
    done < <(readme_lines "$2")
}

installed_in_root() {
    offline dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

not_installed() {
    local pkg
    for pkg in "$@"; do
        if installed_in_root "$pkg"; then die "$pkg is installed, yet only the tests need it"; fi
    done
}

case $mode in
readme)
    make_player
    copy_tree elsewhere/vantu-game
    copy_tree vantu-game

    run_block elsewhere/vantu-game "package without tests"
    not_installed libgtest-dev clang-format
    offline dpkg-query -W -f='${Package} ${Version} ${Status}\n' vantu-game
    offline sh -c 'cp /home/player/elsewhere/vantu-game_*.deb /tmp/nocheck.deb'

    # autopkgtest installs what its tests need with apt: those packages are fetched first, so
    # that the tests themselves run without network.
    mapfile -t test_depends < <(sed -n 's/^Depends: *//p' "$repo_root/debian/tests/control" |
        tr ',' '\n' | sed 's/ //g; /^vantu-game$/d; /^$/d' | sort -u)
    say "Fetching what the tests need: ${test_depends[*]}"
    online apt-get install -y --download-only --no-install-recommends "${test_depends[@]}"
    run_block elsewhere/vantu-game "package tests"
    run_block elsewhere/vantu-game "package uninstall"
    if installed_in_root vantu-game; then
        die "vantu-game is still installed after its uninstall line"
    fi

    run_block vantu-game "package"
    offline sh -c 'cmp /tmp/nocheck.deb /home/player/vantu-game_*.deb' ||
        die "the package built with its tests differs from the one built without them elsewhere"
    say "The package built in ~/vantu-game with its tests and in ~/elsewhere/vantu-game" \
        "without them: the same bytes"
    offline sh -c 'sha256sum /tmp/nocheck.deb /home/player/vantu-game_*.deb'
    ;;
install)
    if [ $# -ne 3 ] || [ ! -f "$3" ]; then die "usage: $0 install ROOT DEB"; fi
    cp "$3" "$root/tmp/"
    deb=/tmp/$(basename "$3")
    online apt-get update
    # What playing needs besides the package: an X server to show the window, xdotool to press
    # Q, man to read the pages, a player's account.
    online apt-get install -y --no-install-recommends man-db xvfb xdotool
    online apt-get install -y --download-only "$deb"
    online sh -c 'id player >/dev/null 2>&1 || useradd -m player'
    offline sh -c 'find / -xdev \( -path /proc -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /tmp -o -path /var/lib/man-db \) -prune -o -print | sort >/tmp/before.txt'
    say "apt-get install $deb"
    offline apt-get install -y "$deb"
    offline dpkg-query -W -f='${Package} ${Version} ${Status}\n' vantu-game libsdl1.2-compat-shim libsdl1.2debian 2>&1 || true
    offline sh -c 'dpkg -L vantu-game >/tmp/package-files.txt'
    say "Both programs from the games path, as the player"
    offline su - player -c 'command -v vantu-game; command -v vantu-solve; vantu-solve --check "R R U U R U" | head -n 3'
    offline su - player -c '
        Xvfb :7 -nolisten tcp -noreset 2>/dev/null & server=$!
        sleep 2
        DISPLAY=:7 SDL_AUDIODRIVER=dummy vantu-game & game=$!
        window=$(DISPLAY=:7 timeout 60 xdotool search --sync --onlyvisible --name "^Vantu Game$" | head -n 1)
        echo "window $window: $(DISPLAY=:7 xdotool getwindowname "$window")"
        DISPLAY=:7 xdotool windowfocus --sync "$window" key q
        wait "$game"; echo "vantu-game exited with status $?"
        kill "$server"'
    for page in vantu-game vantu-solve; do
        offline su - player -c "MANPAGER=cat MANWIDTH=80 man $page 2>&1 | head -n 6"
    done
    say "apt-get purge vantu-game, then autoremove what came with it"
    offline apt-get purge -y vantu-game
    offline sh -c 'left=0; while read -r f; do if [ -e "$f" ] && ! [ -d "$f" ]; then echo "left: $f"; left=$((left + 1)); fi; done </tmp/package-files.txt; echo "files of the package left: $left"'
    offline apt-get autoremove --purge -y
    offline sh -c 'find / -xdev \( -path /proc -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /tmp -o -path /var/lib/man-db \) -prune -o -print | sort >/tmp/after.txt; echo "paths that differ from before the install:"; diff /tmp/before.txt /tmp/after.txt && echo none || true'
    ;;
*)
    die "usage: $0 readme ROOT | install ROOT DEB"
    ;;
esac
