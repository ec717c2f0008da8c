#!/usr/bin/env python3
"""Prints bench.sh's one table from the benchmark and probe results of one run.

Usage: report.py <results folder> <SDL label>...
Each label has <label>-bench.json (Google Benchmark, medians of repetitions),
<label>-checks.txt (the pixel checks) and <label>-probe.jsonl (start-up, idle, the present,
input throughput and the event wait, each under a label "<SDL>/<environment>").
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
    """Probe records by (kind, environment): player, controlled, opengl or sdlwait."""
    found = {}
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line:
                    record = json.loads(line)
                    key = (record["kind"], record["label"].split("/", 1)[1])
                    if record["kind"] == "input":
                        found.setdefault(key, []).append(record)
                    else:
                        found[key] = record
    return found


def idle_figures(record):
    """Wakeups/s across all threads, on the main one, CPU %, MiB resident, thread count."""
    threads = record["threads"]
    main_thread = next(t for t in threads if t["main"])
    return {"all": sum(t["wakeups_per_s"] for t in threads),
            "main": main_thread["wakeups_per_s"],
            "cpu": 100 * record["cpu_share"],
            "mib": record["rss_kib"] / 1024,
            "threads": len(threads)}


def main():
    folder, labels = sys.argv[1], sys.argv[2:]
    rows = []
    checks_ok = True
    check_lines = []
    first_frames = {}

    def row(measure, game, beside="", ratio="", goal="", held=None):
        rows.append([measure, game, beside, ratio, goal,
                     "" if held is None else ("yes" if held else "NO")])

    for label in labels:
        b = medians(os.path.join(folder, f"{label}-bench.json"))
        p = probes(os.path.join(folder, f"{label}-probe.jsonl"))
        # Goals are the player's, on the SDL the project installs; classic is a peer.
        goals = label == "compat"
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
                big = size == "1024/1024" and goals
                row(f"load {shown}, bytes to pixels (MB/s)", f"{mbs:.0f}",
                    f"{peer} {other[1] / 1e6:.0f}", f"{ratio:.1f}x",
                    ">= 4x" if big else "", ratio >= 4 if big else None)

        fill = b["frame/memset_640x480x4"][0]
        paint = b["frame/paint"][0]
        row("frame, dummy driver: painting, all but the flip (µs)", f"{paint / 1e3:.1f}",
            f"memset 640x480x4 {fill / 1e3:.1f}", f"{paint / fill:.1f}x", "retired")
        flip = b["frame/flip"][0]
        row("frame, dummy driver: SDL_Flip (µs)", f"{flip / 1e3:.1f}",
            f"memset {fill / 1e3:.1f}", f"{flip / fill:.1f}x")
        whole = b["frame/redraw"][0]
        row("frame, dummy driver: whole redraw (µs)", f"{whole / 1e3:.1f}",
            f"memset {fill / 1e3:.1f}", f"{whole / fill:.1f}x")
        game_time = b["rules/whole_game"][0]
        row("rules: a whole game, 39 make_move (µs)", f"{game_time / 1e3:.2f}",
            f"{game_time / 39:.0f} ns a move")

        # The present: the player's environment beside the player forcing OpenGL.
        ours, gl = p.get(("startup", "player")), p.get(("startup", "opengl"))
        if ours:
            first_frames[label] = ours["frame_ms_median"]
            beside = f"OpenGL {gl['frame_ms_median']:.1f}" if gl else ""
            ratio = gl["frame_ms_median"] / ours["frame_ms_median"] if gl else None
            row("present: exec to first frame in the X server (ms, median of 5)",
                f"{ours['frame_ms_median']:.1f}", beside,
                f"{ratio:.1f}x faster" if ratio else "", ">= 2.5x" if goals and gl else "",
                ratio >= 2.5 if goals and gl else None)
            row("present: window mapped (ms, median of 5)", f"{ours['map_ms_median']:.1f}",
                f"OpenGL {gl['map_ms_median']:.1f}" if gl else "")
        ours, gl = p.get(("present", "player")), p.get(("present", "opengl"))
        if ours:
            ratio = gl["flip_us"] / ours["flip_us"] if gl else None
            row("present: steady SDL_Flip under Xvfb (µs, median of 500)",
                f"{ours['flip_us']:.0f}", f"OpenGL {gl['flip_us']:.0f}" if gl else "",
                f"{ratio:.1f}x faster" if ratio else "")
            ratio = gl["frame_us"] / ours["frame_us"] if gl else None
            row("present: whole frame, paint and flip, under Xvfb (µs, median of 500)",
                f"{ours['frame_us']:.0f}", f"OpenGL {gl['frame_us']:.0f}" if gl else "",
                f"{ratio:.1f}x faster" if ratio else "", ">= 4x" if goals and gl else "",
                ratio >= 4 if goals and gl else None)

        # Idling, whole process: the player's environment beside the controlled one and OpenGL.
        idle = p.get(("idle", "player"))
        if idle:
            ours = idle_figures(idle)
            peers = [(name, idle_figures(p[("idle", key)]))
                     for key, name in (("controlled", "controlled"), ("opengl", "OpenGL"),
                                       ("sdlwait", "SDL_WaitEvent"))
                     if ("idle", key) in p]

            def beside(field, form):
                return ", ".join(f"{name} {form.format(f[field])}" for name, f in peers)

            for field, what, form, limit in (
                    ("all", "wakeups/s, all threads (switches, 10 s)", "{:.1f}", 14),
                    ("main", "wakeups/s, main thread", "{:.1f}", 8.5),
                    ("cpu", "CPU share of one processor (%)", "{:.2f}", 0.3),
                    ("mib", "resident memory (MiB)", "{:.1f}", 20),
                    ("threads", "threads", "{}", 3)):
                row(f"idle, player's environment: {what}", form.format(ours[field]),
                    beside(field, form), "", f"<= {limit}" if goals else "",
                    ours[field] <= limit if goals else None)
            for t in idle["threads"]:
                if not t["main"]:
                    # Classic SDL leaves its threads with the program's name.
                    row(f"idle, player's environment: thread \"{t['name']}\" wakeups/s",
                        f"{t['wakeups_per_s']:.1f}")

        # Input: the fastest steady period at which every key reached the board.
        ours_best = None
        for env, name in (("player", "player's environment"), ("opengl", "forced OpenGL")):
            trials = p.get(("input", env))
            if not trials:
                continue
            best = p.get(("input_best", env), {}).get("period_us")
            tried = ", ".join(
                f"{t['period_us'] / 1000:g} " + ("ok" if t["passed"] else
                                                 f"lost {t['keys'] - t['taken']}")
                for t in sorted(trials, key=lambda t: t["period_us"]))
            shown = f"{best / 1000:g}" if best else "none passed"
            if env == "player":
                ours_best = best
                held = best is not None and best <= 1000
                row(f"input, {name}: fastest ms per key, {trials[0]['keys']} keys all on the "
                    "board", shown, f"tried {tried}", "", "<= 1 ms" if goals else "",
                    held if goals else None)
            else:
                ratio = best / ours_best if best and ours_best else None
                row(f"input, {name}: fastest ms per key, all on the board", shown,
                    f"tried {tried}", f"{ratio:.1f}x the rate" if ratio else "",
                    ">= 1.5x" if goals else "", (ratio or 0) >= 1.5 if goals else None)

        # The event wait: a tick and a key to their redraw, and the waiting thread's switches,
        # each beside SDL's own wait taking turns with it.
        wait = p.get(("wait", "player"))
        if wait:
            for cause, what in (("tick", "a clock tick"), ("key", "a typed key")):
                ours, sdls = wait[f"{cause}_ms_mean"], wait[f"{cause}_sdl_ms_mean"]
                row(f"event wait: {what} to its redraw under Xvfb (ms, mean of "
                    f"{wait['samples']})", f"{ours:.2f}", f"SDL_WaitEvent {sdls:.2f}",
                    f"{sdls / max(ours, 1e-3):.0f}x sooner", "<= 1 ms" if goals else "",
                    ours <= 1 if goals else None)
            ours, sdls = wait["switches_per_tick"], wait["switches_per_tick_sdl"]
            row("event wait: the waiting thread's switches a tick of a 250 ms clock",
                f"{ours:.1f}", f"SDL_WaitEvent {sdls:.1f}", "", "<= 2" if goals else "",
                ours <= 2 if goals else None)

    if "compat" in first_frames and "classic" in first_frames:
        rows.append(["— compat against classic SDL 1.2 —", "", "", "", "", ""])
        ratio = first_frames["compat"] / first_frames["classic"]
        row("present: exec to first frame, compat / classic (ms)",
            f"{first_frames['compat']:.1f}", f"classic {first_frames['classic']:.1f}",
            f"{ratio:.2f}x", "<= 1.5x", ratio <= 1.5)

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
