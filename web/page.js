// What the game's page and the viewer's page share: the link's parameters, the message panel,
// opening a log from a file, the canvas, and starting the program.
"use strict";

const MorvatPage = (() => {
  const maxLinkLogChars = 1024 * 1024; // a log= longer than this is refused: open the file instead
  const maxFps = 2147483647;
  const openedLogKey = "morvat-quob-opened-log"; // a file too long for a link, across the reload

  // ------------------------------------------------------------ the page's own state, for tests
  const state = (window.morvatState = { problems: [], lines: [], ready: false });

  // ------------------------------------------------------------ messages

  // A problem with the link, a file or the browser: on the page, and in the console.
  function problem(text) {
    state.problems.push(text);
    console.warn(text);
    const list = document.getElementById("problems");
    const item = document.createElement("li");
    item.textContent = text;
    list.appendChild(item);
    list.hidden = false;
  }

  // The program's standard output: the console and the panel under the canvas.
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

  // ------------------------------------------------------------ the program

  function checkWebGL() {
    const probe = document.createElement("canvas");
    if (!probe.getContext("webgl") && !probe.getContext("experimental-webgl")) {
      problem("This browser gives no WebGL: the picture is drawn without it, more slowly.");
    }
  }

  // Starts the program `script` (morvat.js: the game, or with "-view" the viewer) with its command
  // line and the files it reads; `extra` adds to the Module (hooks the program calls).
  function start(script, args, files, extra) {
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
        ],
        onAbort: (what) => problem(`The program stopped: ${what}. Reload the page.`),
        // The first frame's time since the navigation, and each frame's work when asked for.
        onFrame: (workMs) => {
          if (state.firstFrameMs === undefined) {
            state.firstFrameMs = performance.now();
          }
          if (state.frameWorkMs) {
            state.frameWorkMs.push(workMs);
          }
        },
      },
      extra,
    );
    const tag = document.createElement("script");
    tag.src = script;
    tag.onerror = () => problem(`${script} could not be loaded.`);
    document.body.appendChild(tag);
  }

  // A link edited in the address bar opens anew.
  window.addEventListener("hashchange", () => location.reload());
  window.addEventListener("error", (e) => problem(`Error: ${e.message}`));
  window.addEventListener("unhandledrejection", (e) => problem(`Error: ${e.reason && e.reason.message}`));

  return { state, problem, print, encode, decode, readLink, readBlocks, readFps, readLog, linkTo, openFile,
           watchFiles, checkWebGL, start };
})();
