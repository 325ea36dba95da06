// The viewer's page: the link's log at the link's position, buttons for the viewer's keys, its
// status line as text (readable on a phone), and a share link for the position on screen.
"use strict";

(() => {
  const page = MorvatPage;
  const params = page.readLink(["log", "blocks", "fps", "at"]);
  const blocks = page.readBlocks(params);
  const fps = page.readFps(params);
  let log = page.readLog(params) || new Uint8Array(0); // a branch F opens takes its place

  const args = [];
  if (blocks) {
    args.push(`-${blocks}`);
  }
  if (fps) {
    args.push(`-fps=${fps}`);
  }
  args.push("game.log");
  if (log.length === 0) {
    page.problem("No game in the link: open a move log with the file button, or drop one on the page.");
  }

  // The position asked for: a whole number from 0 to the log's length; the end when not given.
  function startPosition() {
    const value = params.get("at");
    if (value === undefined) {
      return log.length;
    }
    if (/^[0-9]+$/.test(value) && Number(value) <= log.length) {
      return Number(value);
    }
    page.problem(`at=${value.slice(0, 40)} is not a position from 0 to ${log.length}: the viewer opens at the end.`);
    return log.length;
  }

  const shareLink = document.getElementById("share-link");
  const playOnLink = document.getElementById("play-on-link");
  let logLink = page.linkTo("view.html", log, blocks);
  let shown = -1;

  function playOnLinkAt(position) {
    return page.linkTo("index.html", log.subarray(0, position), blocks);
  }

  // The viewer's keys, as SDL names them, each with its button: one table for both.
  const viewKeys = [
    { command: "previous-lock", keys: ["Left"], label: "\u21e4 Lock", name: "Back to the previous lock" },
    { command: "step-back", keys: [","], label: "\u2190 Byte", name: "One byte back" },
    { command: "play", keys: ["Space"], label: "Play / pause", name: "Play / pause" },
    { command: "step-forward", keys: ["."], label: "Byte \u2192", name: "One byte forward" },
    { command: "next-lock", keys: ["Right"], label: "Lock \u21e5", name: "On to the next lock" },
    { command: "start", keys: ["Home"], label: "Start", name: "To the start" },
    { command: "end", keys: ["End"], label: "End", name: "To the end" },
    { command: "slower", keys: ["-"], label: "Slower", name: "Play slower" },
    { command: "faster", keys: ["="], label: "Faster", name: "Play faster" },
    {
      command: "find-clear",
      keys: ["F"],
      label: "Find a perfect clear",
      name: "Find a perfect clear from the position shown (F)",
    },
    {
      command: "show-fewest",
      keys: ["G"],
      label: "Show the fewest",
      name: "Show the fewest commands for the lock shown (G)",
    },
  ];

  // The share link and the status line follow the position on screen.
  const status = document.getElementById("view-status");
  function followPosition() {
    const position = MorvatEdge.viewPosition();
    if (position !== shown) {
      shown = position;
      shareLink.href = `${logLink}&at=${position}`;
      shareLink.textContent = `Link to byte ${position} of ${log.length}`;
      page.state.position = position;
      refreshPlayOnSoon();
    }
    const line = MorvatEdge.viewStatus();
    if (line !== status.textContent) {
      status.textContent = line;
    }
    requestAnimationFrame(followPosition);
  }

  function started() {
    MorvatEdge.viewGoTo(startPosition());
    followPosition();
    page.state.ready = true;
    document.getElementById("canvas").focus({ preventScroll: true });
  }

  page.watchFiles(blocks);
  const pad = document.getElementById("pad");
  page.makeButtons(viewKeys, () => pad);
  page.keepKeysForPicture();
  page.keepPictureFitted(() => [status, pad, document.getElementById("controls")]);
  page.offerFullscreen(document.getElementById("fullscreen"));
  // The play-on link holds the log up to the position: made anew when it is wanted, and at most
  // twice a second while the position moves, so that it always has a target (Tab reaches it).
  const refreshPlayOn = () => (playOnLink.href = playOnLinkAt(shown));
  let playOnDue = null;
  function refreshPlayOnSoon() {
    if (playOnDue === null) {
      playOnDue = setTimeout(
        () => {
          playOnDue = null;
          refreshPlayOn();
        },
        playOnLink.hasAttribute("href") ? 500 : 0,
      );
    }
  }
  playOnLink.addEventListener("pointerenter", refreshPlayOn);
  playOnLink.addEventListener("focus", refreshPlayOn);
  playOnLink.addEventListener("click", refreshPlayOn);
  // F opened a perfect clear as a branch of the log: the links follow the log shown.
  function branchOpened(bytes) {
    log = bytes;
    logLink = page.linkTo("view.html", log, blocks);
    shown = -1;
  }

  // Upright, the game's parts one above the other, as on the game's page; the bar's track is
  // the buttons' and the status line's there.
  page.arrange("portrait");
  document.getElementById("portrait").addEventListener("pointerdown", () => {
    document.getElementById("canvas").focus({ preventScroll: true });
  });
  // The parts show the position, nothing else of the frame: copied when it has moved (or a
  // branch has opened), not every frame.
  let copied = null;
  const copyWhenMoved = () => {
    const at = `${MorvatEdge.viewPosition()} ${log.length}`;
    if (at !== copied) {
      copied = at;
      page.copyPortrait();
    }
  };
  page.start("morvat.js", ["-view", ...args], [["game.log", log]], {
    onFrame: copyWhenMoved,
    postRun: [MorvatSound.ready, started],
    onSound: MorvatSound.heard,
    onPlayOn: (position) => (location.href = playOnLinkAt(position)),
    onBranch: branchOpened,
  });
})();
