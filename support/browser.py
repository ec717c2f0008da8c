"""A headless Chromium driven through its DevTools protocol, and a static web server, both on
127.0.0.1 and both private to one test: what the page's tests and its benchmark share.

Needs Debian's python3-websocket (run with the system's /usr/bin/python3) and a Chromium: the
one named by VANTU_CHROMIUM, or chromium on PATH.
"""

import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

import websocket

# What Chromium needs to start on a closed machine without asking the network for anything.
CHROMIUM_FLAGS = ["--headless=new", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run",
                  "--disable-extensions", "--mute-audio", "--window-size=800,700"]


def chromium_program():
    named = os.environ.get("VANTU_CHROMIUM") or shutil.which("chromium")
    if not named:
        raise RuntimeError("no Chromium: install Debian's chromium or name one in VANTU_CHROMIUM")
    return named


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    # .wasm must come as application/wasm for the browser to compile it while it downloads.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".ppm": "image/x-portable-pixmap"}

    def log_message(self, *args):
        pass


class StaticServer:
    """Serves `folder` on 127.0.0.1 at a port of the system's choosing, as any static server
    would: plain files, no special headers."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=str(folder))
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One Chromium with a fresh profile and one page tab, spoken to over its DevTools socket."""

    def __init__(self, timeout=30.0):
        self.profile = tempfile.mkdtemp(prefix="vantu-chromium-")
        flags = [*CHROMIUM_FLAGS, f"--user-data-dir={self.profile}", "--remote-debugging-port=0"]
        # Chromium refuses to run as root inside its sandbox; only then is it left out.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen([chromium_program(), *flags, "about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            port = self._wait_for_port(timeout)
            self.socket = websocket.create_connection(self._page_socket(port, timeout),
                                                      timeout=timeout)
        except Exception:
            self.close()
            raise
        self.ids = itertools.count(1)
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")

    def _wait_for_port(self, timeout):
        active = Path(self.profile) / "DevToolsActivePort"
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"Chromium ended at once with status {self.process.returncode}")
            lines = active.read_text().split("\n") if active.exists() else []
            if len(lines) >= 2 and lines[0].strip():
                return int(lines[0])
            time.sleep(0.05)
        raise RuntimeError(f"Chromium opened no DevTools port within {timeout:.0f} s")

    @staticmethod
    def _page_socket(port, timeout):
        deadline = time.monotonic() + timeout
        while True:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=timeout) as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            if pages:
                return pages[0]["webSocketDebuggerUrl"]
            if time.monotonic() > deadline:
                raise RuntimeError("Chromium shows no page")
            time.sleep(0.05)

    def call(self, method, **params):
        """Sends one command and returns its result; events that arrive meanwhile are kept."""
        ident = next(self.ids)
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression, wait=False):
        """The value of a JavaScript expression in the page (awaited when `wait`)."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=wait)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)

    def wait_for(self, expression, what, timeout=30.0):
        """Polls a page expression until it is true and returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None  # the page may be between documents
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
            time.sleep(0.02)

    def console_errors(self):
        """The texts the page has written with console.error since it was loaded."""
        texts = []
        for event in self.events:
            if event.get("method") == "Runtime.consoleAPICalled" and \
                    event["params"].get("type") == "error":
                texts.append(" ".join(str(a.get("value", "")) for a in event["params"]["args"]))
        return texts

    def key(self, name):
        """Presses and lets go of one key, as a keyboard does, on whatever has the focus."""
        key, code, number, text = KEYS[name]
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": number,
                "nativeVirtualKeyCode": number}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=number, nativeVirtualKeyCode=number)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def canvas_rgb(self, selector="#screen"):
        """The canvas's pixels as red, green, blue bytes, row by row, read in one go."""
        encoded = self.evaluate(f"""(() => {{
            const canvas = document.querySelector({json.dumps(selector)});
            const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            const rgb = new Uint8Array(rgba.length / 4 * 3);
            for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {{
                rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
            }}
            let text = "";
            for (let i = 0; i < rgb.length; i += 0x8000) {{
                text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            }}
            return btoa(text);
        }})()""")
        return base64.b64decode(encoded)

    def screenshot_png(self):
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


# name: (key, code, Windows key number, text)
KEYS = {
    "L": ("ArrowLeft", "ArrowLeft", 37, ""),
    "U": ("ArrowUp", "ArrowUp", 38, ""),
    "R": ("ArrowRight", "ArrowRight", 39, ""),
    "D": ("ArrowDown", "ArrowDown", 40, ""),
    "Return": ("Enter", "Enter", 13, "\r"),
    "BackSpace": ("Backspace", "Backspace", 8, ""),
    "q": ("q", "KeyQ", 81, "q"),
    "x": ("x", "KeyX", 88, "x"),
}
