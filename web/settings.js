// The page's own settings, kept by the browser for both pages: how the picture is scaled, how an
// on-screen button held down repeats, and how fast a link's game replays. Each is a <select> of
// the Settings panel (id "setting-NAME"), read at start and kept on every change; a page that
// has no such select keeps the default. The program reads none of them: the page applies them.
"use strict";

const MorvatSettings = (() => {
  const storageKey = "morvat-quob-page";
  const touch = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;

  // name: [default, the values allowed (as the selects give them: text)]. The values of the
  // held buttons are those players of falling-block games use: a first repeat after about a
  // sixth of a second, then 20 or 30 a second.
  const table = {
    // "whole": the largest whole or half scale of device pixels that fits; "fill": the window.
    picture: [touch ? "fill" : "whole", ["whole", "fill"]],
    // The first repeat of a held button, in ms ("0": no repeat), and the repeats a second.
    repeatDelay: ["170", ["0", "300", "230", "170", "120"]],
    repeatRate: ["20", ["10", "20", "30", "60"]],
    // A link's game: "quick" reaches play within half a second, "watch" replays it one command a
    // frame, as the desktop does.
    replay: ["quick", ["quick", "watch"]],
  };

  const values = {};
  const readKept = () => {
    try {
      return JSON.parse(localStorage.getItem(storageKey)) || {};
    } catch {
      return {}; // no storage, or nothing good kept
    }
  };
  const kept = readKept();
  for (const [name, [fallback, allowed]] of Object.entries(table)) {
    values[name] = allowed.includes(kept[name]) ? kept[name] : fallback;
  }
  const followers = [];

  function keep() {
    try {
      localStorage.setItem(storageKey, JSON.stringify(values));
    } catch {
      // no storage: the settings hold for this visit
    }
  }

  function set(name, value) {
    if (!table[name] || !table[name][1].includes(value) || values[name] === value) {
      return;
    }
    values[name] = value;
    keep();
    for (const follow of followers) {
      follow(name, value);
    }
  }

  // Each select shows its setting and changes it.
  for (const name of Object.keys(table)) {
    const select = document.getElementById(`setting-${name}`);
    if (select) {
      select.value = values[name];
      select.addEventListener("change", () => set(name, select.value));
    }
  }

  return {
    touch,
    get: (name) => values[name],
    number: (name) => Number(values[name]),
    set,
    // `follow(name, value)` after every change.
    follow: (follow) => followers.push(follow),
  };
})();
