"""A private Xvfb for the tests that run the real game in a real X window, driven with xdotool.

Each caller says what environment the programs on the display get; this module only adds the
display to it.
"""

import os
import re
import select
import subprocess
import time


class XServer:
    """An Xvfb of our own on a display number it picks itself and reports once it is ready.

    `env` is the environment for programs run on this display (by default the caller's own);
    `timeout` bounds the wait for the server to come up, `xdotool_timeout` each xdotool run.
    Usable as a context manager, which stops the server at the end of the block.
    """

    def __init__(self, env=None, screen="1024x768x24", timeout=15.0, xdotool_timeout=10):
        self.base_env = dict(os.environ if env is None else env)
        self.xdotool_timeout = xdotool_timeout
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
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
