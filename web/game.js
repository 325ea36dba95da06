// The game's page: the link's log replayed, the game's log offered when it ends, and the
// unfinished games of earlier visits.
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

  // ------------------------------------------------------------ the end of a game

  function offerLog(bytes) {
    const download = document.getElementById("download-log");
    download.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    download.textContent = `omovelog.txt (${bytes.length} commands)`;
    document.getElementById("share-link").href = page.linkTo("view.html", bytes, blocks);
    document.getElementById("replay-link").href = page.linkTo("index.html", bytes, blocks);
    document.getElementById("game-over").hidden = false;
    document.getElementById("end-game").disabled = true;
    page.state.over = true;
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
    forget.textContent = "Forget";
    forget.onclick = () => MorvatJournal.forget(record.id).then(() => item.remove());
    item.append(download, " ", view, " ", forget);
    document.getElementById("recovered-list").appendChild(item);
    document.getElementById("recovered").hidden = false;
  }

  async function showUnfinished() {
    try {
      for (const record of await MorvatJournal.unfinished()) {
        listUnfinished(record);
      }
    } catch (error) {
      page.problem(`The unfinished games could not be listed: ${error && error.message}.`);
    }
    page.state.recoveredListed = true;
  }

  // ------------------------------------------------------------ start

  page.checkWebGL();
  page.watchFiles(blocks);
  MorvatJournal.start();
  MorvatJournal.journal.blocks = blocks;
  showUnfinished();
  document.getElementById("end-game").onclick = () => window.Module && window.Module._morvat_end_game();
  page.start("morvat.js", args, files, {
    journal: MorvatJournal.journal,
    onGameOver,
    postRun: [() => (page.state.ready = true)],
  });
})();
