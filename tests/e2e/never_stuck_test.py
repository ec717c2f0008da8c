#!/usr/bin/env python3
"""The real vantu-game never stuck and never losing a key.

The ending signals end it while it waits on a picture that does not come, a flood of keys at the
X server's full speed all reach the board, a dialog that ignores the ending signal does not keep
the game, and a start stopped by a limit names it.

Run as: never_stuck_test.py [unittest arguments], with the environment e2e_test.py and
honest_exit_test.py take (VANTU_GAME, VANTU_FRAME_DUMP, VANTU_SEND_CLOSE, VANTU_ART_DIR).
"""

import os
import signal
import stat
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import game_run  # noqa: E402
from e2e_test import GameTest  # noqa: E402
from flood_keys import flood  # noqa: E402
from honest_exit_test import (GameRun, SDL_FAILED_REPORT, children, gone,  # noqa: E402
                              plain_signals, wait_until)

GAME = os.environ.get("VANTU_GAME", "")
# From a signal to the game's end. The game takes a few milliseconds; the rest is for a machine
# so loaded that the test itself waits.
ENDING_DEADLINE = 10.0
ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
# The system call numbers /proc/PID/syscall shows for a thread blocked in it (x86-64).
BLOCKED_IN = {"open": {"2", "257"}, "read": {"0"}}


def main_thread_call(pid):
    """The number of the system call the game's main thread is in, or None."""
    try:
        return Path(f"/proc/{pid}/syscall").read_text().split()[0]
    except (OSError, IndexError):
        return None


def children_now(pid):
    """The children of `pid`, read again when one of its threads ends while they are read."""
    while True:
        try:
            return children(pid)
        except OSError:
            if gone(pid):
                return []
            time.sleep(0.01)


def dialog_up(pid):
    """True once a child of `pid` runs the stubborn dialog's program, sleep. The game's threads
    and children come and go meanwhile."""
    try:
        return any(Path(f"/proc/{child}/comm").read_text().strip() == "sleep"
                   for child in children_now(pid))
    except OSError:
        return False  # that child has gone


class EndingAtTheLoad(GameRun):
    """Each ending signal while the game waits on its tile sheet with its window already open, in
    its open (a FIFO nobody writes) or in a read that stalls (a FIFO whose writer sent only the
    start): the game dies by that signal at once and writes nothing."""

    def setUp(self):
        super().setUp()
        self.x = game_run.game_display()
        self.addCleanup(self.x.stop)

    def start_waiting(self, blocked_in):
        """The game, once its main thread is blocked in `blocked_in` on the tile sheet."""
        game, started = game_run.start([GAME], self.work, self.x.env(), self.work,
                                       preexec_fn=plain_signals)
        self.addCleanup(lambda: game.poll() is None and (game.kill(), game.wait()))
        self.assertTrue(wait_until(lambda: game.poll() is not None or
                                   main_thread_call(game.pid) in BLOCKED_IN[blocked_in]),
                        f"the game never blocked in {blocked_in}")
        self.assertIsNone(game.poll(), f"the game ended first: {game.returncode}")
        return game

    def test_each_ending_signal_ends_a_game_blocked_on_its_picture(self):
        for source in ("a FIFO without a writer", "a slow reader"):
            for number in ENDING_SIGNALS:
                with self.subTest(source, signal=signal.Signals(number).name):
                    tiles = self.work / "tiles.ppm"
                    tiles.unlink(missing_ok=True)  # a FIFO left by the case before
                    self.copy_pictures()
                    tiles.unlink()
                    os.mkfifo(tiles)
                    # Held open for writing by the test, the FIFO gives the game the start of a
                    # tile sheet and then nothing more: a read that stalls, as on a far network
                    # folder that stopped answering.
                    writer = None
                    if source == "a slow reader":
                        writer = os.open(tiles, os.O_RDWR | os.O_NONBLOCK)
                        os.write(writer, b"P3\n128 96\n255\n0 255 255 0 ")
                    try:
                        game = self.start_waiting("open" if writer is None else "read")
                        sent = time.monotonic()
                        game.send_signal(number)
                        status = game.wait(timeout=ENDING_DEADLINE)
                        took = time.monotonic() - sent
                    finally:
                        if writer is not None:
                            os.close(writer)
                    print(f"{source}, {signal.Signals(number).name}: ended "
                          f"{1000 * took:.0f} ms after the signal", flush=True)
                    self.assertEqual(status, -number)
                    self.assertEqual(((self.work / "stdout").read_bytes(),
                                      (self.work / "stderr").read_bytes()), (b"", b""))


class KeyFlood(GameTest):
    """Keys sent as fast as the X server takes them, through its test extension to the focused
    window as xdotool does, while the game is held still (as a slow frame or a busy machine holds
    it) so that they all wait for it at once: the board read back is the board the rules give
    for every key. For a measurement, VANTU_FLOOD_KEYS sends another number of keys,
    VANTU_FLOOD_HOLD=0 lets the game run while they come, and VANTU_FLOOD_CHECKPOINTS=N sends
    them in N floods, the board read back after each."""

    KEYS = int(os.environ.get("VANTU_FLOOD_KEYS", "4000"))
    HOLD = os.environ.get("VANTU_FLOOD_HOLD", "1") != "0"
    CHECKPOINTS = int(os.environ.get("VANTU_FLOOD_CHECKPOINTS", "1"))
    # For the flood to be sent and the last frame to be drawn on a loaded machine.
    DEADLINE = 60.0 + KEYS / 400

    def test_a_flood_of_keys_at_full_speed_reaches_the_board_key_for_key(self):
        seed = int(os.environ.get("VANTU_FLOOD_SEED", "32"))
        keys, moves = flood(seed, self.KEYS)
        self.start_playing()
        started = time.monotonic()
        # Each checkpoint's keys are sent and the board read back before the next.
        for part in range(self.CHECKPOINTS):
            end = self.KEYS * (part + 1) // self.CHECKPOINTS
            self.send_flood(keys[self.KEYS * part // self.CHECKPOINTS:end])
            self.wait_board(moves[:end])
        print(f"{self.KEYS} keys in {self.CHECKPOINTS} floods, the game "
              f"{'held' if self.HOLD else 'running'} meanwhile: the last frame shown "
              f"{time.monotonic() - started:.2f} s after the first key (seed {seed}, set "
              f"VANTU_FLOOD_SEED to repeat)", flush=True)
        # Every key still counts once the flood is over, and a lone one is drawn at once.
        self.key("Return", "Right")
        self.wait_frame(moves + "NR")

    def send_flood(self, keys):
        if self.HOLD:
            self.game.send_signal(signal.SIGSTOP)
        try:
            sent = subprocess.run(["xdotool", "key", "--delay", "0", *keys], env=self.x.env(),
                                  capture_output=True, text=True, timeout=self.DEADLINE)
        finally:
            self.game.send_signal(signal.SIGCONT)
        self.assertEqual(sent.returncode, 0, sent.stderr)

    def wait_board(self, moves):
        try:
            self.wait_frame(moves, timeout=self.DEADLINE)
        except AssertionError as failure:
            # The whole move string says little; how the game and the server stand says more.
            raise AssertionError(f"after {len(moves)} keys: {str(failure)[-200:]}; the game: "
                                 f"status {self.game.poll()}, outputs {self.outputs()}; "
                                 f"{self.x.health()}") from None


class StubbornDialog(GameRun):
    """A notice whose dialog program ignores the ending signals: the game kills it and ends with
    its report all the same, and leaves no dialog behind."""

    def test_an_ending_signal_ends_the_game_whose_dialog_ignores_it(self):
        folder = self.work / "dialogs"
        folder.mkdir()
        dialog = folder / "zenity"
        dialog.write_text("#!/bin/sh\ntrap '' TERM INT HUP\nexec sleep 600\n")
        dialog.chmod(dialog.stat().st_mode | stat.S_IXUSR)
        with game_run.game_display() as x:
            for number in ENDING_SIGNALS:
                with self.subTest(signal=signal.Signals(number).name):
                    env = x.env(SDL_VIDEODRIVER="nonexistent",
                                PATH=f"{folder}:{os.environ.get('PATH', '/usr/bin:/bin')}")
                    game, _ = game_run.start([GAME], self.work, env, self.work,
                                             preexec_fn=plain_signals)
                    self.addCleanup(lambda g=game: g.poll() is None and (g.kill(), g.wait()))
                    self.assertTrue(wait_until(lambda g=game: dialog_up(g.pid)),
                                    "no dialog came up")
                    shown = children_now(game.pid)
                    sent = time.monotonic()
                    game.send_signal(number)
                    status = game.wait(timeout=ENDING_DEADLINE)
                    print(f"{signal.Signals(number).name}: ended "
                          f"{1000 * (time.monotonic() - sent):.0f} ms after the signal",
                          flush=True)
                    self.assertEqual(status, 1)
                    self.assertTrue(all(wait_until(lambda c=c: gone(c)) for c in shown),
                                    "the dialog outlived the game")
                    self.assertEqual((self.work / "stderr").read_bytes(), SDL_FAILED_REPORT)

if __name__ == "__main__":
    unittest.main()
