#!/usr/bin/env bash
# Installs what the game needs, builds the game alone (no test suites) and starts it.
#
#   ./play.sh [ARGS...]      the desktop game in a window
#   ./play.sh --web [PORT]   the game in a web page: builds it and serves it on 127.0.0.1 (at PORT,
#                            or at a free port), printing the address to open; Ctrl+C stops it
# shellcheck source-path=SCRIPTDIR source=scripts/common.sh
source "$(dirname "$0")/scripts/common.sh"

if [ "${1-}" = "--web" ]; then
    port=${2:-0}
    [[ $port =~ ^[0-9]+$ ]] || die "usage: ./play.sh --web [PORT]"
    ensure_packages "${web_packages[@]}"
    cd "$repo_root"
    run_step "configure web" cmake --preset web
    run_step "build web" cmake --build --preset web
    page_dir="$repo_root/build/web/page"
    [ -f "$page_dir/vantu.wasm" ] ||
        die "the build ended without $page_dir/vantu.wasm; its log is $log_dir/build-web.log"
    say "The page is in $page_dir: any static web server can serve that folder."
    # A static server whose pages are cross-origin isolated (the two headers below), so that the
    # coach's solver may run on threads; only this machine can reach it.
    exec python3 - "$page_dir" "$port" <<'SERVE'
import functools, http.server, sys
class Isolated(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm"}
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()
handler = functools.partial(Isolated, directory=sys.argv[1])
with http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler) as server:
    print(f"Open http://127.0.0.1:{server.server_address[1]}/ in a browser (Ctrl+C stops).",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
SERVE
fi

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
