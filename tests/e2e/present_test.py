#!/usr/bin/env python3
"""How the real game presents its frames in the player's own environment, under Xvfb.

The game gives SDL defaults for the way it presents (a software renderer, no framebuffer
acceleration, silent audio) only where the player has set nothing. These tests run it with no
SDL or Mesa variable set at all, as a player would, and check that the frames are the ones the
game's renderer draws, that a renderer the player names still wins, and that a resized window
still shows the whole frame.

Run as: present_test.py [unittest arguments], with the same environment as e2e_test.py.
"""

import os
import re
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import game_run  # noqa: E402
from xserver import XServer  # noqa: E402
from e2e_test import HEIGHT, WAIT, WIDTH, Display, GameTest, wait_for  # noqa: E402

# Everything that steers SDL or Mesa; a player has none of it set.
TUNING_PREFIXES = ("SDL_", "LP_", "MESA_", "GALLIUM_", "LIBGL_")
# Mesa's OpenGL libraries and its software rasteriser, as they appear in /proc/<pid>/maps.
MESA_GL = re.compile(r"/(libGL(X|X_mesa|dispatch)?\.so[^/]*|libgallium[^/]*|swrast_dri\.so)$",
                     re.M)
SDL2 = re.compile(r"/libSDL2-2\.0\.so[^/]*$", re.M)


class PlayerDisplay(Display):
    """A private Xvfb whose programs get the caller's environment without any tuning variable."""

    def __init__(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(TUNING_PREFIXES)}
        # Read only by a sanitizer build, to leave the system libraries' leaks out of its check.
        env.update(game_run.SANITIZER_OPTIONS)
        XServer.__init__(self, env, screen="1280x1024x24", timeout=WAIT)


class PlayerTest(GameTest):
    # The tests' usual display sets variables of its own; this test's game gets none.
    display = PlayerDisplay

    def maps(self):
        return Path(f"/proc/{self.game.pid}/maps").read_text()

    def on_sdl2(self):
        """Whether this SDL 1.2 runs over SDL 2 (sdl12-compat); classic SDL reads no defaults."""
        return SDL2.search(self.maps()) is not None

    def wait_both_phases(self, moves):
        """Waits until the window has shown the state after `moves` with and without the cursor."""
        seen = set()

        def probe():
            frame = self.x.capture(self.window)
            phase = frame is not None and self.phase(moves, frame)
            if phase:
                seen.add(phase)
            elif frame is not None:
                raise AssertionError(self.describe_difference(moves, frame))
            return seen == {"hidden", "shown"}

        wait_for(probe, f"both cursor phases after moves {moves!r}")


class RenderDriver(PlayerTest):
    def test_with_nothing_set_no_opengl_is_loaded_and_the_frames_are_the_renderers(self):
        self.start_playing()
        self.wait_both_phases("")
        moves = ""
        for key, move in (("Right", "R"), ("Up", "U"), ("Up", "U")):
            self.key(key)
            moves += move
            self.wait_frame(moves)
        self.wait_both_phases(moves)
        loaded = MESA_GL.search(self.maps())
        self.assertIsNone(loaded, f"{loaded and loaded.group(1)} was loaded with nothing set")

    def test_a_render_driver_the_player_sets_wins(self):
        self.start_game(SDL_RENDER_DRIVER="opengl")
        self.window = wait_for(lambda: self.x.find_window("Vantu Game"), "the game window")
        self.wait_frame("")
        if not self.on_sdl2():
            self.skipTest("classic SDL 1.2 presents without a renderer")
        self.assertTrue(MESA_GL.search(self.maps()), "SDL_RENDER_DRIVER=opengl did not load OpenGL")
        # The OpenGL path shows the same pixels.
        self.wait_both_phases("")


def letterbox_fault(shot, frame):
    """Why `shot` (width, height, rgb) is not the whole `frame` scaled to fit and centred, or None.

    The frame keeps its shape: it is scaled by the smaller of the two ratios and centred, with
    black bars filling the rest. Scaling may be nearest or linear, so every sampled pixel of the
    picture must lie, channel by channel, within the colours of the 3 x 3 source pixels around
    the point it maps back to. Every pixel of the picture's outer rows and columns is sampled,
    so a frame cut off at any side fails.
    """
    width, height, rgb = shot
    scale = min(width / WIDTH, height / HEIGHT)
    inner_w, inner_h = round(WIDTH * scale), round(HEIGHT * scale)
    left, top = (width - inner_w) // 2, (height - inner_h) // 2

    def pixel(data, row_width, x, y):
        i = 3 * (y * row_width + x)
        return data[i:i + 3]

    # Bars: a band two pixels clear of the picture's edge, where rounding may differ.
    for y in range(0, height, 3):
        for x in list(range(0, max(0, left - 2))) + list(range(left + inner_w + 2, width)):
            if pixel(rgb, width, x, y) != b"\0\0\0":
                return f"the bar at ({x}, {y}) is not black"
    for x in range(0, width, 3):
        for y in list(range(0, max(0, top - 2))) + list(range(top + inner_h + 2, height)):
            if pixel(rgb, width, x, y) != b"\0\0\0":
                return f"the bar at ({x}, {y}) is not black"

    inside_x = range(left + 1, left + inner_w - 1)
    inside_y = range(top + 1, top + inner_h - 1)
    samples = [(x, y) for y in inside_y[::5] for x in inside_x[::5]]
    samples += [(x, y) for x in inside_x for y in (inside_y[0], inside_y[-1])]
    samples += [(x, y) for y in inside_y for x in (inside_x[0], inside_x[-1])]
    for x, y in samples:
        sx = min(WIDTH - 1, max(0, int((x - left + 0.5) / scale)))
        sy = min(HEIGHT - 1, max(0, int((y - top + 0.5) / scale)))
        near = [pixel(frame, WIDTH, nx, ny)
                for ny in range(max(0, sy - 1), min(HEIGHT, sy + 2))
                for nx in range(max(0, sx - 1), min(WIDTH, sx + 2))]
        got = pixel(rgb, width, x, y)
        if not all(min(n[c] for n in near) <= got[c] <= max(n[c] for n in near) for c in range(3)):
            return (f"the pixel at ({x}, {y}) is {tuple(got)}, not a colour of the frame around "
                    f"({sx}, {sy})")
    return None


class Resize(PlayerTest):
    def test_a_resized_window_shows_the_whole_frame_scaled_and_letterboxed(self):
        self.start_playing()
        if not self.on_sdl2():
            self.skipTest("classic SDL 1.2 shows its surface unscaled in a resized window")
        self.key("Right", "Up")
        self.wait_frame("RU")
        # Wider and taller than the frame's shape, and smaller than the frame.
        for size in ((960, 600), (480, 400), (700, 700)):
            with self.subTest(size=size):
                result = self.x.xdotool("windowsize", "--sync", str(self.window), *map(str, size))
                self.assertEqual(result.returncode, 0, result.stderr)
                last = ["nothing captured"]

                def scaled():
                    shot = XServer.capture(self.x, self.window)  # at whatever size
                    if shot is None or shot[:2] == (WIDTH, HEIGHT):
                        return False
                    faults = [letterbox_fault(shot, frame) for frame in self.frames("RU")]
                    last[0] = f"at {shot[0]} x {shot[1]}: {faults}"
                    return None in faults

                try:
                    wait_for(scaled, f"the whole frame in the window resized to {size}", 10)
                except AssertionError as failure:
                    raise AssertionError(f"{failure}; {last[0]}") from None
        # Keys still reach the game in the resized window.
        self.key("Down")
        self.assertIsNone(self.game.poll())


if __name__ == "__main__":
    unittest.main()
