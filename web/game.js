// The game's page: the link's log replayed, the on-screen buttons and their keys, the game's
// log offered when it ends, a new game without a reload, what a screen reader says of the game,
// and the unfinished games of earlier visits.
"use strict";

(() => {
  const page = MorvatPage;
  const params = page.readLink(["log", "blocks", "fps"]);
  const blocks = page.readBlocks(params);
  const fps = page.readFps(params);
  const log = page.readLog(params);

  const args = [];
  if (blocks) {
    args.push(`-${blocks}`);
  }
  if (fps) {
    args.push(`-fps=${fps}`);
  }
  const files = log ? [["imovelog.txt", log]] : [];

  // ------------------------------------------------------------ the keys of the commands

  // Every command of the game's key table: its character (the button's data-command), the keys
  // and pad buttons that give it as the keys file names them (the game's own until the program
  // says which are in effect; a button presses the first), and its button. The key hint and the
  // buttons are made from this one table.
  const commands = [
    { command: "A", keys: ["A", "Left"], label: "\u2190", name: "Move left", main: true },
    { command: "D", keys: ["D", "Right"], label: "\u2192", name: "Move right", main: true },
    { command: "W", keys: ["W", "Up"], label: "\u2191", name: "Move up", main: true },
    { command: "S", keys: ["S", "Down"], label: "\u2193", name: "Move down, lock when blocked", main: true },
    { command: "Z", keys: ["Z"], label: "\u21ba", name: "Turn counter-clockwise", main: true },
    { command: "X", keys: ["X"], label: "\u21bb", name: "Turn clockwise", main: true },
    { command: "C", keys: ["C"], label: "Hold", name: "Hold", main: true },
    ..."0123456789".split("").map((digit) => ({ command: digit, keys: [digit], label: digit, name: `Slot ${digit}` })),
    { command: "I", keys: ["I"], label: "Save", name: "Save into the slot" },
    { command: "P", keys: ["P"], label: "Load", name: "Load from the slot" },
    { command: "[", keys: ["["], label: "[", name: "Marker: loop begins" },
    { command: "]", keys: ["]"], label: "]", name: "Marker: loop ends" },
    { command: "q", keys: ["Q"], label: "Filled", name: "Filled playfield" },
    { command: "e", keys: ["E"], label: "Outlined", name: "Outlined playfield" },
  ];
  // The loops' own commands, which have no button: a tap on the picture is begin's key.
  const loopCommands = { "end-game": { keys: ["Escape"], pads: [] }, begin: { keys: ["Return"], pads: [] } };

  const keyNames = { Left: "\u2190", Right: "\u2192", Up: "\u2191", Down: "\u2193", Escape: "Esc" };
  function keyHint() {
    const shown = (row) => (row.keys.length > 0 ? row.keys.map((k) => keyNames[k] || k).join("/") : "no key");
    const keysOf = (command) => shown(commands.find((c) => c.command === command));
    const slots = commands.filter((c) => /[0-9]/.test(c.command));
    const slotKeys = slots.every((c) => c.keys[0] === c.command) ? "0-9" : slots.map(shown).join(" ");
    return `Keys: ${keysOf("A")} left, ${keysOf("D")} right, ${keysOf("W")} up, ${keysOf("S")} down, ` +
           `${keysOf("Z")} and ${keysOf("X")} turn, ${keysOf("C")} holds, ${slotKeys} slot, ${keysOf("I")} saves, ` +
           `${keysOf("P")} loads, ${shown(loopCommands["end-game"])} ends the game.`;
  }

  // Makes the buttons and the key hint anew from the table (after a change of its keys, too).
  function showCommands() {
    page.makeButtons(commands, (row) => document.getElementById(row.main ? "pad-main" : "pad-rest"));
    document.getElementById("key-hint").textContent = keyHint();
  }

  // The keys in effect, from the program ([{command, character, keys, pads}]: the keys file's name
  // of each command, and its character, "" for the loops' own).
  function followKeys(table) {
    for (const row of table) {
      const button = commands.find((c) => c.command === row.character) || loopCommands[row.command];
      if (button) {
        button.keys = row.keys;
        button.pads = row.pads;
      }
    }
    showCommands();
  }

  // A tap on the picture: begin's key (Enter unless the keys say otherwise).
  function pressBegin() {
    const begin = [...loopCommands.begin.keys, ...loopCommands.begin.pads];
    if (begin.length > 0) {
      page.pressKey(begin[0]);
    }
  }
  window.MorvatGame = { commands, showCommands };

  // ------------------------------------------------------------ the end of a game

  const gameOver = document.getElementById("game-over");
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("canvas");

  function offerLog(bytes) {
    const download = document.getElementById("download-log");
    if (download.href) {
      URL.revokeObjectURL(download.href); // the game before: its log goes when the next one ends
    }
    download.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    download.textContent = `omovelog.txt (${bytes.length} commands)`;
    document.getElementById("share-link").href = page.linkTo("view.html", bytes, blocks);
    document.getElementById("replay-link").href = page.linkTo("index.html", bytes, blocks);
    document.getElementById("game-over-title").textContent = "Game over";
    document.getElementById("game-over-summary").textContent = `The game has ended after ${bytes.length} commands.`;
    // Over the picture, in view, with New game ready for Enter.
    stage.appendChild(gameOver);
    gameOver.className = "over";
    gameOver.hidden = false;
    gameOver.scrollIntoView({ block: "nearest" });
    document.getElementById("end-game").disabled = true;
    document.getElementById("new-game").focus({ preventScroll: true });
    page.state.over = true;
    page.state.games = (page.state.games || 0) + 1;
  }

  function onGameOver() {
    let bytes;
    try {
      bytes = window.Module.FS.readFile("omovelog.txt");
    } catch (error) {
      page.problem(`The game's log could not be read back: ${error && error.message}.`);
      return;
    }
    offerLog(bytes);
  }

  // The title screen again, then a game without a replay; the last game's log stays offered
  // under the controls until this one ends.
  function newGame() {
    if (!page.state.over) {
      return;
    }
    document.getElementById("game-over-title").textContent = "The last game";
    gameOver.className = "kept";
    document.getElementById("controls").after(gameOver);
    document.getElementById("end-game").disabled = false;
    document.getElementById("replay-note").hidden = true;
    // A reload now starts afresh too, not with the link's log.
    history.replaceState(null, "", blocks ? `#blocks=${blocks}` : location.pathname);
    page.state.over = false;
    window.Module._morvat_new_game();
    canvas.focus({ preventScroll: true });
  }

  // ------------------------------------------------------------ what a screen reader hears

  // The panel's figures and the last command, said when they change, at most twice a second.
  const spoken = document.getElementById("game-status");
  let lastSaid = 0;
  function sayStatus() {
    if (!window.Module.calledRun || performance.now() - lastSaid < 500) {
      return;
    }
    const status = window.Module.UTF8ToString(window.Module._morvat_game_status());
    if (status !== spoken.textContent) {
      spoken.textContent = status;
      lastSaid = performance.now();
    }
  }

  // ------------------------------------------------------------ unfinished games

  function listUnfinished(record) {
    const item = document.createElement("li");
    const stamp = new Date(record.started).toISOString().slice(0, 19).replace("T", " ");
    const download = document.createElement("a");
    download.className = "recovered-log";
    download.download = `recovered-movelog-${stamp.replace(/[-: ]/g, "")}.txt`;
    download.href = URL.createObjectURL(new Blob([record.bytes], { type: "application/octet-stream" }));
    download.textContent = `Game of ${stamp} UTC, ${record.bytes.length} commands`;
    const view = document.createElement("a");
    view.className = "recovered-view";
    view.href = page.linkTo("view.html", record.bytes, record.blocks);
    view.textContent = "view it";
    const forget = document.createElement("button");
    forget.type = "button";
    forget.textContent = "Forget";
    forget.onclick = () => MorvatJournal.forget(record.id).then(() => item.remove());
    item.append(download, " ", view, " ", forget);
    return item;
  }

  // The list, made anew each time: at start, and whenever another tab's game stops being live.
  async function showUnfinished() {
    try {
      const items = (await MorvatJournal.unfinished()).map(listUnfinished);
      for (const old of document.querySelectorAll("#recovered-list a.recovered-log")) {
        URL.revokeObjectURL(old.href);
      }
      document.getElementById("recovered-list").replaceChildren(...items);
      document.getElementById("recovered").hidden = items.length === 0;
    } catch (error) {
      page.problem(`The unfinished games could not be listed: ${error && error.message}.`);
    }
    page.state.recoveredListed = true;
  }

  // ------------------------------------------------------------ start

  if (log && log.length > 0) {
    const note = document.getElementById("replay-note");
    note.textContent = `This link holds a recorded game of ${log.length} commands: press Enter or tap the picture ` +
                       "to start its replay, then play on from where it ends.";
    note.hidden = false;
  }
  page.watchFiles(blocks);
  showCommands();
  page.offerButtons(document.getElementById("buttons-toggle"), document.documentElement.classList.contains("buttons"));
  page.keepKeysForPicture(MorvatKeys.handOver);
  page.keepPictureFitted(() => [document.getElementById("pad"), document.getElementById("controls")],
                         document.getElementById("pad"));
  // A tap on the picture is Enter: on the title screen it begins the game; in the game Enter does
  // nothing. The program is kept from the touches themselves, which it has no use for, so that a
  // finger on the picture scrolls the page.
  canvas.addEventListener("pointerup", (e) => e.isPrimary && pressBegin());
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    window.addEventListener(type, (e) => e.target === canvas && e.stopPropagation(), { capture: true, passive: true });
  }
  MorvatJournal.start();
  MorvatJournal.journal.blocks = blocks;
  MorvatJournal.journal.onBegin = () => (document.getElementById("replay-note").hidden = true);
  // Keys still in the program's queue when the tab goes reach the journal first.
  MorvatJournal.beforeHide = () => window.Module && window.Module.calledRun && window.Module._morvat_take_waiting_keys();
  MorvatJournal.onTabGone = showUnfinished;
  showUnfinished();
  document.getElementById("end-game").onclick = () => window.Module && window.Module._morvat_end_game();
  document.getElementById("new-game").onclick = newGame;
  page.start("morvat.js", args, files, {
    journal: MorvatJournal.journal,
    onGameOver,
    onFrame: sayStatus,
    onSound: MorvatSound.heard,
    preRun: [() => MorvatKeys.writeKeysFile(window.Module.FS)],
    postRun: [MorvatSound.ready, () => {
      MorvatKeys.offer(followKeys);
      page.state.ready = true;
      canvas.focus({ preventScroll: true });
    }],
  });
})();
