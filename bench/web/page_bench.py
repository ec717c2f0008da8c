#!/usr/bin/python3
"""The page's row of ./bench.sh: its first frame and key-to-frame in headless Chromium, beside the
desktop program's exec-to-first-frame and key-to-frame, the keys with the coach open beside
closed, and the page's sizes.

Usage: page_bench.py <page folder> <turn_probe> <pictures folder> [<desktop probe results>]

The page measures itself: the first frame from the navigation's start to the end of main's first
drawing, and each key from its event's time stamp to the end of its turn's drawing. The desktop's
key-to-frame is the same span through the same turn (turn_probe, on SDL's dummy driver); its first
frame is process_probe's exec to first frame under Xvfb, read from the results file bench.sh
wrote. The browser's clock in a page that is not cross-origin isolated ticks in tenths of a
millisecond, and Chromium records a canvas's drawing and rasterises it when it presents or is
read: the page's "end of drawing" is the end of the game's drawing calls, as the desktop's is
the end of its blits into memory. Needs Debian's python3-websocket, so /usr/bin/python3.
"""

import gzip
import json
import statistics
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import browser  # noqa: E402

BEST_GAME = "R R U U R U D U R R D L D D U R L D R U R U D U D L U R U U R R L D R U L D L".split()
LOADS = 10
ROUNDS = 10


def page_figures(folder):
    server = browser.StaticServer(folder)
    chromium = browser.Browser()
    try:
        first_frames = []
        for _ in range(LOADS):
            chromium.navigate(server.url + "index.html")
            chromium.wait_for("document.body.dataset.state === 'playing'", "the game to start")
            first_frames.append(chromium.evaluate("vantuTimings.firstFrame"))
        for _ in range(ROUNDS):
            chromium.key("Return")
            for move in BEST_GAME:
                chromium.key(move)
        keys = chromium.evaluate("vantuTimings.keyToFrame")
        version = chromium.call("Browser.getVersion")["product"]
    finally:
        chromium.close()
        server.close()
    return first_frames, keys, version


# Each key's time to the start of the browser's next frame, where the coach draws its arrow.
PAINT_PROBE = """window.keyToPaint = [];
    document.getElementById("screen").addEventListener("keydown", (event) => {
        const stamp = event.timeStamp;
        requestAnimationFrame(() => keyToPaint.push(performance.now() - stamp));
    });"""


def coach_figures(folder):
    """Key to frame and key to the next frame's start with the coach closed (as a page first
    opens) and open (its worker working), in loads that take turns: {"closed"|"open": (frames,
    paints)}."""
    server = browser.StaticServer(folder)
    chromium = browser.Browser()
    seen = {"closed": ([], []), "open": ([], [])}
    try:
        for round_ in range(ROUNDS):
            for mode in ("closed", "open") if round_ % 2 == 0 else ("open", "closed"):
                chromium.navigate(server.url + "index.html")
                chromium.wait_for("document.body.dataset.state === 'playing'", "the game to start")
                # The page remembers the coach's state: set it as this load needs it.
                if chromium.evaluate("!document.getElementById('coach').hidden") != (mode == "open"):
                    chromium.evaluate("document.getElementById('coach-toggle').click();"
                                      "document.getElementById('screen').focus()")
                chromium.evaluate(PAINT_PROBE)
                for move in BEST_GAME:
                    chromium.key(move)
                chromium.wait_for(f"keyToPaint.length >= {len(BEST_GAME)}", "the frames")
                seen[mode][0].extend(chromium.evaluate("vantuTimings.keyToFrame"))
                seen[mode][1].extend(chromium.evaluate("keyToPaint"))
        # The next run of the page starts with the coach closed.
        if chromium.evaluate("!document.getElementById('coach').hidden"):
            chromium.evaluate("document.getElementById('coach-toggle').click()")
    finally:
        chromium.close()
        server.close()
    return seen


def desktop_first_frame(results):
    if results is None or not Path(results).exists():
        return None
    for line in Path(results).read_text().splitlines():
        record = json.loads(line)
        if record.get("kind") == "startup" and record.get("label") == "compat/player":
            return record["frame_ms_median"]
    return None


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def cell(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}"


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    folder, turn_probe, pictures = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    results = sys.argv[4] if len(sys.argv) == 5 else None

    first_frames, keys, version = page_figures(folder)
    turn = json.loads(subprocess.run([turn_probe, pictures, str(ROUNDS * 4)], check=True,
                                     capture_output=True, text=True).stdout)
    desktop_start = desktop_first_frame(results)

    def ratio(page, desktop):
        return None if page is None or desktop in (None, 0) else page / desktop

    rows = [
        ("first frame, median of later loads", statistics.median(first_frames[1:]),
         desktop_start, "page <= 250"),
        ("first frame, first load", first_frames[0], None, ""),
        ("key to frame, median", statistics.median(keys), turn["median_ms"], "page <= 2"),
        ("key to frame, 90th percentile", percentile(keys, 0.9), turn["p90_ms"], ""),
    ]
    print(f"\nThe page beside the desktop ({version}; {LOADS} loads, {len(keys)} keys; "
          f"desktop: exec to first frame under Xvfb, {turn['keys']} keys through the turn)")
    print(f"{'ms':38} {'page':>9} {'desktop':>9} {'ratio':>7}  goal")
    for label, page, desktop, goal in rows:
        print(f"{label:38} {cell(page):>9} {cell(desktop):>9} {cell(ratio(page, desktop)):>7}  "
              f"{goal}")

    coach = coach_figures(folder)
    print(f"\nThe coach open beside closed ({ROUNDS} loads each, taking turns, "
          f"{len(coach['open'][0])} keys each)")
    print(f"{'ms':38} {'closed':>9} {'open':>9} {'ratio':>7}  goal")
    for label, which in (("key to frame", 0), ("key to the next frame's start", 1)):
        for name, measure in (("median", statistics.median),
                              ("90th percentile", lambda v: percentile(v, 0.9))):
            closed, opened = measure(coach["closed"][which]), measure(coach["open"][which])
            print(f"{label + ', ' + name:38} {cell(closed):>9} {cell(opened):>9} "
                  f"{cell(ratio(opened, closed)):>7}  {'open about closed' if name == 'median' else ''}")

    print(f"\n{'bytes':38} {'raw':>9} {'gzipped':>9}")
    total_gzipped = 0
    for name in ("vantu.wasm", "vantu.js", "page.js", "index.html", "page.css"):
        raw = (folder / name).read_bytes()
        packed = len(gzip.compress(raw, 9))
        if name.startswith("vantu."):
            total_gzipped += packed
        print(f"{name:38} {len(raw):>9} {packed:>9}")
    print(f"{'vantu.wasm + vantu.js':38} {'':>9} {total_gzipped:>9}  goal <= 153600")


if __name__ == "__main__":
    main()
