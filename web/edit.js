// The puzzle editor: the start's stack and the target drawn cell by cell (a click, a tap, or the
// arrows and Space), the goal and its limits chosen, and Check, which runs the solver in a worker
// of its own (web/check-worker.js, loaded at the first Check): it finds the log that builds the
// start and proves the par, while the page stays responsive and Stop ends it. The puzzle checked
// is then played or shared by its link, index.html#puzzle=... (the puzzle file in base64url).
"use strict";

(() => {
  const page = MorvatPage;
  const width = 10,
    height = 20;
  const colours = {
    I: "#00ffff",
    T: "#ff00ff",
    Z: "#ff0000",
    J: "#0000ff",
    O: "#ffff00",
    L: "#ff7f00",
    S: "#00ff00",
    "#": "#c0c0c0",
    "+": "#505050",
    start: "#909090",
  };
  const named = { "#": "any block", "+": "filled or empty", ".": "empty" };
  const $ = (id) => document.getElementById(id);

  // ------------------------------------------------------------ the grids

  // A grid of 200 buttons, one Tab stop (the cell last moved to); `paint(cell)` is what a press
  // does to a cell's value ('.' for none).
  function makeGrid(container, what, paint) {
    const values = Array(width * height).fill(".");
    const buttons = [];
    let current = 0;
    const show = (i) => {
      const value = values[i];
      const button = buttons[i];
      button.style.background = value === "." ? "" : colours[value] || colours.start;
      button.textContent = value === "+" ? "+" : "";
      button.setAttribute("aria-pressed", String(value !== "."));
      button.setAttribute(
        "aria-label",
        `${what}, row ${Math.floor(i / width) + 1}, column ${(i % width) + 1}: ` +
          `${named[value] || (what === "Start" ? "a cell" : value)}`,
      );
    };
    const moveTo = (i) => {
      buttons[current].tabIndex = -1;
      current = i;
      buttons[i].tabIndex = 0;
      buttons[i].focus();
    };
    for (let i = 0; i < width * height; i++) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "cell";
      button.tabIndex = i === 0 ? 0 : -1;
      button.addEventListener("click", () => {
        values[i] = paint(values[i]);
        show(i);
        if (current !== i) {
          moveTo(i);
        }
      });
      button.addEventListener("keydown", (e) => {
        const x = i % width,
          y = Math.floor(i / width);
        const to = {
          ArrowLeft: x > 0 ? i - 1 : i,
          ArrowRight: x < width - 1 ? i + 1 : i,
          ArrowUp: y > 0 ? i - width : i,
          ArrowDown: y < height - 1 ? i + width : i,
          Home: i - x,
          End: i - x + width - 1,
        }[e.key];
        if (to !== undefined) {
          e.preventDefault();
          moveTo(to);
        }
      });
      buttons.push(button);
      container.appendChild(button);
      show(i);
    }
    return {
      values,
      clear: () =>
        values.forEach((_, i) => {
          values[i] = ".";
          show(i);
        }),
    };
  }

  const start = makeGrid($("start-grid"), "Start", (value) => (value === "." ? "#" : "."));
  const target = makeGrid($("target-grid"), "Target", (value) => {
    const brush = $("brush").value;
    return value === brush ? "." : brush;
  });

  // ------------------------------------------------------------ the puzzle as a file

  function showGoalFields() {
    const goal = $("goal").value;
    $("rows-field").hidden = goal !== "clear";
    $("clears-field").hidden = goal !== "build";
    $("target-section").hidden = goal !== "build";
  }
  $("goal").addEventListener("change", showGoalFields);
  showGoalFields();

  // The lines of a puzzle file, as the program reads them (docs/puzzles.md), without a start:
  // the program makes it from the drawn stack.
  function puzzleText() {
    const lines = ["morvat-quob puzzle 1"];
    const name = $("name").value.trim();
    if (name !== "") {
      lines.push(`name: ${name}`);
    }
    lines.push(`blocks: ${$("blocks").value}`);
    const goal = $("goal").value;
    lines.push(goal === "clear" ? `goal: clear ${$("rows").value}` : `goal: ${goal}`);
    if (goal === "build" && $("clears").checked) {
      lines.push("clears: yes");
    }
    if ($("max-blocks").value !== "") {
      lines.push(`max-blocks: ${$("max-blocks").value}`);
    }
    if (!$("hold").checked) {
      lines.push("hold: no");
    }
    if (!$("up").checked) {
      lines.push("up: no");
    }
    if (goal === "build") {
      lines.push("target:");
      for (let y = 0; y < height; y++) {
        lines.push(target.values.slice(y * width, (y + 1) * width).join(""));
      }
    }
    return `${lines.join("\n")}\n`;
  }

  // ------------------------------------------------------------ Check, in a worker

  let worker = null;
  let started = 0;
  const state = (page.state.editor = { checks: 0, running: false, reports: 0 });

  function say(text) {
    $("check-status").textContent = text;
  }

  function running(on) {
    state.running = on;
    $("check").disabled = on;
    $("stop").disabled = !on;
  }

  function showChecked(text) {
    const bytes = new TextEncoder().encode(text);
    const link = `index.html#puzzle=${page.encode(bytes)}`;
    $("play-link").href = link;
    $("puzzle-text").textContent = text;
    $("checked").hidden = false;
    state.link = link;
    state.text = text;
  }

  function heard(message) {
    if (message.problem !== undefined) {
      running(false);
      say(`It cannot be checked: ${message.problem}.`);
      state.last = message.problem;
      return;
    }
    const report = message.report;
    state.reports++;
    const seconds = ((performance.now() - started) / 1000).toFixed(1);
    if (!report.over) {
      const what = report.phase === "start" ? "Finding a log that builds the start" : "Proving the par";
      say(`${what}: ${report.blocks} blocks, ${report.placements.toLocaleString("en")} placements, ${seconds} s.`);
      return;
    }
    running(false);
    state.last = report.message;
    say(`${report.message.charAt(0).toUpperCase()}${report.message.slice(1)} (${seconds} s).`);
    if (report.puzzle !== "") {
      showChecked(report.puzzle);
    }
  }

  function check() {
    if (!worker) {
      worker = new Worker("check-worker.js");
      worker.onmessage = (e) => heard(e.data);
      worker.onerror = (e) => {
        running(false);
        page.problem(`The solver could not run: ${e.message}.`);
      };
    }
    $("checked").hidden = true;
    state.checks++;
    started = performance.now();
    running(true);
    say("Starting the solver...");
    worker.postMessage({ text: puzzleText(), cells: start.values.join("") });
  }

  $("check").addEventListener("click", check);
  $("stop").addEventListener("click", () => worker && worker.postMessage({ stop: true }));
  $("clear-all").addEventListener("click", () => {
    start.clear();
    target.clear();
  });
  $("copy-link").addEventListener("click", async () => {
    const absolute = new URL($("play-link").getAttribute("href"), location.href).href;
    try {
      await navigator.clipboard.writeText(absolute);
      $("copy-link").textContent = "Copied";
    } catch {
      $("copy-link").textContent = "Copy it from Play it";
    }
  });
  page.state.ready = true;
})();
