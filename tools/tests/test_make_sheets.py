#!/usr/bin/env python3
"""The committed picture sheets art/tiles.ppm and art/vemo.ppm: that the generator still makes
them byte for byte, and that they hold what the game draws from them.

Run as: test_make_sheets.py [unittest arguments]. The regeneration needs the 6x12 font of
xfonts-base.
"""

import itertools
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(REPO / "support"))
import plain_picture  # noqa: E402

GENERATOR = REPO / "tools" / "make_sheets.py"
ART = REPO / "art"
FONT = Path("/usr/share/fonts/X11/misc/6x12.pcf.gz")

TRANSPARENT = (0, 255, 255)
PANEL = (0xAF, 0xAF, 0xAF)
BACKDROP = (0x77, 0x77, 0x77)
TILE = 32
# Sheet column of each piece kind, by Cell number, as the board drawing reads them.
PIECE_COLUMNS = {0: 2, 1: 3, 2: 1, 3: 0}


def luminance(rgb):
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b


def relative_luminance(rgb):
    """The luminance of an sRGB colour as the usual contrast rule defines it."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = map(linear, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    light, dark = sorted((relative_luminance(a), relative_luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def over(pixels, ground):
    """The pixels as the screen shows them over a ground colour."""
    return [ground if p == TRANSPARENT else p for p in pixels]


def ink_mask(pixels, ground):
    """Which pixels a greyscale screen shows as clearly different from the ground."""
    level = luminance(ground)
    return [abs(luminance(p) - level) > 24 for p in over(pixels, ground)]


def differing(a, b):
    return sum(x != y for x, y in zip(a, b))


def grey_differing(a, b):
    """How many pixels a greyscale screen shows clearly different."""
    return sum(abs(luminance(x) - luminance(y)) > 24 for x, y in zip(a, b))


def shape(pixels):
    """The piece's outline in a tile: whatever colours the tile's corners hold are its ground."""
    corners = {pixels[y * TILE + x] for y in (0, 1, 2, 3, 28, 29, 30, 31)
               for x in (0, 1, 2, 3, 28, 29, 30, 31)}
    return [p not in corners for p in pixels]


TILES = plain_picture.read(ART / "tiles.ppm")
FONT_SHEET = plain_picture.read(ART / "vemo.ppm")


def tile(column, row):
    return TILES.cell(TILE * column, TILE * row, TILE, TILE)


def glyph(code):
    return FONT_SHEET.cell(6 * ((code - 32) % 16), 12 * ((code - 32) // 16), 6, 12)


class GeneratedFiles(unittest.TestCase):
    def test_committed_sheets_are_what_the_generator_writes(self):
        self.assertTrue(FONT.exists(), "%s is missing: install xfonts-base" % FONT)
        with tempfile.TemporaryDirectory() as out:
            for _ in range(2):   # a second run over the first output changes nothing either
                subprocess.run([sys.executable, str(GENERATOR), "--out-dir", out], check=True)
            for name in ("tiles.ppm", "vemo.ppm"):
                with self.subTest(name=name):
                    self.assertEqual((Path(out) / name).read_bytes(), (ART / name).read_bytes(),
                                     "art/%s is stale: run tools/make_sheets.py" % name)

    def test_plain_form_and_size(self):
        for name, picture, size in (("tiles.ppm", TILES, (128, 96)),
                                    ("vemo.ppm", FONT_SHEET, (96, 72))):
            with self.subTest(name=name):
                self.assertEqual((ART / name).read_bytes()[:3], b"P3\n")
                self.assertEqual((picture.width, picture.height, picture.maximum), (*size, 255))
                for p in picture.pixels:
                    self.assertTrue(all(0 <= s <= 255 for s in p), p)
                    # A near-cyan would show as an opaque smear where the game expects a hole.
                    near_cyan = sum(abs(s - t) for s, t in zip(p, TRANSPARENT)) <= 48
                    self.assertTrue(p == TRANSPARENT or not near_cyan, p)


class TileSheet(unittest.TestCase):
    def test_each_kind_has_its_own_shape_and_colour(self):
        for row in (0, 1):
            tiles = {cell: tile(column, row) for cell, column in PIECE_COLUMNS.items()}
            for (a, ta), (b, tb) in itertools.combinations(tiles.items(), 2):
                with self.subTest(row=row, cells=(a, b)):
                    self.assertGreater(differing(ta, tb), 150)
                    # Told apart without colour too: by outline, and in greyscale.
                    self.assertGreater(differing(shape(ta), shape(tb)), 80)
                    self.assertGreater(grey_differing(over(ta, PANEL), over(tb, PANEL)), 80)

    def test_plain_pieces_stand_out_on_the_panel(self):
        for cell, column in PIECE_COLUMNS.items():
            with self.subTest(cell=cell):
                self.assertGreater(sum(ink_mask(tile(column, 0), PANEL)), 250)

    def test_highlighted_form_is_unmistakable_and_the_same_piece(self):
        plain = {column: tile(column, 0) for column in PIECE_COLUMNS.values()}
        for column in PIECE_COLUMNS.values():
            lit = tile(column, 1)
            with self.subTest(column=column):
                grey_change = sum(abs(luminance(p) - luminance(q))
                                  for p, q in zip(over(lit, PANEL), over(plain[column], PANEL)))
                self.assertGreater(grey_change / TILE ** 2, 40)
                nearest = min(plain, key=lambda c: differing(shape(lit), shape(plain[c])))
                self.assertEqual(nearest, column)

    def test_cursor_is_a_frame_visible_on_anything(self):
        cursor = tile(0, 2)

        def pixels(where):
            return [cursor[y * TILE + x] for y in range(TILE) for x in range(TILE) if where(x, y)]

        def ring(x, y):
            return min(x, y, TILE - 1 - x, TILE - 1 - y)

        self.assertNotIn(TRANSPARENT, pixels(lambda x, y: ring(x, y) < 2))
        self.assertEqual(set(pixels(lambda x, y: ring(x, y) >= 6)), {TRANSPARENT})
        # Every side carries a dark and a light tone, so one of them shows over any tile.
        sides = {"top": lambda x, y: y < 6, "bottom": lambda x, y: y >= TILE - 6,
                 "left": lambda x, y: x < 6, "right": lambda x, y: x >= TILE - 6}
        for side, where in sides.items():
            frame = [p for p in pixels(where) if p != TRANSPARENT]
            with self.subTest(side=side):
                self.assertTrue(any(luminance(p) < 50 for p in frame))
                self.assertTrue(any(luminance(p) > 200 for p in frame))

    def test_unused_cells_are_transparent(self):
        for column in (1, 2, 3):
            with self.subTest(column=column):
                self.assertEqual(set(tile(column, 2)), {TRANSPARENT})


class FontSheet(unittest.TestCase):
    def test_printable_characters_have_ink_and_space_is_blank(self):
        self.assertEqual(set(glyph(32)), {TRANSPARENT})
        for code in range(33, 127):
            with self.subTest(char=chr(code)):
                self.assertIn(True, [p != TRANSPARENT for p in glyph(code)])

    def test_ink_reads_on_the_backdrop(self):
        inks = set(FONT_SHEET.pixels) - {TRANSPARENT}
        self.assertTrue(inks)
        for ink in inks:
            # Normal-sized text needs 4.5:1 to be read by players with weaker sight.
            self.assertGreaterEqual(contrast(ink, BACKDROP), 4.5, ink)

    def test_glyphs_stand_on_one_baseline(self):
        def inked_rows(code):
            cells = glyph(code)
            return [y for y in range(12) if any(p != TRANSPARENT for p in cells[6 * y:6 * y + 6])]

        base = max(inked_rows(ord("H")))
        for char in "0123456789ABEHKMXZacemnxz":
            with self.subTest(char=char):
                self.assertEqual(max(inked_rows(ord(char))), base)
        for char in "gjpqy":
            with self.subTest(char=char):
                self.assertGreater(max(inked_rows(ord(char))), base)
        # Capitals and digits share their top line too, below the cell's upper edge.
        tops = {min(inked_rows(ord(char))) for char in "0123456789EHKMXZ"}
        self.assertEqual(len(tops), 1)
        self.assertGreater(tops.pop(), 0)

    def test_known_glyphs_in_their_cells(self):
        # As the 6x12 font draws them: catches shifted codes, mirrored or flipped bitmaps.
        expected = {
            "A": ["......", "......", "......", ".###..", "#...#.", "#...#.",
                  "#####.", "#...#.", "#...#.", "#...#.", "......", "......"],
            "g": ["......", "......", "......", "......", "......", ".###..",
                  "#...#.", "#...#.", "#...#.", ".####.", "....#.", ".###.."],
        }
        for char, rows in expected.items():
            cells = glyph(ord(char))
            drawn = ["".join("." if p == TRANSPARENT else "#" for p in cells[6 * y:6 * y + 6])
                     for y in range(12)]
            with self.subTest(char=char):
                self.assertEqual(drawn, rows)


if __name__ == "__main__":
    unittest.main()
