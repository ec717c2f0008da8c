#!/usr/bin/env python3
"""Prints bench.sh's one table from the benchmark and probe results of one run.

Usage: report.py <results folder> <SDL label>...
Each label has <label>-bench.json (Google Benchmark, medians of repetitions),
<label>-checks.txt (the pixel checks) and <label>-probe.jsonl (start-up and idle).
Ratios compare figures measured side by side in the same run; exits 1 when a check failed.
"""
import json
import os
import sys


def medians(path):
    """Median real time in ns and bytes per second, by benchmark name."""
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    found = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].removesuffix("/real_time")
        found[name] = (b["real_time"] * scale[b["time_unit"]], b.get("bytes_per_second"))
    return found


def probes(path):
    found = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line:
                    record = json.loads(line)
                    found[(record["kind"], record["label"].split("/", 1)[1])] = record
    return found


def main():
    folder, labels = sys.argv[1], sys.argv[2:]
    rows = []
    checks_ok = True
    check_lines = []

    def row(measure, game, beside="", ratio="", goal="", held=None):
        rows.append([measure, game, beside, ratio, goal,
                     "" if held is None else ("yes" if held else "NO")])

    for label in labels:
        b = medians(os.path.join(folder, f"{label}-bench.json"))
        p = probes(os.path.join(folder, f"{label}-probe.jsonl"))
        with open(os.path.join(folder, f"{label}-checks.txt")) as f:
            for line in f:
                if line.startswith("check "):
                    check_lines.append(f"[{label}] {line.strip()}")
                    checks_ok = checks_ok and ": same" in line
        rows.append([f"— on {label} SDL 1.2 —", "", "", "", "", ""])

        for size in ("128/96", "1024/1024"):
            game = b.get(f"load/game/{size}")
            if game is None:
                continue
            mbs = game[1] / 1e6
            shown = size.replace("/", "x")
            for peer in ("netpbm", "sdl_image"):
                other = b.get(f"load/{peer}/{size}")
                if other is None:
                    row(f"load {shown}, bytes to pixels (MB/s)", f"{mbs:.0f}", f"{peer}: not built")
                    continue
                ratio = mbs / (other[1] / 1e6)
                big = size == "1024/1024"
                row(f"load {shown}, bytes to pixels (MB/s)", f"{mbs:.0f}",
                    f"{peer} {other[1] / 1e6:.0f}", f"{ratio:.1f}x",
                    ">= 4x" if big else "", ratio >= 4 if big else None)

        fill = b["frame/memset_640x480x4"][0]
        paint = b["frame/paint"][0]
        row("frame: painting, all but the flip (µs)", f"{paint / 1e3:.1f}",
            f"memset 640x480x4 {fill / 1e3:.1f}", f"{paint / fill:.1f}x", "<= 5x",
            paint / fill <= 5)
        flip = b["frame/flip"][0]
        row("frame: SDL_Flip on the dummy driver (µs)", f"{flip / 1e3:.1f}",
            f"memset {fill / 1e3:.1f}", f"{flip / fill:.1f}x")
        whole = b["frame/redraw"][0]
        row("frame: whole redraw (µs)", f"{whole / 1e3:.1f}", f"memset {fill / 1e3:.1f}",
            f"{whole / fill:.1f}x")
        game_time = b["rules/whole_game"][0]
        row("rules: a whole game, 39 make_move (µs)", f"{game_time / 1e3:.2f}",
            f"{game_time / 39:.0f} ns a move")

        ours = p.get(("startup", "ml_waitevent"))
        if ours:
            row("start-up: exec to first frame in the X server (ms, median of 5)",
                f"{ours['frame_ms_median']:.1f}", f"window mapped at {ours['map_ms_median']:.1f}")
        idle = p.get(("idle", "ml_waitevent"))
        sdl_idle = p.get(("idle", "SDL_WaitEvent"))
        if idle:
            main_thread = next(t for t in idle["threads"] if t["main"])
            other = next((t for t in sdl_idle["threads"] if t["main"]), None) if sdl_idle else None
            beside = f"SDL_WaitEvent {other['wakeups_per_s']:.1f}" if other else ""
            ratio = (f"{other['wakeups_per_s'] / main_thread['wakeups_per_s']:.1f}x fewer"
                     if other else "")
            row("idle: main thread wakeups/s (switches, 10 s)",
                f"{main_thread['wakeups_per_s']:.1f}", beside, ratio, "<= 8",
                main_thread["wakeups_per_s"] <= 8)
            beside = f"SDL_WaitEvent {other['voluntary_per_s']:.1f}" if other else ""
            row("idle: main thread, of them voluntary (sleeps)/s",
                f"{main_thread['voluntary_per_s']:.1f}", beside)
            for t in idle["threads"]:
                if not t["main"]:
                    # Classic SDL leaves its threads with the program's name.
                    row(f"idle: other thread \"{t['name']}\" wakeups/s",
                        f"{t['wakeups_per_s']:.1f}")
            beside = f"SDL_WaitEvent {100 * sdl_idle['cpu_share']:.2f}" if sdl_idle else ""
            row("idle: CPU share of one processor (%)", f"{100 * idle['cpu_share']:.2f}", beside)
            row("idle: resident memory (MiB)", f"{idle['rss_kib'] / 1024:.1f}")

    headers = ["measure", "game", "beside it, same run", "ratio", "goal", "met"]
    widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(len(headers))]
    line = "+".join("-" * (w + 2) for w in widths)
    print("+" + line + "+")
    print("| " + " | ".join(h.ljust(w) for h, w in zip(headers, widths)) + " |")
    print("+" + line + "+")
    for r in rows:
        print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
    print("+" + line + "+")
    for c in check_lines:
        print(c)
    return 0 if checks_ok else 1


if __name__ == "__main__":
    sys.exit(main())
