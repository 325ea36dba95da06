// The journal of the game in this tab: its move log, kept in the browser's storage while it is
// played, so that a tab closed, reloaded or crashed without Esc loses nothing. The commands reach
// the page at once; IndexedDB gets them at least once a second, and when the tab is hidden or
// closed the page also writes them, synchronously, to localStorage (an asynchronous write may
// never land then). The next visit merges the two. Each tab keeps its own journal under its own
// name and holds a Web Lock of that name while it is open, so another tab never takes a live
// game for an unfinished one; when that lock goes, the other tabs list the game at once.
"use strict";

const MorvatJournal = (() => {
  const databaseName = "morvat-quob";
  const storeName = "journals";
  const writeIntervalMs = 1000; // the longest a command waits for IndexedDB
  const lockPrefix = "morvat-quob-tab-";
  const stashPrefix = "morvat-quob-unsaved-"; // localStorage: a journal written as the tab went
  const channelName = "morvat-quob-tabs";

  const tab = self.crypto && crypto.randomUUID ? crypto.randomUUID() : `${Date.now()}-${Math.random()}`;
  let database = null; // a promise of the open database, or null without IndexedDB
  // The game being played: {id, blocks, started, bytes, length, version (one more for every
  // change, so the newer of two copies wins), asked (the version last handed to IndexedDB),
  // stored (the version IndexedDB is known to have: its write has completed), stashed (the
  // version localStorage has, or 0), replayed (the link's replay, if any, is over), players
  // (the player has added a command since: only then is the game kept)}.
  let game = null;
  let lastWrite = 0;
  let writing = Promise.resolve();
  let held = Promise.resolve(false); // whether this tab holds its lock
  const watched = new Set(); // the other tabs whose lock this tab waits for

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

  async function put(record) {
    const objects = await store("readwrite");
    objects.put(record);
    await done(objects.transaction);
  }

  function gameRecord() {
    return {
      id: game.id,
      tab,
      blocks: game.blocks,
      started: game.started,
      updated: Date.now(),
      version: game.version,
      bytes: game.bytes.slice(0, game.length),
    };
  }

  // ------------------------------------------------------------ writing this tab's game

  function dropStash(id) {
    try {
      localStorage.removeItem(stashPrefix + id);
    } catch {
      // no localStorage: nothing was stashed
    }
  }

  function write() {
    if (!game || !game.players || !database || game.asked === game.version) {
      return writing;
    }
    const record = gameRecord();
    const written = game;
    written.asked = record.version;
    lastWrite = performance.now();
    writing = writing
      .then(async () => {
        await put(record);
        written.stored = Math.max(written.stored, record.version);
        MorvatPage.state.journalWritten = record.bytes.length;
        // IndexedDB has caught up with what the tab wrote as it was hidden.
        if (written.stashed && written.stashed <= record.version) {
          written.stashed = 0;
          dropStash(record.id);
        }
      })
      .catch((error) => MorvatPage.problem(`The game's journal could not be kept: ${error && error.message}.`));
    return writing;
  }

  // The tab is hidden or going: the keys not yet taken, then the whole journal, synchronously.
  function writeBeforeHiding() {
    try {
      if (api.beforeHide) {
        api.beforeHide();
      }
    } catch (error) {
      console.warn(`The keys waiting as the tab went could not be taken: ${error && error.message}`);
    }
    if (!game || !game.players || game.stored === game.version || game.stashed === game.version) {
      return;
    }
    const record = gameRecord();
    try {
      localStorage.setItem(
        stashPrefix + record.id,
        JSON.stringify({ ...record, bytes: MorvatPage.encode(record.bytes) }),
      );
      game.stashed = record.version;
      MorvatPage.state.journalStashed = record.bytes.length;
    } catch (error) {
      console.warn(`The game's journal could not be stashed: ${error && error.message}`);
    }
    write(); // and IndexedDB too, should it land
  }

  const journal = {
    begin() {
      game = {
        id: `${tab}-${Date.now()}`,
        blocks: journal.blocks,
        started: Date.now(),
        bytes: new Uint8Array(4096),
        length: 0,
        version: 1,
        asked: 0,
        stored: 0,
        stashed: 0,
        players: !journal.waitForPlayer,
        replayed: !journal.waitForPlayer,
      };
      write();
      channel && channel.postMessage({ tab });
      if (journal.onBegin) {
        journal.onBegin();
      }
    },
    cut(length) {
      game.length = Math.min(game.length, length);
      game.version++;
      game.players = game.players || game.replayed;
    },
    append(chars) {
      if (game.length + chars.length > game.bytes.length) {
        const larger = new Uint8Array(Math.max(game.bytes.length * 2, game.length + chars.length));
        larger.set(game.bytes.subarray(0, game.length));
        game.bytes = larger;
      }
      game.bytes.set(chars, game.length);
      game.length += chars.length;
      game.version++;
      game.players = game.players || game.replayed;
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
        dropStash(id);
        writing = writing.then(async () => (await store("readwrite")).delete(id));
      } else {
        write();
      }
      game = null;
    },
    // The link's game has been replayed: from the player's first command on, the game is the
    // player's, kept and listed as an unfinished game. (Before, a reload would list a copy of
    // someone else's game, cut where the replay stood.)
    playerTakesOver() {
      if (game) {
        game.replayed = true;
      }
    },
    blocks: undefined,
    waitForPlayer: false, // the game starts with a link's replay: not the player's until then
    onBegin: null,
  };

  // ------------------------------------------------------------ unfinished games of other visits

  async function liveTabs() {
    if (!navigator.locks || !navigator.locks.query) {
      return null;
    }
    const locks = await navigator.locks.query();
    return new Set(locks.held.map((lock) => lock.name));
  }

  // The journals that tabs wrote to localStorage as they went, each taken into IndexedDB where it
  // is newer than what IndexedDB has (the tab's last asynchronous write may not have landed),
  // then dropped. Those of live tabs stay.
  async function mergeStashes(records, isLive) {
    let names;
    try {
      names = Object.keys(localStorage).filter((name) => name.startsWith(stashPrefix));
    } catch {
      return;
    }
    for (const name of names) {
      let stash;
      try {
        stash = JSON.parse(localStorage.getItem(name));
        stash.bytes = MorvatPage.decode(stash.bytes);
      } catch {
        stash = null;
      }
      if (stash && isLive(stash)) {
        continue;
      }
      if (stash && stash.bytes) {
        const index = records.findIndex((r) => r.id === stash.id);
        if (index < 0 || (records[index].version || 0) < stash.version) {
          await put(stash);
          records.splice(index < 0 ? records.length : index, index < 0 ? 0 : 1, stash);
        }
      }
      localStorage.removeItem(name);
    }
  }

  // Waits for the lock of each other live tab; when one goes (closed, reloaded, crashed), its
  // game is unfinished and the page lists the games again.
  function watchTab(otherTab) {
    if (!navigator.locks || otherTab === tab || watched.has(otherTab)) {
      return;
    }
    watched.add(otherTab);
    // Taken and given back at once: the list is made once this tab holds it no more.
    navigator.locks
      .request(lockPrefix + otherTab, () => {})
      .then(() => {
        watched.delete(otherTab);
        if (api.onTabGone) {
          api.onTabGone();
        }
      });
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
    await mergeStashes(records, isLive);
    if (live) {
      for (const name of live) {
        if (name.startsWith(lockPrefix)) {
          watchTab(name.slice(lockPrefix.length));
        }
      }
    }
    return records.filter((r) => !isLive(r) && r.bytes.length > 0).sort((a, b) => a.started - b.started);
  }

  async function forget(id) {
    const objects = await store("readwrite");
    objects.delete(id);
    await done(objects.transaction);
  }

  // ------------------------------------------------------------ start

  // Tabs opened later say so here, for the others to watch their locks.
  const channel = self.BroadcastChannel ? new BroadcastChannel(channelName) : null;

  function start() {
    if (!self.indexedDB) {
      MorvatPage.problem("This browser keeps no storage for the page: an unfinished game cannot be recovered.");
      return;
    }
    database = openDatabase();
    database.catch((error) => {
      MorvatPage.problem(
        `The page's storage cannot be opened (${error && error.message}): ` + "an unfinished game cannot be recovered.",
      );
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
    if (channel) {
      channel.onmessage = (e) => e.data && typeof e.data.tab === "string" && watchTab(e.data.tab);
      held.then(() => channel.postMessage({ tab }));
    }
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(
        (granted) => (MorvatPage.state.persistent = granted),
        () => {},
      );
    }
    setInterval(() => game && write(), writeIntervalMs);
    document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && writeBeforeHiding());
    window.addEventListener("pagehide", writeBeforeHiding);
  }

  const api = { journal, start, unfinished, forget, tab, beforeHide: null, onTabGone: null };
  return api;
})();
