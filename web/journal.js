// The journal of the game in this tab: its move log, kept in the browser's storage (IndexedDB)
// while it is played, so that a tab closed, reloaded or crashed without Esc loses at most the
// last second. Each tab keeps its own journal under its own name and holds a Web Lock of that
// name while it is open, so another tab never takes a live game for an unfinished one.
"use strict";

const MorvatJournal = (() => {
  const databaseName = "morvat-quob";
  const storeName = "journals";
  const writeIntervalMs = 1000; // the longest a command waits for storage
  const lockPrefix = "morvat-quob-tab-";

  const tab = self.crypto && crypto.randomUUID ? crypto.randomUUID() : `${Date.now()}-${Math.random()}`;
  let database = null; // a promise of the open database, or null without IndexedDB
  let game = null; // {id, blocks, started, bytes, length}: the game being played
  let lastWrite = 0;
  let writing = Promise.resolve();
  let held = Promise.resolve(false); // whether this tab holds its lock

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function openDatabase() {
    const opening = indexedDB.open(databaseName, 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore(storeName, { keyPath: "id" });
    return request(opening);
  }

  async function store(mode) {
    return (await database).transaction(storeName, mode).objectStore(storeName);
  }

  function done(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
  }

  // ------------------------------------------------------------ writing this tab's game

  function write() {
    if (!game || !database || !game.dirty) {
      return writing;
    }
    const record = { id: game.id, tab, blocks: game.blocks, started: game.started, updated: Date.now(),
                     bytes: game.bytes.slice(0, game.length) };
    game.dirty = false;
    lastWrite = performance.now();
    writing = writing.then(async () => {
      const objects = await store("readwrite");
      objects.put(record);
      await done(objects.transaction);
      MorvatPage.state.journalWritten = record.bytes.length;
    }).catch((error) => MorvatPage.problem(`The game's journal could not be kept: ${error && error.message}.`));
    return writing;
  }

  const journal = {
    begin() {
      game = { id: `${tab}-${Date.now()}`, blocks: journal.blocks, started: Date.now(), bytes: new Uint8Array(4096),
               length: 0, dirty: true };
      write();
    },
    cut(length) {
      game.length = Math.min(game.length, length);
      game.dirty = true;
    },
    append(chars) {
      if (game.length + chars.length > game.bytes.length) {
        const larger = new Uint8Array(Math.max(game.bytes.length * 2, game.length + chars.length));
        larger.set(game.bytes.subarray(0, game.length));
        game.bytes = larger;
      }
      game.bytes.set(chars, game.length);
      game.length += chars.length;
      game.dirty = true;
      if (performance.now() - lastWrite >= writeIntervalMs) {
        write();
      }
    },
    // With the move log saved the journal goes; else it stays, for the next visit.
    end(moveLogSaved) {
      if (!game || !database) {
        return;
      }
      const id = game.id;
      if (moveLogSaved) {
        writing = writing.then(async () => (await store("readwrite")).delete(id));
      } else {
        write();
      }
      game = null;
    },
    blocks: undefined,
  };

  // ------------------------------------------------------------ unfinished games of other visits

  async function liveTabs() {
    if (!navigator.locks || !navigator.locks.query) {
      return null;
    }
    const locks = await navigator.locks.query();
    return new Set(locks.held.map((lock) => lock.name));
  }

  // The journals no open tab holds, oldest first.
  async function unfinished() {
    if (!database) {
      return [];
    }
    await held;
    const records = await request((await store("readonly")).getAll());
    const live = await liveTabs();
    // Without Web Locks, a journal written in the last few seconds may be another tab's game.
    const isLive = (r) => r.tab === tab || (live ? live.has(lockPrefix + r.tab) : Date.now() - r.updated < 5000);
    return records.filter((r) => !isLive(r) && r.bytes.length > 0).sort((a, b) => a.started - b.started);
  }

  async function forget(id) {
    const objects = await store("readwrite");
    objects.delete(id);
    await done(objects.transaction);
  }

  // ------------------------------------------------------------ start

  function start() {
    if (!self.indexedDB) {
      MorvatPage.problem("This browser keeps no storage for the page: an unfinished game cannot be recovered.");
      return;
    }
    database = openDatabase();
    database.catch((error) => {
      MorvatPage.problem(`The page's storage cannot be opened (${error && error.message}): ` +
                         "an unfinished game cannot be recovered.");
      database = null;
    });
    if (navigator.locks) {
      held = new Promise((resolve) => {
        navigator.locks.request(lockPrefix + tab, () => {
          resolve(true);
          return new Promise(() => {}); // held until the tab goes
        });
      });
    }
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then((granted) => (MorvatPage.state.persistent = granted), () => {});
    }
    setInterval(() => game && write(), writeIntervalMs);
    document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && write());
    window.addEventListener("pagehide", write);
  }

  return { journal, start, unfinished, forget, tab };
})();
