#!/usr/bin/env python3
"""Makes the desktop icons from the tile sheet: the four pieces in a 2x2 square, as RGBA PNGs.

The sheet is a plain "P3" picture whose top row holds the four pieces in 32x32 cells; its pure
cyan pixels are transparent. Each icon is the 64x64 square scaled by nearest neighbour, written
to <out>/<n>x<n>/apps/<name>.png.
"""

import argparse
import pathlib
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import plain_picture  # noqa: E402

CELL = 32
TRANSPARENT = (0, 255, 255)


class SheetError(Exception):
    pass


def read_sheet(path):
    """Returns (width, height, rows of (r, g, b)) of a plain picture with maximum value 255."""
    picture = plain_picture.read(path)
    if picture.maximum != 255:
        raise SheetError(f"{path}: maximum sample value {picture.maximum}, expected 255")
    return picture.width, picture.height, picture.rows()


def piece_square(width, height, rows):
    """The 64x64 RGBA square of pieces 0 1 over 2 3, cyan made fully transparent."""
    if width < 4 * CELL or height < CELL:
        raise SheetError(f"sheet is {width}x{height}; the four pieces need at least 128x32")
    square = []
    for y in range(2 * CELL):
        line = []
        for x in range(2 * CELL):
            piece = (y // CELL) * 2 + x // CELL
            rgb = rows[y % CELL][piece * CELL + x % CELL]
            line.append(rgb + ((0,) if rgb == TRANSPARENT else (255,)))
        square.append(line)
    return square


def scaled(square, n):
    size = len(square)
    return [[square[y * size // n][x * size // n] for x in range(n)] for y in range(n)]


def png_bytes(pixels):
    n = len(pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for px in line for c in px) for line in pixels)
    header = struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tiles", required=True, help="the tile sheet (plain P3)")
    parser.add_argument("--out", required=True, help="folder that receives <n>x<n>/apps/")
    parser.add_argument("--name", required=True, help="icon name, without .png")
    parser.add_argument("sizes", nargs="+", type=int)
    args = parser.parse_args()
    try:
        square = piece_square(*read_sheet(args.tiles))
    except (OSError, UnicodeDecodeError, plain_picture.PictureError, SheetError) as e:
        print(f"make_icons: {e}", file=sys.stderr)
        return 1
    for n in args.sizes:
        target = pathlib.Path(args.out) / f"{n}x{n}" / "apps" / f"{args.name}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png_bytes(scaled(square, n)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
