// The coach beside the board: the best final score still reachable from the position shown, the
// best next move (named, and drawn as an arrow from the cursor), what the last move kept or cost,
// and the review of the game. It follows the game through window.vantuGame and takes its figures
// from the solver's worker (VantuCoach) as they arrive, so no key ever waits for it. Closed at
// first, so the puzzle is not spoiled; the page remembers whether the player opened it.
"use strict";

(function () {
  const remembered = "vantu-coach-open";
  const names = { L: "Left", D: "Down", R: "Right", U: "Up" };
  const arrows = { L: "←", D: "↓", R: "→", U: "↑" };
  const $ = (id) => document.getElementById(id);
  const panel = $("coach");
  const toggle = $("coach-toggle");
  const overlay = $("coach-arrow");
  const screen = $("screen");
  const review = {
    section: $("review"),
    chart: $("review-chart"),
    summary: $("review-summary"),
    costly: $("review-costly"),
    letters: $("review-letters"),
  };

  let coach = null;
  let coachState = null;
  let drawing = false;
  // Pieces left at each position seen, by its moves: a move that placed nothing leaves as many.
  const piecesLeft = new Map();
  // The game under review: its letters and its figures as last received.
  let reviewed = null;
  let reviewFigures = null;

  const game = () => window.vantuGame;
  const isOpen = () => !panel.hidden;

  function points(n) {
    return n === 1 ? "1 point" : `${n} points`;
  }

  function bestText(low, high) {
    return low === high ? String(low) : `at least ${low}, at most ${high}`;
  }

  // The solver's worker, started the first time the coach is wanted.
  function theCoach() {
    if (coach === null && typeof VantuCoach === "function") {
      try {
        coach = new VantuCoach({ base: "" });
      } catch (failure) {
        // A browser without workers: the panel says the coach could not start.
        console.error(`coach: ${failure}`);
        return null;
      }
      coach.onfigure = (f) => {
        const now = game().moves();
        if (f.moves === now || f.moves === now.slice(0, -1)) {
          later();
        }
      };
      coach.onstate = (s) => {
        coachState = s;
        later();
      };
    }
    return coach;
  }

  // All drawing waits for the browser's next frame, once however many figures come meanwhile.
  function later() {
    if (!drawing) {
      drawing = true;
      requestAnimationFrame(() => {
        drawing = false;
        render();
      });
    }
  }

  function renderWorking() {
    const s = coachState;
    const threads = s === null ? "" : s.threads === 1 ? "1 thread" : `${s.threads} threads`;
    $("coach-working").textContent = s === null ? "" : s.failed ? `stopped · ${s.failed}` :
      `${s.busy ? "working · " : ""}${threads}`;
  }

  function renderArrow(figure) {
    const cursor = game().cursor();
    if (!isOpen() || !game().playing() || figure === null || figure.move === null || cursor === null) {
      VantuArrow.clear(overlay);
      return;
    }
    VantuArrow.draw(overlay, cursor, figure.move, game().landing(figure.move));
  }

  function renderVerdict(moves, figure) {
    const verdict = $("coach-verdict");
    if (moves.length === 0) {
      verdict.textContent = "No move yet.";
      return;
    }
    const letter = moves[moves.length - 1];
    const earlier = moves.slice(0, -1);
    const named = `${names[letter]} ${arrows[letter]}`;
    if (piecesLeft.has(earlier) && piecesLeft.get(earlier) === piecesLeft.get(moves)) {
      verdict.textContent = `${named} placed nothing.`;
      return;
    }
    const before = coach.figure(earlier);
    if (before === null || figure === null) {
      verdict.textContent = `${named}: being worked out…`;
      return;
    }
    const lostLow = Math.max(0, before.low - figure.high);
    const lostHigh = Math.max(0, before.high - figure.low);
    const better = before.move && before.move !== letter ? `; ${names[before.move]} kept ${before.low}` : "";
    if (lostHigh === 0) {
      verdict.textContent = `${named} kept the best reachable score.`;
    } else if (lostLow === lostHigh) {
      verdict.textContent = `${named} cost ${points(lostLow)}${better}.`;
    } else if (lostLow > 0) {
      verdict.textContent = `${named} cost at least ${lostLow}, at most ${points(lostHigh)}${better}.`;
    } else {
      verdict.textContent = `${named}: not known yet whether it cost anything (at most ${points(lostHigh)}).`;
    }
  }

  function renderPanel() {
    const moves = game().moves();
    const figure = coach === null ? null : coach.figure(moves);
    renderWorking();
    renderArrow(figure);
    if (coach === null) {
      $("coach-best").textContent = "—";
      $("coach-proof").textContent = "The coach could not start in this browser.";
      $("coach-move").textContent = "—";
      $("coach-line").textContent = "";
      $("coach-verdict").textContent = "";
      return;
    }
    $("coach").dataset.moves = moves;
    $("coach-line").dataset.line = "";
    if (figure === null) {
      $("coach-best").textContent = "…";
      $("coach-proof").textContent = "Being worked out.";
      $("coach-move").textContent = "…";
      $("coach-line").textContent = "";
    } else {
      // A range on two lines, "at least" over "at most".
      $("coach-best").textContent = bestText(figure.low, figure.high).replace(", ", ",\n");
      $("coach-best").classList.toggle("range", !figure.proven);
      $("coach-proof").textContent = figure.proven ? "proven" :
        "not proven yet";
      if (figure.move === null) {
        $("coach-move").textContent = "none";
        $("coach-line").textContent = game().piecesLeft() === 0 ? "Every piece is placed." :
          "No piece can be placed.";
      } else {
        $("coach-move").textContent = `${names[figure.move]} ${arrows[figure.move]}`;
        $("coach-line").dataset.line = figure.line;
        const rest = figure.line.slice(1);
        const shown = rest.length > 12 ?
          `${rest.slice(0, 12).split("").join(" ")} … (${rest.length} moves)` : rest.split("").join(" ");
        $("coach-line").textContent = rest.length > 0 ? `then ${shown}` : "";
      }
    }
    renderVerdict(moves, figure);
  }

  // The review's letters: the moves up to the one that placed the last piece (later moves do
  // nothing and the solver takes none).
  function gameLetters(moves) {
    let end = moves.length;
    while (end > 0 && piecesLeft.get(moves.slice(0, end - 1)) === 0) {
      --end;
    }
    return moves.slice(0, end);
  }

  function renderReview() {
    if (reviewed === null || review.section.hidden) {
      return;
    }
    const moves = game().moves();
    review.letters.value = reviewed;
    const current = reviewed.startsWith(moves) ? moves.length : null;
    const r = reviewFigures;
    if (r === null) {
      review.summary.textContent = reviewed === "" ? "No move to review yet." :
        "The figures are being worked out…";
      VantuReview.clear(review.chart);
      review.costly.replaceChildren();
      return;
    }
    VantuReview.draw(review.chart, r, current);
    const best = bestText(r.best[0], r.best[1]);
    review.summary.textContent = `Score ${r.score} after ${r.moves.length === 1 ? "1 move" :
      `${r.moves.length} moves`}; the best final score from the start: ${best}. ` +
      (r.proven ? "Every figure is proven." : "Some figures are not proven yet: they narrow as they come.");
    const items = VantuReview.costly(r).map((n) => {
      const m = r.moves[n - 1];
      const item = document.createElement("li");
      const go = document.createElement("button");
      go.type = "button";
      go.dataset.moves = reviewed.slice(0, n - 1);
      const lost = m.lost[0] === m.lost[1] ? points(m.lost[0]) :
        `at least ${m.lost[0]}, at most ${points(m.lost[1])}`;
      const kept = m.better ? `; ${names[m.better]} ${arrows[m.better]} kept ${m.best_before[0]}` : "";
      go.textContent = `Move ${n}, ${names[m.key]} ${arrows[m.key]}: cost ${lost}${kept}`;
      go.title = "Show the position before this move";
      go.addEventListener("click", () => goTo(go.dataset.moves));
      item.append(go);
      return item;
    });
    if (items.length === 0) {
      const item = document.createElement("li");
      item.className = "none";
      item.textContent = r.proven ? "None: every move kept the best reachable score." :
        "None known yet.";
      items.push(item);
    }
    review.costly.replaceChildren(...items);
  }

  function render() {
    if (isOpen()) {
      renderPanel();
    } else {
      VantuArrow.clear(overlay);
    }
    renderReview();
  }

  function goTo(letters) {
    game().show(letters);
    screen.focus();
  }

  function follow(moves) {
    const c = theCoach();
    if (c === null) {
      return;
    }
    // The position before the last move too, for what that move kept or cost.
    if (moves.length > 0 && c.figure(moves.slice(0, -1)) === null) {
      c.follow(moves.slice(0, -1));
    }
    c.follow(moves);
  }

  function openReview(letters) {
    reviewed = letters;
    reviewFigures = null;
    review.letters.value = letters;
    review.section.hidden = false;
    const c = letters === "" ? null : theCoach();
    if (c !== null) {
      c.review(letters, (r) => {
        if (reviewed === letters) {
          reviewFigures = r;
          later();
        }
      });
    }
    later();
  }

  function setOpen(open) {
    panel.hidden = !open;
    overlay.hidden = !open;
    toggle.setAttribute("aria-expanded", String(open));
    toggle.textContent = open ? "Hide the coach" : "Show the coach";
    try {
      localStorage.setItem(remembered, open ? "1" : "0");
    } catch (e) {
      // A browser that keeps nothing opens the coach closed next time.
    }
    if (open && game().playing()) {
      follow(game().moves());
    }
    later();
  }

  window.addEventListener("vantu-position", (event) => {
    const moves = event.detail.moves;
    piecesLeft.set(moves, game().piecesLeft());
    if (isOpen()) {
      follow(moves);
    }
    // The review comes at the end of every game.
    if (game().piecesLeft() === 0 && moves.length > 0) {
      const letters = gameLetters(moves);
      if (letters !== reviewed || review.section.hidden) {
        if (letters !== reviewed) {
          openReview(letters);
        }
      }
    }
    later();
  });
  window.addEventListener("vantu-ended", later);

  toggle.addEventListener("click", () => setOpen(panel.hidden));
  $("review-open").addEventListener("click", () => {
    openReview(gameLetters(game().moves()));
    review.section.scrollIntoView({ block: "nearest" });
  });
  $("review-close").addEventListener("click", () => {
    review.section.hidden = true;
    screen.focus();
  });
  $("review-copy").addEventListener("click", () => {
    review.letters.select();
    const copied = navigator.clipboard ? navigator.clipboard.writeText(reviewed) : Promise.reject();
    copied.catch(() => document.execCommand("copy"));
  });
  review.chart.addEventListener("click", (event) => {
    if (reviewFigures !== null) {
      const box = review.chart.getBoundingClientRect();
      goTo(reviewed.slice(0, VantuReview.positionAt(review.chart, reviewFigures, event.clientX - box.left)));
    }
  });
  window.addEventListener("resize", later);

  // What the review shows, for the page's tests: the letters reviewed and their figures.
  window.vantuCoachPanel = {
    review: () => (reviewed === null || review.section.hidden ? null :
      { letters: reviewed, figures: reviewFigures }),
  };

  let wasOpen = false;
  try {
    wasOpen = localStorage.getItem(remembered) === "1";
  } catch (e) {
    wasOpen = false;
  }
  panel.hidden = !wasOpen;
  overlay.hidden = !wasOpen;
  toggle.setAttribute("aria-expanded", String(wasOpen));
  toggle.textContent = wasOpen ? "Hide the coach" : "Show the coach";
})();
