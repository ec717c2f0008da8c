#!/usr/bin/python3
"""The coach's rows of ./bench.sh: its solver in the page's Web Worker, in headless Chromium.

Usage: coach_bench.py <page folder> <five_games> <vantu-solve>

- A hint (a figure at least as good as vantu-solve's quick game, with its move) and a proof at
  every position of five games (best, greedy, three seeded random), played on one worker thread
  as a player would: each position followed as soon as the one before has its hint; at moves 10,
  15, ... 35 the bench waits for the proof too.
- The review of a random game at its end: drawn (the first answer) and complete from move 6 on.
- The cost of the slices: a position after 8 and after 10 moves of the best game proven in
  slices beside one uninterrupted slice, each in a fresh page.
- Threads: a proof from after 6 moves of the best game on 8 threads (cross-origin isolated)
  over one, and every figure of a random game's review on 8 threads, asked at its end in a
  fresh page and after the game was played a move a second with the coach following.
Times are seconds on the page's clock, side by side in one run. Needs Debian's python3-websocket,
so /usr/bin/python3.
"""

import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import browser  # noqa: E402

PROOF_MOVES = (10, 15, 20, 25, 30, 35)
PROOF_CAP = 30.0      # a proof not done by then is counted as this long, and failed
REVIEW_CAP = 150.0
THREADS_CAP = 300.0

TEST_PAGE = """<!doctype html><meta charset="utf-8"><title>coach bench</title>
<script src="coach_client.js"></script>
<script>
  window.reviews = [];
  window.start = (options) => { window.coach = new VantuCoach(options); };
</script>"""


class _Isolated(browser._QuietHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def serve(folder, isolated):
    handler = functools.partial(_Isolated if isolated else browser._QuietHandler,
                                directory=str(folder))
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, f"http://127.0.0.1:{httpd.server_address[1]}/"


class Page:
    def __init__(self, chromium, url, **options):
        self.b = chromium
        self.b.navigate(url + "coach_bench.html")
        self.b.wait_for("window.start !== undefined && document.readyState === 'complete'",
                        "the bench page")
        self.b.evaluate(f"start({json.dumps(options)})")

    def now(self):
        return self.b.evaluate("performance.now() / 1000")

    def follow(self, moves):
        self.b.evaluate(f"coach.follow({json.dumps(moves)})")
        return self.now()

    def wait(self, expression, cap):
        """Seconds until `expression` holds (polled), or None after `cap`."""
        began = time.monotonic()
        while time.monotonic() - began < cap:
            if self.b.evaluate(expression):
                return True
            time.sleep(0.02)
        return False

    def figure(self, moves):
        return self.b.evaluate(f"coach.figure({json.dumps(moves)})")


def quick_score(solve, moves):
    done = subprocess.run([solve, "--from", moves, "--seconds", "0", "--json"] if moves else
                          [solve, "--seconds", "0", "--json"], capture_output=True, text=True,
                          check=True)
    return json.loads(done.stdout)["score"]


def play(chromium, url, solve, game):
    """Hint and proof times of each position of `game`, played in one page."""
    page = Page(chromium, url)
    hints, proofs = {}, {}
    for i in range(len(game)):
        moves = game[:i]
        quick = quick_score(solve, moves)
        asked = page.follow(moves)
        f = json.dumps(moves)
        page.wait(f"(coach.figure({f}) || {{low: -1}}).low >= {quick} && "
                  f"coach.figure({f}).move !== null", PROOF_CAP)
        figure = page.figure(moves)
        hints[i] = figure["seconds"] if figure and figure["low"] >= quick else None
        if i in PROOF_MOVES:
            done = page.wait(f"(coach.figure({f}) || {{}}).proven", PROOF_CAP)
            proofs[i] = page.figure(moves)["seconds"] if done else None
        del asked
    return page, hints, proofs


def review_times(page, game, first=6, cap=REVIEW_CAP):
    began = page.now()
    page.b.evaluate(f"coach.review({json.dumps(game)}, (r) => reviews.push([performance.now() / 1000, r]))")
    page.wait("reviews.length > 0", REVIEW_CAP)
    drawn = page.b.evaluate("reviews[0][0]") - began  # the worker ends its slice first
    complete = page.wait(f"(() => {{ const r = reviews[reviews.length - 1][1];"
                         f" return r.moves.slice({first}).every((m) => m.best_before[0] === m.best_before[1]"
                         " && m.best_after[0] === m.best_after[1]); })()", cap)
    last = page.b.evaluate("reviews[reviews.length - 1][0]") - began
    return drawn, (last if complete else None)


def review_after_play(chromium, url, game, pace, cap):
    """Seconds from the last move of `game`, played one move each `pace` seconds with the coach
    following, until every figure of its review is proven (None after `cap`)."""
    page = Page(chromium, url)
    for i in range(len(game) + 1):
        page.follow(game[:i])
        time.sleep(pace)
    return review_times(page, game, 0, cap)[1]


def proof_time(chromium, url, moves, cap, **options):
    page = Page(chromium, url, **options)
    page.follow(moves)
    done = page.wait(f"(coach.figure({json.dumps(moves)}) || {{}}).proven", cap)
    return page.figure(moves)["seconds"] if done else None


def shown(value, cap=None):
    return f"> {cap:.0f}" if value is None else f"{value:.2f}"


def main():
    page_dir, five_games, solve = sys.argv[1:4]
    games = dict(line.split() for line in subprocess.run(
        [five_games], capture_output=True, text=True, check=True).stdout.splitlines())
    folder = Path(tempfile.mkdtemp(prefix="vantu-coach-bench-"))
    for name in Path(page_dir).iterdir():
        shutil.copy(name, folder / name.name)
    (folder / "coach_bench.html").write_text(TEST_PAGE)
    plain, plain_url = serve(folder, False)
    isolated, isolated_url = serve(folder, True)
    chromium = browser.Browser()
    load = os.getloadavg()[0]
    try:
        print(f"The coach in the page (load average {load:.1f} on {os.cpu_count()} processors)")
        print(f"{'game':<10} {'hint: worst s':>14} {'at move':>8} {'proofs from move 10 (s)':>40}")
        worst_hint = worst_proof = 0.0
        review = None
        for name, game in games.items():
            page, hints, proofs = play(chromium, plain_url, solve, game)
            slowest = max(hints, key=lambda i: hints[i] if hints[i] is not None else 1e9)
            worst_hint = max(worst_hint, hints[slowest] if hints[slowest] is not None else 1e9)
            listed = " ".join(f"{i}:{shown(proofs[i], PROOF_CAP)}" for i in sorted(proofs))
            for value in proofs.values():
                worst_proof = max(worst_proof, value if value is not None else 1e9)
            print(f"{name:<10} {shown(hints[slowest], PROOF_CAP):>14} {slowest:>8} {listed:>40}")
            if name == "random-3":
                review = review_times(page, game)
        print(f"goal: hint within 1 s at every position: worst {shown(worst_hint if worst_hint < 1e9 else None, PROOF_CAP)} s")
        print(f"goal: proven within 10 s from move 10 on: worst {shown(worst_proof if worst_proof < 1e9 else None, PROOF_CAP)} s")
        if review:
            print(f"goal: review drawn within 1 s: {shown(review[0])} s; complete from move 6 on "
                  f"within 120 s: {shown(review[1], REVIEW_CAP)} s (random-3)")
        best = games["best"]
        for moves in (best[:8], best[:10]):
            sliced = proof_time(chromium, plain_url, moves, THREADS_CAP)
            whole = proof_time(chromium, plain_url, moves, THREADS_CAP, slice=THREADS_CAP * 1000)
            ratio = f"{sliced / whole:.2f}" if sliced and whole else "-"
            print(f"slices after {len(moves)} moves of the best game: {shown(sliced, THREADS_CAP)} s"
                  f" in slices, {shown(whole, THREADS_CAP)} s in one: {ratio} x")
        one = proof_time(chromium, plain_url, best[:6], THREADS_CAP)
        eight = proof_time(chromium, isolated_url, best[:6], THREADS_CAP)
        ratio = f"{one / eight:.2f}" if one and eight else "-"
        print(f"goal: threads 8 over 1 >= 4 x, proof after 6 moves: one thread "
              f"{shown(one, THREADS_CAP)} s, 8 threads {shown(eight, THREADS_CAP)} s: {ratio} x")
        # The whole review on threads, asked at the game's end with nothing known before.
        threaded = Page(chromium, isolated_url)
        _, complete = review_times(threaded, games["random-3"], 0, THREADS_CAP)
        open_moves = threaded.b.evaluate(
            "reviews[reviews.length - 1][1].moves.map((m, i) => [i + 1, m]).filter(([i, m]) =>"
            " m.best_before[0] !== m.best_before[1]).map(([i]) => i)")
        print(f"on 8 threads every figure of a game proven, from its end: "
              f"{shown(complete, THREADS_CAP)} s (random-3, reviewed in a fresh page; "
              f"moves still open then: {open_moves or 'none'})")
        # The same game played with the coach following, a move a second: a quick player.
        played = review_after_play(chromium, isolated_url, games["random-3"], 1.0, THREADS_CAP)
        print(f"goal: on 8 threads every figure of a game proven within 60 s of its end: "
              f"{shown(played, THREADS_CAP)} s (random-3 played a move a second with the "
              f"coach following)")
    finally:
        chromium.close()
        plain.shutdown()
        isolated.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
