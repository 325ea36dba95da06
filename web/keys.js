// The game's page's keys of one's own: the Keys dialog, the table kept in the browser, and the
// keys file behind both. The table is the desktop's keys file (keys.conf), read and written by
// the program's own code (MorvatEdge.useKeysText, MorvatEdge.keysText): the page
// keeps that text in localStorage, writes it into the program's files as its keys file before
// the program starts (so the program reads it at start-up as the desktop does), imports and
// exports it as it is. A key pressed in the dialog is named by the program (SDL names a
// browser's key as the game sees it), and given to a command by the keys file's reader.
"use strict";

const MorvatKeys = (() => {
  const storageKey = "morvat-quob-keys";
  // The program's keys file: HOME is emscripten's /home/web_user, XDG_CONFIG_HOME is unset.
  const keysFolder = "/home/web_user/.config/morvat-quob";
  const keysFile = `${keysFolder}/keys.conf`;

  function stored() {
    try {
      return localStorage.getItem(storageKey);
    } catch {
      return null; // no storage: the game's own keys
    }
  }

  // Keeps the table's text; "the game's own keys" is no text at all, so that they stay the
  // game's own in a later version too.
  function keep(text) {
    try {
      if (text === null) {
        localStorage.removeItem(storageKey);
      } else {
        localStorage.setItem(storageKey, text);
      }
    } catch {
      // no storage: the keys hold for this visit
    }
  }

  // Before the program starts: the kept text becomes its keys file.
  function writeKeysFile(FS) {
    const text = stored();
    if (text !== null) {
      FS.mkdirTree(keysFolder);
      FS.writeFile(keysFile, text);
    }
  }

  const edge = MorvatEdge;

  // ------------------------------------------------------------ the dialog

  const dialog = document.getElementById("keys-dialog");
  const rows = document.getElementById("keys-rows");
  const message = document.getElementById("keys-message");
  const exportLink = document.getElementById("keys-export");
  let onChange = () => {};
  let capturing = null; // the command waiting for its key, or null
  const handedOver = new Set(); // keys whose press went to the program: their release goes too

  function say(text) {
    message.textContent = text;
  }

  function showTable() {
    const shown = edge.commands();
    rows.replaceChildren(
      ...shown.map((row) => {
        const line = document.createElement("tr");
        const head = document.createElement("th");
        head.scope = "row";
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.keysCommand = row.command;
        button.textContent = row.command;
        button.setAttribute("aria-pressed", String(capturing === row.command));
        button.addEventListener("click", () => capture(row.command));
        head.append(button);
        const keys = document.createElement("td");
        keys.textContent = row.keys.join(", ") || "none";
        const pads = document.createElement("td");
        pads.textContent = row.pads.join(", ") || "none";
        line.append(head, keys, pads);
        return line;
      }),
    );
    if (exportLink.href) {
      URL.revokeObjectURL(exportLink.href);
    }
    exportLink.href = URL.createObjectURL(new Blob([edge.keysText()], { type: "text/plain" }));
    onChange(shown);
  }

  // After a change that took: kept, shown, and followed by the page's buttons and hint.
  function changed(text) {
    keep(text);
    showTable();
    MorvatPage.state.keysChanges = (MorvatPage.state.keysChanges || 0) + 1;
  }

  function capture(command) {
    capturing = command;
    edge.holdKeys(true); // nothing pressed before counts
    say(`Press the key or pad button for ${command} (Esc cancels).`);
    for (const button of rows.querySelectorAll("button")) {
      button.setAttribute("aria-pressed", String(button.dataset.keysCommand === command));
    }
    requestAnimationFrame(waitForKey);
  }

  function stopCapture(text) {
    capturing = null;
    for (const button of rows.querySelectorAll("button[aria-pressed='true']")) {
      button.setAttribute("aria-pressed", "false");
    }
    say(text);
  }

  // Once a frame while a command waits: the key or pad button the program has seen pressed.
  function waitForKey() {
    if (capturing === null || !dialog.open) {
      return;
    }
    const key = edge.pressedKey();
    if (key === "") {
      requestAnimationFrame(waitForKey);
      return;
    }
    const command = capturing;
    const problem = edge.bindPressedKey(command);
    if (problem !== "") {
      stopCapture(`${key} is not given to ${command}: ${problem}. ${command} keeps its keys.`);
      MorvatPage.state.keysRefused = (MorvatPage.state.keysRefused || 0) + 1;
      return;
    }
    stopCapture(`${command}: ${key}.`);
    changed(edge.keysText());
  }

  // The page's keyboard filter asks this first: while a command waits for its key, the key goes
  // to the program (which names it), and never to the dialog's buttons; Esc cancels and Tab
  // stays the page's, since the page never lets Tab reach the game.
  function handOver(e) {
    if (e.type === "keyup" && handedOver.delete(e.code)) {
      e.preventDefault();
      return true;
    }
    if (capturing === null || e.type !== "keydown") {
      return false;
    }
    e.preventDefault();
    if (e.key === "Escape") {
      stopCapture(`${capturing} keeps its keys.`);
      return false;
    }
    if (e.key === "Tab") {
      say(`Tab moves through the page, so it cannot be a key of the game here: press another key for ${capturing}.`);
      return false;
    }
    handedOver.add(e.code);
    return true;
  }

  function open() {
    edge.holdKeys(true);
    say("");
    showTable();
    dialog.showModal();
    MorvatPage.state.keysOpen = true;
  }

  // The dialog closing gives the game its keys back at once: on Esc (its cancel event) or the
  // Close button, not only on the close event, which may come after the next key.
  function giveKeysBack() {
    if (MorvatPage.state.keysOpen) {
      capturing = null;
      edge.holdKeys(false);
      MorvatPage.state.keysOpen = false;
    }
  }

  // However it closed (Esc, Close, by keyboard or by a click), the keys go back to the picture:
  // the player came to the dialog from the game, and goes back to it.
  function closed() {
    giveKeysBack();
    document.getElementById("canvas").focus({ preventScroll: true });
  }

  async function importFile(file) {
    let text;
    try {
      text = await file.text();
    } catch (error) {
      say(`The file "${file.name}" could not be read (${error && error.message}): the keys stay as they were.`);
      return;
    }
    const problem = edge.useKeysText(text);
    if (problem !== "") {
      say(`The file "${file.name}" is no keys file the game can use (${problem}): the keys stay as they were.`);
      MorvatPage.state.keysRefused = (MorvatPage.state.keysRefused || 0) + 1;
      return;
    }
    say(`The keys of "${file.name}" are in effect.`);
    changed(edge.keysText());
  }

  // Once the program runs: the table it started with, the dialog offered. A kept text that the
  // program refused at start-up (it then has the game's own keys) is said on the page.
  function offer(follow) {
    onChange = follow;
    const refused = MorvatPage.state.lines.find((line) => line.startsWith(`Keys file ${keysFile}`));
    if (refused) {
      MorvatPage.problem(`The keys kept by this browser cannot be used. ${refused}`);
    }
    const openButton = document.getElementById("keys-open");
    openButton.addEventListener("click", open);
    openButton.disabled = false;
    document.getElementById("keys-close").addEventListener("click", () => {
      dialog.close();
      giveKeysBack();
    });
    dialog.addEventListener("cancel", giveKeysBack);
    dialog.addEventListener("close", closed);
    document.getElementById("keys-reset").addEventListener("click", () => {
      edge.useKeysText("");
      stopCapture("The game's own keys are in effect.");
      changed(null);
    });
    document.getElementById("keys-import").addEventListener("change", (e) => {
      const file = e.target.files[0];
      e.target.value = ""; // the same file may be imported again
      if (file) {
        stopCapture("");
        importFile(file);
      }
    });
    showTable();
  }

  return { writeKeysFile, offer, handOver };
})();
