// The page's sound: SDL's browser audio plays the program's sounds from the player's first key,
// tap or click on (a browser lets a page make no sound before one), and the mute button and the
// volume slider, kept in the browser, take effect at once and follow the game's own mute and
// volume keys.
"use strict";

const MorvatSound = (() => {
  const storageKey = "morvat-quob-sound";
  const settings = { volume: 50, muted: false };
  try {
    const kept = JSON.parse(localStorage.getItem(storageKey));
    if (kept && Number.isInteger(kept.volume) && kept.volume >= 0 && kept.volume <= 100) {
      settings.volume = kept.volume;
      settings.muted = kept.muted === true;
    }
  } catch {
    // no storage, or nothing good kept: the defaults
  }

  const mute = document.getElementById("mute");
  const volume = document.getElementById("volume");
  const running = () => window.Module && window.Module.calledRun;
  let gesture = false; // the player has pressed, tapped or clicked
  let started = false; // the program's sound device is open

  function show() {
    mute.setAttribute("aria-pressed", String(settings.muted));
    volume.value = String(settings.volume);
  }

  function keep() {
    try {
      localStorage.setItem(storageKey, JSON.stringify(settings));
    } catch {
      // no storage: the setting holds for this visit
    }
  }

  function tellProgram() {
    if (running()) {
      MorvatEdge.setSound(settings.volume, settings.muted);
    }
  }

  function change(level, muted) {
    settings.volume = level;
    settings.muted = muted;
    show();
    keep();
    tellProgram();
  }

  // Within the player's event, when the program runs; else as soon as it does.
  function start() {
    if (started || !gesture || !running()) {
      return;
    }
    started = true;
    MorvatEdge.startSound();
    MorvatPage.state.soundStarted = true;
  }

  function onGesture() {
    gesture = true;
    start();
  }

  // Before the page's own key filter (game.js and view.js add it later), which keeps some keys
  // from the program: any key is the player's.
  for (const type of ["keydown", "pointerdown"]) {
    window.addEventListener(type, onGesture, { capture: true });
  }
  mute.addEventListener("click", () => change(settings.volume, !settings.muted));
  // A change of volume is to be heard, as the volume keys do.
  volume.addEventListener("input", () => change(Number(volume.value), false));
  show();

  // The program has started: it takes the settings, and its sound starts if the player already
  // gave the page a key.
  function ready() {
    tellProgram();
    start();
  }

  // The program's mute and volume keys changed the sound (Module.onSound).
  function heard(level, muted) {
    settings.volume = level;
    settings.muted = muted;
    show();
    keep();
  }

  return { ready, heard, settings };
})();
