// The page's settings, kept by the browser for both pages: how the picture is scaled, how an
// on-screen button held down repeats, how fast a link's game replays, and the coach (shown or
// hidden, strict practice and its allowance). Each is a row of the table below, kept under its
// own localStorage key ("morvat-quob-NAME", as JSON), read once at start and written on every
// change, in a try: a browser without storage keeps a setting for the visit. A kept value the
// row's check refuses (an older or a broken one) gives the default. A setting of a <select> of
// the Settings panel (id "setting-NAME") is shown and changed by it; any other the script that
// shows it changes with `set`. The program reads none of them: the page applies them. The sound
// (sound.js) and the keys (keys.js) keep theirs as they always have.
"use strict";

const MorvatSettings = (() => {
  const prefix = "morvat-quob-";
  const touch = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  const oneOf =
    (...allowed) =>
    (value) =>
      allowed.includes(value);
  const maxAllowed = 2147483647; // the program's strict allowance is an int32_t

  // name: [default, the check of a kept or a given value]. The values of the held buttons are
  // those players of falling-block games use: a first repeat after about a sixth of a second,
  // then 20 or 30 a second.
  const table = {
    // "whole": the largest whole or half scale of device pixels that fits; "fill": the window.
    picture: [touch ? "fill" : "whole", oneOf("whole", "fill")],
    // The first repeat of a held button, in ms ("0": no repeat), and the repeats a second.
    "repeat-delay": ["170", oneOf("0", "300", "230", "170", "120")],
    "repeat-rate": ["20", oneOf("10", "20", "30", "60")],
    // A link's game: "quick" reaches play within half a second, "watch" replays it one command a
    // frame, as the desktop does.
    replay: ["quick", oneOf("quick", "watch")],
    // The coach's figures shown under or beside the picture.
    coach: [true, (v) => typeof v === "boolean"],
    // Strict practice: a block that took more than the fewest and `allowed` extra is put back.
    "coach-strict": [
      { on: false, allowed: 0 },
      (v) =>
        !!v && typeof v.on === "boolean" && Number.isInteger(v.allowed) && v.allowed >= 0 && v.allowed <= maxAllowed,
    ],
  };

  const values = {};
  for (const [name, [fallback, valid]] of Object.entries(table)) {
    values[name] = fallback;
    try {
      const text = localStorage.getItem(prefix + name);
      if (text !== null) {
        const read = JSON.parse(text);
        values[name] = valid(read) ? read : fallback;
      }
    } catch {
      // no storage, or nothing good kept: the default
    }
  }
  const followers = [];

  function set(name, value) {
    if (!table[name] || !table[name][1](value) || JSON.stringify(values[name]) === JSON.stringify(value)) {
      return;
    }
    values[name] = value;
    try {
      localStorage.setItem(prefix + name, JSON.stringify(value));
    } catch {
      // no storage: the setting holds for this visit
    }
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
    maxAllowed,
    get: (name) => values[name],
    number: (name) => Number(values[name]),
    set,
    // `follow(name, value)` after every change.
    follow: (follow) => followers.push(follow),
  };
})();
