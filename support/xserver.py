"""A private Xvfb for whatever runs the real game in a real X window, driven with xdotool.

Each caller says what environment the programs on the display get; this module only adds the
display to it. As a program it runs one command on a private display, like this:

    python3 support/xserver.py [--screen WxHxD] COMMAND [ARGUMENT...]

and ends with the command's status once it has stopped the server.

Python files elsewhere in the tree use support/ (this module, game_run, plain_picture) by
putting it on their path from their own place, for a file two folders down:

    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
    from xserver import XServer
"""

import argparse
import os
import re
import select
import subprocess
import sys
import tempfile
import time


class XServer:
    """An Xvfb of our own on a display number it picks itself and reports once it is ready.

    `env` is the environment for programs run on this display (by default the caller's own);
    `timeout` bounds the wait for the server to come up, `xdotool_timeout` each xdotool run.
    Usable as a context manager, which stops the server at the end of the block.
    """

    def __init__(self, env=None, screen="1024x768x24", timeout=15.0, xdotool_timeout=10):
        self.base_env = dict(os.environ if env is None else env)
        self.screen = screen
        self.timeout = timeout
        self.xdotool_timeout = xdotool_timeout
        read_end, write_end = os.pipe()
        # Kept for health(): what the server said is the first clue when a client fails on it.
        self.server_errors = tempfile.TemporaryFile()
        self.last_words = ""
        # -noreset: by default an X server starts afresh each time its last client leaves, and
        # drops whoever connects during that reset. With xdotool polling the display, a client
        # in the middle of connecting (the game, a dialog, more so under valgrind) was now and
        # then thrown off that way and failed with "x11 not available" or no window at all.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten",
             "tcp", "-noreset"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=self.server_errors)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + self.timeout
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.stop()
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.server_said()
        self.server_errors.close()

    def server_said(self):
        """The server's last few lines on its standard error."""
        if not self.server_errors.closed:
            self.server_errors.seek(0)
            self.last_words = self.server_errors.read().decode(errors="replace")
        return self.last_words.strip().splitlines()[-3:]

    def health(self):
        """One line for a report: whether the server still runs, and the end of what it said."""
        status = self.process.poll()
        said = self.server_said()
        state = "running" if status is None else f"ended with status {status}"
        return f"Xvfb {self.display} {state}; its last lines: {' | '.join(said) or '(none)'}"

    def env(self, **extra):
        """The environment for a program on this display, with `extra` on top."""
        env = dict(self.base_env, DISPLAY=self.display)
        # This server checks no cookies; a stale XAUTHORITY could only get in the way.
        env.pop("XAUTHORITY", None)
        env.update(extra)
        return env

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                              timeout=self.xdotool_timeout, text=True)

    def find_window(self, name):
        """The id of the visible window named exactly `name`, or None."""
        result = self.xdotool("search", "--onlyvisible", "--name", f"^{re.escape(name)}$")
        ids = result.stdout.split()
        return int(ids[0]) if result.returncode == 0 and ids else None

    def wait_window(self, name, alive, timeout, poll=0.05):
        """The window's id once it shows, or None when `alive()` turns false or time runs out."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and alive():
            window = self.find_window(name)
            if window is not None:
                return window
            time.sleep(poll)
        return None

    def window_tree(self):
        """Every window on the display, as xwininfo lists them: for a report on a missing one."""
        return subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(),
                              capture_output=True, text=True, timeout=10).stdout

    def capture(self, window):
        """(width, height, red green blue bytes) of the window, or None when it cannot be read."""
        result = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env(),
                                capture_output=True, timeout=10)
        return xwd_to_rgb(result.stdout) if result.returncode == 0 else None


def xwd_to_rgb(data):
    """The pixels of an xwd dump of a 24-bit TrueColor window as red, green, blue bytes."""
    fields = [int.from_bytes(data[i:i + 4], "big") for i in range(0, 100, 4)]
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if bits_per_pixel != 32 or masks != [0xFF0000, 0xFF00, 0xFF]:
        raise AssertionError(f"unexpected window format: {bits_per_pixel} bpp, masks {masks}")
    start = header_size + 12 * ncolors
    rows = bytearray()
    for y in range(height):
        rows += data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
    blue, green, red = (0, 1, 2) if byte_order == 0 else (3, 2, 1)
    rgb = bytearray(3 * width * height)
    rgb[0::3] = rows[red::4]
    rgb[1::3] = rows[green::4]
    rgb[2::3] = rows[blue::4]
    return (width, height, bytes(rgb))


def main():
    parser = argparse.ArgumentParser(
        description="Runs a command on a private Xvfb and ends with its status.")
    parser.add_argument("--screen", default="1024x768x24", help="as Xvfb takes it")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error("no command to run")
    try:
        x = XServer(screen=args.screen)
    except (OSError, AssertionError) as failure:
        sys.exit(f"xserver.py: {failure}")
    with x:
        status = subprocess.run(args.command, env=x.env()).returncode
    # A command ended by a signal ends this the way a shell would report it.
    return 128 - status if status < 0 else status


if __name__ == "__main__":
    sys.exit(main())
