#!/usr/bin/env python3
"""Writes the game's two picture sheets, "tiles.ppm" and "vemo.ppm", as plain P3 anymaps.

The tile sheet is drawn here from simple geometry: four piece kinds that differ in shape as
well as colour, their highlighted forms and the cursor frame. The font sheet is the 6x12
bitmap font of the X11 misc fonts (public domain), read straight from its PCF file.

Both sheets come out byte for byte the same on every run. Pixels the game must not paint are
the transparent colour, cyan (0, 255, 255).

Run as: make_sheets.py [--font PCF_FILE] [--out-dir DIR]   (DIR defaults to the art/ folder)
"""

import argparse
import gzip
import math
import struct
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
import plain_picture  # noqa: E402

TRANSPARENT = (0, 255, 255)
PIXELS_PER_LINE = 6

DEFAULT_FONT = Path("/usr/share/fonts/X11/misc/6x12.pcf.gz")
ART_DIR = Path(__file__).resolve().parent.parent / "art"


# ---------------------------------------------------------------------------------------------
# Writing sheets

class Sheet:
    """A picture of RGB triples, every pixel starting out transparent."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [TRANSPARENT] * (width * height)

    def put(self, x, y, colour):
        self.pixels[y * self.width + x] = colour


def write_sheet(path, sheet, remark):
    plain_picture.write(path, sheet.width, sheet.height,
                        lambda x, y: sheet.pixels[y * sheet.width + x], remark, PIXELS_PER_LINE)


# ---------------------------------------------------------------------------------------------
# The tile sheet

TILE = 32
CENTRE = TILE / 2

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
OUTLINE = 2.0

# Highlighted tiles: a dark ground across the whole square inside a bright gold frame.
HIGHLIGHT_GROUND = (28, 28, 36)
HIGHLIGHT_FRAME = (255, 214, 0)
HIGHLIGHT_FRAME_WIDTH = 3

# The cursor: black, white, white, black from the edge inwards, so some of it contrasts with
# whatever lies beneath (grey panel, light or dark piece, dark highlighted ground).
CURSOR_RINGS = (BLACK, WHITE, WHITE, BLACK)


# Each shape is a signed distance in pixels from its edge: negative inside, positive outside.
def disc(radius):
    return lambda x, y: math.hypot(x, y) - radius


def square(half):
    return lambda x, y: max(abs(x), abs(y)) - half


def diamond(half_diagonal):
    return lambda x, y: (abs(x) + abs(y) - half_diagonal) / math.sqrt(2.0)


def polygon(corners):
    """A convex polygon given clockwise on screen (y grows downwards)."""
    edges = []
    for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
        length = math.hypot(bx - ax, by - ay)
        nx, ny = (by - ay) / length, (ax - bx) / length   # outward normal
        edges.append((nx, ny, nx * ax + ny * ay))
    return lambda x, y: max(nx * x + ny * y - c for nx, ny, c in edges)


# The four kinds, by Cell number: shape, fill colour (from a palette that colour-blind players
# can tell apart) and the sheet column the board drawing takes the kind's tiles from.
KINDS = (
    (0, disc(11.5), (213, 94, 0), 2),                              # vermilion disc
    (1, square(9.0), (0, 114, 178), 3),                            # blue square
    (2, diamond(13.5), (0, 158, 115), 1),                          # green diamond
    (3, polygon([(0.0, -12.0), (11.5, 9.5), (-11.5, 9.5)]), (240, 228, 66), 0),  # yellow triangle
)


def lighter(colour, amount):
    return tuple(round(c + (255 - c) * amount) for c in colour)


def draw_piece(sheet, left, top, shape, fill, highlighted):
    edge = WHITE if highlighted else BLACK
    face = lighter(fill, 0.25) if highlighted else fill
    for y in range(TILE):
        for x in range(TILE):
            if highlighted:
                ring = min(x, y, TILE - 1 - x, TILE - 1 - y)
                sheet.put(left + x, top + y,
                          HIGHLIGHT_FRAME if ring < HIGHLIGHT_FRAME_WIDTH else HIGHLIGHT_GROUND)
            # Test the pixel's centre; the shapes sit on the tile's centre.
            distance = shape(x + 0.5 - CENTRE, y + 0.5 - CENTRE)
            if distance <= -OUTLINE:
                sheet.put(left + x, top + y, face)
            elif distance <= 0.0:
                sheet.put(left + x, top + y, edge)


def draw_cursor(sheet, left, top):
    for y in range(TILE):
        for x in range(TILE):
            ring = min(x, y, TILE - 1 - x, TILE - 1 - y)
            if ring < len(CURSOR_RINGS):
                sheet.put(left + x, top + y, CURSOR_RINGS[ring])


def tile_sheet():
    sheet = Sheet(4 * TILE, 3 * TILE)
    for _, shape, fill, column in KINDS:
        draw_piece(sheet, column * TILE, 0, shape, fill, highlighted=False)
        draw_piece(sheet, column * TILE, TILE, shape, fill, highlighted=True)
    draw_cursor(sheet, 0, 2 * TILE)
    return sheet


# ---------------------------------------------------------------------------------------------
# The font sheet, from a PCF bitmap font

GLYPH_WIDTH, GLYPH_HEIGHT = 6, 12
FIRST_CODE, LAST_CODE = 32, 127
GLYPHS_PER_ROW = 16
# Black: on the mid-grey backdrop (0x777777) it stands at 4.7:1 by the usual contrast rule, where
# even white reaches only 4.48:1 and every lighter ink less.
INK = (0, 0, 0)

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100
NO_GLYPH = 0xFFFF


class FontError(Exception):
    pass


class PcfFont:
    """The parts of a PCF font that drawing needs: ascent, glyph metrics, bitmaps, encoding."""

    def __init__(self, data):
        if data[:4] != b"\x01fcp":
            raise FontError("not a PCF font")
        (count,) = struct.unpack_from("<i", data, 4)
        self.data = data
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
            self.tables[kind] = (fmt, offset)
        self.ascent, self.descent = self._read_ascent()
        self.metrics = self._read_metrics()
        self.bitmaps = self._read_bitmaps()
        self.encoding = self._read_encoding()

    # Every table begins with its format word (always little-endian); bit 2 of it says
    # whether the table's own numbers are big-endian.
    def _table(self, kind):
        if kind not in self.tables:
            raise FontError("PCF table %d missing" % kind)
        _, offset = self.tables[kind]
        (fmt,) = struct.unpack_from("<i", self.data, offset)
        order = ">" if fmt & 4 else "<"
        return fmt, order, offset + 4

    def _read_ascent(self):
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        _, order, at = self._table(kind)
        # Eight flag bytes come before the font's ascent and descent.
        return struct.unpack_from(order + "ii", self.data, at + 8)

    def _read_metrics(self):
        fmt, order, at = self._table(PCF_METRICS)
        metrics = []
        if fmt & PCF_COMPRESSED_METRICS:
            (count,) = struct.unpack_from(order + "h", self.data, at)
            at += 2
            for _ in range(count):
                metrics.append(tuple(b - 0x80 for b in self.data[at:at + 5]))
                at += 5
        else:
            (count,) = struct.unpack_from(order + "i", self.data, at)
            at += 4
            for _ in range(count):
                metrics.append(struct.unpack_from(order + "hhhhh", self.data, at))
                at += 12
        # Each entry: left bearing, right bearing, advance width, ascent, descent.
        return metrics

    def _read_bitmaps(self):
        fmt, order, at = self._table(PCF_BITMAPS)
        (count,) = struct.unpack_from(order + "i", self.data, at)
        offsets = struct.unpack_from(order + "%di" % count, self.data, at + 4)
        sizes = struct.unpack_from(order + "4i", self.data, at + 4 + 4 * count)
        start = at + 4 + 4 * count + 16
        self.row_pad = 1 << (fmt & 3)
        self.scan_unit = 1 << ((fmt >> 4) & 3)
        self.msb_bytes = bool(fmt & 4)
        self.msb_bits = bool(fmt & 8)
        blob = self.data[start:start + sizes[fmt & 3]]
        return [blob[o:] for o in offsets]

    def _read_encoding(self):
        _, order, at = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = struct.unpack_from(order + "5h", self.data, at)
        span = max2 - min2 + 1
        indices = struct.unpack_from(order + "%dH" % (span * (max1 - min1 + 1)), self.data, at + 10)

        def glyph_of(code):
            byte1, byte2 = code >> 8, code & 0xFF
            if not (min1 <= byte1 <= max1 and min2 <= byte2 <= max2):
                return None
            index = indices[(byte1 - min1) * span + (byte2 - min2)]
            return None if index == NO_GLYPH else index
        return glyph_of

    def ink(self, code):
        """The inked pixels of a character as (x, y) from its origin on the baseline, y up."""
        index = self.encoding(code)
        if index is None:
            return []
        left, right, _, ascent, descent = self.metrics[index]
        bits = right - left
        stride = ((bits + 7) // 8 + self.row_pad - 1) // self.row_pad * self.row_pad
        data = self.bitmaps[index]
        points = []
        for row in range(ascent + descent):
            line = bytearray(data[row * stride:(row + 1) * stride])
            # Bring the row to most significant byte and bit first.
            if self.msb_bytes != self.msb_bits and self.scan_unit > 1:
                for unit in range(0, len(line), self.scan_unit):
                    line[unit:unit + self.scan_unit] = line[unit:unit + self.scan_unit][::-1]
            for column in range(bits):
                byte = line[column // 8]
                bit = 7 - column % 8 if self.msb_bits else column % 8
                if byte >> bit & 1:
                    points.append((left + column, ascent - 1 - row))
        return points


def font_sheet(font):
    if font.ascent + font.descent > GLYPH_HEIGHT:
        raise FontError("font is %d pixels high, the cells %d"
                        % (font.ascent + font.descent, GLYPH_HEIGHT))
    sheet = Sheet(GLYPH_WIDTH * GLYPHS_PER_ROW,
                  GLYPH_HEIGHT * ((LAST_CODE - FIRST_CODE) // GLYPHS_PER_ROW + 1))
    # The baseline sits under the font's ascent; whatever height is left over goes below.
    baseline = font.ascent
    for code in range(FIRST_CODE, LAST_CODE + 1):
        left = GLYPH_WIDTH * ((code - FIRST_CODE) % GLYPHS_PER_ROW)
        top = GLYPH_HEIGHT * ((code - FIRST_CODE) // GLYPHS_PER_ROW)
        for x, y in font.ink(code):
            row = baseline - 1 - y
            if not (0 <= x < GLYPH_WIDTH and 0 <= row < GLYPH_HEIGHT):
                raise FontError("glyph %d does not fit its %dx%d cell"
                                % (code, GLYPH_WIDTH, GLYPH_HEIGHT))
            sheet.put(left + x, top + row, INK)
    return sheet


# ---------------------------------------------------------------------------------------------

def main(argv):
    parser = argparse.ArgumentParser(description="Write tiles.ppm and vemo.ppm.")
    parser.add_argument("--font", type=Path, default=DEFAULT_FONT,
                        help="the 6x12 PCF font (default %(default)s)")
    parser.add_argument("--out-dir", type=Path, default=ART_DIR,
                        help="where the sheets go (default: the art/ folder)")
    args = parser.parse_args(argv)

    try:
        raw = args.font.read_bytes()
        font = PcfFont(gzip.decompress(raw) if raw[:2] == b"\x1f\x8b" else raw)
        fonts = font_sheet(font)
    except (OSError, FontError, struct.error) as failure:
        print("make_sheets.py: cannot read the font %s: %s" % (args.font, failure),
              file=sys.stderr)
        return 1

    args.out_dir.mkdir(parents=True, exist_ok=True)
    write_sheet(args.out_dir / "tiles.ppm", tile_sheet(), "made by tools/make_sheets.py")
    write_sheet(args.out_dir / "vemo.ppm", fonts, "made by tools/make_sheets.py from the 6x12 "
                "font of the X11 misc fonts (public domain)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
