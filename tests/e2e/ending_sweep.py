#!/usr/bin/env python3
"""A measurement, not a test of the suite: the ending signals sent at every moment of the game.

Usage: ending_sweep.py [--per-phase N] [--busy N]   (VANTU_GAME and VANTU_ART_DIR as for the
end-to-end tests)

Starts the real game over and over on a private Xvfb and sends it SIGTERM, SIGINT or SIGHUP in
turn at delays spread from its exec to well past the moment each phase is reached:
- start: a failed start (SDL told to use a driver that does not exist) up to its notice, long
  on screen;
- load: the tile sheet a FIFO without a writer, so the game waits on it with its window open;
- play: a normal start, the signal during play.
It prints, for each phase, how the games ended (their statuses), how long the slowest took from
the signal, and the survivors: games still running 20 s after their signal, which are killed.
With --busy N it keeps N processors busy with loops of its own meanwhile.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))
import game_run  # noqa: E402

SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
IN_FLIGHT = 8
DEADLINE = 20.0


def plain_signals():
    for number in SIGNALS:
        signal.signal(number, signal.SIG_DFL)


def reach(x, game, folder, env, title):
    """Seconds from the exec to `title` on screen, the longest of three starts."""
    longest = 0.0
    for _ in range(3):
        started = time.monotonic()
        process = subprocess.Popen([game], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if x.wait_window(title, lambda: process.poll() is None, 30) is None:
            raise SystemExit(f"no {title!r} window came up")
        longest = max(longest, time.monotonic() - started)
        process.kill()
        process.wait()
    return longest


def sweep(game, folder, env, until, count):
    """Sends `count` signals at delays spread over `until` seconds from the exec."""
    pending = [(until * k / (count - 1), SIGNALS[k % 3]) for k in range(count)]
    pending.reverse()
    running, statuses, slowest, survivors = [], {}, 0.0, []
    while pending or running:
        while pending and len(running) < IN_FLIGHT:
            delay, number = pending.pop()
            process = subprocess.Popen([game], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       preexec_fn=plain_signals)
            running.append([process, delay, number, time.monotonic() + delay, None])
        now = time.monotonic()
        for entry in list(running):
            process, delay, number, due, sent = entry
            if sent is None and now >= due:
                process.send_signal(number)
                entry[4] = sent = time.monotonic()
            status = process.poll()
            if status is not None:
                key = f"{signal.Signals(number).name}->{status}"
                statuses[key] = statuses.get(key, 0) + 1
                if sent is not None:
                    slowest = max(slowest, time.monotonic() - sent)
                running.remove(entry)
            elif sent is not None and now - sent > DEADLINE:
                survivors.append(f"{signal.Signals(number).name} at {1000 * delay:.0f} ms")
                process.kill()
                process.wait()
                running.remove(entry)
        time.sleep(0.0005)
    return statuses, slowest, survivors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--per-phase", type=int, default=300)
    parser.add_argument("--busy", type=int, default=0)
    args = parser.parse_args()
    game = os.environ["VANTU_GAME"]
    busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.busy)]
    work = Path(tempfile.mkdtemp(prefix="vantu-sweep-"))
    try:
        plain = work / "plain"
        waiting = work / "waiting"
        for folder in (plain, waiting):
            folder.mkdir()
            game_run.pictures_into(folder, Path(os.environ.get("VANTU_ART_DIR", "/nonexistent")))
        (waiting / "tiles.ppm").unlink()
        os.mkfifo(waiting / "tiles.ppm")
        total_survivors = 0
        with game_run.game_display() as x:
            phases = (
                ("start", plain, x.env(SDL_VIDEODRIVER="nonexistent"), "message"),
                ("load", waiting, x.env(), game_run.TITLE),
                ("play", plain, x.env(), game_run.TITLE),
            )
            for name, folder, env, title in phases:
                until = 1.5 * reach(x, game, folder, env, title) + (0.5 if name == "play" else 0)
                statuses, slowest, survivors = sweep(game, folder, env, until, args.per_phase)
                total_survivors += len(survivors)
                print(f"{name}: {args.per_phase} signals over {1000 * until:.0f} ms, "
                      f"{args.busy} busy loops: {len(survivors)} survivors; slowest end "
                      f"{1000 * slowest:.0f} ms after its signal; {dict(sorted(statuses.items()))}"
                      f"{'; survivors: ' + ', '.join(survivors) if survivors else ''}", flush=True)
        return 1 if total_survivors else 0
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
