"""Plain "P3" pictures, the form of the game's sheets: one strict reader and one writer.

A picture is its width, height, maximum sample value and its pixels as (r, g, b) tuples, row
after row. The writer puts the remark, if any, on the line after the magic.
"""

from pathlib import Path


class PictureError(ValueError):
    """The file is not a plain picture this reader accepts; the message says why."""


class Picture:
    def __init__(self, width, height, maximum, pixels):
        self.width = width
        self.height = height
        self.maximum = maximum
        self.pixels = pixels

    def rows(self):
        """The pixels as a list of rows."""
        return [self.pixels[y * self.width:(y + 1) * self.width] for y in range(self.height)]

    def cell(self, left, top, width, height):
        """The pixels of a rectangle, row by row."""
        return [self.pixels[(top + y) * self.width + left + x]
                for y in range(height) for x in range(width)]


def read(path):
    """The picture in a plain P3 file: every sample present, none above the maximum."""
    words = []
    for line in Path(path).read_text(encoding="ascii").splitlines():
        words.extend(line.split("#", 1)[0].split())
    if len(words) < 4 or words[0] != "P3":
        raise PictureError(f"{path}: not a plain P3 picture")
    try:
        width, height, maximum = (int(w) for w in words[1:4])
        samples = [int(w) for w in words[4:]]
    except ValueError as failure:
        raise PictureError(f"{path}: {failure}") from None
    if width <= 0 or height <= 0 or not 0 < maximum < 65536:
        raise PictureError(f"{path}: size {width}x{height}, maximum {maximum}")
    if len(samples) != 3 * width * height:
        raise PictureError(f"{path}: {len(samples)} samples for {width}x{height}")
    if any(s < 0 or s > maximum for s in samples):
        raise PictureError(f"{path}: a sample is out of range")
    return Picture(width, height, maximum,
                   [tuple(samples[i:i + 3]) for i in range(0, len(samples), 3)])


def _text(width, height, pixels, remark, per_line):
    """The P3 text of `pixels` (a list of (r, g, b), row after row), with `per_line` pixels on
    each line (by default a row's worth) and maximum 255."""
    per_line = per_line or width
    lines = ["P3"] + ([f"# {remark}"] if remark else []) + [f"{width} {height}", "255"]
    for start in range(0, width * height, per_line):
        lines.append(" ".join("%d %d %d" % rgb for rgb in pixels[start:start + per_line]))
    return "\n".join(lines) + "\n"


def write(path, width, height, colour_of, remark=None, per_line=None):
    """Writes a P3 file whose pixel at (x, y) is colour_of(x, y); line ends are LF everywhere."""
    pixels = [colour_of(x, y) for y in range(height) for x in range(width)]
    Path(path).write_bytes(_text(width, height, pixels, remark, per_line).encode("ascii"))
