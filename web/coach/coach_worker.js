// The coach's Web Worker: works on the positions the page asks about, in short slices of the
// solver's search, so that a new message is read between two slices; the position followed now
// first, then every other position asked, until all are proven.
//
// Messages from the page:
//   { start: { threads: 1 | 8, slice: milliseconds } }   first of all
//   { follow: "UURD" }                                    the position shown now
//   { review: "UURD", id: n }                             the review of these moves (the latest
//                                                         asked is kept up to date)
// Messages to the page:
//   { state: { threads, busy } }
//   { figure: { moves, low, high, proven, move, line, seconds } }
//   { review: {...}, id: n }                              vantu-solve --review --json's object
"use strict";

let solver = null;       // the solver's functions, once its runtime is up
let slice = 250;         // milliseconds of a position's first slice
// A slice that changed nothing is followed by one twice as long on that position, up to this;
// a later follow() or review() waits at most this long, or for one beam, which a position's
// search runs whole at most once (a second or so). Each slice after a position's first starts
// from the best game found there and gives the proof its whole time, and what the proof walked
// to the end stays in the table: proofs ten moves into a game take the same time in slices as
// in one uninterrupted search (0.99 to 1.01 times, against about 2 times when every slice ran
// the quick game's beam again and gave the proof half of its time).
const longestSlice = 500;
let threads = 1;
let busy = false;
let scheduled = false;
const waiting = [];      // messages come before the runtime is up

// Every position asked: its key (one per position), the moves it was asked with, when it was
// first asked, and the last figure sent for each of its names.
const asked = new Map();   // moves -> { key, since, sent }
const slices = new Map();  // key -> milliseconds of its next slice
const names = new Map();   // key -> [moves...]
let order = [];            // keys, the one to work on first at the front
const proven = new Set();  // keys
let review = null;         // { moves, id, since, keys: Set }

function now() {
  return performance.now() / 1000;
}

function setBusy(value) {
  if (busy !== value) {
    busy = value;
    postMessage({ state: { threads, busy } });
  }
}

// Notes a position asked under the name `moves`; returns its key.
function ask(moves) {
  if (!asked.has(moves)) {
    const key = solver.key(moves);
    asked.set(moves, { key, since: now(), sent: null });
    if (!names.has(key)) {
      names.set(key, []);
    }
    names.get(key).push(moves);
  }
  return asked.get(moves).key;
}

function toFront(keys) {
  const front = new Set(keys);
  order = [...keys, ...order.filter((k) => !front.has(k))];
}

// Sends the figure of `key` under each name it was asked by, where it changed.
function tell(key, figure) {
  let changed = false;
  for (const moves of names.get(key) || []) {
    const entry = asked.get(moves);
    const same = entry.sent && entry.sent.low === figure.low && entry.sent.high === figure.high &&
      entry.sent.line === figure.line;
    if (same) {
      continue;
    }
    entry.sent = figure;
    changed = true;
    postMessage({
      figure: {
        moves,
        low: figure.low,
        high: figure.high,
        proven: figure.proven,
        move: figure.move,
        line: figure.line,
        seconds: now() - entry.since,
      },
    });
  }
  if (figure.proven) {
    proven.add(key);
  }
  return changed;
}

function sendReview() {
  postMessage({ review: JSON.parse(solver.review(review.moves, now() - review.since)), id: review.id });
}

function schedule() {
  if (!scheduled) {
    scheduled = true;
    setTimeout(step, 0);
  }
}

// One slice on the first position not yet proven, then back to the messages.
function step() {
  scheduled = false;
  const key = order.find((k) => !proven.has(k));
  if (key === undefined) {
    setBusy(false);
    return;
  }
  setBusy(true);
  const length = slices.get(key) || slice;
  const figure = JSON.parse(solver.work(names.get(key)[0], length));
  if (tell(key, figure)) {
    slices.set(key, slice);
    if (review && review.keys.has(key)) {
      sendReview();
    }
  } else {
    slices.set(key, Math.min(longestSlice, 2 * length));
  }
  schedule();
}

function handle(message) {
  if (message.follow !== undefined) {
    const key = ask(message.follow);
    toFront([key]);
    tell(key, JSON.parse(solver.figure(message.follow)));
  } else if (message.review !== undefined) {
    const moves = message.review;
    // Its positions from the last to the first, after the one followed: the late ones are
    // quick, and what their proofs learn serves the earlier ones.
    const keys = [];
    for (let i = moves.length; i >= 0; --i) {
      const key = ask(moves.slice(0, i));
      if (!keys.includes(key)) {
        keys.push(key);
      }
    }
    review = { moves, id: message.id, since: now(), keys: new Set(keys) };
    const followed = order.length > 0 && !proven.has(order[0]) ? [order[0]] : [];
    toFront([...followed, ...keys.filter((k) => !followed.includes(k))]);
    sendReview();
  }
  schedule();
}

onmessage = (event) => {
  const message = event.data;
  if (message.start) {
    threads = message.start.threads;
    slice = message.start.slice || slice;
    const script = threads > 1 ? "coach-mt.js" : "coach.js";
    const here = self.location.href;
    self.Module = {
      // The threads' own workers load the solver's script, not this one.
      mainScriptUrlOrBlob: new URL(script, here).href,
      locateFile: (name) => new URL(name, here).href,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onRuntimeInitialized: () => {
        const M = self.Module;
        M._coach_set_threads(threads);
        solver = {
          key: M.cwrap("coach_key", "string", ["string"]),
          figure: M.cwrap("coach_figure", "string", ["string"]),
          work: M.cwrap("coach_work", "string", ["string", "number"]),
          review: M.cwrap("coach_review", "string", ["string", "number"]),
        };
        postMessage({ state: { threads, busy } });
        waiting.splice(0).forEach(handle);
      },
    };
    importScripts(script);
    return;
  }
  if (solver === null) {
    waiting.push(message);
  } else {
    handle(message);
  }
};
