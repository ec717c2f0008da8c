#!/usr/bin/env python3
"""The real vantu-game under valgrind memcheck, in a private Xvfb, driven with xdotool.

Two games are played: a short one (a few moves, then Q) and a long one (dozens of moves,
restarts by Return and by mouse, clock ticks, then Q). Neither may show an invalid read,
write or free, and the memory valgrind finds lost at the exit in the game's own allocations
must not grow with play: the long game may lose no more than the short one.

Usage: valgrind_game.py GAME
The pictures beside GAME are used; test sheets are made when they are missing.
"""

import re
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import game_run  # noqa: E402

TIMEOUT = 120.0
SUPPRESSIONS = Path(__file__).resolve().parent / "valgrind.supp"
BAD_ACCESS = re.compile(r"^==\d+== (Invalid (read|write|free)|Mismatched free|"
                        r"Source and destination overlap)", re.M)
LOSS_RECORD = re.compile(r"([\d,]+) bytes in [\d,]+ blocks are (definitely|indirectly) lost")
ALLOCATOR = re.compile(r"(malloc|calloc|realloc|memalign|posix_memalign|operator new|strdup)\b")

# Both games give every kind of input (moves, Return, a mouse press, clock ticks); the long one
# gives many of each. Keys are paced: under valgrind a frame takes a good part of the clock's
# 250 ms, and SDL's queue, full of ticks, would drop keys sent faster.
SHORT = [["Right", "Up"], ["Return"], "click", ["Up"]]
LONG = [
    ["Up", "Up", "Right", "Down", "Right", "Right", "Up", "Left", "Left", "Down", "Up", "Up"],
    ["Return"],
    ["Right", "Right", "Up", "Up", "Left", "Down", "Left", "Down", "Right", "Up", "Up", "Up"],
    "click",
    ["Up", "Right", "Up", "Right", "Down", "Down", "Left", "Up", "Right", "Up", "Left", "Up"],
    ["Return"],
    ["Left", "Up", "Right", "Down", "Up", "Up"],
]
KEY_GAP_MS = 250


def play(game, folder, x, batches, label):
    argv = ["valgrind", "--tool=memcheck", "--leak-check=full", "--errors-for-leak-kinds=none",
            "--show-leak-kinds=definite,indirect", "--num-callers=30",
            f"--suppressions={SUPPRESSIONS}", f"--log-file={folder}/valgrind-{label}-%p.log",
            game]
    # SDL then draws without OpenGL: the picture is the same, and valgrind need not run the
    # GL driver's compiler, which alone takes minutes under it.
    process, started, window = game_run.start_with_window(
        x, argv, folder, folder, TIMEOUT, SDL12COMPAT_OPENGL_SCALING="0",
        SDL_RENDER_DRIVER="software")
    if window is None:
        run = game_run.finish(process, started, folder, 1.0)
        raise AssertionError(f"{label} game: no window; status {run.status}, "
                             f"stderr {run.stderr[-500:]!r}; {x.health()}")
    x.xdotool("windowfocus", "--sync", str(window))
    for batch in batches:
        if batch == "click":
            x.xdotool("mousemove", "--window", str(window), "200", "150", "click", "1")
        else:
            x.xdotool("key", "--delay", str(KEY_GAP_MS), *batch)
        time.sleep(0.5)
    # Should a slow moment have cost a key, Q is sent again until the game ends.
    deadline = time.monotonic() + TIMEOUT
    while game_run.running(process) and time.monotonic() < deadline:
        x.xdotool("key", "q")
        wait_until = time.monotonic() + 10
        while game_run.running(process) and time.monotonic() < wait_until:
            time.sleep(0.1)
    run = game_run.finish(process, started, folder, 1.0)
    # Helpers that a library forks log under their own numbers; the game's log has its own.
    return run, (folder / f"valgrind-{label}-{process.pid}.log").read_text(errors="replace")


def loss_records(report, game):
    """(kind, bytes, allocated by the game's own code) for every loss record in the report."""
    records = []
    for block in re.split(r"\n==\d+== \n", report):
        head = LOSS_RECORD.search(block)
        if head is None:
            continue
        frames = re.findall(r"(?:at|by) 0x[0-9A-F]+: (.*)", block)
        caller = next((f for f in frames if not ALLOCATOR.match(f)), "")
        ours = "vantu::" in caller or f"(in {game})" in caller
        records.append((head.group(2), int(head.group(1).replace(",", "")), ours))
    return records


def play_and_judge(game, folder, label, batches, results, problems):
    folder = folder / label
    folder.mkdir()
    if game_run.pictures_into(folder, Path(game).parent):
        print(f"{label} game: plays with the pictures beside the program")
    else:
        print(f"{label} game: plays with test sheets (there are no pictures beside the program)")
    x = game_run.game_display()
    try:
        run, report = play(game, folder, x, batches, label)
    except AssertionError as error:
        problems.append(str(error))
        return
    finally:
        x.stop()
    records = loss_records(report, game)
    results[label] = records
    bad = BAD_ACCESS.findall(report)
    summary = re.search(r"ERROR SUMMARY: (\d+) errors", report)
    ours = sum(size for _, size, mine in records if mine)
    theirs = sum(size for _, size, mine in records if not mine)
    print(f"{label} game: {run.seconds:.1f} s under valgrind, status {run.status}, "
          f"{summary.group(1) if summary else '?'} errors; lost (definitely and indirectly) "
          f"{ours} bytes allocated by the game, {theirs} bytes inside the libraries")
    if run.timed_out or run.status != 0 or run.stderr:
        problems.append(f"{label} game: status {run.status}, stderr {run.stderr[-300:]!r}"
                        f"{' (timed out)' if run.timed_out else ''}")
    if summary is None:
        problems.append(f"{label} game: valgrind wrote no summary")
    if bad:
        first = BAD_ACCESS.search(report).start()
        problems.append(f"{label} game: {len(bad)} invalid accesses; the first:\n" +
                        report[first:first + 3000])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    game = str(Path(sys.argv[1]).resolve())
    if shutil.which("valgrind") is None:
        sys.exit("valgrind is not installed")
    folder = Path(tempfile.mkdtemp(prefix="vantu-valgrind-"))
    results = {}
    problems = []
    # The two games run side by side, each in its own X server.
    games = [threading.Thread(target=play_and_judge,
                              args=(game, folder, label, batches, results, problems))
             for label, batches in (("short", SHORT), ("long", LONG))]
    for thread in games:
        thread.start()
    for thread in games:
        thread.join()
    # A game whose thread died (its X server never started, say) leaves no result: that is a
    # failure too, not a pass with nothing to compare.
    missing = [label for label in ("short", "long") if label not in results]
    if missing:
        problems.append(f"no result from the {' and '.join(missing)} game")
    else:
        # Only what the game allocated is judged. Inside SDL's X11 back end the loss varies with
        # how the X server's events happen to arrive (5,946 bytes after both games on an idle
        # machine; 5,946 and 12,474 on a busy one), so it is reported, not judged.
        short, long = (sum(size for _, size, mine in results[label] if mine)
                       for label in ("short", "long"))
        if long > short:
            problems.append(f"memory lost in the game's own allocations grows with play: {short} "
                            f"bytes after the short game, {long} after the long one")
    if problems:
        print("\n".join(problems))
        sys.exit(f"the game under valgrind failed; its logs are in {folder}")
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
