"""Shared by the reliability scripts: fixture sheets, a private Xvfb, and running the game with
its peak memory and time measured."""

import os
import re
import select
import subprocess
import time
from pathlib import Path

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


class XServer:
    """An Xvfb of our own on a display number it picks itself and reports once it is ready."""

    def __init__(self, timeout=15.0):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.stop()
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def env(self, **extra):
        # Only X: SDL would otherwise try Wayland first and complain on standard error.
        env = base_env(DISPLAY=self.display, SDL_VIDEODRIVER="x11", **extra)
        env.pop("XAUTHORITY", None)
        return env

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                              timeout=30, text=True)

    def find_window(self, name):
        """The id of the visible window named exactly `name`, or None."""
        result = self.xdotool("search", "--onlyvisible", "--name", f"^{re.escape(name)}$")
        ids = result.stdout.split()
        return int(ids[0]) if result.returncode == 0 and ids else None

    def wait_window(self, name, process, timeout):
        """The window's id once it shows, or None when the process ends or time runs out."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and running(process):
            window = self.find_window(name)
            if window is not None:
                return window
            time.sleep(0.05)
        return None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

