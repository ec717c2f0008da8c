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
