// The review's chart: after each move of a game, the score so far and the best final score still
// reachable (a band from "at least" to "at most" until it is proven), and the moves that cost most.
// It draws a review as the solver reports one (its "moves" with key, placed, points, best_before,
// best_after, lost and better) and tells which position a point of the chart stands for.
"use strict";

const VantuReview = (function () {
  const margin = { left: 52, right: 18, top: 18, bottom: 34 };
  const pieces = 39;
  const arrows = { L: "←", D: "↓", R: "→", U: "↑" };
  const colours = {
    grid: "#3a3a3a",
    axis: "#9a9a9a",
    text: "#c8c8c8",
    score: "#ffb347",
    best: "#8cb4ff",
    band: "rgba(140, 180, 255, 0.28)",
    cost: "#ff6b6b",
    current: "#f0f0f0",
  };

  // The best final score reachable at each position: before the first move, then after each.
  function reaches(review) {
    const moves = review.moves;
    if (moves.length === 0) {
      return [review.best];
    }
    return [moves[0].best_before, ...moves.map((m) => m.best_after)];
  }

  function scores(review) {
    const out = [0];
    for (const m of review.moves) {
      out.push(out[out.length - 1] + m.points);
    }
    return out;
  }

  // The moves that gave points away for certain, most first, at most `most` of them: the
  // numbers of the moves, from 1.
  function costly(review, most = 3) {
    const found = [];
    review.moves.forEach((m, i) => {
      if (m.placed && m.lost[0] > 0) {
        found.push(i + 1);
      }
    });
    found.sort((a, b) => {
      const x = review.moves[a - 1].lost;
      const y = review.moves[b - 1].lost;
      return x[0] !== y[0] ? y[0] - x[0] : x[1] !== y[1] ? y[1] - x[1] : a - b;
    });
    return found.slice(0, most);
  }

  function geometry(canvas, review) {
    const width = canvas.clientWidth || canvas.width;
    const height = canvas.clientHeight || canvas.height;
    const count = Math.max(review.moves.length, pieces);
    const top = Math.max(100, ...reaches(review).map((r) => r[1]), ...scores(review));
    const yMax = Math.ceil(top / 100) * 100;
    const plotWidth = width - margin.left - margin.right;
    const plotHeight = height - margin.top - margin.bottom;
    return {
      width,
      height,
      count,
      yMax,
      x: (i) => margin.left + (plotWidth * i) / count,
      y: (v) => margin.top + plotHeight * (1 - v / yMax),
      position: (px) =>
        Math.min(review.moves.length, Math.max(0, Math.round(((px - margin.left) * count) / plotWidth))),
    };
  }

  // Which position (moves from the start) a point `px` pixels from the chart's left stands for.
  function positionAt(canvas, review, px) {
    return geometry(canvas, review).position(px);
  }

  // Draws `review`; `current` is the number of moves of the position shown, or null when the board
  // shows a position of another game.
  function draw(canvas, review, current) {
    const g = geometry(canvas, review);
    const ratio = window.devicePixelRatio || 1;
    if (canvas.width !== Math.round(g.width * ratio)) {
      canvas.width = Math.round(g.width * ratio);
      canvas.height = Math.round(g.height * ratio);
    }
    const c = canvas.getContext("2d");
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.clearRect(0, 0, g.width, g.height);
    c.font = "12px sans-serif";
    c.lineJoin = "round";

    // Grid and axes.
    const step = g.yMax > 600 ? 200 : 100;
    c.textAlign = "right";
    c.textBaseline = "middle";
    for (let v = 0; v <= g.yMax; v += step) {
      c.strokeStyle = colours.grid;
      c.lineWidth = 1;
      c.beginPath();
      c.moveTo(margin.left, Math.round(g.y(v)) + 0.5);
      c.lineTo(g.width - margin.right, Math.round(g.y(v)) + 0.5);
      c.stroke();
      c.fillStyle = colours.text;
      c.fillText(String(v), margin.left - 8, g.y(v));
    }
    c.textAlign = "center";
    c.textBaseline = "top";
    for (let i = 0; i <= g.count; i += 5) {
      c.fillStyle = colours.text;
      c.fillText(String(i), g.x(i), g.height - margin.bottom + 8);
    }
    c.textAlign = "left";
    c.fillText("move", g.x(g.count) - 28, g.height - margin.bottom + 20 > g.height - 12
      ? g.height - 14 : g.height - margin.bottom + 20);
    c.strokeStyle = colours.axis;
    c.beginPath();
    c.moveTo(margin.left + 0.5, margin.top);
    c.lineTo(margin.left + 0.5, g.height - margin.bottom + 0.5);
    c.lineTo(g.width - margin.right, g.height - margin.bottom + 0.5);
    c.stroke();

    const reach = reaches(review);
    const score = scores(review);

    // The band between "at least" and "at most", where they differ.
    c.fillStyle = colours.band;
    c.beginPath();
    reach.forEach((r, i) => (i === 0 ? c.moveTo(g.x(i), g.y(r[1])) : c.lineTo(g.x(i), g.y(r[1]))));
    for (let i = reach.length - 1; i >= 0; --i) {
      c.lineTo(g.x(i), g.y(reach[i][0]));
    }
    c.closePath();
    c.fill();

    const line = (values, colour, width) => {
      c.strokeStyle = colour;
      c.lineWidth = width;
      c.beginPath();
      values.forEach((v, i) => (i === 0 ? c.moveTo(g.x(i), g.y(v)) : c.lineTo(g.x(i), g.y(v))));
      c.stroke();
    };
    line(reach.map((r) => r[0]), colours.best, 2.5);
    line(score, colours.score, 2.5);

    // The costly moves: the drop of the best reachable, marked and numbered.
    c.textAlign = "center";
    c.textBaseline = "bottom";
    for (const n of costly(review)) {
      const before = reach[n - 1][0];
      const after = reach[n][0];
      c.strokeStyle = colours.cost;
      c.lineWidth = 4;
      c.beginPath();
      c.moveTo(g.x(n - 1), g.y(before));
      c.lineTo(g.x(n), g.y(after));
      c.stroke();
      c.fillStyle = colours.cost;
      c.beginPath();
      c.arc(g.x(n), g.y(after), 4.5, 0, 2 * Math.PI);
      c.fill();
      c.font = "bold 12px sans-serif";
      // The move's number, and the arrow of the move that kept the points.
      const better = review.moves[n - 1].better;
      c.fillText(better ? `${n} ${arrows[better]}` : String(n), g.x(n), g.y(Math.max(before, reach[n][1])) - 6);
      c.font = "12px sans-serif";
    }

    // The position on the board.
    if (current !== null && current <= review.moves.length) {
      c.strokeStyle = colours.current;
      c.lineWidth = 1;
      c.setLineDash([3, 3]);
      c.beginPath();
      c.moveTo(Math.round(g.x(current)) + 0.5, margin.top);
      c.lineTo(Math.round(g.x(current)) + 0.5, g.height - margin.bottom);
      c.stroke();
      c.setLineDash([]);
      c.fillStyle = colours.current;
      c.beginPath();
      c.arc(g.x(current), g.y(score[current]), 3.5, 0, 2 * Math.PI);
      c.fill();
    }
  }

  function clear(canvas) {
    canvas.getContext("2d").clearRect(0, 0, canvas.width, canvas.height);
  }

  return { draw, clear, positionAt, costly, reaches, scores };
})();
