// The coach's client: the page's one way to the solver in its Web Worker (web/coach/).
//
//   const coach = new VantuCoach({ base: "" });  // folder of coach_worker.js, relative to the page
//   coach.follow("UURD");                        // the position shown now, as the moves played
//   coach.onfigure = (f) => {};                  // every new or better figure of a position asked:
//       { moves, low, high, proven, move: "R" | null, line: "RUUD...", seconds }
//   coach.figure("UURD");                        // its latest figure, or null
//   coach.review("UURD", (review) => {});        // vantu-solve --review --json's object, now and
//                                                // again as figures arrive (the latest review asked)
//   coach.onstate = (s) => {};                   // { threads: 1 | 8, busy }, and `failed`
//                                                // (why) once the worker has failed
//
// Moves are the solver's key letters L, D, R, U from a new game, moves that placed nothing
// included. The worker is the threaded one where the page is cross-origin isolated (and so may
// share memory with its threads), otherwise the one-thread one. Figures are kept for the page's
// life: a position proven once is never searched again.
"use strict";

class VantuCoach {
  constructor(options = {}) {
    const base = options.base || "";
    const isolated = typeof self !== "undefined" && self.crossOriginIsolated === true;
    this.threads = options.threads || (isolated ? 8 : 1);
    this.onfigure = null;
    this.onstate = null;
    this.state = { threads: this.threads, busy: false };
    this._figures = new Map();
    this._reviews = new Map();
    this._reviewId = 0;
    this._worker = new Worker(base + "coach_worker.js");
    this._worker.onmessage = (event) => this._receive(event.data);
    // A worker that failed (its script missing, say) answers nothing more: the state says so.
    this._worker.onerror = (event) => {
      const why = event.message || "the worker failed";
      console.error("coach: " + why);
      this.state = { threads: this.threads, busy: false, failed: why };
      if (this.onstate) {
        this.onstate(this.state);
      }
    };
    this._worker.postMessage({ start: { threads: this.threads, slice: options.slice } });
  }

  follow(moves) {
    this._worker.postMessage({ follow: String(moves) });
  }

  figure(moves) {
    return this._figures.get(String(moves)) || null;
  }

  review(moves, callback) {
    const id = ++this._reviewId;
    // One review is kept up to date: the latest asked.
    this._reviews.clear();
    this._reviews.set(id, callback);
    this._worker.postMessage({ review: String(moves), id });
  }

  _receive(message) {
    if (message.figure) {
      this._figures.set(message.figure.moves, message.figure);
      if (this.onfigure) {
        this.onfigure(message.figure);
      }
    } else if (message.review) {
      const callback = this._reviews.get(message.id);
      if (callback) {
        callback(message.review);
      }
    } else if (message.state) {
      this.state = message.state;
      if (this.onstate) {
        this.onstate(message.state);
      }
    }
  }
}

self.VantuCoach = VantuCoach;
