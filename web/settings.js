// The page's settings kept in the browser, one localStorage key each ("morvat-quob-NAME"), read
// once at start and written on every change, in a try: a browser without storage keeps a setting
// for the visit. A setting is its default and a check of a kept value; what the check refuses
// (an older or a broken value) gives the default. The sound (sound.js) and the keys (keys.js)
// keep theirs as they always have; a new setting of the page starts here.
"use strict";

const MorvatSettings = (() => {
  const prefix = "morvat-quob-";

  // The setting `name`: { value, set(value) }; `valid(value)` says whether a kept value can be used.
  function kept(name, fallback, valid) {
    let value = fallback;
    try {
      const text = localStorage.getItem(prefix + name);
      if (text !== null) {
        const read = JSON.parse(text);
        value = valid(read) ? read : fallback;
      }
    } catch {
      // no storage, or nothing good kept: the default
    }
    return {
      get value() {
        return value;
      },
      set(next) {
        value = next;
        try {
          localStorage.setItem(prefix + name, JSON.stringify(next));
        } catch {
          // no storage: the setting holds for this visit
        }
      },
    };
  }

  return { kept };
})();
