"""Shared by the reliability scripts: fixture sheets, a private Xvfb, and running the game with
its peak memory and time measured."""

import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import xserver  # noqa: E402

# The SDL variables a caller may have set must not steer the game; audio stays silent.
SDL_VARIABLES = ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER")


def write_sheet(path, width, height, colour_of):
    """A plain P3 picture; colour_of(x, y) gives (r, g, b)."""
    rows = (" ".join("%d %d %d" % colour_of(x, y) for x in range(width)) for y in range(height))
    Path(path).write_text(f"P3\n{width} {height}\n255\n" + "\n".join(rows) + "\n")


def write_tiles(path):
    """A 128 x 96 tile sheet whose pictures all differ, with transparent corners."""
    def tile(x, y):
        if x % 32 < 3 and y % 32 < 3:
            return (0, 255, 255)
        index = (y // 32) * 4 + x // 32
        return (30 + 18 * index, (x * 7) % 256, (y * 5 + 50 * index) % 256)
    write_sheet(path, 128, 96, tile)


def write_font(path):
    """A 96 x 72 font sheet of distinct glyphs with transparent holes."""
    def glyph(x, y):
        if (x + y) % 3 == 0:
            return (0, 255, 255)
        return ((x * 11) % 256, (y * 13) % 256, ((x // 6) * 40 + (y // 12) * 17) % 256)
    write_sheet(path, 96, 72, glyph)


def base_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in SDL_VARIABLES}
    env["SDL_AUDIODRIVER"] = "dummy"
    # The game frees nothing before it exits by design; a leak report at its exit says nothing.
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    env.update(extra)
    return env


class Run:
    """What one run of a program left: status, outputs, wall time and peak resident memory."""

    def __init__(self, status, stdout, stderr, seconds, max_rss_bytes, timed_out):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.seconds = seconds
        self.max_rss_bytes = max_rss_bytes
        self.timed_out = timed_out


def start(argv, cwd, env, out_dir):
    """Starts argv with its outputs going to files in out_dir; returns (process, started)."""
    out = open(Path(out_dir) / "stdout", "wb")
    err = open(Path(out_dir) / "stderr", "wb")
    process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=err)
    out.close()
    err.close()
    return process, time.monotonic()


def running(process):
    """True while the process has not ended; leaves its exit unreaped for finish()."""
    info = os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    return info is None


def finish(process, started, out_dir, timeout):
    """Waits for the process (killing it after `timeout` seconds) and measures it."""
    timed_out = False
    deadline = started + timeout
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid != 0:
            break
        if time.monotonic() > deadline:
            process.kill()
            timed_out = True
            pid, status, usage = os.wait4(process.pid, 0)
            break
        time.sleep(0.01)
    process.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - started
    return Run(process.returncode, (Path(out_dir) / "stdout").read_bytes(),
               (Path(out_dir) / "stderr").read_bytes(), seconds, usage.ru_maxrss * 1024,
               timed_out)


class XServer(xserver.XServer):
    """The shared private Xvfb, with the game's environment from base_env()."""

    def __init__(self, timeout=15.0):
        # Only X: SDL would otherwise try Wayland first and complain on standard error.
        super().__init__(base_env(SDL_VIDEODRIVER="x11"), timeout=timeout, xdotool_timeout=30)

    def wait_window(self, name, process, timeout):
        """The window's id once it shows, or None when the process ends or time runs out."""
        return super().wait_window(name, lambda: running(process), timeout)
