"""A seeded flood of key names for xdotool and the moves frame_dump replays for it."""

import random

ARROWS = {"Left": "L", "Right": "R", "Up": "U", "Down": "D"}


def flood(seed, count):
    """(xdotool key names, frame_dump moves): `count` keys, arrows with a Return now and then.

    Every game is cut short by a Return before its queue runs out, so that most keys place a
    piece, and the flood ends with a game of its own: a key lost anywhere in it shows."""
    chooser = random.Random(seed)
    names = list(ARROWS)
    keys = []
    while len(keys) < count:
        keys.append("Return")
        keys += [chooser.choice(names) for _ in range(chooser.randint(5, 36))]
    keys = keys[:count - 31] + ["Return"] + [chooser.choice(names) for _ in range(30)]
    moves = "".join("N" if key == "Return" else ARROWS[key] for key in keys)
    return keys, moves
