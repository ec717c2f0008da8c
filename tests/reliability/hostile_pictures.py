#!/usr/bin/env python3
"""Hostile picture files through the real vantu-game, one table of cases.

Each case gets a fresh working folder holding its own tiles.ppm and vemo.ppm. A bad picture
must end the program with status 1 and exactly its one standard-error line; a good one must
load, after which the program plays (under a private Xvfb) and quits on Q with status 0. Every
run must end in bounded time, and the big files in peak memory of a small multiple of their
size. The big files are made here, at run time.

Usage: hostile_pictures.py GAME [--sanitized]
"""

import shutil
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import game_run  # noqa: E402

BIG = 50 * 1000 * 1000
PNM = b"unhandled exception: Pnm\n"
OVERFLOW = b"unhandled exception: Overflow\n"
ISDIR = (b'unhandled exception: Io: inputAll "tiles.ppm" failed with SysErr: '
         b'Is a directory [isdir]\n')


# The big files are written in pieces: a child inherits its parent's peak resident memory in
# what the kernel reports, so this script must never hold one whole.
def write_pieces(path, head, piece, count, tail):
    with open(path, "wb") as out:
        out.write(head)
        block = piece * 4096
        for _ in range(count // 4096):
            out.write(block)
        out.write(piece * (count % 4096))
        out.write(tail)


def big_picture(bad_last_sample):
    """About 50 MB: a 2048-wide picture of two alternating pixels, one of them cyan."""
    def write(path):
        piece = b"12 34 56 0 255 255\n"
        height = BIG // (len(piece) * 1024)
        # The last sample, 255, becomes "x5" when it is bad: no number.
        last = b"12 34 56 0 255 x5\n" if bad_last_sample else piece
        write_pieces(path, b"P3\n2048 %d\n255\n" % height, piece, 1024 * height - 1, last)
    return write


def long_comment_picture(path):
    """A valid 4 x 4 picture behind a comment of 20 MB with no line end until its last byte."""
    pixels = b" ".join(b"%d %d %d" % (x * 60, y * 60, 100) for y in range(4) for x in range(4))
    write_pieces(path, b"P3\n#", b"a long remark ", 20 * 1000 * 1000 // 14,
                 b"\n4 4\n255\n" + pixels)


def one_huge_number(path):
    """A single 50 MB token of digits where the width belongs."""
    write_pieces(path, b"P3 ", b"9", BIG, b" 1 255 0 0 0")


# name, what tiles.ppm is (bytes, a function writing it, or "folder"), expected outcome:
# an exact standard-error line with status 1, or "plays".
CASES = [
    ("header 100000 x 100000, few samples", b"P3 100000 100000 255 1 2 3 4 5 6", PNM),
    ("header 2147483647 x 2147483647", b"P3\n2147483647 2147483647\n255\n0 0 0\n", PNM),
    ("zero width", b"P3 0 4 255 " + b"1 2 3 " * 4, PNM),
    ("zero height", b"P3 4 0 255 " + b"1 2 3 " * 4, PNM),
    ("negative width", b"P3 -4 4 255 " + b"1 2 3 " * 16, PNM),
    ("negative height", b"P3 4 -4 255 " + b"1 2 3 " * 16, PNM),
    ("both sizes most negative", b"P3 -2147483648 -2147483648 255 1 2 3", PNM),
    ("only #", b"#", PNM),
    ("NUL inside the magic", b"P\x003 1 1 255 1 2 3", PNM),
    ("NUL opening a sample token", b"P3 1 1 255 1 \x002 3", PNM),
    ("byte 233 opening the width token", b"P3 \xe91 1 255 1 2 3", PNM),
    ("bytes above 127 as the maximum", b"P3 1 1 \xc3\xa9 1 2 3", PNM),
    ("width beyond 32 bits", b"P3 4294967297 1 255 1 2 3", OVERFLOW),
    ("one 50 MB number", one_huge_number, OVERFLOW),
    ("50 MB, last sample bad", big_picture(True), PNM),
    ("the fixture sheets, valid", game_run.write_test_tiles, "plays"),
    ("50 MB, valid", big_picture(False), "plays"),
    ("20 MB comment, valid", long_comment_picture, "plays"),
    ("a folder named tiles.ppm", "folder", ISDIR),
]


def prepare(folder, tiles):
    game_run.write_test_font(folder / "vemo.ppm")
    if tiles == "folder":
        (folder / "tiles.ppm").mkdir()
        return 0
    path = folder / "tiles.ppm"
    if callable(tiles):
        tiles(path)
    else:
        path.write_bytes(tiles)
    return path.stat().st_size


def run_failing(game, folder, timeout):
    env = game_run.game_env(SDL_VIDEODRIVER="dummy")
    process, started = game_run.start([game], folder, env, folder)
    return game_run.finish(process, started, folder, timeout)


def run_playing(game, folder, timeout, x):
    process, started, window = game_run.start_with_window(x, [game], folder, folder, timeout / 2)
    if window is not None:
        x.xdotool("windowfocus", "--sync", str(window))
        # Q may arrive while the picture is still loading; it waits in the queue.
        x.xdotool("key", "q")
    return game_run.finish(process, started, folder, timeout)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    game = str(Path(sys.argv[1]).resolve())
    sanitized = "--sanitized" in sys.argv[2:]
    # The sanitizer build is slower and its allocator keeps freed blocks for a while.
    time_limit = 60.0 if sanitized else 20.0
    memory_factor = 8 if sanitized else 3

    work = Path(tempfile.mkdtemp(prefix="vantu-hostile-"))
    x = game_run.game_display()
    failures = []
    # The peak of the first, small run of each kind: what SDL and the window cost.
    baselines = {}
    try:
        for index, (name, tiles, expected) in enumerate(CASES):
            folder = work / f"case{index}"
            folder.mkdir()
            size = prepare(folder, tiles)
            if expected == "plays":
                run = run_playing(game, folder, 2 * time_limit, x)
                problems = [] if run.status == 0 and run.stderr == b"" else [
                    f"status {run.status}, stderr {run.stderr[:200]!r}; expected to play and "
                    "end with status 0 on Q"]
            else:
                run = run_failing(game, folder, 2 * time_limit)
                problems = [] if run.status == 1 and run.stderr == expected else [
                    f"status {run.status}, stderr {run.stderr[:200]!r}; expected status 1 "
                    f"and {expected!r}"]
            baseline = baselines.setdefault(expected == "plays", run.max_rss_bytes)
            if run.timed_out or run.seconds > time_limit:
                problems.append(f"took {run.seconds:.1f} s (limit {time_limit:.0f} s)")
            allowed = baseline + memory_factor * size + 16 * 1024 * 1024
            if run.max_rss_bytes > allowed:
                problems.append(f"peak memory {run.max_rss_bytes >> 20} MiB, allowed "
                                f"{allowed >> 20} MiB")
            print(f"{'FAIL' if problems else 'ok  '} {name:40} {size / 1e6:7.1f} MB file "
                  f"{run.seconds:6.2f} s  peak {run.max_rss_bytes >> 20:5d} MiB")
            for problem in problems:
                print(f"     {problem}")
                failures.append(name)
            shutil.rmtree(folder)
    finally:
        x.stop()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(f"{len(set(failures))} hostile-picture case(s) failed")


if __name__ == "__main__":
    main()
