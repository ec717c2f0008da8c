// The page around the game: it puts the two pictures beside the game, starts it, wakes it after
// each event SDL has queued and after each tick of its clock, and says when the game has ended.
//
// What the desktop program does that a page cannot, and what the page does instead:
// - standard error is the console, and the page shows it too, under the canvas;
// - the notice is the page's own dialog, which does not hold the game up while it is shown;
// - an exit status is a sentence under the canvas ("ended", or "ended after a failure"), and the
//   page offers a new game where the desktop would start the program again.
//
// What the page adds around the game: Backspace (a key the game does not use) and a button take
// the last move back, and window.vantuGame lets the coach beside the board read the moves and
// the cursor and show an earlier position. Every change of position is announced as a
// "vantu-position" event on the window, after the frame is drawn.
"use strict";

(function () {
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const newGame = document.getElementById("new-game");
  const errors = document.getElementById("errors");
  const notice = document.getElementById("notice");
  const undoButton = document.getElementById("undo");
  const pictures = ["tiles.ppm", "vemo.ppm"];

  // What the measurements read: milliseconds from the page's navigation to the end of the first
  // frame, and from each key's event to the end of its turn's drawing.
  const timings = { firstFrame: null, keyToFrame: [] };
  window.vantuTimings = timings;

  let playing = false;
  const playingHint =
    "Arrow keys move the piece onto the board, Backspace takes a move back, Return starts anew, Q ends the game.";

  function setState(state, sentence) {
    document.body.dataset.state = state;
    status.textContent = sentence;
  }

  // The page's standard error: the console, and the page.
  function reportError(text) {
    console.error(text);
    errors.hidden = false;
    errors.textContent += text + "\n";
  }

  // The desktop's notice box: a modal dialog captioned "message", and the console as well.
  function showNotice(text) {
    console.error(text);
    document.getElementById("notice-text").textContent = text;
    if (!notice.open) {
      notice.showModal();
    }
    document.getElementById("notice-ok").focus();
  }

  // Each picture's bytes, or null when the server has none: the game then finds no file, as the
  // desktop's does in a folder without it. Asked for while the game's code still loads.
  const fetched = Promise.all(
    pictures.map((name) =>
      fetch(name, { cache: "no-store" }).then(
        (answer) => (answer.ok ? answer.arrayBuffer() : null),
        () => null
      )
    )
  );

  function ended(exitStatus) {
    playing = false;
    if (exitStatus === 0) {
      setState("ended", "The game has ended.");
    } else {
      setState("failed", "The game has ended after a failure.");
    }
    newGame.hidden = false;
    undoButton.disabled = true;
    window.dispatchEvent(new CustomEvent("vantu-ended"));
    if (!notice.open) {
      newGame.focus();
    }
  }

  // Every call into the game goes through here: a failure ends the game's program with a status,
  // which the browser sees as a thrown ExitStatus.
  function enter(call) {
    try {
      return call();
    } catch (thrown) {
      if (thrown && thrown.name === "ExitStatus") {
        Module._vantu_stop();
        ended(thrown.status);
        return 0;
      }
      throw thrown;
    }
  }

  // The moves as the game last announced them.
  let announced = null;

  function moves() {
    return Module.UTF8ToString(Module._vantu_moves());
  }

  // Tells the page's listeners (the coach) when the position has changed; they do their work
  // later, so a key's frame never waits for them.
  function announce() {
    const now = moves();
    undoButton.disabled = !playing || now.length === 0;
    if (now !== announced) {
      announced = now;
      window.dispatchEvent(new CustomEvent("vantu-position", { detail: { moves: now } }));
    }
  }

  function wakeUp() {
    if (playing && enter(() => Module._vantu_turn()) === 0 && playing) {
      ended(0);
    }
    announce();
  }

  function undo() {
    const taken = playing && enter(() => Module._vantu_undo()) === 1;
    announce();
    return taken;
  }

  // Shows the position after `letters` from the game's first state.
  function show(letters) {
    const shown = playing && enter(() => Module.ccall("vantu_show", "number", ["string"], [letters])) === 1;
    announce();
    return shown;
  }

  function square(index) {
    return index < 0 ? null : { row: Math.floor(index / 12), col: index % 12 };
  }

  window.vantuGame = {
    moves: () => (announced === null ? "" : moves()),
    cursor: () => square(Module._vantu_cursor()),
    landing: (letter) => square(Module._vantu_landing(letter.charCodeAt(0))),
    score: () => Module._vantu_score(),
    piecesLeft: () => Module._vantu_pieces_left(),
    playing: () => playing,
    undo: undo,
    show: show,
  };

  // After SDL's own listeners (added while the game started) have queued the event.
  function listen() {
    for (const kind of ["keyup", "mousedown", "mouseup", "wheel"]) {
      canvas.addEventListener(kind, wakeUp);
    }
    canvas.addEventListener("keydown", (event) => {
      const playedBefore = playing;
      wakeUp();
      if (event.key === "Backspace") {
        event.preventDefault();
        undo();
      }
      if (playedBefore) {
        timings.keyToFrame.push(performance.now() - event.timeStamp);
      }
    });
    // SDL keeps a press on the canvas from moving the focus; the keys belong to the game.
    canvas.addEventListener("mousedown", () => canvas.focus());
  }

  // The desktop's SDL 1.2 gives one press per press (it repeats no key unless asked to), and the
  // page's SDL leaves the browser's repeats unmarked: a held key's repeats stop here, before SDL
  // sees them, and scroll nothing.
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.repeat && event.target === canvas) {
        event.stopImmediatePropagation();
        event.preventDefault();
      }
    },
    true
  );

  function start(contents) {
    contents.forEach((bytes, i) => {
      if (bytes !== null) {
        Module.FS.writeFile(pictures[i], new Uint8Array(bytes));
      }
    });
    const exitStatus = Module.callMain([]);
    if (exitStatus !== 0) {
      // As the desktop's game opens no window then, the page shows no board: only what failed.
      canvas.hidden = true;
      setState("failed", "The game could not start.");
      return;
    }
    timings.firstFrame = performance.now();
    playing = true;
    listen();
    announce();
    setState("playing", playingHint);
    canvas.focus();
  }

  newGame.addEventListener("click", () => {
    newGame.hidden = true;
    enter(() => Module._vantu_new_game());
    playing = true;
    announce();
    setState("playing", playingHint);
    canvas.focus();
  });
  undoButton.addEventListener("click", () => {
    undo();
    canvas.focus();
  });
  notice.addEventListener("close", () => (newGame.hidden ? canvas : newGame).focus());

  // SDL names the window; the page's title is that caption.
  window.setWindowTitle = (title) => {
    document.title = title;
  };

  window.Module = {
    canvas: canvas,
    // The keys reach the game only while the canvas has the focus, so the page's buttons and the
    // browser's own keys work everywhere else; SDL keeps the keys it takes from scrolling the page.
    keyboardListeningElement: canvas,
    print: (text) => console.log(text),
    printErr: reportError,
    vantuNotice: showNotice,
    vantuWakeUp: wakeUp,
    onRuntimeInitialized: () => fetched.then(start),
  };
})();
