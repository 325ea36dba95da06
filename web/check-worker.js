// The editor's Check in a worker of its own, so that the page stays responsive while the solver
// searches. The game's program is loaded here for its solver (morvat.js; its main never runs),
// and the check goes a slice at a time: a Stop from the page is heard between two slices, and the
// next one ends the check with what it has.
//
// Messages from the page: {text, cells} (the puzzle without its start, the start's 200 cells)
// begins a check; {stop: true} stops it. To the page: {problem} when it cannot be checked, or a
// {report} after every slice (see MorvatEdge.checkStep), the last one with over: true.
"use strict";

const sliceMs = 50;
let ready = false;
let waiting = null; // a check asked for before the program was ready

self.Module = {
  noInitialRun: true,
  print: () => {},
  printErr: () => {},
  onRuntimeInitialized: () => {
    ready = true;
    if (waiting) {
      begin(waiting);
      waiting = null;
    }
  },
};
importScripts("edge.js", "morvat.js");

function step() {
  const report = MorvatEdge.checkStep(sliceMs);
  postMessage({ report });
  if (!report.over) {
    setTimeout(step, 0); // messages from the page come in between
  }
}

function begin({ text, cells }) {
  const problem = MorvatEdge.checkBegin(text, cells);
  if (problem !== "") {
    postMessage({ problem });
    return;
  }
  step();
}

self.onmessage = (e) => {
  if (e.data.stop) {
    if (ready) {
      MorvatEdge.checkStop();
    }
    return;
  }
  if (!ready) {
    waiting = e.data;
    return;
  }
  begin(e.data);
};
