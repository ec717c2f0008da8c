#!/usr/bin/python3
"""The coach around the game in the real page, in a real headless Chromium: taking moves back and
showing earlier positions (each frame compared pixel for pixel with the desktop's own, as the
page's tests do), the panel closed at first and remembered, and the coach's figures beside
vantu-solve's for the same moves.

Run as: coach_panel_test.py [unittest arguments], with what page_test.py needs in the environment
and VANTU_SOLVE naming vantu-solve (the desktop build's). Needs /usr/bin/python3.
"""

import json
import os
import random
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parent))
from page_test import PageTest, browser  # noqa: E402

SOLVE = os.environ.get("VANTU_SOLVE", "")
# The best game (1099 points), and one that gives 140 of them away late (959).
BEST_GAME = "RRUURUDURRDLDDURLDRURUDUDLURULLURRDUUDL"
COSTLY_GAME = "RRUURUDURRDLDDURLDRURUDUDLURUURRLDRULDL"
# The seeded random game of the figures' test: its seed and how many moves it has.
RANDOM_SEED, RANDOM_MOVES = 35, 44
# Generous: a loaded machine may be slow, never wrong.
DEADLINE = 120.0


def solve(*arguments):
    """vantu-solve's JSON answer for `arguments`."""
    done = subprocess.run([SOLVE, *arguments, "--json"], capture_output=True, text=True,
                          timeout=600)
    if done.returncode != 0:
        raise AssertionError(f"vantu-solve {' '.join(arguments)} failed: {done.stderr}")
    return json.loads(done.stdout)


class CoachPage(PageTest):
    def js(self, expression):
        return self.browser.evaluate(expression)

    def moves(self):
        return self.js("vantuGame.moves()")

    def play(self, letters):
        for letter in letters:
            self.browser.key(letter)

    def click(self, element_id):
        self.js(f"document.getElementById({element_id!r}).click()")

    def coach_open(self):
        return self.js("!document.getElementById('coach').hidden")


class Undo(CoachPage):
    def test_backspace_and_the_button_take_back_one_move_each_redrawing_the_earlier_frame(self):
        seed = 8
        moves = random.Random(seed).choices("LDRU", k=14)
        self.start_playing()
        self.play(moves)
        self.assertEqual(self.moves(), "".join(moves))
        for take_back, left in ((lambda: self.browser.key("BackSpace"), 13),
                                (lambda: self.browser.key("BackSpace"), 12),
                                (lambda: self.click("undo"), 11)):
            take_back()
            with self.subTest(seed=seed, moves=left):
                self.assertEqual(self.moves(), "".join(moves[:left]))
                self.assert_frame(moves[:left])
        # The keys go on from the earlier position, also after the button.
        self.assertEqual(self.js("document.activeElement.id"), "screen")
        self.browser.key("U")
        self.assert_frame(moves[:11] + ["U"])
        self.assertEqual(self.moves(), "".join(moves[:11]) + "U")

    def test_every_move_of_the_best_game_taken_back_in_turn(self):
        self.start_playing()
        self.play(BEST_GAME)
        for left in range(len(BEST_GAME) - 1, -1, -1):
            self.browser.key("BackSpace")
            self.assert_frame(list(BEST_GAME[:left]))
        # Nothing to take back at the start: the frame stays the first.
        self.browser.key("BackSpace")
        self.assert_frame([])
        self.assertTrue(self.js("document.getElementById('undo').disabled"))

    def test_a_move_that_placed_nothing_is_kept_and_taken_back_and_a_new_game_starts_anew(self):
        self.start_playing()
        # Left and Down from a new game place nothing; they are moves all the same.
        self.play("LDUR")
        self.assertEqual(self.moves(), "LDUR")
        self.assertEqual(self.js("vantuGame.cursor()"), {"row": 8, "col": 1})
        self.browser.key("Return")
        self.assertEqual(self.moves(), "")
        self.assert_frame([])
        self.browser.key("BackSpace")
        self.assert_frame([])
        self.play("UL")
        self.browser.click(200, 200)  # a press on the board starts anew too
        self.assertEqual(self.moves(), "")
        self.play("L")
        self.browser.key("BackSpace")
        self.assertEqual(self.moves(), "")
        self.assert_frame([])

    def test_the_cursor_and_score_exported_are_the_games(self):
        moves = "".join(random.Random(3).choices("LDRU", k=30))
        self.start_playing()
        self.play(moves)
        checked = solve("--check", moves)
        self.assertEqual(self.js("vantuGame.cursor()"),
                         {"row": checked["cursor"][0], "col": checked["cursor"][1]})
        self.assertEqual(self.js("vantuGame.score()"), checked["score"])
        self.assertEqual(self.js("vantuGame.piecesLeft()"), checked["left"])

    def test_an_ended_game_takes_nothing_back(self):
        self.start_playing()
        self.play("RU")
        self.browser.key("q")
        self.assertEqual(self.state(), "ended")
        self.assertTrue(self.js("document.getElementById('undo').disabled"))
        self.js("document.getElementById('screen').focus()")
        self.browser.key("BackSpace")
        self.assertIn(self.browser.canvas_rgb(), self.frames(list("RU")))


class Coached(CoachPage):
    """With the coach open, as a player who wants it has it."""

    def setUp(self):
        if not SOLVE or not os.access(SOLVE, os.X_OK):
            raise AssertionError(f"VANTU_SOLVE does not name vantu-solve ({SOLVE!r})")
        self.start_playing()
        self.click("coach-toggle")
        self.assertTrue(self.coach_open())

    def shown_proven(self, moves):
        """The panel's figure once it is proven for the position after `moves`: the best, the
        move named and the line that reaches it."""
        self.browser.wait_for(
            f"document.getElementById('coach').dataset.moves === {moves!r} && "
            "document.getElementById('coach-proof').textContent === 'proven'",
            f"the panel's figure after {moves!r} proven", DEADLINE)
        return self.js("""[document.getElementById('coach-best').textContent,
            document.getElementById('coach-move').textContent,
            document.getElementById('coach-line').dataset.line]""")

    def arrow_at(self, square):
        """Whether the arrow's canvas has paint in the middle of `square` (row, col)."""
        return self.js(f"""(() => {{
            const c = document.getElementById('coach-arrow').getContext('2d');
            const d = c.getImageData({32 + 32 * square['col'] + 10}, {32 + 32 * square['row'] + 10},
                                     12, 12).data;
            return d.some((v, i) => i % 4 === 3 && v > 0);
        }})()""")


# The full names the panel gives the moves.
NAMES = {"L": "Left ←", "D": "Down ↓", "R": "Right →", "U": "Up ↑"}


class Figures(Coached):
    def assert_figure_is_vantu_solves(self, moves):
        best, named, line = self.shown_proven(moves)
        # On one thread, as the page's worker searches: the same best game, not only the same
        # score.
        expected = solve("--from", moves, "-j", "1")
        self.assertTrue(expected["proven"])
        self.assertEqual((int(best), named), (expected["score"], NAMES[expected["next"]]),
                         f"after {moves!r}")
        self.assertEqual(moves + line, expected["keys"])
        # The arrow leaves the cursor for the square the move fills.
        landing = self.js(f"vantuGame.landing({expected['next']!r})")
        self.assertTrue(self.arrow_at(landing), f"no arrow on {landing} after {moves!r}")
        return expected

    def test_positions_of_the_best_game_as_played_and_taken_back(self):
        self.play(BEST_GAME[:30])
        self.assert_figure_is_vantu_solves(BEST_GAME[:30])
        self.play(BEST_GAME[30:35])
        self.assert_figure_is_vantu_solves(BEST_GAME[:35])
        for _ in range(3):
            self.browser.key("BackSpace")
        self.assert_figure_is_vantu_solves(BEST_GAME[:32])

    def test_positions_of_a_seeded_random_game_and_what_the_moves_cost(self):
        seed = 35
        # Late in the game (11 pieces left after 34 moves, 7 after 41), where proofs are quick.
        moves = "".join(random.Random(seed).choices("LDRU", k=70))[:41]
        with self.subTest(seed=seed):
            self.play(moves[:34])
            before = self.assert_figure_is_vantu_solves(moves[:34])
            # A move other than the best one: the panel says what it cost.
            other = next(m for m in "LDRU" if m != before["next"] and
                         self.js(f"vantuGame.landing({m!r})") is not None)
            self.browser.key(other)
            after = self.assert_figure_is_vantu_solves(moves[:34] + other)
            lost = before["score"] - after["score"]
            verdict = self.browser.wait_for(
                "document.getElementById('coach-verdict').textContent", "the verdict")
            if lost == 0:
                self.assertEqual(verdict, f"{NAMES[other]} kept the best reachable score.")
            else:
                self.assertEqual(verdict, f"{NAMES[other]} cost {lost} point{'s' * (lost != 1)}; "
                                          f"{NAMES[before['next']].split()[0]} kept {before['score']}.")
            self.browser.key("BackSpace")
            self.play(moves[34:])
            self.assert_figure_is_vantu_solves(moves)

    def test_the_move_shown_and_its_line_reach_the_figure_shown(self):
        # Seeded random moves, 9 pieces left after them.
        moves = "".join(random.Random(12).choices("LDRU", k=70))[:46]
        self.play(moves)
        best, named, line = self.shown_proven(moves)
        self.assertEqual(NAMES[line[0]], named)
        self.play(line)
        self.assertEqual(self.js("vantuGame.score()"), int(best))
        self.assertEqual(self.js("vantuGame.piecesLeft()"), 0)
        self.assert_frame(list(moves + line))


class Review(Coached):
    def shown_review(self, letters, late):
        """The review's figures once every position from move `late` on is proven."""
        return self.browser.wait_for(f"""(() => {{
            const shown = vantuCoachPanel.review();
            if (shown === null || shown.letters !== {letters!r} || shown.figures === null) {{
                return null;
            }}
            const late = shown.figures.moves.slice({late});
            return late.every((m) => m.best_before[0] === m.best_before[1] &&
                                     m.best_after[0] === m.best_after[1]) && shown.figures;
        }})()""", f"the review of {letters!r} proven from move {late + 1} on", DEADLINE)

    def test_the_review_at_the_end_has_vantu_solves_figures_and_goes_to_its_positions(self):
        # Positions from move 28 on, where proofs are quick; vantu-solve reviews the game meanwhile.
        late = 28
        solver = subprocess.Popen([SOLVE, "--review", COSTLY_GAME, "--seconds=30", "-j", "1",
                                   "--json"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(solver.wait)
        self.addCleanup(solver.kill)
        self.assertTrue(self.js("document.getElementById('review').hidden"))
        self.play(COSTLY_GAME)
        self.assertFalse(self.js("document.getElementById('review').hidden"))
        shown = self.shown_review(COSTLY_GAME, late)
        expected = json.loads(solver.communicate(timeout=600)[0])
        # On a machine too busy for 30 s to prove the late positions, once more with longer.
        if not all(m["best_before"][0] == m["best_before"][1] for m in expected["moves"][late:]):
            expected = solve("--review", COSTLY_GAME, "--seconds=180", "-j", "1")
        self.assertEqual(len(shown["moves"]), len(expected["moves"]))
        self.assertEqual(shown["score"], expected["score"])
        compared = 0
        for i, (seen, solved) in enumerate(zip(shown["moves"], expected["moves"])):
            both_proven = all(r[0] == r[1] for r in (seen["best_before"], seen["best_after"],
                                                     solved["best_before"], solved["best_after"]))
            with self.subTest(move=i + 1):
                if both_proven:
                    self.assertEqual(seen, solved)
                    compared += 1
                else:
                    # Ranges still open hold the same truth.
                    for key in ("best_before", "best_after"):
                        self.assertLessEqual(seen[key][0], solved[key][1])
                        self.assertLessEqual(solved[key][0], seen[key][1])
        self.assertGreaterEqual(compared, len(COSTLY_GAME) - late)
        # The move that cost most, with the move that kept the points; a click shows the
        # position before it.
        self.browser.wait_for("document.querySelector('#review-costly button') !== null",
                              "the costly moves")
        first = self.js("document.querySelector('#review-costly button').textContent")
        self.assertEqual(first, "Move 30, Up ↑: cost 140 points; Left ← kept 1099")
        self.js("document.querySelector('#review-costly button').click()")
        self.assertEqual(self.moves(), COSTLY_GAME[:29])
        self.assert_frame(list(COSTLY_GAME[:29]))
        # A click on the chart goes to a later position of the same game as well.
        self.js("document.getElementById('review-chart').scrollIntoView()")
        box = self.js("""(() => { const b = document.getElementById('review-chart')
            .getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; })()""")
        x = self.js(f"""(() => {{ for (let px = 0; px < {box[2]}; ++px) {{
                if (VantuReview.positionAt(document.getElementById('review-chart'),
                    vantuCoachPanel.review().figures, px) === 35) return px; }} return null; }})()""")
        self.browser.click(box[0] + x, box[1] + box[3] / 2)
        self.assertEqual(self.moves(), COSTLY_GAME[:35])
        self.assert_frame(list(COSTLY_GAME[:35]))
        self.assertEqual(self.js("document.getElementById('review-letters').value"), COSTLY_GAME)

    def test_a_review_asked_for_mid_game_covers_the_moves_so_far(self):
        moves = COSTLY_GAME[:33]
        self.play(moves)
        self.click("review-open")
        shown = self.browser.wait_for("vantuCoachPanel.review()", "the review")
        self.assertEqual(shown["letters"], moves)
        self.assertFalse(self.js("document.getElementById('review').hidden"))
        self.assertEqual(self.js("document.getElementById('review-letters').value"), moves)


class Remembered(CoachPage):
    def test_the_coach_is_closed_at_first_and_the_page_remembers_the_choice(self):
        server = self.serve()

        def reload():
            self.browser.navigate(server.url + "index.html")
            self.assertEqual(self.browser.wait_for(
                "document.readyState === 'complete' && document.body.dataset.state !== 'loading' "
                "&& document.body.dataset.state", "the game to start"), "playing")

        reload()
        self.assertFalse(self.coach_open())
        self.assertTrue(self.js("document.getElementById('coach-arrow').hidden"))
        self.assertEqual(self.js(
            "document.getElementById('coach-toggle').getAttribute('aria-expanded')"), "false")
        self.click("coach-toggle")
        self.assertTrue(self.coach_open())
        reload()
        self.assertTrue(self.coach_open())
        self.assertEqual(self.js(
            "document.getElementById('coach-toggle').getAttribute('aria-expanded')"), "true")
        # The arrow lies over the board and takes no clicks from it: a click there is the game's.
        self.play("RU")
        self.browser.click(200, 200)
        self.assert_frame([])
        self.click("coach-toggle")
        reload()
        self.assertFalse(self.coach_open())


if __name__ == "__main__":
    unittest.main()
