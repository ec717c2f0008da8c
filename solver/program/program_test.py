#!/usr/bin/env python3
"""vantu-solve as a user meets it: its command line, statuses and messages, its JSON, --from and
--review cross-checked by the program itself, interrupts, a full disk and too little memory."""

import json
import os
import resource
import signal
import subprocess
import sys
import time
import unittest

PROGRAM = ""
SANITIZED = False

BEST = ""  # the best game's keys, given by the build


def run(*args, limit_bytes=None, stdout=subprocess.PIPE, timeout=300):
    def limit():
        if limit_bytes is not None:
            resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))

    done = subprocess.run([PROGRAM, *args], stdout=stdout, stderr=subprocess.PIPE, text=True,
                          timeout=timeout, preexec_fn=limit, check=False)
    return done.returncode, done.stdout or "", done.stderr


def run_json(*args):
    status, out, err = run(*args, "--json")
    if status != 0:
        raise AssertionError(f"{args}: status {status}: {err}")
    return json.loads(out)


def catches_sigint(pid):
    """Whether the process has its own handler for SIGINT in place (from /proc)."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)) != 0
    except OSError:
        pass
    return False


def processor_seconds(pid):
    """The processor time the process has taken so far (from /proc), 0 when it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def keys_of(text):
    line = next(l for l in text.splitlines() if l.startswith("keys: "))
    return line[len("keys: "):].replace(" ", "")


class CommandLine(unittest.TestCase):
    def test_bad_values_are_one_line_and_status_2(self):
        cases = [
            (["--seconds", "-1"], "--seconds needs a number of seconds from 0 to"),
            (["--seconds=soon"], "not 'soon'"),
            (["--seconds", "soon"], "--seconds needs a number"),
            (["--seconds", "nan"], "--seconds needs a number"),
            (["--seconds", "inf"], "--seconds needs a number"),
            (["--seconds", "1e999"], "--seconds needs a number"),
            (["--sec=5x"], "not '5x'"),
            (["--seconds"], "--seconds needs a value"),
            (["-j", "0"], "-j needs a whole number of threads from 1 to 1024, not '0'"),
            (["-j0"], "not '0'"),
            (["-jx"], "not 'x'"),
            (["--jobs=-3"], "not '-3'"),
            (["-j", "99999"], "not '99999'"),
            (["--width", "0"], "--width needs a whole number of states of at least 1"),
            (["--width=1.5"], "not '1.5'"),
            (["--width", "1000000000"], "--width 1000000000 needs about 592.0 GB of memory"),
            (["--seconds", "0", "--width", "100"], "--width has no use with --seconds 0"),
            (["--frobnicate"], "unknown argument '--frobnicate'"),
            (["-x"], "unknown argument '-x'"),
            (["--json=yes"], "unknown argument '--json=yes'"),
            (["stray"], "unknown argument 'stray'"),
            (["--check", "RU", "--review", "RU"], "--check and --review cannot be used together"),
            (["--from", "R", "--from", "U"], "--from and --from cannot be used together"),
            (["--check", "RU", "--seconds", "1"], "--seconds has no use with --check"),
            (["--check", "RU", "-j", "2"], "-j has no use with --check"),
            (["--from", "RUX"], "unknown move letter 'X' at character 3"),
            (["--check", "R U Q"], "unknown move letter 'Q'"),
            (["--check", BEST + " U"], "too many moves: every piece is placed after move 39"),
            (["--check", "R", "--", "-j"], "unknown move '-' at character 3"),
            (["--review", BEST + "U"], "too many moves: every piece is placed after move 39"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual(status, 2, err)
                self.assertIn(message, err)
                self.assertTrue(err.startswith("vantu-solve: "), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertEqual(out, "")

    def test_moves_as_one_argument_or_the_rest_of_the_line(self):
        one = run("--check", "RRUU")
        for args in (["--check", "R", "R", "U", "U"], ["--check=R R", "U", "U"],
                     ["--check", "Right", "--", "Right", "Up", "Up"]):
            with self.subTest(args=args):
                self.assertEqual(run(*args), one)
        self.assertEqual(one[0], 0)
        self.assertIn("score 4\n", one[1])

    def test_version_help_and_a_note_for_more_threads_than_processors(self):
        status, out, _ = run("--version")
        self.assertEqual((status, out), (0, "vantu-solve 1.0.0\n"))
        status, out, _ = run("--help")
        self.assertEqual(status, 0)
        self.assertIn("Exit status: 0 done, 1 the search failed, 2 bad command line", out)
        for option in ("--seconds=S", "--jobs=N", "--width=W", "--from MOVES", "--review MOVES",
                       "--check MOVES", "--json", "--version"):
            self.assertIn(option, out)
        status, out, err = run("-j1000", "--seconds=0")
        self.assertEqual(status, 0, err)
        self.assertIn("vantu-solve: note: 1000 threads on", err)
        self.assertIn("best score", out)


class WholeGames(unittest.TestCase):
    def test_check_replays_a_game_and_numbers_the_moves_that_placed_nothing(self):
        quick = run_json("--seconds", "0")
        status, out, err = run("--check", quick["keys"])
        self.assertEqual(status, 0, err)
        self.assertIn(f"score {quick['score']}\n", out)
        self.assertIn("moves that placed nothing: none", out)
        # Left at the start places nothing, and says so by its number.
        status, out, err = run("--check", "L U")
        self.assertEqual(status, 0, err)
        self.assertIn("score 1\n", out)
        self.assertIn("moves that placed nothing: 1\n", out)
        self.assertIn("1..........", out)

    def test_a_short_search_prints_a_game_that_replays_to_its_score(self):
        status, out, err = run("--seconds", "0.5", "-j", "2")
        self.assertEqual(status, 0, err)
        self.assertIn("best score ", out)
        self.assertIn("upper bound ", out)
        score = out.split()[2]
        self.assertIn(f"score {score}\n", run("--check", keys_of(out))[1])

    def test_the_quick_game_alone_is_a_whole_game_that_replays_to_its_score(self):
        # No time for a search, or too little for one to end: a whole game all the same.
        for seconds in ("0", "0.001"):
            with self.subTest(seconds=seconds):
                started = time.monotonic()
                game = run_json("--seconds", seconds)
                self.assertLess(time.monotonic() - started, 30)
                self.assertEqual(len(game["keys"]), 39)
                self.assertGreaterEqual(game["bound"], game["score"])
                self.assertEqual(game["proven"], game["bound"] == game["score"])
                check = run_json("--check", game["keys"])
                self.assertEqual(check["score"], game["score"])
                self.assertEqual((check["placed"], check["left"], check["wasted"]), (39, 0, []))

    def test_from_a_position_keeps_the_moves_given_and_proves_late_positions(self):
        for given, seconds in ((BEST[:30], "20"), ("L" + BEST[:33], "20"), ("RUUL", "2")):
            with self.subTest(given=given):
                answer = run_json("--from", given, "--seconds", seconds, "-j", "2")
                played = given.lstrip("L")
                self.assertTrue(answer["keys"].startswith(given), answer)
                self.assertEqual(run_json("--check", answer["keys"])["score"], answer["score"])
                self.assertGreaterEqual(answer["bound"], answer["score"])
                if len(played) >= 30:
                    self.assertEqual(answer["score"], 1099)
                    self.assertTrue(answer["proven"])
                    self.assertEqual(answer["next"], BEST[len(played)])
        status, out, err = run("--from", BEST[:30], "-j", "2")
        self.assertEqual(status, 0, err)
        self.assertIn("after 30 moves: score ", out)
        self.assertIn("upper bound 1099 (proven), gap 0\n", out)
        self.assertEqual(keys_of(out), BEST)

    def test_every_suggestion_of_a_review_reaches_what_it_claims(self):
        # A poor game: the quick game's first 28 moves, then Up until the pieces run out.
        quick = run_json("--seconds", "0")["keys"]
        ups = 39 - 28
        poor = "L" + quick[:28] + "U" * ups
        review = run_json("--review", poor, "--seconds", "8", "-j", "2")
        moves = review["moves"]
        self.assertEqual([m["key"] for m in moves], list(poor))
        self.assertEqual(moves[0]["points"], 0)
        self.assertEqual(moves[0]["best_before"], moves[0]["best_after"])
        self.assertIsNone(moves[0]["better"])
        self.assertEqual(moves[0]["lost"], [0, 0])
        self.assertEqual(review["score"], run_json("--check", poor)["score"])
        suggestions = 0
        for i, m in enumerate(moves):
            low, high = m["best_before"]
            self.assertLessEqual(low, high)
            self.assertLessEqual(m["best_after"][1], high)
            self.assertLessEqual(review["best"][0], review["best"][1])
            if m["better"] is not None and i >= 28:
                suggestions += 1
                answer = run_json("--from", poor[:i] + m["better"], "--seconds", "20", "-j", "2")
                self.assertGreaterEqual(answer["score"], low, (i, m))
        self.assertGreater(suggestions, 0, review)
        text = run("--review", poor, "--seconds", "0")[1]
        self.assertIn("move 1 L: placed nothing\n", text)
        self.assertIn("moves that cost most: ", text)
        self.assertRegex(text, r"score \d+, best possible ")


class Failures(unittest.TestCase):
    def test_a_full_disk_is_status_1(self):
        with open("/dev/full", "w", encoding="ascii") as full:
            for args in (["--seconds", "0"], ["--check", "RU"], ["--review", "RU", "--seconds=0"]):
                with self.subTest(args=args):
                    status, _, err = run(*args, stdout=full)
                    self.assertEqual(status, 1, err)
                    self.assertIn("vantu-solve: cannot write the output: No space left", err)

    def test_ctrl_c_prints_a_whole_game_and_is_status_130(self):
        solver = subprocess.Popen([PROGRAM, "-j", "2"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        time.sleep(1.5)
        solver.send_signal(signal.SIGINT)
        out, err = solver.communicate(timeout=120)
        self.assertEqual(solver.returncode, 130, err)
        keys = keys_of(out)
        self.assertEqual(len(keys), 39)
        score = int(out.split()[2])
        self.assertEqual(run_json("--check", keys)["score"], score)
        # A review stopped half way still gives every move, as true ranges.
        reviewer = subprocess.Popen([PROGRAM, "--review", BEST, "-j", "2", "--json"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(1.5)
        reviewer.send_signal(signal.SIGINT)
        out, err = reviewer.communicate(timeout=120)
        self.assertEqual(reviewer.returncode, 130, err)
        review = json.loads(out)
        self.assertEqual(len(review["moves"]), 39)
        for m in review["moves"]:
            self.assertLessEqual(m["best_before"][0], 1099)
            self.assertGreaterEqual(m["best_before"][1], 1099)

    def test_ctrl_c_from_the_first_moment_is_status_130_with_a_whole_game(self):
        # The signal goes as soon as the program catches it: before it has read its command
        # line, in most runs, and before any search.
        for args in ([], ["--from", BEST[:20]], ["--review", BEST[:20]]):
            for attempt in range(3):
                with self.subTest(args=args, attempt=attempt):
                    solver = subprocess.Popen([PROGRAM, "-j", "2", *args], stdout=subprocess.PIPE,
                                              stderr=subprocess.PIPE, text=True)
                    deadline = time.monotonic() + 60
                    while not catches_sigint(solver.pid) and time.monotonic() < deadline:
                        pass
                    solver.send_signal(signal.SIGINT)
                    out, err = solver.communicate(timeout=120)
                    self.assertEqual(solver.returncode, 130, err)
                    if args:
                        self.assertIn("after 20 moves" if args[0] == "--from" else
                                      "best possible", out)
                    if args[:1] != ["--review"]:
                        keys = keys_of(out)
                        self.assertEqual(len(keys), 39)
                        score = int(out.split("best score ")[1].split()[0])
                        self.assertEqual(run_json("--check", keys)["score"], score)

    def test_ctrl_c_while_the_moves_are_read_is_status_130_with_a_whole_game(self):
        # Two million moves that place nothing take the program a while to read and replay:
        # a Ctrl-C once it has run for a few hundredths of a second of processor time comes
        # while it reads them, and it still ends with the game in hand.
        idle = ["L" * 100_000] * 20
        solver = subprocess.Popen([PROGRAM, "-j", "2", "--from", *idle], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 60
        while (solver.poll() is None and processor_seconds(solver.pid) < 0.02
               and time.monotonic() < deadline):
            time.sleep(0.001)
        solver.send_signal(signal.SIGINT)
        out, err = solver.communicate(timeout=120)
        self.assertEqual(solver.returncode, 130, err[-500:])
        self.assertIn("after 2000000 moves: score 0, 39 pieces to place", out)
        self.assertEqual(len(keys_of(out)), 2_000_000 + 39)

    def test_running_out_of_memory_prints_the_game_in_hand_and_is_status_1(self):
        if SANITIZED:
            self.skipTest("the sanitizers reserve more address space than any small limit")
        # Room for the quick game, not for the table of the proof that follows it: the run
        # fails at once, in its first search.
        limit = 60 * 1000 * 1000
        # One search thread: with several, the C library's allocator crawls near the limit (each
        # thread's arena fails to grow, again and again) and a run can reach its deadline before
        # any allocation fails. Failures on the search's other threads are the memory test's.
        status, out, err = run("--seconds", "240", "-j", "1", limit_bytes=limit)
        self.assertEqual(status, 1, err)
        self.assertIn("vantu-solve: out of memory", err)
        self.assertNotIn("terminate", err)
        keys = keys_of(out)
        self.assertEqual(len(keys), 39)
        self.assertEqual(run_json("--check", keys)["score"], int(out.split()[2]))
        status, _, err = run("--width", "1000000", limit_bytes=250 * 1000 * 1000)
        self.assertEqual(status, 2, err)
        self.assertIn("needs about 0.6 GB of memory, and 0.2 GB is available", err)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    BEST = sys.argv.pop(1)
    if len(sys.argv) > 1 and sys.argv[1] == "--sanitized":
        SANITIZED = True
        sys.argv.pop(1)
    unittest.main()
