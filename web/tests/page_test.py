#!/usr/bin/python3
"""The real page in a real headless Chromium, served from 127.0.0.1 by a plain static server.

What the canvas shows is read back and compared pixel for pixel with the frames the desktop's own
renderer draws for the same moves (tool frame_dump, on SDL's dummy driver).

Run as: page_test.py [unittest arguments], with VANTU_PAGE_DIR (the built page's folder),
VANTU_FRAME_DUMP (the desktop build's frame_dump) and VANTU_ART_DIR (the pictures) in the
environment. Needs Debian's python3-websocket, so /usr/bin/python3.
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
root = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(root / "support"))
sys.path.insert(0, str(root / "tests" / "e2e"))
import browser  # noqa: E402
from e2e_test import blink_verdict  # noqa: E402

PAGE_DIR = Path(os.environ.get("VANTU_PAGE_DIR", "/nonexistent"))
FRAME_DUMP = os.environ.get("VANTU_FRAME_DUMP", "")
ART_DIR = Path(os.environ.get("VANTU_ART_DIR", str(root / "art")))

WIDTH, HEIGHT = 640, 480
FRAME_BYTES = WIDTH * HEIGHT * 3
# The best game's first 29 moves, then one that costs 140 points: a game of 959.
BEST_GAME = "R R U U R U D U R R D L D D U R L D R U R U D U D L U R U U R R L D R U L D L".split()
PAGE_FILES = ("index.html", "page.js", "page.css", "vantu.js", "vantu.wasm")
PLAYING_HINT = ("Arrow keys move the piece onto the board, Backspace takes a move back, "
                "Return starts anew, Q ends the game.")


class Frames:
    """The desktop's frames per move string (N: a new game), as (cursor hidden, cursor shown)."""

    def __init__(self):
        self.cache = {}

    def __call__(self, moves):
        key = "".join(moves)
        if key not in self.cache:
            done = subprocess.run([FRAME_DUMP, key], cwd=ART_DIR, capture_output=True,
                                  env={**os.environ, "SDL_VIDEODRIVER": "dummy"}, timeout=60)
            if done.returncode != 0 or len(done.stdout) != 2 * FRAME_BYTES:
                raise AssertionError(f"frame_dump {key!r} failed: {done.stderr.decode()}")
            self.cache[key] = (done.stdout[:FRAME_BYTES], done.stdout[FRAME_BYTES:])
        return self.cache[key]


def differing_pixels(a, b):
    return sum(1 for i in range(0, FRAME_BYTES, 3) if a[i:i + 3] != b[i:i + 3])


class PageTest(unittest.TestCase):
    """One Chromium for the class; each test loads the page anew from its own server."""

    @classmethod
    def setUpClass(cls):
        if not (PAGE_DIR / "vantu.wasm").exists():
            raise AssertionError(f"no page built in {PAGE_DIR} (VANTU_PAGE_DIR)")
        if not FRAME_DUMP or not os.access(FRAME_DUMP, os.X_OK):
            raise AssertionError(f"VANTU_FRAME_DUMP does not name the desktop's frame_dump "
                                 f"({FRAME_DUMP!r}): build the release preset first")
        cls.frames = Frames()
        cls.browser = browser.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def serve(self, folder=PAGE_DIR):
        server = browser.StaticServer(folder)
        self.addCleanup(server.close)
        return server

    def load(self, folder=PAGE_DIR):
        """Loads the page and waits until the game has started or failed; returns the state."""
        server = self.serve(folder)
        self.browser.navigate(server.url + "index.html")
        return self.browser.wait_for(
            "document.readyState === 'complete' && document.body.dataset.state !== 'loading' "
            "&& document.body.dataset.state", "the game to start or fail")

    def start_playing(self):
        self.assertEqual(self.load(), "playing")

    def assert_frame(self, moves):
        """The canvas equals the desktop's frame after `moves`, with the cursor in either phase."""
        seen = self.browser.canvas_rgb()
        hidden, shown = self.frames(moves)
        if seen not in (hidden, shown):
            self.fail(f"after {' '.join(moves) or 'no move'}: {differing_pixels(seen, shown)} "
                      f"pixels differ from the desktop's frame with the cursor shown, "
                      f"{differing_pixels(seen, hidden)} from it with the cursor hidden")

    def state(self):
        return self.browser.evaluate("document.body.dataset.state")


class Play(PageTest):
    def test_each_move_of_the_best_game_shows_the_desktops_frame(self):
        self.start_playing()
        self.assert_frame([])
        for i, move in enumerate(BEST_GAME):
            self.browser.key(move)
            self.assert_frame(BEST_GAME[:i + 1])
        self.assertEqual(self.state(), "playing")

    def test_a_seeded_random_game_shows_the_desktops_frames(self):
        seed = 31
        moves = random.Random(seed).choices("LRUD", k=60)
        # A new game part-way through, as Return gives it.
        moves[25] = "N"
        self.start_playing()
        for i, move in enumerate(moves):
            self.browser.key("Return" if move == "N" else move)
            with self.subTest(seed=seed, move=i + 1):
                self.assert_frame(moves[:i + 1])

    def test_return_and_a_click_on_the_board_start_a_new_game(self):
        self.start_playing()
        for start_anew in (lambda: self.browser.key("Return"),
                           lambda: self.browser.click(200, 200)):
            for move in "RRU":
                self.browser.key(move)
            self.assert_frame(list("RRU"))
            start_anew()
            self.assert_frame([])
            # The keys still reach the game after the click.
            self.browser.key("R")
            self.assert_frame(["R"])
            self.browser.key("Return")

    def test_the_page_is_titled_focused_and_keeps_the_games_keys_from_scrolling(self):
        self.start_playing()
        self.assertEqual(self.browser.evaluate("document.title"), "Vantu Game")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen")
        self.assertEqual(self.browser.evaluate(
            "[document.getElementById('screen').width, document.getElementById('screen').height,"
            " getComputedStyle(document.getElementById('screen')).width]"), [640, 480, "640px"])
        self.browser.evaluate("""window.seenKeys = [];
            window.addEventListener("keydown", (e) => seenKeys.push([e.key, e.defaultPrevented]));""")
        for move in "LRUD":
            self.browser.key(move)
        self.assertEqual(self.browser.evaluate("seenKeys"),
                         [[k, True] for k in ("ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown")])

    def test_other_keys_and_a_held_keys_repeats_change_nothing(self):
        self.start_playing()
        self.browser.key("R")
        self.browser.key("x")
        self.assert_frame(["R"])
        key, code, number, _ = browser.KEYS["U"]
        for repeat in (False, True, True, True):
            self.browser.call("Input.dispatchKeyEvent", type="keyDown", key=key, code=code,
                              windowsVirtualKeyCode=number, autoRepeat=repeat)
        self.browser.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                          windowsVirtualKeyCode=number)
        self.assert_frame(["R", "U"])


class Ending(PageTest):
    def test_q_ends_the_game_and_the_page_offers_a_new_one(self):
        self.start_playing()
        self.browser.key("R")
        self.browser.key("q")
        self.assertEqual(self.state(), "ended")
        self.assertEqual(self.browser.evaluate("document.getElementById('status').textContent"),
                         "The game has ended.")
        self.assertFalse(self.browser.evaluate("document.getElementById('new-game').hidden"))
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "new-game")
        # The ended game takes no more keys and no more ticks: the last frame stays as it was.
        before = self.browser.canvas_rgb()
        self.browser.evaluate("document.getElementById('screen').focus()")
        self.browser.key("L")
        time.sleep(0.6)
        self.assertEqual(self.browser.canvas_rgb(), before)
        self.assertIn(before, self.frames(["R"]))

        self.browser.evaluate("document.getElementById('new-game').click()")
        self.assertEqual(self.state(), "playing")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen")
        self.assert_frame([])
        self.browser.key("U")
        self.assert_frame(["U"])
        self.assertEqual(self.browser.evaluate("document.getElementById('status').textContent"),
                         PLAYING_HINT)


    def test_the_notice_is_a_dialog_the_keyboard_reaches_and_dismisses(self):
        # What the game's failure report hands the page, as a failure out of a turn would.
        self.start_playing()
        text = "Uncaught exception: Fail / Fail: no memory for the event record"
        self.browser.evaluate(f"Module.vantuNotice({text!r})")
        self.assertEqual(self.browser.evaluate("""(() => {
            const notice = document.getElementById("notice");
            return [notice.open, notice.getAttribute("role"), notice.getAttribute("aria-modal"),
                    document.getElementById(notice.getAttribute("aria-labelledby")).textContent,
                    document.getElementById(notice.getAttribute("aria-describedby")).textContent,
                    document.activeElement.id];
        })()"""), [True, "alertdialog", "true", "message", text, "notice-ok"])
        self.assertIn(text, self.browser.console_errors())
        self.browser.key("Return")
        self.browser.wait_for("!document.getElementById('notice').open", "the notice to close")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "screen")


class Blink(PageTest):
    # Long enough for a machine so busy that the page's ticks come late; they still come.
    DEADLINE = 30.0

    def cursor_square(self):
        hidden, shown = self.frames([])
        points = [i // 3 for i in range(0, FRAME_BYTES, 3) if hidden[i:i + 3] != shown[i:i + 3]]
        xs, ys = [p % WIDTH for p in points], [p // WIDTH for p in points]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def test_with_no_input_the_cursor_blinks_every_quarter_second(self):
        self.start_playing()
        x, y, width, height = self.cursor_square()
        hidden, shown = self.frames([])
        # One pixel that differs between the phases, and its value when the cursor is shown.
        index = next(i for i in range(0, FRAME_BYTES, 3) if hidden[i:i + 3] != shown[i:i + 3])
        px, py = (index // 3) % WIDTH, (index // 3) // WIDTH
        self.assertTrue(x <= px < x + width and y <= py < y + height)
        # The page reads that pixel as often as it can, and notes the times of the read before
        # each change and of the read that saw it, on the page's own clock.
        self.browser.evaluate(f"""(() => {{
            const context = document.getElementById("screen").getContext("2d");
            const shown = [{shown[index]}, {shown[index + 1]}, {shown[index + 2]}];
            const phase = () => {{
                const d = context.getImageData({px}, {py}, 1, 1).data;
                return d[0] === shown[0] && d[1] === shown[1] && d[2] === shown[2];
            }};
            window.blink = {{ changes: [], last: performance.now(), phase: phase() }};
            const read = () => {{
                const now = performance.now(), now_shown = phase();
                if (now_shown !== blink.phase) {{
                    blink.changes.push([blink.last / 1000, now / 1000]);
                    blink.phase = now_shown;
                }}
                blink.last = now;
            }};
            window.blinkReader = setInterval(read, 5);
        }})()""")
        deadline = time.monotonic() + self.DEADLINE
        changes = []
        while time.monotonic() < deadline:
            time.sleep(0.5)
            changes = self.browser.evaluate("blink.changes")
            if len(changes) > 12 and blink_verdict(changes) is None:
                break
        self.browser.evaluate("clearInterval(blinkReader)")
        self.assertIsNone(blink_verdict(changes))


class StartupFailures(PageTest):
    def page_with(self, **pictures):
        """A folder holding the built page and the pictures as given: bytes, or None for none."""
        folder = Path(tempfile.mkdtemp(prefix="vantu-page-"))
        self.addCleanup(shutil.rmtree, folder, True)
        for name in PAGE_FILES:
            shutil.copy(PAGE_DIR / name, folder / name)
        for name in ("tiles.ppm", "vemo.ppm"):
            contents = pictures.get(name.replace(".ppm", ""), (ART_DIR / name).read_bytes())
            if contents is not None:
                (folder / name).write_bytes(contents)
        return folder

    def assert_start_fails_with(self, folder, report):
        self.assertEqual(self.load(folder), "failed")
        shown = self.browser.evaluate("document.getElementById('errors').textContent")
        self.assertEqual(shown, report + "\n")
        self.assertIn(report, self.browser.console_errors())
        self.assertEqual(self.browser.evaluate("document.getElementById('status').textContent"),
                         "The game could not start.")
        # The game did not start: no board is shown, and no new game is offered.
        self.assertTrue(self.browser.evaluate("document.getElementById('screen').hidden"))
        self.assertTrue(self.browser.evaluate("document.getElementById('new-game').hidden"))

    def test_missing_tile_sheet(self):
        self.assert_start_fails_with(
            self.page_with(tiles=None),
            'unhandled exception: Io: openIn "tiles.ppm" failed with SysErr: '
            "No such file or directory [noent]")

    def test_missing_font_sheet(self):
        self.assert_start_fails_with(
            self.page_with(vemo=None),
            'unhandled exception: Io: openIn "vemo.ppm" failed with SysErr: '
            "No such file or directory [noent]")

    def test_truncated_font_sheet(self):
        whole = (ART_DIR / "vemo.ppm").read_bytes()
        self.assert_start_fails_with(self.page_with(vemo=whole[:len(whole) // 2]),
                                     "unhandled exception: Pnm")

    def test_malformed_tile_sheet(self):
        self.assert_start_fails_with(self.page_with(tiles=b"P6 1 1 255 1 2 3\n"),
                                     "unhandled exception: Pnm")

    def test_an_out_of_range_number_is_an_overflow(self):
        self.assert_start_fails_with(self.page_with(tiles=b"P3 1 1 255 0 0 4294967296\n"),
                                     "unhandled exception: Overflow")


if __name__ == "__main__":
    unittest.main()
