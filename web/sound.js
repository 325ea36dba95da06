// The page's sound: the browser's Web Audio plays the game's own mixer (the program's, asked for
// each block of samples as the browser needs it) from the player's first key, tap or click on (a
// browser lets a page make no sound before one), and the mute button and the volume slider, kept
// in the browser, take effect at once and follow the game's own mute and volume keys.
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
  const running = () => MorvatPage.running();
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

  // ------------------------------------------------------------ Web Audio

  const programRate = 48000; // the mixer's samples a second, one channel
  const blockFrames = 2048; // the browser's block: about 43 ms at 48 kHz
  let context = null;

  // Within the player's first event: the audio context, which a browser starts only then. A
  // context that runs at another rate than the mixer's gets its samples resampled on the way.
  function makeContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      return;
    }
    try {
      context = new Context({ sampleRate: programRate });
    } catch {
      context = new Context();
    }
    if (context.state === "suspended") {
      context.resume().catch(() => {});
    }
  }

  // Each block the browser asks for is the mixer's next samples (silence until the program
  // plays). Linear steps between the mixer's samples where the rates differ.
  function play() {
    const processor = context.createScriptProcessor(blockFrames, 1, 1);
    const step = programRate / context.sampleRate;
    let carried = 0; // where the next output sample falls after `before`, in the mixer's samples
    let before = 0; // the last of the mixer's samples taken
    processor.onaudioprocess = (e) => {
      const out = e.outputBuffer.getChannelData(0);
      if (step === 1) {
        const samples = MorvatEdge.mixSound(out.length);
        for (let i = 0; i < out.length; i++) {
          out[i] = samples[i] / 32768;
        }
        return;
      }
      // The mixer's samples from the one before this block's first: `before`, then `fresh`.
      const reach = carried + out.length * step;
      const taken = Math.floor(reach);
      const fresh = MorvatEdge.mixSound(taken);
      const sample = (k) => (k === 0 ? before : fresh[Math.min(k, taken) - 1]);
      for (let i = 0; i < out.length; i++) {
        const at = carried + i * step;
        const whole = Math.floor(at);
        out[i] = (sample(whole) + (sample(whole + 1) - sample(whole)) * (at - whole)) / 32768;
      }
      before = taken > 0 ? fresh[taken - 1] : before;
      carried = reach - taken;
    };
    processor.connect(context.destination);
  }

  // Within the player's event, when the program runs; else as soon as it does.
  function start() {
    if (started || !gesture || !running() || !context) {
      return;
    }
    started = true;
    MorvatEdge.startSound();
    play();
    MorvatPage.state.soundStarted = true;
  }

  function onGesture() {
    if (!gesture) {
      gesture = true;
      makeContext();
    }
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

  return {
    ready,
    heard,
    settings,
    get context() {
      return context;
    },
  };
})();
