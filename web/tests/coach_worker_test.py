#!/usr/bin/python3
"""The coach's solver in its Web Worker, in a real headless Chromium, held against vantu-solve.

The worker's figures for late positions of the best game and of a seeded random game, its review
of a random game and a superseding follow(), through the page's own client (coach_client.js), on
one thread from a plain static server and on threads from a cross-origin isolated one.

Run as: coach_worker_test.py [unittest arguments], with VANTU_PAGE_DIR (the built page's folder)
and VANTU_SOLVE (the desktop's vantu-solve) in the environment. Needs Debian's python3-websocket,
so /usr/bin/python3.
"""

import functools
import http.server
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
root = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(root / "support"))
import browser  # noqa: E402

PAGE_DIR = Path(os.environ.get("VANTU_PAGE_DIR", "/nonexistent"))
SOLVE = os.environ.get("VANTU_SOLVE", "")
BEST_GAME = "RRUURUDURRDLDDURLDRURUDUDLURULLURRDUUDL"
RANDOM_SEED = 7
# Every wait is bounded by this: a loaded machine on two processors may be slow, never stuck.
DEADLINE = 240.0

# The page the tests drive: the client alone, every figure and review it hands out noted in order.
TEST_PAGE = """<!doctype html><meta charset="utf-8"><title>coach</title>
<script src="coach_client.js"></script>
<script>
  window.seen = [];
  window.reviews = [];
  window.coach = new VantuCoach({ base: "" });
  coach.onfigure = (f) => seen.push(f);
</script>"""


def solve(*args):
    done = subprocess.run([SOLVE, *args, "--json"], capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise AssertionError(f"vantu-solve {' '.join(args)}: {done.stderr}")
    return json.loads(done.stdout)


def left_after(moves):
    """Pieces left to place after `moves`; 0 also for moves past the last placement."""
    done = subprocess.run([SOLVE, "--check", moves, "--json"], capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0 and "too many moves" in done.stderr:
        return 0
    if done.returncode != 0:
        raise AssertionError(f"vantu-solve --check {moves}: {done.stderr}")
    return json.loads(done.stdout)["left"]


def random_game(seed):
    """Random key presses from a new game (some place nothing) up to the last piece placed."""
    presses = "".join(random.Random(seed).choices("LDRU", k=200))
    low, high = 1, len(presses)  # the shortest prefix that leaves no piece to place
    while low < high:
        middle = (low + high) // 2
        if left_after(presses[:middle]) == 0:
            high = middle
        else:
            low = middle + 1
    return presses[:low]


def late_positions(game, pieces_left):
    """The prefixes of `game` after which `pieces_left` pieces are still to place (the first)."""
    prefixes = []
    for left in pieces_left:
        prefixes.append(next(game[:i] for i in range(len(game) + 1)
                             if left_after(game[:i]) == left))
    return prefixes


class _Isolated(browser._QuietHandler):
    """A static server whose pages are cross-origin isolated, as ./play.sh --web serves them."""

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


class IsolatedServer:
    def __init__(self, folder):
        handler = functools.partial(_Isolated, directory=str(folder))
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class CoachTest(unittest.TestCase):
    ISOLATED = False

    @classmethod
    def setUpClass(cls):
        if not (PAGE_DIR / "coach.wasm").exists():
            raise AssertionError(f"no coach built in {PAGE_DIR} (VANTU_PAGE_DIR)")
        if not SOLVE or not os.access(SOLVE, os.X_OK):
            raise AssertionError(f"VANTU_SOLVE does not name vantu-solve ({SOLVE!r}): build the "
                                 f"release preset first")
        # Class cleanups run even when a later step of this set-up fails.
        cls.folder = Path(tempfile.mkdtemp(prefix="vantu-coach-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        for name in PAGE_DIR.iterdir():
            shutil.copy(name, cls.folder / name.name)
        (cls.folder / "coach_test.html").write_text(TEST_PAGE)
        cls.server = (IsolatedServer if cls.ISOLATED else browser.StaticServer)(cls.folder)
        cls.addClassCleanup(cls.server.close)
        cls.browser = browser.Browser()
        cls.addClassCleanup(cls.browser.close)

    def setUp(self):
        # A fresh page each test: a fresh worker, with nothing cached.
        self.browser.navigate(self.server.url + "coach_test.html")
        self.browser.wait_for("window.coach !== undefined && document.readyState === 'complete'",
                              "the test page")
        self.assertEqual(self.browser.evaluate("self.crossOriginIsolated"), self.ISOLATED)
        self.assertEqual(self.browser.evaluate("coach.threads"), 8 if self.ISOLATED else 1)

    def tearDown(self):
        self.assertEqual(self.browser.console_errors(), [])

    def follow(self, moves):
        self.browser.evaluate(f"coach.follow({json.dumps(moves)})")

    def proven_figure(self, moves):
        expression = f"(coach.figure({json.dumps(moves)}) || {{}}).proven"
        self.browser.wait_for(expression, f"the figure after {moves!r} proven", DEADLINE)
        return self.browser.evaluate(f"coach.figure({json.dumps(moves)})")

    def assert_figure_is_vantu_solves(self, moves, figure):
        """The page's proven figure equals vantu-solve --from's; its move and line reach it."""
        native = solve("--from", moves, "-j", "2")
        self.assertTrue(native["proven"])
        self.assertEqual((figure["low"], figure["high"], figure["proven"]),
                         (native["score"], native["bound"], True))
        self.assertEqual(figure["moves"], moves)
        # The line is a whole game from the position reaching the figure, its move its first.
        self.assertEqual(solve("--check", moves + figure["line"])["score"], figure["low"])
        self.assertEqual(figure["move"], figure["line"][:1] or None)
        if figure["move"] != native["next"]:
            # Another first move to the same best score: vantu-solve proves it so.
            self.assertEqual(solve("--from", moves + figure["move"], "-j", "2")["score"],
                             native["score"])

    def check_figures(self, game, pieces_left):
        positions = late_positions(game, pieces_left)
        for moves in positions:
            self.follow(moves)
        # Every position asked is proven in the end, the last followed first.
        for moves in positions:
            with self.subTest(moves=moves):
                self.assert_figure_is_vantu_solves(moves, self.proven_figure(moves))
        # With every position asked proven, the worker rests.
        self.browser.wait_for("coach.state.busy === false", "the worker to rest", DEADLINE)
        # Each figure sent was true: lows only rise and highs only fall, around the proven one.
        for moves in positions:
            sent = self.browser.evaluate(
                f"seen.filter((f) => f.moves === {json.dumps(moves)}).map((f) => [f.low, f.high])")
            lows, highs = [s[0] for s in sent], [s[1] for s in sent]
            self.assertEqual(lows, sorted(lows))
            self.assertEqual(highs, sorted(highs, reverse=True))

    def test_figures_of_the_best_game_are_vantu_solves(self):
        self.check_figures(BEST_GAME, [9, 6, 3, 0])

    def test_figures_of_a_seeded_random_game_are_vantu_solves(self):
        # Random presses: some place nothing, and the page names positions with them.
        self.check_figures(random_game(RANDOM_SEED), [8, 5, 1])


class OneThread(CoachTest):
    def test_the_review_is_vantu_solves_where_both_are_proven(self):
        game = random_game(RANDOM_SEED)
        self.browser.evaluate(f"coach.review({json.dumps(game)}, (r) => reviews.push(r))")
        # Drawn at once from what is known, then again as the late positions are proven.
        self.browser.wait_for("reviews.length > 0", "the first review", DEADLINE)
        first = self.browser.evaluate("reviews[0]")
        self.assertEqual(len(first["moves"]), len(game))
        late = len(game) - next(i for i in range(len(game)) if left_after(game[:i]) <= 9)
        self.browser.wait_for(
            f"(() => {{ const r = reviews[reviews.length - 1];"
            f" return r.moves.slice(-{late}).every((m) =>"
            f" m.best_before[0] === m.best_before[1] && m.best_after[0] === m.best_after[1]); }})()",
            "the review's late positions proven", DEADLINE)
        page = self.browser.evaluate("reviews[reviews.length - 1]")
        native = solve("--review", game, "--seconds", "20", "-j", "2")
        self.assertEqual(len(page["moves"]), len(native["moves"]))
        self.assertEqual(page["score"], native["score"])
        compared = 0
        for i, (p, n) in enumerate(zip(page["moves"], native["moves"])):
            proven = all(r[0] == r[1] for r in (p["best_before"], p["best_after"],
                                                n["best_before"], n["best_after"]))
            with self.subTest(move=i + 1):
                self.assertEqual((p["key"], p["placed"], p["points"]),
                                 (n["key"], n["placed"], n["points"]))
                if not proven:
                    # What is known on either side is true of the same figure: the ranges meet.
                    for side in ("best_before", "best_after"):
                        self.assertLessEqual(max(p[side][0], n[side][0]),
                                             min(p[side][1], n[side][1]))
                    continue
                compared += 1
                for field in ("best_before", "best_after", "lost"):
                    self.assertEqual(p[field], n[field], field)
                self.assertEqual(p["better"] is None, n["better"] is None)
                if p["better"] is not None and p["better"] != n["better"]:
                    self.assertEqual(solve("--from", game[:i] + p["better"], "-j", "2")["score"],
                                     p["best_before"][0])
        self.assertGreaterEqual(compared, late)
        # Each figure of the review was true all along: the proven ones lay within every range.
        for earlier in self.browser.evaluate("reviews"):
            for p, n in zip(earlier["moves"], page["moves"]):
                for side in ("best_before", "best_after"):
                    if n[side][0] == n[side][1]:
                        self.assertLessEqual(p[side][0], n[side][0])
                        self.assertGreaterEqual(p[side][1], n[side][1])

    def test_a_later_follow_supersedes_the_earlier_at_once(self):
        # After two moves a proof takes minutes; after thirty it takes a moment. The late one,
        # followed second, is proven while the early one is still being worked on.
        early, late = BEST_GAME[:2], BEST_GAME[:30]
        self.follow(early)
        self.browser.wait_for(f"coach.figure({json.dumps(early)})", "the early figure", DEADLINE)
        self.follow(late)
        self.assert_figure_is_vantu_solves(late, self.proven_figure(late))
        self.assertFalse(self.browser.evaluate(f"coach.figure({json.dumps(early)}).proven"))
        self.assertEqual(self.browser.evaluate("coach.state"), {"threads": 1, "busy": True})


    def test_a_worker_that_cannot_start_says_so_and_rests(self):
        # A host that left out the worker's script: the client's state tells it, no longer
        # busy, and the console says why.
        self.browser.evaluate("window.broken = new VantuCoach({ base: 'nowhere/' });"
                              " broken.follow('R');")
        self.browser.wait_for("broken.state.failed", "the failure told", DEADLINE)
        self.assertFalse(self.browser.evaluate("broken.state.busy"))
        errors = self.browser.console_errors()
        self.assertTrue(errors and all(e.startswith("coach: ") for e in errors), errors)
        self.browser.events.clear()  # those errors were the point


class Threads(CoachTest):
    ISOLATED = True


del CoachTest  # only its two kinds run

if __name__ == "__main__":
    unittest.main()
