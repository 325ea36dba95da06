// The game's page: the link's log replayed, the on-screen buttons and their keys, the game's
// log offered when it ends, a new game without a reload, what a screen reader says of the game,
// and the unfinished games of earlier visits. The coach (coach.js) is on: the program runs with
// -coach, and the figures it hands over go to MorvatCoach.
"use strict";

(() => {
  const page = MorvatPage;
  const params = page.readLink(["log", "blocks", "fps", ...MorvatPuzzle.linkNames]);
  let blocks = page.readBlocks(params); // a puzzle's own, once the program has read it
  const fps = page.readFps(params);
  const log = page.readLog(params);

  const args = [];
  if (blocks) {
    args.push(`-${blocks}`);
  }
  if (fps) {
    args.push(`-fps=${fps}`);
  }
  args.push(MorvatCoach.option());
  const files = log ? [["imovelog.txt", log]] : [];

  // ------------------------------------------------------------ the buttons and the key hint

  // The list of commands in the order of the page's places: a button for each that has one (its
  // data-command is the command's character), pressing its first key or pad button, and the key
  // hint. From the first paint the list with the game's own keys (commands.js, written by the
  // build from the program's list), then the program's with the keys in effect.
  let placed = [];

  const keyNames = { Left: "\u2190", Right: "\u2192", Up: "\u2191", Down: "\u2193", Escape: "Esc" };
  const shown = (row) => (row.keys.length > 0 ? row.keys.map((k) => keyNames[k] || k).join("/") : "no key");
  // The keys of the commands of one phrase: "Z and X" for two, "0-9" for a run on their own
  // characters' keys, else each command's keys in turn.
  function keysOfPhrase(rows) {
    if (rows.length === 1) {
      return shown(rows[0]);
    }
    if (rows.length === 2) {
      return `${shown(rows[0])} and ${shown(rows[1])}`;
    }
    const onOwnKeys = rows.every((row) => row.keys[0] === row.character);
    return onOwnKeys ? `${rows[0].character}-${rows[rows.length - 1].character}` : rows.map(shown).join(" ");
  }
  // "Keys: A/\u2190 left, ..., Esc ends the game.": the commands with a hint, those of the same
  // hint one after another in one phrase.
  function keyHint() {
    const phrases = [];
    for (const row of placed.filter((r) => r.hint !== "")) {
      const last = phrases[phrases.length - 1];
      if (last && last.hint === row.hint) {
        last.rows.push(row);
      } else {
        phrases.push({ hint: row.hint, rows: [row] });
      }
    }
    return `Keys: ${phrases.map((phrase) => `${keysOfPhrase(phrase.rows)} ${phrase.hint}`).join(", ")}.`;
  }

  // Makes the buttons and the key hint anew from a list of commands (after a change of the keys,
  // too).
  function followKeys(table) {
    placed = [...table].sort((a, b) => a.place - b.place);
    const buttons = placed.filter((row) => row.button !== "none").map((row) => (
      { command: row.character || row.command, id: row.command, keys: row.keys, pads: row.pads, label: row.label,
        name: row.description, main: row.button === "main" }));
    page.makeButtons(buttons, (row) => document.getElementById(row.main ? "pad-main" : "pad-rest"));
    document.getElementById("key-hint").textContent = keyHint();
    MorvatCoach.followKeys(table);
  }

  // A tap on the picture: begin's key (Enter unless the keys say otherwise).
  function pressBegin() {
    const begin = placed.find((row) => row.command === "begin");
    const given = begin ? [...begin.keys, ...begin.pads] : [];
    if (given.length > 0) {
      page.pressKey(given[0]);
    }
  }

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
    MorvatCoach.gameOver(bytes, blocks);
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
    MorvatPuzzle.showResult(bytes);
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
    // A reload now starts afresh too, not with the link's log (a puzzle's again).
    const kept = [page.state.puzzle ? "" : blocks && `blocks=${blocks}`, MorvatPuzzle.param()].filter(Boolean);
    history.replaceState(null, "", kept.length > 0 ? `#${kept.join("&")}` : location.pathname);
    page.state.over = false;
    MorvatEdge.newGame();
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
    const status = MorvatEdge.gameStatus() + MorvatCoach.spoken();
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
  followKeys(MorvatCommands);
  page.offerButtons(document.getElementById("buttons-toggle"), document.documentElement.classList.contains("buttons"));
  page.keepKeysForPicture(MorvatKeys.handOver);
  // The coach's rows count too, but on a narrow screen, where they would take the picture's room:
  // there they come after the buttons, and the page scrolls to them.
  const narrow = matchMedia("(max-width: 600px)");
  page.keepPictureFitted(() => [document.getElementById("pad"), ...(narrow.matches ? [] : [document.getElementById("coach")]),
                                document.getElementById("controls")], document.getElementById("pad"));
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
  MorvatJournal.beforeHide = () => window.Module && window.Module.calledRun && MorvatEdge.takeWaitingKeys();
  MorvatJournal.onTabGone = showUnfinished;
  showUnfinished();
  document.getElementById("end-game").onclick = () => window.Module && MorvatEdge.endGame();
  document.getElementById("new-game").onclick = newGame;
  // A puzzle of the link is read first (the daily list is fetched).
  MorvatPuzzle.prepare(params, args, files).then(() => page.start("morvat.js", args, files, {
    journal: MorvatJournal.journal,
    onGameOver,
    onCoach: MorvatCoach.heard,
    onFrame: sayStatus,
    onSound: MorvatSound.heard,
    preRun: [() => MorvatKeys.writeKeysFile(window.Module.FS)],
    postRun: [MorvatSound.ready, MorvatPuzzle.afterStart, () => {
      blocks = MorvatPuzzle.blocks(blocks);
      MorvatJournal.journal.blocks = blocks;
      MorvatKeys.offer(followKeys);
      page.state.ready = true;
      canvas.focus({ preventScroll: true });
    }],
  }));
})();
