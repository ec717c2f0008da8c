"""Running the real game for a test: the one environment it gets, its outputs in files, its
window awaited (with one more start when it never showed), and its end measured."""

import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import plain_picture
from xserver import XServer

TITLE = "Vantu Game"
LSAN_SUPPRESSIONS = Path(__file__).resolve().parent.parent / "tests" / "lsan.supp"

# The SDL variables a caller may have set must not steer the game; audio stays silent.
SDL_VARIABLES = ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_VIDEO_X11_WMCLASS")

# How a sanitizer build of the game is checked, the same as the debug test preset: leaks at the
# exit too, but not those of the system libraries under SDL (see the suppressions file).
SANITIZER_OPTIONS = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
    "LSAN_OPTIONS": f"suppressions={LSAN_SUPPRESSIONS}:print_suppressions=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


def game_env(base=None, **extra):
    """`base` (by default this process's environment) without the SDL variables, with silent
    audio and the sanitizer options, and `extra` on top."""
    env = {k: v for k, v in (os.environ if base is None else base).items()
           if k not in SDL_VARIABLES}
    env["SDL_AUDIODRIVER"] = "dummy"
    env.update(SANITIZER_OPTIONS)
    env.update(extra)
    return env


def write_test_tiles(path):
    """A 128 x 96 tile sheet whose pictures all differ, with transparent corners."""
    def tile(x, y):
        if x % 32 < 3 and y % 32 < 3:
            return (0, 255, 255)
        index = (y // 32) * 4 + x // 32
        return (30 + 18 * index, (x * 7) % 256, (y * 5 + 50 * index) % 256)
    plain_picture.write(path, 128, 96, tile)


def write_test_font(path):
    """A 96 x 72 font sheet of distinct glyphs with transparent holes."""
    def glyph(x, y):
        if (x + y) % 3 == 0:
            return (0, 255, 255)
        return ((x * 11) % 256, (y * 13) % 256, ((x // 6) * 40 + (y // 12) * 17) % 256)
    plain_picture.write(path, 96, 72, glyph)


def write_test_pictures(folder):
    """Both test sheets, tiles.ppm and vemo.ppm, into `folder`."""
    write_test_tiles(Path(folder) / "tiles.ppm")
    write_test_font(Path(folder) / "vemo.ppm")


def pictures_into(folder, source):
    """The game's two pictures from the folder `source` into `folder` when both are there (True),
    else the test sheets (False)."""
    names = ("tiles.ppm", "vemo.ppm")
    if all((Path(source) / name).is_file() for name in names):
        for name in names:
            shutil.copy(Path(source) / name, Path(folder) / name)
        return True
    write_test_pictures(folder)
    return False


def game_display():
    """A private X server for long runs of the game: xdotool is given time for a slow game, and
    SDL only X (it would otherwise try Wayland first and complain on standard error)."""
    return XServer(game_env(SDL_VIDEODRIVER="x11"), xdotool_timeout=30)


class Run:
    """What one run of a program left: status, outputs, wall time and peak resident memory."""

    def __init__(self, status, stdout, stderr, seconds, max_rss_bytes, timed_out):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.seconds = seconds
        self.max_rss_bytes = max_rss_bytes
        self.timed_out = timed_out


def start(argv, cwd, env, out_dir, **popen):
    """Starts argv with its outputs going to the files stdout and stderr in out_dir, and any
    more Popen arguments in `popen`; returns (process, the time it started)."""
    out = open(Path(out_dir) / "stdout", "wb")
    err = open(Path(out_dir) / "stderr", "wb")
    process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=err, **popen)
    out.close()
    err.close()
    return process, time.monotonic()


def running(process):
    """True while the process has not ended; leaves its exit unreaped for finish()."""
    info = os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    return info is None


def kill(process):
    """Kills the process, ended or not, leaving it for finish() to reap and measure.

    Popen.kill() would reap a process that has already ended, and its measure with it."""
    os.kill(process.pid, signal.SIGKILL)


def finish(process, started, out_dir, timeout):
    """Waits for the process (killing it `timeout` seconds after its start) and measures it."""
    timed_out = False
    deadline = started + timeout
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid != 0:
            break
        if time.monotonic() > deadline:
            kill(process)
            timed_out = True
            pid, status, usage = os.wait4(process.pid, 0)
            break
        time.sleep(0.01)
    process.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - started
    return Run(process.returncode, (Path(out_dir) / "stdout").read_bytes(),
               (Path(out_dir) / "stderr").read_bytes(), seconds, usage.ru_maxrss * 1024,
               timed_out)


def where_threads_wait(pid):
    """Each thread's name and the kernel function it sleeps in, for a report on a stuck run."""
    lines = []
    for task in sorted(Path(f"/proc/{pid}/task").glob("*")):
        try:
            lines.append(f"{(task / 'comm').read_text().strip()}: {(task / 'wchan').read_text()}")
        except OSError:
            pass
    return "; ".join(lines)


def start_with_window(x, argv, cwd, out_dir, wait, **env):
    """Starts argv on the display of `x` (an XServer) with x.env(**env) and waits up to `wait`
    seconds for the game's window. Returns (process, started, window); window is None when the
    program ended first (its outputs in out_dir say why) or never showed one.

    On a loaded machine SDL's X start-up has, rarely, stalled before the window showed, and it
    was never seen twice in a row. Such a start says nothing about the game: it is reported,
    and the game is started once more.
    """
    process, started, window, stalled = _start_once(x, argv, cwd, Path(out_dir), wait, env)
    if not stalled:
        return process, started, window
    kill(process)
    finish(process, started, out_dir, wait)
    print("starting it once more", flush=True)
    return _start_once(x, argv, cwd, Path(out_dir), wait, env)[:3]


def _start_once(x, argv, cwd, out_dir, wait, env):
    """(process, started, window, stalled): stalled is true, after a report, when the program
    still runs but no window showed."""
    process, started = start(argv, cwd, x.env(**env), out_dir)
    window = x.wait_window(TITLE, lambda: running(process), wait)
    if window is not None:
        return process, started, window, False
    if running(process):
        print(f"{argv[0]}: no window after {wait:.0f} s; threads: "
              f"{where_threads_wait(process.pid)}; {x.health()}\nwindows on the display:\n"
              f"{x.window_tree()}", flush=True)
        return process, started, None, True
    return process, started, None, False
