#!/usr/bin/env python3
"""The real vantu-game in a real X window under Xvfb, driven with xdotool.

Every test starts its own X server and runs the program from a fresh working directory that
holds the pictures. What the window shows is compared pixel for pixel with the frames the
game's own renderer draws for the same moves (tool frame_dump, on SDL's dummy driver).

Run as: e2e_test.py [unittest arguments], with VANTU_GAME, VANTU_FRAME_DUMP, VANTU_SEND_CLOSE
and VANTU_ART_DIR (a folder holding tiles.ppm and vemo.ppm; test sheets are made when it
does not) in the environment.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import game_run  # noqa: E402
from xserver import XServer  # noqa: E402

GAME = os.environ.get("VANTU_GAME", "")
FRAME_DUMP = os.environ.get("VANTU_FRAME_DUMP", "")
SEND_CLOSE = os.environ.get("VANTU_SEND_CLOSE", "")
SQUARE_WATCH = os.environ.get("VANTU_SQUARE_WATCH", "")
ART_DIR = Path(os.environ.get("VANTU_ART_DIR", "/nonexistent"))

WIDTH, HEIGHT = 640, 480
FRAME_BYTES = WIDTH * HEIGHT * 3
POLL = 0.03
WAIT = 15.0


def wait_for(probe, what, timeout=WAIT):
    """Polls `probe` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL)


class Frames:
    """Expected frames per move string, as (cursor hidden, cursor shown)."""

    def __init__(self, picture_dir):
        self.picture_dir = picture_dir
        self.cache = {}

    def __call__(self, moves=""):
        if moves not in self.cache:
            env = game_run.game_env(SDL_VIDEODRIVER="dummy")
            out = subprocess.run([FRAME_DUMP, moves], cwd=self.picture_dir, env=env,
                                 capture_output=True, timeout=30, check=True).stdout
            if len(out) != 2 * FRAME_BYTES:
                raise AssertionError(f"frame_dump wrote {len(out)} bytes")
            self.cache[moves] = (out[:FRAME_BYTES], out[FRAME_BYTES:])
        return self.cache[moves]


class Display(XServer):
    """The shared private Xvfb, giving the game the environment these tests run it in."""

    def __init__(self):
        super().__init__(game_run.game_env(), timeout=WAIT)

    def capture(self, window):
        """The window's pixels as red, green, blue bytes, or None when it cannot be read."""
        picture = super().capture(window)
        if picture is None:
            return None
        width, height, rgb = picture
        return rgb if (width, height) == (WIDTH, HEIGHT) else None


class GameTest(unittest.TestCase):
    """A fresh X server and working directory per test; the game started on demand."""

    display = Display  # the kind of X server each test gets

    @classmethod
    def setUpClass(cls):
        for variable, path in (("VANTU_GAME", GAME), ("VANTU_FRAME_DUMP", FRAME_DUMP),
                               ("VANTU_SEND_CLOSE", SEND_CLOSE)):
            if not path or not os.access(path, os.X_OK):
                raise unittest.SkipTest(f"{variable} does not name a program")
        cls.sheets = Path(tempfile.mkdtemp(prefix="vantu-e2e-art-"))
        game_run.pictures_into(cls.sheets, ART_DIR)
        cls.frames = Frames(cls.sheets)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.sheets, ignore_errors=True)

    def setUp(self):
        self.x = self.display()
        self.addCleanup(self.x.stop)
        self.work = Path(tempfile.mkdtemp(prefix="vantu-e2e-"))
        self.addCleanup(shutil.rmtree, self.work, True)
        self.game = None
        self.window = None

    def start_game(self, pictures=("tiles.ppm", "vemo.ppm"), **env):
        for name in pictures:
            shutil.copy(self.sheets / name, self.work / name)
        self.out_path, self.err_path = self.work / "stdout", self.work / "stderr"
        self.game, _ = game_run.start([GAME], self.work, self.x.env(**env), self.work)
        self.addCleanup(self.stop_game)

    def stop_game(self):
        if self.game.poll() is None:
            self.game.kill()
            self.game.wait()

    def start_playing(self):
        """Starts the game and waits for its window and first frame."""
        self.start_game()

        def window():
            if self.game.poll() is not None:
                raise AssertionError(f"the game ended with status {self.game.returncode}: "
                                     f"{self.outputs()}")
            return self.x.find_window(game_run.TITLE)

        self.window = wait_for(window, "the game window")
        self.wait_frame("")
        self.assertEqual(self.x.xdotool("windowfocus", "--sync", str(self.window)).returncode, 0)

    def outputs(self):
        return self.out_path.read_bytes(), self.err_path.read_bytes()

    def wait_exit(self, timeout=WAIT):
        try:
            return self.game.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the game did not end") from None

    def phase(self, moves, frame):
        """"hidden" or "shown" when `frame` is that blink phase of the state after `moves`."""
        hidden, shown = self.frames(moves)
        return "hidden" if frame == hidden else "shown" if frame == shown else None

    def wait_frame(self, moves, timeout=WAIT):
        """Waits until the window shows the state after `moves`, in either blink phase."""
        last = [None]

        def probe():
            last[0] = self.x.capture(self.window)
            return last[0] is not None and self.phase(moves, last[0])

        try:
            return wait_for(probe, f"the frame after moves {moves!r}", timeout)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; {self.describe_difference(moves, last[0])}") from None

    def describe_difference(self, moves, frame):
        if frame is None:
            return "the window could not be captured"
        _, shown = self.frames(moves)
        differing = [i // 3 for i in range(0, FRAME_BYTES, 3) if frame[i:i + 3] != shown[i:i + 3]]
        first = differing[0] if differing else 0
        return (f"{len(differing)} pixels differ from the cursor-shown frame, the first at "
                f"({first % WIDTH}, {first // WIDTH})")

    def key(self, *keys):
        self.assertEqual(self.x.xdotool("key", "--delay", "20", *keys).returncode, 0)

    def click(self, button):
        result = self.x.xdotool("mousemove", "--window", str(self.window), "200", "150",
                                "click", str(button))
        self.assertEqual(result.returncode, 0, result.stderr)

    def assert_frames_stay(self, moves, seconds):
        """Every frame over the next `seconds` shows the state after `moves`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            frame = self.x.capture(self.window)
            self.assertIsNotNone(frame)
            self.assertTrue(self.phase(moves, frame), self.describe_difference(moves, frame))
            time.sleep(POLL)


class Play(GameTest):
    def test_arrow_keys_place_pieces(self):
        self.start_playing()
        moves = ""
        for key, move in (("Up", "U"), ("Up", "U"), ("Right", "R"), ("Down", "D"),
                          ("Right", "R"), ("Left", "L")):
            self.key(key)
            moves += move
            self.wait_frame(moves)
        # Each press but the last placed a piece of its own, so those frames all differ; the last
        # one, left from (8, 2) over (8, 1) and (8, 0), runs off the board and places nothing.
        self.assertEqual(len({self.frames(moves[:n])[1] for n in range(6)}), 6)

    def test_return_and_every_mouse_button_restart(self):
        self.start_playing()
        self.assertNotEqual(self.frames("RU")[1], self.frames("")[1])
        for restart in ("Return", 1, 3, 4, 5):
            with self.subTest(restart=restart):
                self.key("Right", "Up")
                self.wait_frame("RU")
                if restart == "Return":
                    self.key("Return")
                else:
                    self.click(restart)
                self.wait_frame("")

    def test_key_release_and_mouse_motion_change_nothing(self):
        self.start_playing()
        self.assertEqual(self.x.xdotool("keydown", "Right").returncode, 0)
        self.wait_frame("R")
        self.assertEqual(self.x.xdotool("keyup", "Right").returncode, 0)
        for x, y in (("10", "10"), ("300", "200"), ("600", "400")):
            self.x.xdotool("mousemove", "--window", str(self.window), x, y)
        self.assert_frames_stay("R", 0.7)


class Closing(GameTest):
    def test_q_at_once_ends_with_status_zero_and_no_output(self):
        self.start_playing()
        self.key("q")
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.outputs(), (b"", b""))

    def test_q_sent_to_the_window_ends_five_games_in_a_row(self):
        # As automation tools send keys to a window: xdotool goes through the X server's test
        # extension while the window has the focus. A key left down in the server (this one
        # keeps its state between clients, as a desktop's does) would make the next game miss q.
        for game in range(1, 6):
            with self.subTest(game=game):
                if self.game is not None:
                    self.stop_game()  # one that did not end must not stay for the next
                self.start_playing()
                result = self.x.xdotool("key", "--window", str(self.window), "q")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.wait_exit(), 0)
                self.assertEqual(self.outputs(), (b"", b""))

    def test_closing_the_window_ends_with_status_zero_and_no_output(self):
        self.start_playing()
        self.key("Right")
        self.wait_frame("R")
        subprocess.run([SEND_CLOSE, str(self.window)], env=self.x.env(), check=True, timeout=10)
        self.assertEqual(self.wait_exit(), 0)
        self.assertEqual(self.outputs(), (b"", b""))


def blink_verdict(changes):
    """What is wrong with a blink seen as `changes`, or None when it flips every quarter second.

    Each change is (before, after): the times of the read of the cursor's square before it and
    of the read that saw it, so its flip (or an odd number of them) lies between the two. The
    pace is judged over the whole watch, not flip by flip: a game kept waiting by a busy machine
    draws its late ticks in a burst, and a watcher kept waiting misses a pair of flips, but
    neither adds flips nor takes a quarter's worth away from a long run."""
    if len(changes) < 4:
        return f"the cursor did not blink: {len(changes)} changes"
    middles = [(before + after) / 2 for before, after in changes]
    interval = (middles[-1] - middles[0]) / (len(changes) - 1)
    shown = f"{len(changes)} changes in {middles[-1] - middles[0]:.2f} s, one every {interval:.3f} s"
    if interval < 0.18:
        return f"faster than a quarter: {shown}"
    if interval > 0.35:
        return f"slower than a quarter: {shown}"
    return None


class Blink(GameTest):
    # Long enough for a machine so busy that the game's ticks come late; they still come.
    DEADLINE = 30.0

    def cursor_square(self):
        """(x, y, width, height) of what the blink changes in the first frame."""
        hidden, shown = self.frames("")
        points = [i // 3 for i in range(0, FRAME_BYTES, 3) if hidden[i:i + 3] != shown[i:i + 3]]
        xs, ys = [p % WIDTH for p in points], [p // WIDTH for p in points]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def square_of(self, frame, box):
        x, y, width, height = box
        return b"".join(frame[3 * ((y + row) * WIDTH + x):3 * ((y + row) * WIDTH + x + width)]
                        for row in range(height)).hex()

    def watch_blink(self, box):
        """The changes of the cursor's square, read through the X server and timed there, until
        they settle the verdict or the deadline passes."""
        hidden, shown = (self.square_of(frame, box) for frame in self.frames(""))
        watcher = subprocess.Popen([SQUARE_WATCH, str(self.window), *map(str, box),
                                    str(self.DEADLINE)], env=self.x.env(),
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: watcher.poll() is None and (watcher.kill(), watcher.wait()))
        changes = []
        for line in watcher.stdout:
            before, after, pixels = line.split()
            phase = "hidden" if pixels == hidden else "shown" if pixels == shown else None
            self.assertIsNotNone(phase, f"the cursor's square at {after} s is neither phase")
            changes.append((float(before), float(after)))
            if len(changes) > 12 and blink_verdict(changes[1:]) is None:
                break
        watcher.kill()
        watcher.wait()
        return changes[1:]  # the first line is the square as it was at the start

    def test_with_no_input_the_cursor_blinks_every_quarter_second(self):
        if not SQUARE_WATCH or not os.access(SQUARE_WATCH, os.X_OK):
            self.skipTest("VANTU_SQUARE_WATCH does not name a program")
        self.start_playing()
        verdict = blink_verdict(self.watch_blink(self.cursor_square()))
        self.assertIsNone(verdict)

    def test_the_verdict_fails_a_cursor_that_does_not_blink_or_blinks_at_another_pace(self):
        def seen(period, count=12, jitter=0.005):
            return [(k * period - jitter, k * period + jitter) for k in range(1, count + 1)]

        # A machine so busy that reads come a second apart: every gap may hide flips.
        slow_reads = [(k * 1.0, k * 1.0 + 0.9) for k in range(1, 9)]
        # The game kept waiting for a second: its late ticks drawn in a burst, one pair of them
        # between two reads, the next pair seen a few milliseconds apart.
        stalled = seen(0.25, 4) + [(1.95, 1.96), (1.96, 1.97)] + [
            (t - 0.005, t + 0.005) for t in (2.25, 2.5, 2.75, 3.0, 3.25, 3.5)]
        cases = (
            ("a quarter", seen(0.25), None),
            ("a quarter, with the game kept waiting", stalled, None),
            ("no blink", [], "did not blink"),
            ("an eighth", seen(0.125), "faster"),
            ("a half", seen(0.5), "slower"),
            ("reads too far apart to tell", slow_reads, "slower"),
        )
        for label, changes, problem in cases:
            with self.subTest(label):
                verdict = blink_verdict(changes)
                if problem is None:
                    self.assertIsNone(verdict)
                else:
                    self.assertIn(problem, verdict or "")


class StartupFailures(GameTest):
    def test_missing_tile_sheet(self):
        # A FIFO blocks whoever opens it, so reading the font sheet at all would hang the game.
        os.mkfifo(self.work / "vemo.ppm")
        self.start_game(pictures=())
        self.assertEqual(self.wait_exit(), 1, "the font sheet was opened")
        self.assertEqual(self.outputs(), (
            b"", b'unhandled exception: Io: openIn "tiles.ppm" failed with SysErr: '
                 b"No such file or directory [noent]\n"))

    def test_malformed_font_sheet(self):
        (self.work / "vemo.ppm").write_text("P3\n2 1\n255\n0 0 0 255 255\n")
        self.start_game(pictures=("tiles.ppm",))
        self.assertEqual(self.wait_exit(), 1)
        self.assertEqual(self.outputs(), (b"", b"unhandled exception: Pnm\n"))

    def test_sdl_failing_to_start_shows_the_notice_before_reporting(self):
        self.start_game(SDL_VIDEODRIVER="nonexistent")
        notice = wait_for(lambda: self.x.find_window("message"), "the notice")
        out, err = self.outputs()
        self.assertIsNone(self.game.poll(), "the game did not wait for the notice")
        self.assertRegex(out.decode(), r"\AUnable to initialize SDL\. \(.+\)\n\Z")
        self.assertEqual(err, b"", "the report came before the notice was dismissed")

        self.assertEqual(self.x.xdotool("windowfocus", "--sync", str(notice)).returncode, 0)
        self.key("Return")
        self.assertEqual(self.wait_exit(), 1)
        self.assertEqual(self.outputs(), (out, b"unhandled exception: Nope\n"))


if __name__ == "__main__":
    unittest.main()
