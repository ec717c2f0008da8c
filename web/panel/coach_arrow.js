// The coach's arrow over the board: from the cursor's square to the square where the best next
// move puts its piece, drawn on a canvas of its own that lies over the game's, so the game's frame
// stays exactly as the game drew it.
"use strict";

const VantuArrow = (function () {
  const square = 32;
  const board = { x: 32, y: 32 };
  const steps = { L: [0, -1], D: [1, 0], R: [0, 1], U: [-1, 0] };

  function centre(place) {
    return [board.x + square * place.col + square / 2, board.y + square * place.row + square / 2];
  }

  function clear(canvas) {
    canvas.getContext("2d").clearRect(0, 0, canvas.width, canvas.height);
  }

  // `to` is the landing square, or null for a move that places nothing: then a short arrow
  // towards the edge it would leave by.
  function draw(canvas, from, letter, to) {
    const context = canvas.getContext("2d");
    clear(canvas);
    const [x0, y0] = centre(from);
    const [dr, dc] = steps[letter];
    const [x1, y1] = to ? centre(to) : [x0 + dc * square * 0.9, y0 + dr * square * 0.9];
    const length = Math.hypot(x1 - x0, y1 - y0);
    const [ux, uy] = [(x1 - x0) / length, (y1 - y0) / length];
    // From the cursor's middle to the landing square's.
    const start = [x0 + ux * 4, y0 + uy * 4];
    const tip = [x1 - ux * 4, y1 - uy * 4];
    const head = 11;
    const base = [tip[0] - ux * head, tip[1] - uy * head];
    const side = [-uy * head * 0.75, ux * head * 0.75];

    context.save();
    context.lineCap = "round";
    context.lineJoin = "round";
    for (const [colour, width] of [["rgba(16, 16, 16, 0.85)", 8], ["#ff5ce1", 4]]) {
      context.strokeStyle = colour;
      context.fillStyle = colour;
      context.lineWidth = width;
      context.beginPath();
      context.moveTo(start[0], start[1]);
      context.lineTo(base[0], base[1]);
      context.stroke();
      context.beginPath();
      context.moveTo(tip[0], tip[1]);
      context.lineTo(base[0] + side[0], base[1] + side[1]);
      context.lineTo(base[0] - side[0], base[1] - side[1]);
      context.closePath();
      context.stroke();
      context.fill();
    }
    // The landing square framed.
    if (to) {
      context.strokeStyle = "#ff5ce1";
      context.lineWidth = 2;
      context.strokeRect(board.x + square * to.col + 1, board.y + square * to.row + 1,
        square - 2, square - 2);
    }
    context.restore();
  }

  return { draw: draw, clear: clear };
})();
