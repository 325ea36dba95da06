// The game's page: the link's log replayed, the on-screen buttons and their keys, the game's
// log offered when it ends, a new game without a reload, what a screen reader says of the game,
// and the unfinished games of earlier visits. The coach (coach.js) is on: the program runs with
// -coach, and the figures it hands over go to MorvatCoach.
"use strict";

(() => {
  const page = MorvatPage;
  const params = page.readLink(["log", "blocks", "fps", "replay", ...MorvatPuzzle.linkNames], MorvatPuzzle.bareNames);
  let blocks = page.readBlocks(params); // a puzzle's own, once the program has read it
  const fps = page.readFps(params);
  const log = page.readLog(params);
  const replaySpeed = page.readReplay(params);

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

  // The game's own view of itself (MorvatEdge.gameFigures): the screen, the replay, the panel's
  // figures; before the program runs, the title screen.
  const figures = () =>
    MorvatPage.running()
      ? MorvatEdge.gameFigures()
      : { screen: "title", replaying: false, score: 0, lines: 0, commands: 0, locks: 0 };

  // The drop button: the moves down that lock the block in play, each a press of down's first
  // key (so each is an S of the log, as if pressed), all taken by the next frame.
  const dropRow = {
    command: "drop",
    id: "drop",
    keys: [],
    pads: [],
    label: "\u2913",
    name: "Drop: move down until the block locks",
    action: true,
    main: true,
    repeats: false,
  };
  function drop() {
    const down = placed.find((row) => row.command === "down");
    const key = down && [...down.keys, ...down.pads][0];
    const moves = key ? MorvatEdge.dropMoves() : 0;
    for (let i = 0; i < moves; i++) {
      page.pressKey(key);
    }
    page.state.drops = (page.state.drops || 0) + 1;
  }

  // A button's press: on the title screen any button begins the game (as Enter does); the drop
  // button drops; every other presses its key (false: the plain press).
  function pressButton(row) {
    if (figures().screen === "title") {
      pressBegin();
      return true;
    }
    if (row === dropRow) {
      drop();
      return true;
    }
    return false;
  }

  // Makes the buttons and the key hint anew from a list of commands (after a change of the keys,
  // too). The hint's text is only replaced when it changes: the largest text of the page, it is
  // its first meaningful paint, and a new one would be painted again.
  let followed = "";
  function followKeys(table) {
    const seen = JSON.stringify(table);
    if (seen === followed) {
      return; // the program's list is the first paint's (the game's own keys): nothing to make anew
    }
    followed = seen;
    placed = [...table].sort((a, b) => a.place - b.place);
    const buttons = placed
      .filter((row) => row.button !== "none")
      .map((row) => ({
        command: row.character || row.command,
        id: row.command,
        keys: row.keys,
        pads: row.pads,
        label: row.label,
        name: row.description,
        main: row.button === "main",
        repeats: row.repeats,
      }));
    page.makeButtons(
      [...buttons, dropRow],
      (row) => document.getElementById(row.main ? "pad-main" : "pad-rest"),
      pressButton,
    );
    const hint = document.getElementById("key-hint");
    const text = keyHint();
    if (hint.textContent !== text) {
      hint.textContent = text;
    }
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
  const canvas = document.getElementById("canvas");
  const bestKey = "morvat-quob-best"; // the best score of this browser: {score, lines, commands}

  function keptBest() {
    try {
      const best = JSON.parse(localStorage.getItem(bestKey));
      return best && Number.isInteger(best.score) ? best : null;
    } catch {
      return null;
    }
  }

  // The end's figures, and the best score kept by the page (a new one kept, and said).
  function showFigures(bytes) {
    const { score, lines } = figures();
    const best = keptBest();
    const isBest = bytes.length > 0 && (!best || score > best.score);
    if (isBest) {
      try {
        localStorage.setItem(bestKey, JSON.stringify({ score, lines, commands: bytes.length }));
      } catch {
        // no storage: no best score kept
      }
    }
    document.getElementById("game-over-figures").textContent =
      `Score ${score}, Lines ${lines}, ${bytes.length} commands.`;
    document.getElementById("game-over-best").textContent = isBest
      ? best
        ? `A new best score: the last was ${best.score}.`
        : "Your first score on this browser."
      : `Best score on this browser: ${best ? best.score : 0}.`;
    page.state.endFigures = { score, lines, commands: bytes.length, best: isBest };
  }

  // Copy link: the viewer's link on the clipboard. Share: the system's share sheet where there
  // is one (a phone's), else the clipboard too.
  async function shareLink(how) {
    const link = document.getElementById("share-link").href;
    const said = document.getElementById("share-said");
    try {
      if (how === "share" && navigator.share) {
        await navigator.share({ title: "A game of Morvat Quob", url: link });
        said.textContent = "Shared.";
      } else {
        await navigator.clipboard.writeText(link);
        said.textContent = "The link is on the clipboard.";
      }
    } catch (error) {
      said.textContent = error && error.name === "AbortError" ? "" : `The link could not be copied: select it instead.`;
    }
    page.state.shared = (page.state.shared || 0) + 1;
  }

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
    document.getElementById("share-said").textContent = "";
    showFigures(bytes);
    MorvatCoach.gameOver(bytes, blocks);
    // Beside or under the picture, which keeps the final board, in view, with New game ready
    // for Enter.
    document.getElementById("pad").after(gameOver);
    gameOver.className = "over";
    gameOver.hidden = false;
    document.documentElement.classList.add("over");
    page.refit();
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
    document.documentElement.classList.remove("over");
    document.getElementById("end-game").disabled = false;
    document.getElementById("replay-note").hidden = true;
    // A reload now starts afresh too, not with the link's log (a puzzle's again).
    const kept = [page.state.puzzle ? "" : blocks && `blocks=${blocks}`, MorvatPuzzle.param()].filter(Boolean);
    history.replaceState(null, "", kept.length > 0 ? `#${kept.join("&")}` : location.pathname);
    page.state.over = false;
    MorvatJournal.journal.waitForPlayer = false; // no replay in this one
    page.arrange("whole");
    MorvatEdge.newGame();
    canvas.focus({ preventScroll: true });
  }

  // ------------------------------------------------------------ what a screen reader hears

  // The panel's figures and the last command, said when they change, at most twice a second.
  const spoken = document.getElementById("game-status");
  let lastSaid = 0;
  function sayStatus() {
    if (!MorvatPage.running() || performance.now() - lastSaid < 500) {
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

  // ------------------------------------------------------------ a link's replay

  // The link's game replays when the title is left: quickly (within half a second, at most 30
  // frames, each drawn as the game draws its frame), or one command a frame as the desktop does.
  // Keys pressed meanwhile wait for its end; the journal lists the game as the player's only
  // once the player has added a command.
  const note = document.getElementById("replay-note");
  const quickFrames = 30;
  const replayCommands = () => (replaySpeed === "watch" || !log ? 1 : Math.max(1, Math.ceil(log.length / quickFrames)));
  function sayReplay() {
    const minutes = log.length / 60 / 60;
    const time =
      replaySpeed === "watch"
        ? `It replays one command a frame${minutes >= 1 ? `, about ${Math.round(minutes)} minutes` : ""}`
        : "It replays within half a second";
    note.textContent =
      `This link holds a recorded game of ${log.length} commands: press Enter or tap the picture ` +
      `to start its replay, then play on from where it ends. ${time}; keys pressed during it wait ` +
      "for its end.";
    note.hidden = false;
  }
  let replaying = false; // the frames of the game count until the replay's end (the tests')
  function replayDone() {
    replaying = false;
    page.state.replayDone = true;
    MorvatJournal.journal.playerTakesOver();
    note.hidden = true;
  }

  // ------------------------------------------------------------ start

  if (log && log.length > 0) {
    sayReplay();
    MorvatJournal.journal.waitForPlayer = true;
  }
  page.watchFiles(blocks);
  followKeys(MorvatCommands);
  page.offerButtons(document.getElementById("buttons-toggle"), document.documentElement.classList.contains("buttons"));
  page.offerFullscreen(document.getElementById("fullscreen"));
  page.keepKeysForPicture(MorvatKeys.handOver);
  // The coach's rows count too, but on a narrow screen, where they would take the picture's room:
  // there they come after the buttons, and the page scrolls to them.
  const narrow = matchMedia("(max-width: 600px)");
  page.keepPictureFitted(
    () => [
      document.getElementById("pad"),
      document.getElementById("game-over"),
      document.getElementById("controls"),
      ...(narrow.matches ? [] : [document.getElementById("coach")]),
    ],
    document.getElementById("side"),
  );
  // A tap on the picture is Enter: on the title screen it begins the game; in the game Enter does
  // nothing. The program is kept from the touches themselves, which it has no use for, so that a
  // finger on the picture scrolls the page.
  for (const picture of [canvas, document.getElementById("portrait")]) {
    picture.addEventListener("pointerup", (e) => e.isPrimary && pressBegin());
  }
  document.getElementById("portrait").addEventListener("pointerdown", () => canvas.focus({ preventScroll: true }));
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
    window.addEventListener(type, (e) => e.target === canvas && e.stopPropagation(), { capture: true, passive: true });
  }
  // With touch the title says to tap the picture: a touch screen, or the first finger on the page.
  const promptForTouch = () => MorvatPage.running() && MorvatEdge.useTouchPrompt(true);
  window.addEventListener("pointerdown", (e) => e.pointerType === "touch" && promptForTouch(), { capture: true });
  MorvatJournal.start();
  MorvatJournal.journal.blocks = blocks;
  MorvatJournal.journal.onBegin = () => {
    replaying = MorvatJournal.journal.waitForPlayer;
    page.state.framesInReplay = 0;
    page.arrange("portrait");
  };
  // Keys still in the program's queue when the tab goes reach the journal first.
  MorvatJournal.beforeHide = () => MorvatPage.running() && MorvatEdge.takeWaitingKeys();
  MorvatJournal.onTabGone = showUnfinished;
  showUnfinished();
  document.getElementById("end-game").onclick = () => window.Module && MorvatEdge.endGame();
  document.getElementById("new-game").onclick = newGame;
  document.getElementById("copy-link").onclick = () => shareLink("copy");
  document.getElementById("share").onclick = () => shareLink("share");
  // A game in play is one the page must not reload without the player's word (a new version).
  page.state.inPlay = () => figures().screen === "game" && figures().commands > 0;
  // A puzzle of the link is read first (the daily list is fetched).
  MorvatPuzzle.prepare(params, args, files).then(() =>
    page.start("morvat.js", args, files, {
      journal: MorvatJournal.journal,
      onGameOver,
      onReplayDone: replayDone,
      onCoach: MorvatCoach.heard,
      onFrame: () => {
        page.state.framesInReplay += replaying ? 1 : 0;
        page.copyPortrait();
        sayStatus();
      },
      onSound: MorvatSound.heard,
      preRun: [() => MorvatKeys.writeKeysFile(window.Module.FS)],
      postRun: [
        MorvatSound.ready,
        MorvatPuzzle.afterStart,
        () => {
          blocks = MorvatPuzzle.blocks(blocks);
          MorvatJournal.journal.blocks = blocks;
          MorvatEdge.setReplayCommands(replayCommands());
          if (MorvatSettings.touch) {
            promptForTouch();
          }
          MorvatKeys.offer(followKeys);
          page.state.ready = true;
          canvas.focus({ preventScroll: true });
        },
      ],
    }),
  );
})();
