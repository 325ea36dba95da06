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

  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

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

  // The parameters after '#', each checked; a wrong one is reported and left out.
  function readLink(known) {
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
        continue;
      }
      params.set(name, value);
    }
    return params;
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
      problem(`The link's log is ${value.length} characters long, more than a link may carry (${maxLinkLogChars}): ` +
              "open the log file with the file button or drop it on the page instead.");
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

  // The largest size of the picture that leaves the page's controls in view: never larger than
  // its own pixels (1:1), else scaled down, crisp, to whole device pixels in the picture's own
  // proportions, and placed on whole device pixels. `keepInView` are the elements under the
  // picture that must show too; `beside` the one that sits right of it, if any.
  function fitPicture(keepInView, beside) {
    const canvas = document.getElementById("canvas");
    const stage = document.getElementById("stage");
    const area = stage.parentElement;
    const ratio = window.devicePixelRatio || 1;
    const shows = (e) => e && !e.hidden && e.offsetParent !== null;
    const side = shows(beside) && getComputedStyle(area).flexDirection === "row" ? beside : null;
    const besideWidth = side ? side.offsetWidth + 8 : 0;
    const below = keepInView.filter((e) => shows(e) && e !== side).reduce((sum, e) => sum + e.offsetHeight + 6, 0);
    stage.style.marginTop = "0px";
    const top = stage.getBoundingClientRect().top + window.scrollY;
    const roomWidth = area.clientWidth - besideWidth;
    const roomHeight = Math.max(120, window.innerHeight - top - below - 4);
    const scale = Math.min(1, roomWidth / canvas.width, roomHeight / canvas.height);
    // Device pixels: a width that keeps the proportions exact (1280 x 720 in steps of 16 x 9).
    const step = canvas.width * 9 === canvas.height * 16 ? 16 : 1;
    const deviceWidth = scale === 1 ? canvas.width * ratio
      : Math.max(step, Math.floor((canvas.width * scale * ratio) / step) * step);
    const deviceHeight = Math.round((deviceWidth * canvas.height) / canvas.width);
    const width = deviceWidth / ratio;
    canvas.style.setProperty("width", `${width}px`, "important");
    canvas.style.setProperty("height", `${deviceHeight / ratio}px`, "important");
    canvas.classList.toggle("scaled", scale < 1);
    // Centred in the room, on a whole device pixel.
    const areaLeft = area.getBoundingClientRect().left + window.scrollX;
    const left = Math.round((areaLeft + Math.max(0, roomWidth - width) / 2) * ratio) / ratio - areaLeft;
    stage.style.marginLeft = `${left}px`;
    const stageTop = stage.getBoundingClientRect().top + window.scrollY;
    stage.style.marginTop = `${(Math.ceil(stageTop * ratio) - stageTop * ratio) / ratio}px`;
    state.pictureWidth = width;
  }

  // Fits the picture now and whenever the window or the page around it changes.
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
    const watched = new ResizeObserver(fit);
    for (const element of [document.querySelector("header"), document.getElementById("problems"), ...keepInView()]) {
      if (element) {
        watched.observe(element);
      }
    }
    return fit;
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
    window.addEventListener("keydown", (e) => {
      if (handOver(e)) {
        return;
      }
      if (e.key === "Tab" || !pictureHasKeys()) {
        kept.add(e.code);
        e.stopImmediatePropagation();
      }
    }, true);
    window.addEventListener("keypress", (e) => {
      if (!pictureHasKeys()) {
        e.stopImmediatePropagation();
      }
    }, true);
    window.addEventListener("keyup", (e) => {
      if (handOver(e)) {
        return;
      }
      if (kept.delete(e.code)) {
        e.stopImmediatePropagation();
      }
    }, true);
    // The wheel scrolls the page: the program has no use for it, and would cancel it.
    window.addEventListener("wheel", (e) => e.target === canvas && e.stopPropagation(), { capture: true, passive: true });
    // A click on the picture gives it the keys (the program cancels the click's own focus).
    canvas.addEventListener("pointerdown", () => canvas.focus({ preventScroll: true }));
  }

  // ------------------------------------------------------------ on-screen buttons

  // Presses the key that SDL names `key` ("Left", "A", "Return", ...), or the pad button "pad:a",
  // in the program: a tap is the key's press and release, taken by the next frame like the
  // keyboard's.
  function pressKey(key) {
    if (window.Module && window.Module.calledRun) {
      MorvatEdge.pressKey(key);
    }
  }

  // One <button> for each row of `table` ({command, id, keys, pads, label, name}; id if any) in the container of
  // that row's `row`: a tap or a click presses the row's first key, or without keys its first pad
  // button (`pads`, if any). A row with neither is off, as its command is: its button is disabled.
  // A tap gives the keys back to the picture; a button pressed from the keyboard keeps the
  // focus, so that Tab goes on from it.
  function makeButtons(table, containerOf) {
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
      button.disabled = given.length === 0;
      button.addEventListener("click", (e) => {
        pressKey(given[0]);
        state.presses++;
        if (e.detail > 0) {
          canvas.focus({ preventScroll: true });
        }
      });
      containerOf(row).appendChild(button);
    }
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
          if (frameHook) {
            frameHook(workMs);
          }
        },
      },
      { ...hooks, postRun: [checkWebGL, ...(hooks.postRun || [])] },
    );
    const tag = document.createElement("script");
    tag.src = script;
    tag.onerror = () => problem(`${script} could not be loaded.`);
    document.body.appendChild(tag);
  }

  // ------------------------------------------------------------ the site kept for offline play

  // The service worker keeps the site; when a new build has been fetched, the page says so and
  // offers a reload, which lets the new build take over.
  function keepSiteOffline() {
    if (!navigator.serviceWorker || !window.isSecureContext) {
      return;
    }
    const offerNewVersion = (worker) => {
      const note = document.getElementById("new-version");
      note.hidden = false;
      state.newVersion = true;
      note.querySelector("button").onclick = () => worker.postMessage("take-over");
    };
    let reloading = false;
    const hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (hadController && !reloading) {
        reloading = true;
        location.reload();
      }
    });
    // After the load, when the page is idle: the files it fetches never compete with the first frames.
    const whenIdle = (f) => (window.requestIdleCallback ? requestIdleCallback(f, { timeout: 3000 }) : setTimeout(f, 500));
    window.addEventListener("load", () => whenIdle(async () => {
      try {
        const registration = await navigator.serviceWorker.register("service-worker.js");
        // A new build, fetched when this page or an earlier one asked: waiting, or still coming.
        const follow = (worker) => worker && worker.addEventListener("statechange", () => {
          if (worker.state === "installed" && navigator.serviceWorker.controller) {
            offerNewVersion(worker);
          }
        });
        if (registration.waiting && navigator.serviceWorker.controller) {
          offerNewVersion(registration.waiting);
        }
        follow(registration.installing);
        registration.addEventListener("updatefound", () => follow(registration.installing));
        await navigator.serviceWorker.ready;
        state.offlineReady = true;
      } catch (error) {
        console.warn(`The site is not kept for offline play: ${error && error.message}`);
      }
    }));
  }

  // A link edited in the address bar opens anew.
  window.addEventListener("hashchange", () => location.reload());
  window.addEventListener("error", (e) => problem(`Error: ${e.message}`));
  window.addEventListener("unhandledrejection", (e) => problem(`Error: ${e.reason && e.reason.message}`));

  keepSiteOffline();

  return { state, problem, print, encode, decode, readLink, readBlocks, readFps, readLog, linkTo, openFile,
           watchFiles, start, keepPictureFitted, keepKeysForPicture, pressKey, makeButtons,
           offerButtons };
})();
