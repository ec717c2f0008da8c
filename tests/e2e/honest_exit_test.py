#!/usr/bin/env python3
"""How the real vantu-game ends when it cannot be seen or is told to stop.

No display at all, or one nobody serves: the game must say so at once and fail, never run
unseen. A broken standard error must not change its status. A notice it shows under Xvfb must
end with the game, whether the game is asked to stop or killed outright.

Run as: honest_exit_test.py [unittest arguments], with VANTU_GAME naming the program and
VANTU_ART_DIR the folder that holds tiles.ppm and vemo.ppm.
"""

import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
from xserver import XServer  # noqa: E402
import game_run  # noqa: E402

GAME = os.environ.get("VANTU_GAME", "")
ART_DIR = Path(os.environ.get("VANTU_ART_DIR", "/nonexistent"))
WAIT = 15.0

NO_DISPLAY_LINE = (b"Unable to initialize SDL. (no display: the game needs a graphical desktop, "
                   b"and SDL found none to open its window on)\n")
SDL_FAILED_REPORT = b"SDL failed to initialize.\nunhandled exception: Nope\n"


def free_display():
    """A display name that no X server answers on: no socket file and no abstract socket."""
    listening = Path("/proc/net/unix").read_text()
    for number in range(90, 200):
        name = f"/tmp/.X11-unix/X{number}"
        if not os.path.exists(name) and f"@{name}\n" not in listening:
            return f":{number}"
    raise AssertionError("no free display number")


def wait_until(probe, timeout=WAIT, poll=0.02):
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            return False
        time.sleep(poll)
    return True


def gone(pid):
    """True once `pid` has ended; a zombie nobody has reaped yet has ended too."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return True
    return fields[0] in ("Z", "X")


def children(pid):
    found = []
    for task in Path(f"/proc/{pid}/task").iterdir():
        found += [int(c) for c in (task / "children").read_text().split()]
    return found


def plain_signals():
    """The game as a terminal starts it: a background job of a script inherits SIGINT ignored,
    and the game rightly keeps an ignored signal ignored."""
    for number in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(number, signal.SIG_DFL)


class GameRun(unittest.TestCase):
    """A working folder of its own and an environment with no SDL or display variables in it."""

    def setUp(self):
        if not GAME or not os.access(GAME, os.X_OK):
            self.skipTest("VANTU_GAME does not name a program")
        self.work = Path(tempfile.mkdtemp(prefix="vantu-honest-"))
        self.addCleanup(shutil.rmtree, self.work, True)
        runtime = self.work / "runtime"
        runtime.mkdir(mode=0o700)
        no_display = {k: v for k, v in os.environ.items()
                      if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # A login has its runtime folder; without one SDL adds a complaint of its own.
        self.env = game_run.game_env(no_display, XDG_RUNTIME_DIR=str(runtime))

    def copy_pictures(self):
        self.assertTrue(game_run.pictures_into(self.work, ART_DIR), f"no pictures in {ART_DIR}")

    def run_game(self, stderr=subprocess.PIPE, **env):
        started = time.monotonic()
        result = subprocess.run([GAME], cwd=self.work, env=dict(self.env, **env),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=stderr,
                                timeout=WAIT)
        return result, time.monotonic() - started


class NoDisplay(GameRun):
    def test_without_a_display_the_game_fails_at_once(self):
        self.copy_pictures()
        for label, env in (("DISPLAY unset", {}), ("DISPLAY served by nobody",
                                                    {"DISPLAY": free_display()})):
            with self.subTest(label):
                result, seconds = self.run_game(**env)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, NO_DISPLAY_LINE, SDL_FAILED_REPORT))
                # A hundredth of a second, a tenth with the sanitizers; the rest of the bound is
                # for a loaded machine, and still far short of a start that waits or runs unseen.
                self.assertLess(seconds, 3.0)

    def test_a_broken_standard_error_does_not_change_the_status(self):
        cases = (
            ("no display: the notice and the report", {}, NO_DISPLAY_LINE),
            # The dummy driver asked for by name starts, so the missing pictures are reported.
            ("missing pictures", {"SDL_VIDEODRIVER": "dummy"}, b""),
        )
        for label, env, out in cases:
            with self.subTest(label):
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    result, _ = self.run_game(stderr=write_end, **env)
                finally:
                    os.close(write_end)
                self.assertEqual((result.returncode, result.stdout), (1, out))


class BrokenStreams(GameRun):
    """Each standard stream a pipe nobody reads, a full device or closed, with and without a
    runtime folder (without one a library under SDL writes a complaint of its own to standard
    error): the game's status is its own, never a death by SIGPIPE, and the other stream gets
    its lines."""

    XDG_COMPLAINT = b"error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"

    def run_with(self, stream, kind, env):
        """(status, what the other stream got) with `stream` (1 or 2) made `kind`."""
        other = self.work / "other"
        with open(other, "wb") as other_file:
            fds = {1: other_file.fileno(), 2: other_file.fileno()}
            keep = []
            if kind == "broken pipe":
                read_end, write_end = os.pipe()
                os.close(read_end)
                fds[stream] = write_end
                keep.append(write_end)
            elif kind == "full":
                fds[stream] = os.open("/dev/full", os.O_WRONLY)
                keep.append(fds[stream])
            else:
                fds[stream] = None

            def arrange():
                # The stream is set up in the child, so that a closed one is closed there alone.
                for target in (1, 2):
                    if fds[target] is None:
                        os.close(target)
                    else:
                        os.dup2(fds[target], target)

            try:
                game = subprocess.Popen([GAME], cwd=self.work, env=env,
                                        stdin=subprocess.DEVNULL, preexec_fn=arrange)
                status = game.wait(timeout=WAIT)
            finally:
                for fd in keep:
                    os.close(fd)
        return status, other.read_bytes()

    def test_a_broken_full_or_closed_stream_changes_neither_the_status_nor_the_other(self):
        self.copy_pictures()
        missing = self.work / "missing"
        missing.mkdir()
        cases = (
            # what, where it runs, its environment, (standard output, standard error)
            ("no display", self.work, {}, (NO_DISPLAY_LINE, SDL_FAILED_REPORT)),
            ("missing pictures", missing, {"SDL_VIDEODRIVER": "dummy"},
             (b"", b'unhandled exception: Io: openIn "tiles.ppm" failed with SysErr: '
                   b"No such file or directory [noent]\n")),
        )
        for label, folder, extra, expected in cases:
            for runtime in (True, False):
                env = dict(self.env, **extra)
                if not runtime:
                    env.pop("XDG_RUNTIME_DIR")
                for stream in (1, 2):
                    for kind in ("broken pipe", "full", "closed"):
                        with self.subTest(label, runtime_folder=runtime, stream=stream,
                                          kind=kind):
                            self.work, saved = folder, self.work
                            try:
                                status, got = self.run_with(stream, kind, env)
                            finally:
                                self.work = saved
                            self.assertEqual(status, 1)
                            want = expected[2 - stream]
                            if stream == 1 and not runtime and label == "no display":
                                want = self.XDG_COMPLAINT + want
                            self.assertEqual(got, want)


class StartsWithoutSound(GameRun):
    """A sound setting SDL cannot follow costs a game that plays no sound nothing."""

    def test_the_game_plays_whatever_the_sound_driver(self):
        self.copy_pictures()
        for driver in ("pulseaudio", "no_such_sound_driver"):
            with self.subTest(driver):
                # A sound server nobody runs: its socket is looked for in a fresh folder.
                with XServer(env=dict(self.env, PULSE_SERVER=str(self.work / "no-pulse"))) as x:
                    game, started, window = game_run.start_with_window(
                        x, [GAME], self.work, self.work, WAIT, SDL_AUDIODRIVER=driver)
                    if window is None:
                        game_run.kill(game)
                    else:
                        self.assertEqual(x.xdotool("windowfocus", "--sync", str(window))
                                         .returncode, 0)
                        self.assertEqual(x.xdotool("key", "q").returncode, 0)
                    # Killed, if it still runs, when time is up.
                    run = game_run.finish(game, started, self.work, WAIT)
                    self.assertIsNotNone(window, run.stdout)
                    self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""))


class NoWindowOnALiveDisplay(GameRun):
    """A display that is there but cannot take the game's window: the game says why, shows its
    notice there, and never claims there is no display."""

    def start_failing(self, x, **popen):
        game, _ = game_run.start([GAME], self.work, x.env(), self.work, **popen)
        self.addCleanup(lambda: game.poll() is None and (game.kill(), game.wait()))
        return game

    def test_an_eight_bit_display_gives_sdls_reason_before_the_notice(self):
        self.copy_pictures()
        # SDL's failed mode keeps some memory it never frees, and a sanitizer build would count
        # that as the game's leak; everything else it checks as ever.
        env = dict(self.env, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1")
        with XServer(env=env, screen="800x600x8") as x:
            game = self.start_failing(x)
            notice = x.wait_window("message", lambda: game.poll() is None, WAIT)
            out = (self.work / "stdout").read_bytes()
            self.assertIsNotNone(notice, f"no notice; status {game.poll()}, stdout {out!r}")
            self.assertRegex(out, rb"\AUnable to initialize SDL\. \((?!no display).+\)\n\Z")
            self.assertEqual(x.xdotool("windowfocus", "--sync", str(notice)).returncode, 0)
            self.assertEqual(x.xdotool("key", "Return").returncode, 0)
            self.assertEqual(game.wait(timeout=WAIT), 1)
            self.assertEqual((self.work / "stderr").read_bytes(), b"unhandled exception: Nope\n")

    def test_too_few_file_descriptors_is_not_called_no_display(self):
        if b"__asan_init" in Path(GAME).read_bytes():
            # The sanitizers need descriptors of their own to check a virtual call, and with
            # four they report their own failure there instead.
            self.skipTest("a sanitizer build cannot run with four file descriptors")
        self.copy_pictures()

        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))

        with XServer(env=self.env) as x:
            game = self.start_failing(x, preexec_fn=few_descriptors)
            self.assertEqual(game.wait(timeout=WAIT), 1)
            self.assertEqual((self.work / "stdout").read_bytes(),
                             f"Unable to initialize SDL. (the display {x.display} answers, but "
                             f"SDL could not open its window there)\n".encode())
            # Too few descriptors for a dialog as well: the notice's text goes to standard error,
            # and the report names the cause after it.
            self.assertEqual((self.work / "stderr").read_bytes(), SDL_FAILED_REPORT + (
                b"cause: only 4 files may be open at once (ulimit -n), too few to start the "
                b"game\n"))


class NoticeEndsWithTheGame(GameRun):
    """SDL told to use a driver that does not exist fails on a live display, so the game shows
    its notice there and waits for it."""

    def setUp(self):
        super().setUp()
        self.x = XServer(env=self.env)
        self.addCleanup(self.x.stop)

    def start_with_notice(self):
        self.out, self.err = self.work / "stdout", self.work / "stderr"
        game, _ = game_run.start([GAME], self.work, self.x.env(SDL_VIDEODRIVER="nonexistent"),
                                 self.work, preexec_fn=plain_signals)
        self.addCleanup(lambda: game.poll() is None and (game.kill(), game.wait()))
        if self.x.wait_window("message", lambda: game.poll() is None, WAIT) is None:
            self.fail(f"the notice never showed; status {game.poll()}, stdout "
                      f"{self.out.read_bytes()!r}, stderr {self.err.read_bytes()!r}; "
                      f"{self.x.health()}")
        dialogs = children(game.pid)
        self.assertEqual(len(dialogs), 1, dialogs)
        return game, dialogs[0]

    def assert_notice_gone(self, dialog):
        self.assertTrue(wait_until(lambda: gone(dialog)), "the dialog outlived the game")
        self.assertTrue(wait_until(lambda: self.x.find_window("message") is None),
                        "the notice is still on screen")

    def test_a_termination_signal_ends_the_notice_and_the_report_is_written(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal.Signals(number).name):
                game, dialog = self.start_with_notice()
                game.send_signal(number)
                self.assertEqual(game.wait(timeout=WAIT), 1)
                self.assert_notice_gone(dialog)
                self.assertRegex(self.out.read_bytes(), rb"\AUnable to initialize SDL\. \(.+\)\n\Z")
                self.assertEqual(self.err.read_bytes(), SDL_FAILED_REPORT)

    def test_a_notice_dismissed_with_sigchld_ignored_is_not_reported_as_failed(self):
        def sigchld_ignored():
            plain_signals()
            signal.signal(signal.SIGCHLD, signal.SIG_IGN)

        self.out, self.err = self.work / "stdout", self.work / "stderr"
        game, _ = game_run.start([GAME], self.work, self.x.env(SDL_VIDEODRIVER="nonexistent"),
                                 self.work, preexec_fn=sigchld_ignored)
        self.addCleanup(lambda: game.poll() is None and (game.kill(), game.wait()))
        notice = self.x.wait_window("message", lambda: game.poll() is None, WAIT)
        self.assertIsNotNone(notice, f"no notice; status {game.poll()}")
        self.assertEqual(self.x.xdotool("windowfocus", "--sync", str(notice)).returncode, 0)
        self.assertEqual(self.x.xdotool("key", "Return").returncode, 0)
        self.assertEqual(game.wait(timeout=WAIT), 1)
        self.assertEqual(self.err.read_bytes(), b"unhandled exception: Nope\n")

    def test_a_killed_game_leaves_no_notice(self):
        game, dialog = self.start_with_notice()
        game.kill()
        self.assertEqual(game.wait(timeout=WAIT), -signal.SIGKILL)
        self.assert_notice_gone(dialog)


class SignalAtAnyMoment(GameRun):
    """SIGTERM sent at every moment of a failed start, from the exec to a notice long on screen:
    the game must end each time, and take its notice with it."""

    DELIVERIES = 500
    IN_FLIGHT = 8
    # From the signal to the game's end, on a loaded machine; a survivor waits on its notice.
    DEADLINE = 20.0

    def setUp(self):
        super().setUp()
        # An ignored SIGTERM would be kept by the game, rightly; this test sends it to be heard.
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        self.x = XServer(env=self.env)
        self.addCleanup(self.x.stop)
        self.game_env = self.x.env(SDL_VIDEODRIVER="nonexistent")

    def start(self):
        return subprocess.Popen([GAME], cwd=self.work, env=self.game_env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def time_to_notice(self):
        """Seconds from the exec to the notice on screen, as this machine gives it now."""
        game = self.start()
        started = time.monotonic()
        try:
            if self.x.wait_window("message", lambda: game.poll() is None, WAIT) is None:
                self.fail(f"the notice never showed; status {game.poll()}; {self.x.health()}")
            return time.monotonic() - started
        finally:
            game.kill()
            game.wait()

    def test_sigterm_at_any_moment_of_the_start_ends_the_game_and_its_notice(self):
        # The sweep reaches half as far again as the notice took to show, so its last deliveries
        # find the notice up even when the machine slows down meanwhile.
        reach = 1.5 * max(self.time_to_notice() for _ in range(3))
        delays = [reach * k / (self.DELIVERIES - 1) for k in range(self.DELIVERIES)]
        statuses, survivors = {}, []
        pending = list(reversed(delays))
        running = []  # (process, delay, when the signal is due, when it was sent)
        while pending or running:
            while pending and len(running) < self.IN_FLIGHT:
                delay = pending.pop()
                game = self.start()
                running.append([game, delay, time.monotonic() + delay, None])
            now = time.monotonic()
            for entry in list(running):
                game, delay, due, sent = entry
                if sent is None and now >= due:
                    game.send_signal(signal.SIGTERM)
                    entry[3] = sent = time.monotonic()
                status = game.poll()
                if status is not None:
                    statuses[status] = statuses.get(status, 0) + 1
                    running.remove(entry)
                elif sent is not None and now - sent > self.DEADLINE:
                    survivors.append(f"{1000 * delay:.0f} ms")
                    game.kill()
                    game.wait()
                    running.remove(entry)
            time.sleep(0.001)
        print(f"{self.DELIVERIES} deliveries over {1000 * reach:.0f} ms: statuses {statuses}",
              flush=True)
        self.assertEqual(survivors, [], f"games still running {self.DEADLINE:.0f} s after "
                                        f"SIGTERM at these delays; statuses {statuses}")
        # Ended before any handler was set, or through the notice and the report; nothing else.
        self.assertLessEqual(set(statuses), {-signal.SIGTERM, 1}, statuses)
        self.assertTrue(wait_until(lambda: self.x.find_window("message") is None),
                        "a notice outlived its game")


if __name__ == "__main__":
    unittest.main()
