// What the game's page and the viewer's page share: the link's parameters, the message panel,
// opening a log from a file, the picture fitted to the window, the keys kept for the picture,
// the on-screen buttons, starting the program, and the service worker that keeps the site.
"use strict";

const MorvatPage = (() => {
  const maxLinkLogChars = 1024 * 1024; // a log= longer than this is refused: open the file instead
  const maxFps = 2147483647;
  const openedLogKey = "morvat-quob-opened-log"; // a file too long for a link, across the reload

  // ------------------------------------------------------------ the page's own state, for tests
  const state = (window.morvatState = { problems: [], lines: [], ready: false, frames: 0, presses: 0 });
  // Whether the program's main() has run: the edge's functions may be called.
  const running = () => state.running === true;

  // ------------------------------------------------------------ messages

  // A problem with the link, a file or the browser: on the page, and in the console.
  function problem(text) {
    state.problems.push(text);
    console.warn(text);
    const item = document.createElement("li");
    item.textContent = text;
    document.getElementById("problem-list").appendChild(item);
    document.getElementById("problems").hidden = false;
  }

  // The program's standard output: the console and the "Messages" panel, folded by default.
  function print(line) {
    state.lines.push(line);
    console.log(line);
    const panel = document.getElementById("output");
    panel.textContent += line + "\n";
    panel.scrollTop = panel.scrollHeight;
  }

  // ------------------------------------------------------------ base64url (RFC 4648 section 5)

  function encode(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  // The bytes, or null when `text` is not base64url without padding.
  function decode(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) {
      return null;
    }
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) {
      bytes[i] = binary.charCodeAt(i);
    }
    return encode(bytes) === text ? bytes : null; // no stray bits in the last character
  }

  // ------------------------------------------------------------ the link

  // The parameters after '#', each checked; a wrong one is reported and left out: a name the page
  // does not know, a name without "=" (but those of `bare`, which may stand alone: "#daily"), a
  // name given twice (the first counts). The page's names after "?" (where a server would see
  // them, and the page never reads them) are said too.
  function readLink(known, bare = []) {
    const misplaced = [...new URLSearchParams(location.search).keys()].filter((name) => known.includes(name));
    if (misplaced.length > 0) {
      problem(
        `The link gives ${misplaced.join(", ")} after "?", where the page never reads it: ` +
          `the page's parameters come after "#" (#${misplaced[0]}=...).`,
      );
    }
    const params = new Map();
    for (const part of location.hash.replace(/^#/, "").split("&")) {
      if (part === "") {
        continue;
      }
      const at = part.indexOf("=");
      const name = at < 0 ? part : part.slice(0, at);
      const value = at < 0 ? "" : part.slice(at + 1);
      if (!known.includes(name)) {
        problem(`The link's "${name.slice(0, 40)}" is not one of ${known.join(", ")}: it is left out.`);
      } else if (at < 0 && !bare.includes(name)) {
        problem(`The link's "${name}" has no value (${name}=...): it is left out.`);
      } else if (params.has(name)) {
        problem(`The link gives ${name}= more than once: the first is used.`);
      } else {
        params.set(name, value);
      }
    }
    return params;
  }

  // How a link's game replays: the link's replay=quick or replay=watch, else the page's setting.
  function readReplay(params) {
    const value = params.get("replay");
    if (value === undefined) {
      return MorvatSettings.get("replay");
    }
    if (value === "quick" || value === "watch") {
      return value;
    }
    problem(`replay=${value.slice(0, 40)} is not quick or watch: the game replays as the Replay setting says.`);
    return MorvatSettings.get("replay");
  }

  function readBlocks(params) {
    const value = params.get("blocks");
    if (value === undefined || value === "longboi" || value === "tgirl") {
      return value;
    }
    problem(`blocks=${value.slice(0, 40)} is not longboi or tgirl: the game starts with every block.`);
    return undefined;
  }

  // The frame rate as the game's -fps=N: a whole number from 1 to 2147483647.
  function readFps(params) {
    const value = params.get("fps");
    if (value === undefined) {
      return undefined;
    }
    if (/^[0-9]+$/.test(value) && Number(value) >= 1 && Number(value) <= maxFps) {
      return Number(value);
    }
    problem(`fps=${value.slice(0, 40)} is not a whole number from 1 to ${maxFps}: the rate stays 60.`);
    return undefined;
  }

  function readLog(params) {
    const stashed = sessionStorage.getItem(openedLogKey);
    if (stashed !== null) {
      sessionStorage.removeItem(openedLogKey);
      return decode(stashed);
    }
    const value = params.get("log");
    if (value === undefined) {
      return null;
    }
    if (value.length > maxLinkLogChars) {
      problem(
        `The link's log is ${value.length} characters long, more than a link may carry (${maxLinkLogChars}): ` +
          "open the log file with the file button or drop it on the page instead.",
      );
      return null;
    }
    const bytes = decode(value);
    if (bytes === null) {
      problem("The link's log is not base64url (letters, digits, '-' and '_', no padding): no log is replayed.");
    }
    return bytes;
  }

  // The link of a page for a log: "view.html#log=...&blocks=tgirl&at=12".
  function linkTo(page, bytes, blocks, more) {
    let link = `${page}#log=${encode(bytes)}`;
    if (blocks) {
      link += `&blocks=${blocks}`;
    }
    return link + (more || "");
  }

  // ------------------------------------------------------------ opening a file

  // The page opens a log by going to its own link with it; a log too long for a link goes
  // through the tab's session storage.
  async function openFile(file, blocks) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      problem(`The file "${file && file.name}" could not be read (${error && error.message}): nothing is opened.`);
      return;
    }
    const encoded = encode(bytes);
    if (encoded.length > maxLinkLogChars) {
      sessionStorage.setItem(openedLogKey, encoded);
      location.hash = blocks ? `blocks=${blocks}` : "opened";
    } else {
      location.hash = linkTo("", bytes, blocks).slice(1);
    }
    location.reload();
  }

  function watchFiles(blocks) {
    document.getElementById("file").addEventListener("change", (e) => {
      if (e.target.files.length > 0) {
        openFile(e.target.files[0], blocks);
      }
    });
    window.addEventListener("dragover", (e) => e.preventDefault());
    window.addEventListener("drop", (e) => {
      e.preventDefault();
      const files = e.dataTransfer && e.dataTransfer.files;
      if (!files || files.length === 0) {
        problem("What was dropped is no file: drop a move log file to open it.");
        return;
      }
      openFile(files[0], blocks);
    });
  }

  // ------------------------------------------------------------ the picture in any window

  // The parts of the program's picture (in its pixels) that an upright window shows, each its
  // own copy of the program's pixels, scaled whole: the playfield with its walls on top, then
  // the panel's lines Score to Time and the last command's caption side by side. The numbers
  // are the drawing code's layout of the 1280 x 720 picture (src/draw/: cells of 36 pixels with
  // the playfield at 460, the panel's rows of 24 pixels from row 8, the caption at 880, 45).
  const portraitParts = [
    { name: "field", x: 424, y: 0, width: 432, height: 720 },
    { name: "panel", x: 0, y: 192, width: 336, height: 192 },
    { name: "caption", x: 880, y: 45, width: 400, height: 96 },
  ];
  const portraitGap = 6; // CSS pixels between the parts
  let arrangement = "whole"; // what the page shows now: "whole", or "portrait" in a game
  let portraitShown = false; // whether the window stands upright enough for it

  // The scale (CSS pixels a picture pixel) for `fill`, the largest that fits: with the setting
  // "whole", the largest whole or half number of device pixels at or under it.
  function settledScale(fill, ratio) {
    if (MorvatSettings.get("picture") === "whole") {
      const steps = Math.floor(fill * ratio * 2) / 2;
      if (steps >= 0.5) {
        return steps / ratio;
      }
    }
    return fill;
  }

  // The room the picture has: the width of its area, and the height of the window under the
  // top of the picture, less what must show below it (with "fill"; "whole" lets the page scroll
  // to it). `keepInView` are the elements under the picture; `beside` the one right of it.
  function pictureRoom(keepInView, beside) {
    const stage = document.getElementById("stage");
    const area = stage.parentElement;
    const shows = (e) => e && !e.hidden && e.offsetParent !== null;
    const side = shows(beside) && getComputedStyle(area).flexDirection === "row" ? beside : null;
    const besideWidth = side ? side.offsetWidth + 8 : 0;
    const whole = MorvatSettings.get("picture") === "whole";
    stage.style.marginTop = "0px";
    // How far under the picture the last of them ends, its margin too: the same at any size of
    // the picture, since they follow it.
    const stageBottom = stage.getBoundingClientRect().bottom;
    const ends = keepInView
      .filter((e) => shows(e) && !(side && side.contains(e)))
      .map((e) => e.getBoundingClientRect().bottom + parseFloat(getComputedStyle(e).marginBottom) - stageBottom);
    const below = whole ? 0 : Math.max(0, ...ends);
    const top = stage.getBoundingClientRect().top + window.scrollY;
    const slack = whole ? 0 : 4;
    // The width of the picture's area and of the page's margins beside it (the picture may take
    // them), less what is beside it; the page always keeps its scroll bar's place, so that a
    // picture that makes the page scroll never makes itself smaller.
    const margin = whole ? parseFloat(getComputedStyle(document.body).paddingLeft) : 0;
    const width = area.clientWidth + 2 * margin - besideWidth;
    return { area, margin, width, height: Math.max(120, window.innerHeight - top - below - slack) };
  }

  // The whole picture, crisp, in its own proportions to the device pixel.
  function fitWhole(canvas, room, ratio) {
    const fill = Math.min(room.width / canvas.width, room.height / canvas.height);
    let deviceWidth;
    if (MorvatSettings.get("picture") === "whole" && fill * ratio >= 0.5) {
      deviceWidth = (canvas.width * Math.floor(fill * ratio * 2)) / 2;
    } else {
      // A width that keeps the proportions exact (1280 x 720 in steps of 16 x 9).
      const step = canvas.width * 9 === canvas.height * 16 ? 16 : 1;
      deviceWidth = Math.max(step, Math.floor((canvas.width * fill * ratio) / step) * step);
    }
    const deviceHeight = Math.round((deviceWidth * canvas.height) / canvas.width);
    canvas.style.setProperty("width", `${deviceWidth / ratio}px`, "important");
    canvas.style.setProperty("height", `${deviceHeight / ratio}px`, "important");
    return deviceWidth / ratio;
  }

  // The upright arrangement: the playfield's scale, and the row's below it (never larger).
  function fitPortrait(room, ratio) {
    const [field, panel, caption] = portraitParts;
    const rowFill = (room.width - portraitGap) / (panel.width + caption.width);
    const rowScale = settledScale(rowFill, ratio);
    const fieldFill = Math.min(
      room.width / field.width,
      (room.height - portraitGap - panel.height * rowScale) / field.height,
    );
    const fieldScale = settledScale(Math.max(fieldFill, 0.1), ratio);
    const scaleOf = {
      field: fieldScale,
      panel: Math.min(rowScale, fieldScale),
      caption: Math.min(rowScale, fieldScale),
    };
    for (const part of portraitParts) {
      const copy = document.getElementById(`portrait-${part.name}`);
      const scale = scaleOf[part.name];
      copy.style.width = `${Math.round(part.width * scale * ratio) / ratio}px`;
      copy.style.height = `${Math.round(part.height * scale * ratio) / ratio}px`;
    }
    state.portraitScale = fieldScale;
    return Math.max(field.width * fieldScale, (panel.width + caption.width) * scaleOf.panel + portraitGap);
  }

  // Fits the picture to its room (see docs/browser.md: "Any window") and places it on whole
  // device pixels, centred.
  function fitPicture(keepInView, beside) {
    const canvas = document.getElementById("canvas");
    const stage = document.getElementById("stage");
    const ratio = window.devicePixelRatio || 1;
    portraitShown =
      arrangement === "portrait" && window.innerHeight > window.innerWidth * 1.2 && window.innerWidth < 760;
    stage.classList.toggle("portrait", portraitShown);
    document.getElementById("portrait").hidden = !portraitShown;
    if (portraitShown) {
      canvas.style.setProperty("width", "1px", "important");
      canvas.style.setProperty("height", "1px", "important");
    }
    const room = pictureRoom(keepInView, beside);
    const width = portraitShown ? fitPortrait(room, ratio) : fitWhole(canvas, room, ratio);
    canvas.classList.toggle("scaled", !portraitShown && width < canvas.width);
    // Centred in the room, on a whole device pixel.
    const areaLeft = room.area.getBoundingClientRect().left + window.scrollX;
    const roomLeft = areaLeft - room.margin;
    const left = Math.round((roomLeft + Math.max(0, room.width - width) / 2) * ratio) / ratio - areaLeft;
    stage.style.marginLeft = `${left}px`;
    const stageTop = stage.getBoundingClientRect().top + window.scrollY;
    stage.style.marginTop = `${(Math.ceil(stageTop * ratio) - stageTop * ratio) / ratio}px`;
    state.pictureWidth = width;
    state.portrait = portraitShown;
    if (portraitShown) {
      copyPortrait();
    }
  }

  // After each of the program's frames, while the window stands upright in a game: the parts'
  // pixels, copied from the program's canvas as it has just drawn them.
  function copyPortrait() {
    if (!portraitShown) {
      return;
    }
    const canvas = document.getElementById("canvas");
    for (const part of portraitParts) {
      const copy = document.getElementById(`portrait-${part.name}`);
      if (copy.width !== part.width) {
        copy.width = part.width;
        copy.height = part.height;
      }
      copy.getContext("2d").drawImage(canvas, part.x, part.y, part.width, part.height, 0, 0, part.width, part.height);
    }
  }

  let refit = () => {};
  let refitNow = () => {};

  // Fits the picture now and whenever the window, the page around it or the settings change.
  function keepPictureFitted(keepInView, beside) {
    let queued = false;
    const fit = () => {
      if (!queued) {
        queued = true;
        requestAnimationFrame(() => {
          queued = false;
          fitPicture(keepInView(), beside);
        });
      }
    };
    fitPicture(keepInView(), beside);
    window.addEventListener("resize", fit);
    document.addEventListener("fullscreenchange", fit);
    MorvatSettings.follow((name) => name === "picture" && fit());
    const watched = new ResizeObserver(fit);
    // The stage too: a new arrangement changes what is above the elements below it.
    for (const element of [
      document.querySelector("header"),
      document.getElementById("problems"),
      document.getElementById("new-version"),
      document.getElementById("replay-note"),
      document.getElementById("stage"),
      ...keepInView(),
    ]) {
      if (element) {
        watched.observe(element);
      }
    }
    refit = fit;
    refitNow = () => fitPicture(keepInView(), beside);
    return fit;
  }

  // "whole" (the picture as the desktop shows it) or "portrait" (the game's parts, in an
  // upright window), laid out at once: a page that is arranged as it loads (the viewer's) paints
  // its first frame arranged, and nothing under the picture moves after it.
  function arrange(kind) {
    if (kind !== arrangement) {
      arrangement = kind;
      refitNow();
    }
  }

  // ------------------------------------------------------------ fullscreen

  // The fullscreen button: the picture, the buttons and the few controls of a game on the whole
  // screen, and back. Where the browser gives no fullscreen to a page (a phone's Safari), the
  // page fills its window the same way.
  function offerFullscreen(button) {
    const root = document.documentElement;
    const show = (on) => {
      root.classList.toggle("fullscreen", on);
      button.setAttribute("aria-pressed", String(on));
      button.textContent = on ? "Leave fullscreen" : "Fullscreen";
      refit();
    };
    document.addEventListener("fullscreenchange", () => show(!!document.fullscreenElement));
    button.addEventListener("click", async () => {
      const on = !root.classList.contains("fullscreen");
      try {
        if (on && root.requestFullscreen) {
          await root.requestFullscreen({ navigationUI: "hide" });
        } else if (!on && document.fullscreenElement) {
          await document.exitFullscreen();
        }
      } catch {
        // refused: the page fills the window instead
      }
      show(on);
      document.getElementById("canvas").focus({ preventScroll: true });
    });
  }

  // ------------------------------------------------------------ keys for the picture only

  // The program hears the keyboard through the window. Keys go to it only while the picture or
  // the page itself has the focus: on a button, a link or a field they do what they do there
  // (Enter and Space press a button, Tab moves on), and the program never sees them. Tab is the
  // page's everywhere. A key whose press was kept from the program has its release kept too, so
  // that Enter on a button never reaches the title screen as a released Enter. `handOver`, when
  // given, is asked first: a key it takes goes to the program wherever the focus is (the Keys
  // dialog learns a key from the program that way).
  function keepKeysForPicture(handOver = () => false) {
    const canvas = document.getElementById("canvas");
    const kept = new Set();
    const pictureHasKeys = () => {
      const focused = document.activeElement;
      if (document.querySelector("dialog[open]")) {
        return false; // a dialog has the page, even with the focus on nothing in it
      }
      return !focused || focused === canvas || focused === document.body || focused === document.documentElement;
    };
    window.addEventListener(
      "keydown",
      (e) => {
        if (handOver(e)) {
          return;
        }
        if (e.key === "Tab" || !pictureHasKeys()) {
          kept.add(e.code);
          e.stopImmediatePropagation();
        }
      },
      true,
    );
    window.addEventListener(
      "keypress",
      (e) => {
        if (!pictureHasKeys()) {
          e.stopImmediatePropagation();
        }
      },
      true,
    );
    window.addEventListener(
      "keyup",
      (e) => {
        if (handOver(e)) {
          return;
        }
        if (kept.delete(e.code)) {
          e.stopImmediatePropagation();
        }
      },
      true,
    );
    // The wheel scrolls the page: the program has no use for it, and would cancel it.
    window.addEventListener("wheel", (e) => e.target === canvas && e.stopPropagation(), {
      capture: true,
      passive: true,
    });
    // A click on the picture gives it the keys (the program cancels the click's own focus).
    canvas.addEventListener("pointerdown", () => canvas.focus({ preventScroll: true }));
  }

  // ------------------------------------------------------------ on-screen buttons

  // Presses the key that SDL names `key` ("Left", "A", "Return", ...), or the pad button "pad:a",
  // in the program: a tap is the key's press and release, taken by the next frame like the
  // keyboard's.
  function pressKey(key) {
    if (running()) {
      MorvatEdge.pressKey(key);
    }
  }

  // One <button> for each row of `table` ({command, id, keys, pads, label, name, repeats}; id if
  // any) in the container of that row's `row`: a tap or a click presses the row's first key, or
  // without keys its first pad button (`pads`, if any), or does what `press(row, key)` does when
  // given (false from it: the plain press). A row with neither is off, as its command is: its
  // button is disabled. A row that `repeats`, held down, presses again after the setting's delay
  // and then at its rate, each press a key press of its own. A tap gives the keys back to the
  // picture; a button pressed from the keyboard keeps the focus, so that Tab goes on from it.
  function makeButtons(table, containerOf, press = () => false) {
    const canvas = document.getElementById("canvas");
    for (const container of new Set(table.map((row) => containerOf(row)))) {
      container.replaceChildren();
    }
    for (const row of table) {
      const button = document.createElement("button");
      button.type = "button";
      button.dataset.command = row.command;
      if (row.id) {
        button.id = row.id;
      }
      button.textContent = row.label;
      const given = [...row.keys, ...(row.pads || [])];
      button.title = `${row.name} (${given.length > 0 ? given.join(", ") : "no key: give it one with Keys"})`;
      button.setAttribute("aria-label", row.name);
      button.disabled = given.length === 0 && !row.action;
      const once = () => {
        if (!press(row, given[0])) {
          pressKey(given[0]);
        }
        state.presses++;
      };
      holdToRepeat(button, once, row.repeats);
      // The keyboard's Enter or Space on the button (a click with no pointer).
      button.addEventListener("click", (e) => e.detail === 0 && !button.pointerPressed && once());
      containerOf(row).appendChild(button);
    }
    canvas.dataset.buttons = String(table.length);
  }

  // A finger or the mouse on `button`: one press at once, then, for a button that repeats and
  // while it is held, presses after the setting's delay and at its rate. Lifted, cancelled or
  // moved off, it stops. The picture gets the keys back.
  function holdToRepeat(button, once, repeats) {
    let timer = null;
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = null;
    };
    button.addEventListener("pointerdown", (e) => {
      if (!e.isPrimary || e.button !== 0 || button.disabled) {
        return;
      }
      e.preventDefault(); // no focus on the button, no text selection, no long-press menu
      button.pointerPressed = true;
      stop();
      once();
      const delay = MorvatSettings.number("repeat-delay");
      if (repeats && delay > 0) {
        timer = setTimeout(() => {
          timer = setInterval(once, 1000 / MorvatSettings.number("repeat-rate"));
        }, delay);
      }
      document.getElementById("canvas").focus({ preventScroll: true });
    });
    for (const type of ["pointerup", "pointercancel", "pointerleave"]) {
      button.addEventListener(type, () => {
        stop();
        setTimeout(() => (button.pointerPressed = false), 0); // after the click that follows
      });
    }
    button.addEventListener("contextmenu", (e) => e.preventDefault());
  }

  // The "Buttons" switch shows and hides the on-screen buttons (shown at start on a touch screen).
  function offerButtons(toggle, shown) {
    const show = (on) => {
      document.documentElement.classList.toggle("buttons", on);
      toggle.setAttribute("aria-pressed", String(on));
    };
    show(shown);
    toggle.addEventListener("click", () => show(!document.documentElement.classList.contains("buttons")));
    // A finger on the page brings the buttons, whatever the screen said of itself.
    window.addEventListener("pointerdown", (e) => e.pointerType === "touch" && show(true), { once: true });
  }

  // ------------------------------------------------------------ the program

  // The picture as the program has just drawn it, as a PNG data URL, after the next frame (for
  // the tests of an engine whose screenshots may catch a canvas half drawn).
  const snapshotsWanted = [];
  state.snapshot = () => new Promise((resolve) => snapshotsWanted.push(resolve));

  let programRuns = () => {};
  const programStarted = new Promise((resolve) => (programRuns = resolve));

  // Once the program has made its renderer: the canvas holds SDL's WebGL context, or, in a
  // browser without WebGL, the 2D context of SDL's software renderer. (Asking the canvas costs
  // nothing; a probe canvas of our own would make a second WebGL context at start.)
  function checkWebGL() {
    const canvas = document.getElementById("canvas");
    if (!canvas.getContext("webgl") && !canvas.getContext("experimental-webgl")) {
      problem("This browser gives no WebGL: the picture is drawn without it, more slowly.");
    }
  }

  // Starts the program `script` (morvat.js: the game, or with "-view" the viewer) with its command
  // line and the files it reads; `extra` adds to the Module (hooks the program calls, as edge.js
  // names them; its preRun and postRun run after the page's own).
  function start(script, args, files, extra) {
    for (const name of Object.keys(extra)) {
      if (!MorvatEdge.hooks.includes(name) && name !== "preRun" && name !== "postRun") {
        throw new Error(`${name} is no hook of the program (see edge.js)`);
      }
    }
    const { onFrame: frameHook, preRun: morePreRun = [], ...hooks } = extra;
    const canvas = document.getElementById("canvas");
    canvas.addEventListener("webglcontextlost", (e) => {
      problem("The browser took the picture's WebGL context away: reload the page.");
      e.preventDefault();
    });
    window.Module = Object.assign(
      {
        canvas,
        arguments: args,
        print,
        printErr: (line) => console.warn(line),
        preRun: [
          () => {
            for (const [name, bytes] of files) {
              window.Module.FS.writeFile(name, bytes);
            }
          },
          ...morePreRun,
        ],
        onAbort: (what) => problem(`The program stopped: ${what}. Reload the page.`),
        // The first frame's time since the navigation, and each frame's work when asked for.
        onFrame: (workMs) => {
          state.frames++;
          if (state.firstFrameMs === undefined) {
            state.firstFrameMs = performance.now();
          }
          if (state.frameWorkMs) {
            state.frameWorkMs.push(workMs);
          }
          for (const resolve of snapshotsWanted.splice(0)) {
            resolve(canvas.toDataURL("image/png"));
          }
          if (frameHook) {
            frameHook(workMs);
          }
        },
      },
      // The program's main() runs in a task of its own, after the one that made the program (a
      // phone's processor is busy for a while with each), and the page's work once it runs in a
      // third: no long task for the page's first seconds.
      {
        ...hooks,
        noInitialRun: true,
        postRun: [
          () =>
            setTimeout(() => {
              window.Module.callMain(args);
              state.running = true;
              setTimeout(() => {
                for (const after of [checkWebGL, ...(hooks.postRun || []), () => programRuns()]) {
                  after();
                }
              }, 0);
            }, 0),
        ],
      },
    );
    // After the page's first paint: what it says is on the screen before the program's download
    // (morvat.js, then its morvat.wasm) takes the network.
    const load = () => {
      const tag = document.createElement("script");
      tag.src = script;
      tag.onerror = () => problem(`${script} could not be loaded.`);
      document.body.appendChild(tag);
    };
    requestAnimationFrame(() => setTimeout(load, 0));
  }

  // ------------------------------------------------------------ the site kept for offline play

  // The service worker keeps the site; when a new build has been fetched, the page says so and
  // offers a reload, which lets the new build take over. A game in play is never reloaded
  // without the player's word: the button asks first, and a new build that another tab brought
  // in leaves this page as it is until the player reloads. The page asks for a new build as it
  // loads, when it is shown again, and every five minutes while it stays open.
  function keepSiteOffline() {
    if (!navigator.serviceWorker || !window.isSecureContext) {
      return;
    }
    const note = document.getElementById("new-version");
    const take = document.getElementById("new-version-take");
    const later = document.getElementById("new-version-later");
    const say = (text) => (document.getElementById("new-version-text").textContent = text);
    const inPlay = () => !!(state.inPlay && state.inPlay());
    let asked = false;
    let taking = false; // the player took the new build: its take-over reloads this page
    const offerNewVersion = (worker) => {
      note.hidden = false;
      state.newVersion = true;
      take.onclick = () => {
        if (inPlay() && !asked) {
          asked = true;
          say(
            "A game is in play: the new version starts on the title screen, and this game is kept under " +
              "Unfinished games. Reload now?",
          );
          take.textContent = "Reload now";
          later.hidden = false;
          state.newVersionAsked = true;
          return;
        }
        taking = true;
        worker.postMessage("take-over");
      };
    };
    later.onclick = () => {
      note.hidden = true;
      asked = false;
    };
    let reloading = false;
    const hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (reloading || (!hadController && !taking)) {
        return; // the first visit's worker taking charge of the page
      }
      if (inPlay() && !asked) {
        note.hidden = false;
        take.textContent = "Reload to use it";
        take.onclick = () => location.reload();
        say("A new version of the game has taken over in another tab; this page plays on as it is until you reload.");
        return;
      }
      reloading = true;
      location.reload();
    });
    // Once the page has loaded and the program runs (it has fetched its files): the worker's
    // first install then finds every file the page fetched in the browser's cache.
    const loaded = new Promise((resolve) => window.addEventListener("load", resolve));
    Promise.all([loaded, programStarted]).then(async () => {
      try {
        const registration = await navigator.serviceWorker.register("service-worker.js");
        // A new build, fetched when this page or an earlier one asked: waiting, or still coming.
        const follow = (worker) =>
          worker &&
          worker.addEventListener("statechange", () => {
            if (worker.state === "installed" && navigator.serviceWorker.controller) {
              offerNewVersion(worker);
            }
          });
        if (registration.waiting && navigator.serviceWorker.controller) {
          offerNewVersion(registration.waiting);
        }
        follow(registration.installing);
        registration.addEventListener("updatefound", () => follow(registration.installing));
        const check = () => registration.update().catch(() => {}); // offline: nothing new
        document.addEventListener("visibilitychange", () => document.visibilityState === "visible" && check());
        setInterval(check, 5 * 60 * 1000);
        await navigator.serviceWorker.ready;
        state.offlineReady = true;
      } catch (error) {
        console.warn(`The site is not kept for offline play: ${error && error.message}`);
      }
    });
  }

  // A link edited in the address bar opens anew.
  window.addEventListener("hashchange", () => location.reload());
  window.addEventListener("error", (e) => problem(`Error: ${e.message}`));
  window.addEventListener("unhandledrejection", (e) => problem(`Error: ${e.reason && e.reason.message}`));

  keepSiteOffline();

  return {
    state,
    running,
    problem,
    print,
    encode,
    decode,
    readLink,
    readBlocks,
    readFps,
    readLog,
    readReplay,
    linkTo,
    openFile,
    watchFiles,
    start,
    keepPictureFitted,
    arrange,
    copyPortrait,
    offerFullscreen,
    refit: () => refit(),
    keepKeysForPicture,
    pressKey,
    makeButtons,
    offerButtons,
  };
})();
