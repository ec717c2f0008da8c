#!/usr/bin/env bash
# The package on a fresh Debian 12 root, as a new user's machine has it. Needs root, network
# (for debootstrap and apt) and a few minutes, so ./test.sh does not run it.
#
#   scripts/fresh_root.sh build ROOT     copies this tree into a fresh root, installs the
#                                        Build-Depends with apt-get build-dep and builds the
#                                        package twice: with its unit suites, then with nocheck
#                                        and none of the test-only Build-Depends
#   scripts/fresh_root.sh install ROOT DEB
#                                        installs DEB with apt-get, plays both programs from
#                                        /usr/games as a player, opens both manual pages, purges
#                                        the package and lists whatever it left
#
# ROOT is made with debootstrap --variant=minbase bookworm when it does not exist yet. The
# downloads happen first; everything after them runs without network (unshare -n).
# The commands run inside the root are quoted whole, for the root's shell to expand.
# shellcheck disable=SC2016
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mirror=http://deb.debian.org/debian
[ "$(id -u)" -eq 0 ] || die "this needs root (debootstrap, chroot, unshare)"
[ $# -ge 2 ] || die "usage: $0 build ROOT | install ROOT DEB"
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

online() { chroot "$root" env LC_ALL=C DEBIAN_FRONTEND=noninteractive PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
offline() { unshare -n chroot "$root" env LC_ALL=C DEBIAN_FRONTEND=noninteractive PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

case $mode in
build)
    rm -rf "$root/src" && mkdir -p "$root/src/vantu-game"
    git -C "$repo_root" ls-files -z -co --exclude-standard |
        (cd "$repo_root" && xargs -0 cp --parents -t "$root/src/vantu-game")
    online apt-get update
    say "apt-get build-dep ./ with the test suites (every Build-Depends)"
    online sh -c 'cd /src/vantu-game && apt-get build-dep -y ./'
    offline sh -c 'cd /src/vantu-game && dpkg-buildpackage -us -uc -b'
    say "Again with nocheck, after removing what only the tests need"
    offline apt-get purge -y libgtest-dev clang-format
    offline sh -c 'cd /src/vantu-game && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b -Pnocheck'
    ls -l "$root"/src/*.deb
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
    die "usage: $0 build ROOT | install ROOT DEB"
    ;;
esac
