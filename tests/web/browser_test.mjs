// The game and the viewer as web pages, in Debian's headless chromium: links that replay the
// recorded games, the logs the pages offer, their pixels against morvat-replay's pictures, real
// keys, the viewer's positions and share links, unfinished games recovered from the browser's
// storage, two tabs at once, bad input, a phone's taps, any window, the keyboard's focus, a new
// game, the site offline, a perfect clear found with F, keys of one's own in the Keys dialog, a
// gamepad, axe-core's accessibility checks, and the coach (coach_test.mjs).
// Every wait is on the page's state or its lines.
//
//   node tests/web/browser_test.mjs SITE_DIR MORVAT_REPLAY DATA_DIR [NAME_PART]
//
// MORVAT_AXE names axe-core's axe.min.js (tools/web-test.sh installs the pinned version).
import { Browser } from "./cdp.mjs";
import { FirefoxBrowser, WebKitBrowser } from "./webdriver.mjs";
import { readPng, differences } from "./png.mjs";
import { serveSite } from "./serve.mjs";
import { registerPuzzleTests } from "./puzzle_test.mjs";
import { coachTests } from "./coach_test.mjs";
import { execFileSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";

const [siteDir, replayBin, dataDir, only] = process.argv.slice(2);
const axeScript = process.env.MORVAT_AXE;
const scratch = mkdtempSync(join(tmpdir(), "morvat-web-test-"));

// ------------------------------------------------------------ the recorded games and the checker

function recordedGames() {
  return readdirSync(dataDir)
    .filter((f) => f.endsWith(".log"))
    .sort()
    .map((f) => {
      const name = f.replace(/\.log$/, "");
      const options = existsSync(join(dataDir, `${name}.options`))
        ? readFileSync(join(dataDir, `${name}.options`), "utf8")
            .trim()
            .split(/\s+/)
            .filter(Boolean)
        : [];
      const blocks = options.includes("-tgirl") ? "tgirl" : options.includes("-longboi") ? "longboi" : undefined;
      return { name, bytes: readFileSync(join(dataDir, f)), options, blocks };
    });
}

function replay(args) {
  return execFileSync(replayBin, args, { encoding: "latin1", stdio: ["ignore", "pipe", "pipe"] });
}

// morvat-replay's picture of position `at` of `game`.
function pictureAt(game, at) {
  const log = join(scratch, `${game.name}.log`);
  const png = join(scratch, `${game.name}-${at}.png`);
  writeFileSync(log, game.bytes);
  replay([...game.options, "-at", String(at), "-png", png, log]);
  return readPng(readFileSync(png));
}

// The positions just after each lock (morvat-replay -pieces: the byte of each lock's S).
function lockPositions(game) {
  const log = join(scratch, `${game.name}.log`);
  writeFileSync(log, game.bytes);
  return replay([...game.options, "-pieces", log])
    .trim()
    .split("\n")
    .slice(1)
    .map((l) => Number(l.split("\t")[0]) + 1);
}

const encode = (bytes) => Buffer.from(bytes).toString("base64url");
const link = (page, game, more = "") =>
  `${page}#log=${encode(game.bytes)}${game.blocks ? `&blocks=${game.blocks}` : ""}${more}`;

// ------------------------------------------------------------ checks

function check(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

function sameBytes(got, want, what) {
  const a = Buffer.from(got),
    b = Buffer.from(want);
  check(
    a.equals(b),
    `${what}: ${a.length} bytes "${a.toString("latin1").slice(0, 60)}...", ` +
      `want ${b.length} bytes "${b.toString("latin1").slice(0, 60)}..."`,
  );
}

// The bytes behind a link of the page (a Blob's address).
async function linkedBytes(page, selector) {
  const base64 = await page.eval(`(async () => {
    const response = await fetch(document.querySelector(${JSON.stringify(selector)}).href);
    const bytes = new Uint8Array(await response.arrayBuffer());
    let text = ""; for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text); })()`);
  return Buffer.from(base64, "base64");
}

// The game's screen regions that the log decides: the playfield with its walls, the panel's
// lines Score to Combo, and the caption right of the playfield. The rainbow title, the time and
// the square depend on the frame.
const field = { block: 36, x: 460 };
const gameRegions = [
  ["playfield", { x: field.x - field.block, y: 0, width: 12 * field.block, height: 720 }],
  ["panel lines", { x: 0, y: 8 * 24, width: field.x - field.block, height: 7 * 24 }],
  ["caption", { x: field.x + 11 * field.block, y: 0, width: 1280 - field.x - 11 * field.block, height: 720 }],
];

async function expectGameShows(page, picture) {
  const shown = readPng(await page.canvasPixels(720));
  check(shown.width === 1280, `the canvas is shown ${shown.width} pixels wide, not 1280`);
  const problems = gameRegions.map(([what, r]) => differences(shown, picture, r, what)).filter(Boolean);
  check(problems.length === 0, problems.join("; "));
}

async function expectViewerShows(page, picture, what) {
  const shown = readPng(await page.canvasPixels(720));
  const problem = differences(shown, picture, { x: 0, y: 0, width: 1280, height: 720 }, what);
  check(problem === "", problem);
}

async function expectNoErrors(page) {
  check(page.exceptions.length === 0, `uncaught: ${page.exceptions.join("; ")}`);
  const problems = await page.eval("morvatState.problems");
  check(problems.length === 0, `the page reports: ${problems.join("; ")}`);
}

// From the title screen into the game: Enter, released.
async function startGame(page) {
  await page.waitFor("morvatState.ready", 60000, "the game to start");
  await page.key("Enter");
  await page.waitFor("morvatState.lines.some((l) => l.startsWith('block_size=='))", 30000, "the game screen");
}

async function endGame(page) {
  await page.eval(`document.getElementById("end-game").click()`);
  await page.waitFor("morvatState.over", 30000, "the game's end");
}

// ------------------------------------------------------------ the tests

// The engines: Chromium over the DevTools protocol (cdp.mjs) for every test; Firefox and WebKit
// over WebDriver (webdriver.mjs) for the core ones (core below). MORVAT_BROWSERS picks some.
const engines = { chromium: Browser, firefox: FirefoxBrowser, webkit: WebKitBrowser };
const chosenEngines = (process.env.MORVAT_BROWSERS || "chromium,firefox,webkit").split(",").filter(Boolean);
const launch = (engine) => engines[engine].launch();
const core = ["chromium", "firefox", "webkit"];

// A test the engine cannot run in part: said, and the rest of it runs.
class Skip extends Error {}

const tests = [];
const test = (name, body, testEngines = ["chromium"]) => tests.push({ name, body, testEngines });

test(
  "recorded games replay from a link, show the checker's pixels and give back their log",
  async (site, engine) => {
    const browser = await launch(engine);
    try {
      for (const game of recordedGames()) {
        const page = await browser.open(`${site}/${link("index.html", game)}`);
        await startGame(page);
        await page.waitForLine("End of file reached.", 120000);
        await expectGameShows(page, pictureAt(game, game.bytes.length)).catch((e) => {
          throw new Error(`${game.name}: ${e.message}`);
        });
        await endGame(page);
        sameBytes(await linkedBytes(page, "#download-log"), game.bytes, `${game.name}: the downloaded log`);
        check(
          (await page.eval(`document.getElementById("download-log").download`)) === "omovelog.txt",
          "download name",
        );
        const share = await page.eval(`document.getElementById("share-link").href`);
        check(share === `${site}/${link("view.html", game)}`, `${game.name}: share link ${share.slice(0, 120)}`);
        await expectNoErrors(page);
        await page.close();
      }
    } finally {
      await browser.close();
    }
  },
  core,
);

test(
  "keys on the page give the log the desktop gives",
  async (site, engine) => {
    const keys = [
      "d",
      "d",
      "ArrowRight",
      "x",
      "z",
      "a",
      "ArrowLeft",
      "c",
      "w",
      "ArrowUp",
      "[",
      "]",
      "1",
      "q",
      "e",
      ...Array(22).fill("s"),
      "c",
      "x",
      "ArrowLeft",
      "ArrowLeft",
      "ArrowLeft",
      ...Array(20).fill("ArrowDown"),
    ];
    const commands = {
      d: "D",
      ArrowRight: "D",
      a: "A",
      ArrowLeft: "A",
      w: "W",
      ArrowUp: "W",
      s: "S",
      ArrowDown: "S",
      x: "X",
      z: "Z",
      c: "C",
      "[": "[",
      "]": "]",
    };
    // The keys' commands, carried out by the rules: what the game records for them.
    const pressed = join(scratch, "pressed.txt"),
      expected = join(scratch, "expected.txt");
    writeFileSync(pressed, keys.map((k) => commands[k] || "").join(""));
    replay(["-o", expected, pressed]);
    const browser = await launch(engine);
    try {
      const page = await browser.open(`${site}/index.html`);
      await startGame(page);
      for (const key of keys) {
        await page.key(key);
      }
      await page.key("Escape");
      await page.waitFor("morvatState.over", 30000, "Esc to end the game");
      sameBytes(await linkedBytes(page, "#download-log"), readFileSync(expected), "the log of the keys");
      await expectNoErrors(page);
      // 1:1 pixels in a window wide enough, scaled down crisp in a narrow one.
      const shownWidth = `document.getElementById("canvas").getBoundingClientRect().width`;
      check((await page.eval(shownWidth)) === 1280, "the canvas is not shown at 1:1");
      check(
        (await page.eval(`getComputedStyle(document.getElementById("canvas")).imageRendering`)) === "pixelated",
        "the canvas is not drawn crisp",
      );
      if (engine === "chromium") {
        await page.send("Emulation.setDeviceMetricsOverride", {
          width: 700,
          height: 900,
          deviceScaleFactor: 1,
          mobile: false,
        });
        await page.waitFor(`${shownWidth} <= 700`, 10000, "the canvas scaled down in a narrow window");
      }
    } finally {
      await browser.close();
    }
  },
  core,
);

// What the game records for these commands (characters of the move log), by the rules.
function logOfCommands(commands, name) {
  const pressed = join(scratch, `${name}-pressed.txt`),
    expected = join(scratch, `${name}-expected.txt`);
  writeFileSync(pressed, commands);
  replay(["-o", expected, pressed]);
  return readFileSync(expected);
}

// The desktop game's keys in effect (-print-keys) with `text` as its keys file, or with none, with
// its coach on as the page's game has it.
function desktopKeys(text, name) {
  const config = join(scratch, `${name}-config`);
  rmSync(config, { recursive: true, force: true });
  if (text !== null) {
    mkdirSync(join(config, "morvat-quob"), { recursive: true });
    writeFileSync(join(config, "morvat-quob", "keys.conf"), text);
  }
  return execFileSync(resolve(dirname(replayBin), "morvat-quob"), ["-coach", "-print-keys"], {
    encoding: "utf8",
    env: { ...process.env, XDG_CONFIG_HOME: config },
    stdio: ["ignore", "pipe", "pipe"],
  });
}

test(
  "the Keys dialog gives a command the key pressed, refuses one given twice, keeps, exports, imports, resets",
  async (site, engine) => {
    const browser = await launch(engine);
    try {
      const page = await browser.open(`${site}/index.html`);
      const programKeys = () => page.eval("MorvatEdge.keysText()");
      const message = () => page.eval(`document.getElementById("keys-message").textContent`);
      const cells = (command) =>
        page.eval(`[...document.querySelector('#keys-rows button[data-keys-command="${command}"]')
      .closest("tr").querySelectorAll("td")].map((td) => td.textContent)`);
      await startGame(page);
      // Opened and closed by the keyboard, the dialog gives the keys back to the picture.
      await page.waitFor(`!document.getElementById("keys-open").disabled`, 10000, "the Keys button");
      await page.eval(`document.getElementById("keys-open").focus()`);
      await page.key("Enter");
      await page.waitFor(`document.getElementById("keys-dialog").open`, 10000, "the Keys dialog by Enter");
      await page.key("Escape");
      await page.waitFor(
        `!document.getElementById("keys-dialog").open && document.activeElement.id === "canvas"`,
        10000,
        "the keys back to the picture after Esc",
      );
      const defaults = await programKeys();
      check(defaults === desktopKeys(null, "none"), `the page's own keys are not the desktop's:\n${defaults}`);
      // In a game: the dialog by clicks, left given J by a key press, right refused X (turn-clockwise's).
      await page.click("#keys-open");
      await page.waitFor(`document.getElementById("keys-dialog").open`, 10000, "the Keys dialog");
      const bind = async (command, key) => {
        await page.click(`#keys-rows button[data-keys-command="${command}"]`);
        await page.waitFor(
          `document.getElementById("keys-message").textContent.startsWith("Press the key")`,
          10000,
          `the dialog waiting for ${command}'s key`,
        );
        const before = await page.eval("(morvatState.keysChanges || 0) + (morvatState.keysRefused || 0)");
        await page.key(key);
        await page.waitFor(
          `(morvatState.keysChanges || 0) + (morvatState.keysRefused || 0) > ${before}`,
          10000,
          `${key} for ${command}`,
        );
      };
      await bind("left", "j");
      check(JSON.stringify(await cells("left")) === '["J","pad:dpleft"]', `left has ${await cells("left")}`);
      // Space, which presses a focused button, is a key like another: its release starts no new wait.
      await bind("hold", " ");
      check((await message()) === "hold: Space.", `after Space for hold the dialog says "${await message()}"`);
      check(
        JSON.stringify(await cells("hold")) === '["Space","pad:x, pad:leftshoulder, pad:rightshoulder"]',
        `hold has ${await cells("hold")}`,
      );
      // Esc while the dialog waits cancels, and leaves the dialog open.
      await page.click('#keys-rows button[data-keys-command="save"]');
      await page.key("Escape");
      await page.waitFor(
        `document.getElementById("keys-message").textContent === "save keeps its keys."`,
        10000,
        "Esc to cancel the wait",
      );
      check(await page.eval(`document.getElementById("keys-dialog").open`), "Esc while waiting closed the dialog");
      await bind("right", "x");
      const refused = await message();
      check(
        refused.includes('"X" is given to both right and turn-clockwise') && refused.includes("right keeps its keys"),
        `the refusal says "${refused}"`,
      );
      check(JSON.stringify(await cells("right")) === '["D, Right","pad:dpright"]', `right has ${await cells("right")}`);
      const violations = await axeViolations(page);
      check(violations.length === 0, `axe-core with the dialog open: ${violations.join("; ")}`);
      // Esc closes the dialog and stays out of the game; the keys pressed in the dialog never reached it.
      await page.key("Escape");
      await page.waitFor(
        `!document.getElementById("keys-dialog").open && document.activeElement.id === "canvas"`,
        10000,
        "the dialog closed, the picture with the keys",
      );
      for (const key of ["j", "a", "d", "ArrowLeft", " ", "c"]) {
        await page.key(key);
      }
      // Left's button presses a key left has now, and says so.
      const title = await page.eval(`document.querySelector('#pad button[data-command="A"]').title`);
      check(title === "Move left (J, pad:dpleft)", `left's button says "${title}"`);
      check(
        (await page.eval(`document.getElementById("key-hint").textContent`)).startsWith("Keys: J left, D/\u2192 right"),
        "the key hint does not follow the keys",
      );
      await page.eval(`document.querySelector('#pad button[data-command="A"]').click()`);
      sameBytes(await logOfGame(page), logOfCommands("ADCA", "bound"), "the log with left on J");

      // Kept in the browser: a reload starts with them.
      const kept = await programKeys();
      check(
        kept.includes("\nleft = J, pad:dpleft\n") && kept.includes("\nhold = Space, pad:x,"),
        `the keys in effect:\n${kept}`,
      );
      check(
        (await page.eval(`localStorage.getItem("morvat-quob-keys")`)) === kept,
        "localStorage does not hold the keys",
      );
      await page.reload();
      await startGame(page);
      check((await programKeys()) === kept, "the keys after a reload are not the ones kept");
      for (const key of ["j", "a"]) {
        await page.key(key);
      }
      sameBytes(await logOfGame(page), logOfCommands("A", "reloaded"), "the log with left on J after a reload");

      // Export is the keys file the desktop reads as the same table; a desktop file imported is
      // the table the desktop reads from it; a bad one is refused; the export imported again is itself.
      const exported = (await linkedBytes(page, "#keys-export")).toString("utf8");
      check(exported === kept, `the export is not the keys in effect:\n${exported}`);
      check((await page.eval(`document.getElementById("keys-export").download`)) === "keys.conf", "the export's name");
      check(desktopKeys(exported, "exported") === exported, "the desktop reads the export as another table");
      await page.click("#keys-open");
      await page.waitFor(`document.getElementById("keys-dialog").open`, 10000, "the Keys dialog again");
      const importFile = async (name, text, event) => {
        const file = join(scratch, name);
        writeFileSync(file, text);
        const before = await page.eval(`morvatState.${event} || 0`);
        await page.chooseFiles("#keys-import", [file]);
        await page.waitFor(`morvatState.${event} > ${before}`, 10000, `the import of ${name}`);
      };
      const desktopFile = '\ufeff# my keys\r\nhold = "pad:y" # comment\r\n\r\nsave =\r\nslot-0 = "#", Keypad 0\r\n';
      await importFile("desktop.conf", desktopFile, "keysChanges");
      check(
        (await programKeys()) === desktopKeys(desktopFile, "desktop"),
        `the desktop file imported:\n${await programKeys()}`,
      );
      check(JSON.stringify(await cells("save")) === '["none","none"]', `save has ${await cells("save")}`);
      // A command with no key at all is off, its button too; hold's button, with a pad button
      // only, presses that.
      check(
        await page.eval(`document.querySelector('#pad button[data-command="I"]').disabled`),
        "save's button works with save given no key",
      );
      await page.key("Escape");
      await page.waitFor(`!document.getElementById("keys-dialog").open`, 10000, "the dialog closed");
      const lines = await page.eval("morvatState.lines.length");
      await page.eval(`document.getElementById("new-game").click()`);
      await page.key("Enter");
      await page.waitFor(
        `morvatState.lines.slice(${lines}).some((l) => l.startsWith('block_size=='))`,
        30000,
        "a new game",
      );
      await page.eval(
        `[..."CA"].forEach((c) => document.querySelector('#pad button[data-command="' + c + '"]').click())`,
      );
      sameBytes(await logOfGame(page), logOfCommands("CA", "pad-only"), "the log of hold's button on pad:y");
      await page.click("#keys-open");
      await page.waitFor(`document.getElementById("keys-dialog").open`, 10000, "the Keys dialog once more");
      const before = await programKeys();
      await importFile("bad.conf", "left = J\nright = Jj\n", "keysRefused");
      check((await message()).includes('(line 2: unknown key "Jj")'), `the bad file: "${await message()}"`);
      check((await programKeys()) === before, "a bad file changed the keys");
      await importFile("keys.conf", exported, "keysChanges");
      check((await programKeys()) === exported, "the export imported is not the same table");
      // Reset: the game's own keys, and nothing kept.
      await page.click("#keys-reset");
      await page.waitFor(
        `document.getElementById("keys-message").textContent.startsWith("The game's own keys")`,
        10000,
        "Reset",
      );
      check((await programKeys()) === defaults, "Reset does not give the game's own keys");
      check((await page.eval(`localStorage.getItem("morvat-quob-keys")`)) === null, "Reset leaves keys kept");
      check((await linkedBytes(page, "#keys-export")).toString("utf8") === defaults, "the export after Reset");
      await expectNoErrors(page);
      // Keys kept that the program cannot use: said on the page, and the game's own keys in effect.
      await page.eval(`localStorage.setItem("morvat-quob-keys", "left = Jj\\n")`);
      await page.reload();
      await page.waitFor("morvatState.ready", 60000, "the game with bad keys kept");
      const problems = await page.eval("morvatState.problems.join(' ')");
      check(problems.includes('keys.conf, line 1: unknown key "Jj"'), `with bad keys kept the page says "${problems}"`);
      check((await programKeys()) === defaults, "bad keys kept do not leave the game's own");
    } finally {
      await browser.close();
    }
  },
  core,
);

// A "standard" gamepad of the Gamepad API, put in the page before its scripts: no pad at first;
// testPad.connect() plugs it in (getGamepads has it, and gamepadconnected fires), and
// testPad.set(button, pressed) moves a button, with a new timestamp as a browser gives.
const fakeGamepad = `(() => {
  const pad = { id: "Morvat test pad (STANDARD GAMEPAD Vendor: 0000 Product: 0000)", index: 0, connected: true,
                mapping: "standard", timestamp: 1, axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  let pads = [];
  Object.defineProperty(Navigator.prototype, "getGamepads", { value: () => pads, configurable: true });
  window.testPad = {
    connect() {
      pads = [pad];
      const event = new Event("gamepadconnected");
      Object.defineProperty(event, "gamepad", { value: pad });
      window.dispatchEvent(event);
    },
    set(button, pressed) {
      pad.buttons[button] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
      pad.timestamp += 16;
    },
  };
})()`;

// The standard mapping's buttons, and what the game's own pad table gives them.
const padButtons = { south: 0, east: 1, west: 2, north: 3, back: 8, start: 9, up: 12, down: 13, left: 14, right: 15 };

// A press of the pad's button: held for a few of the program's frames, then let go for a few.
async function padPress(page, button) {
  for (const pressed of [true, false]) {
    const frames = await page.eval("morvatState.frames");
    await page.eval(`testPad.set(${button}, ${pressed})`);
    await page.waitFor(`morvatState.frames >= ${frames + 3}`, 10000, `pad button ${button} ${pressed ? "down" : "up"}`);
  }
}

test("a standard gamepad begins, moves, turns and holds as the keys do, and the Keys dialog gives it buttons", async (site) => {
  const browser = await Browser.launch();
  try {
    const page = await browser.open("about:blank");
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: fakeGamepad });
    await page.goto(`${site}/index.html`);
    await page.waitFor("morvatState.ready", 60000, "the game to start");
    await page.eval("testPad.connect()");
    await page.waitFor(
      "morvatState.lines.some((l) => l.startsWith('Gamepad connected: '))",
      10000,
      "SDL to open the pad as a game controller",
    );
    // In the Keys dialog the pad's north button is given to hold, in place of its pad buttons.
    await page.click("#keys-open");
    await page.waitFor(`document.getElementById("keys-dialog").open`, 10000, "the Keys dialog");
    await page.click('#keys-rows button[data-keys-command="hold"]');
    await padPress(page, padButtons.north);
    await page.waitFor("morvatState.keysChanges === 1", 10000, "the north button for hold");
    const hold = await page.eval(`[...document.querySelector('#keys-rows button[data-keys-command="hold"]')
      .closest("tr").querySelectorAll("td")].map((td) => td.textContent).join(" | ")`);
    check(hold === "C | pad:y", `hold has ${hold}`);
    await page.key("Escape");
    await page.waitFor(`!document.getElementById("keys-dialog").open`, 10000, "the dialog closed");
    // Start on the title screen begins the game.
    await padPress(page, padButtons.start);
    await page.waitFor("morvatState.lines.some((l) => l.startsWith('block_size=='))", 10000, "Start to begin");
    const { up, down, left, right, south, east, west, north } = padButtons;
    const presses = [
      [right, "D"],
      [right, "D"],
      [left, "A"],
      [up, "W"],
      [south, "X"],
      [east, "Z"],
      [north, "C"],
      [west, ""],
      ...Array(22).fill([down, "S"]),
      [north, "C"],
    ];
    for (const [button] of presses) {
      await padPress(page, button);
    }
    // Back ends the game (and with it the frames).
    await page.eval(`testPad.set(${padButtons.back}, true)`);
    await page.waitFor("morvatState.over", 10000, "Back to end the game");
    sameBytes(
      await linkedBytes(page, "#download-log"),
      logOfCommands(presses.map(([, c]) => c).join(""), "pad"),
      "the pad's log",
    );
    await expectNoErrors(page);
  } finally {
    await browser.close();
  }
});

test(
  "the viewer opens at at=N, goes by locks, and its share link opens the same position",
  async (site, engine) => {
    const game = recordedGames().find((g) => g.name === "default_seed9_generated");
    const locks = lockPositions(game);
    const start = 250;
    const next = locks.find((p) => p > start);
    const previous = locks.filter((p) => p < next).pop();
    const browser = await launch(engine);
    try {
      const page = await browser.open(`${site}/${link("view.html", game, `&at=${start}`)}`);
      await page.waitFor(`morvatState.ready && morvatState.position === ${start}`, 60000, `position ${start}`);
      // Play on from here is a link from the start, so that Tab reaches it.
      await page.waitFor(`document.getElementById("play-on-link").hasAttribute("href")`, 10000, "the play-on link");
      // One frame later the picture is drawn for sure: the position is read after the frame.
      await page.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      await expectViewerShows(page, pictureAt(game, start), `at=${start}`);
      await page.key("ArrowRight");
      await page.waitFor(`morvatState.position === ${next}`, 30000, `Right to ${next}`);
      await page.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      await expectViewerShows(page, pictureAt(game, next), `Right to ${next}`);
      await page.key("ArrowLeft");
      await page.waitFor(`morvatState.position === ${previous}`, 30000, `Left to ${previous}`);
      const share = await page.eval(`document.getElementById("share-link").href`);
      check(share === `${site}/${link("view.html", game, `&at=${previous}`)}`, `share link ${share.slice(-40)}`);
      const second = await browser.open(share);
      await second.waitFor(`morvatState.ready && morvatState.position === ${previous}`, 60000, "the shared position");
      await second.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      await expectViewerShows(second, pictureAt(game, previous), `the share link at ${previous}`);
      await expectNoErrors(page);
      await expectNoErrors(second);
    } finally {
      await browser.close();
    }
  },
  core,
);

test("B in the viewer opens the game's page with the log up to the position, and says so", async (site) => {
  const game = recordedGames().find((g) => g.name === "default_seed9_generated");
  const at = 250;
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/${link("view.html", game, `&at=${at}`)}`);
    await page.waitFor(`morvatState.ready && morvatState.position === ${at}`, 60000, `position ${at}`);
    const loaded = page.waitForEvent("Page.loadEventFired", 60000);
    await page.key("b");
    await loaded;
    const prefix = { ...game, bytes: game.bytes.subarray(0, at) };
    const address = await page.eval("location.href");
    check(address === `${site}/${link("index.html", prefix)}`, `B opened ${address.slice(0, 120)}`);
    const said = `Opening the game's page: it replays the first ${at} bytes, then takes the keys.`;
    check(page.console.includes(said), `the viewer did not say "${said}": ${page.console.slice(-4).join(" | ")}`);
    await page.waitFor("morvatState.ready", 60000, "the game's page");
    const note = await page.eval(`document.getElementById("replay-note").textContent`);
    check(note.startsWith(`This link holds a recorded game of ${at} commands`), `the game's page says "${note}"`);
  } finally {
    await browser.close();
  }
});

test("F in the viewer finds a perfect clear between frames and the share link follows the branch", async (site) => {
  // Two long bars on the floor: eight more clear four rows, in 157 bytes at the fewest.
  const bars = Buffer.from(`AAA${"S".repeat(19)}D${"S".repeat(19)}`, "latin1");
  const game = { name: "two_bars", bytes: bars, options: ["-longboi"], blocks: "longboi" };
  // A game of every block one byte in: a first answer comes soon, the fewest bytes take longer.
  const start = { name: "one_byte", bytes: Buffer.from("S", "latin1"), options: [], blocks: undefined };
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/${link("view.html", game)}`);
    await page.waitFor(`morvatState.ready && morvatState.position === ${bars.length}`, 60000, "the end of the log");
    await page.key("f");
    await page.waitFor(
      "morvatState.lines.some((l) => l.startsWith('Perfect clear from byte 42: 8 blocks, 157 bytes (the fewest)'))",
      60000,
      "the perfect clear",
    );
    await page.waitFor("morvatState.position === 42", 30000, "the branch shown at byte 42");
    const share = await page.eval(`document.getElementById("share-link").href`);
    const branch = Buffer.from(share.match(/#log=([A-Za-z0-9_-]+)/)[1], "base64url");
    check(branch.length === 199 && branch.subarray(0, 42).equals(bars), `the branch: ${branch.length} bytes`);
    check(share.endsWith("&blocks=longboi&at=42"), `share link ${share.slice(-40)}`);
    const file = join(scratch, "branch.log");
    writeFileSync(file, branch);
    const rows = replay(["-longboi", file]).trim().split("\n").slice(-20);
    check(
      rows.every((row) => row === ".........."),
      `the branch leaves ${rows.join("/")}`,
    );
    await expectNoErrors(page);

    // The search runs in slices between frames: the picture goes on while it searches.
    const second = await browser.open(`${site}/${link("view.html", start)}`);
    await second.waitFor("morvatState.ready && morvatState.position === 1", 60000, "the log's end");
    await second.eval("morvatState.frameWorkMs = []");
    // Its button, for touch: the same F.
    await second.eval(`document.querySelector('#pad button[data-command="find-clear"]').click()`);
    await second.waitFor(
      "morvatState.lines.some((l) => l.startsWith('Perfect clear from byte 1: 10 blocks'))",
      60000,
      "a perfect clear of ten blocks",
    );
    const frames = await second.eval("morvatState.frameWorkMs.length");
    check(frames >= 10, `only ${frames} frames were drawn while the search ran`);
    await expectNoErrors(second);
  } finally {
    await browser.close();
  }
});

test("a game left without Esc (a reload, a crash) is listed on the next visit with its exact bytes", async (site) => {
  const game = recordedGames().find((g) => g.name === "holds_and_clear");
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/${link("index.html", game, "&replay=watch")}`);
    await startGame(page);
    // Left in the middle of the replay: someone else's game, not listed.
    await page.waitFor("MorvatEdge.gameFigures().commands > 10", 60000, "the replay under way");
    await page.reload();
    await page.waitFor("morvatState.recoveredListed", 30000, "the list after a reload mid-replay");
    check(
      (await page.eval(`document.querySelectorAll("a.recovered-log").length`)) === 0,
      "a replay is listed as unfinished",
    );
    await startGame(page);
    await page.waitFor("morvatState.replayDone", 60000, "the replay's end");
    // The player's command makes it the player's game: at most a second later the journal holds it.
    await page.key("c");
    const played = Buffer.concat([game.bytes, Buffer.from("C")]);
    await page.waitFor(`morvatState.journalWritten === ${played.length}`, 30000, "the journal");
    await page.goto(`${site}/index.html`);
    await page.waitFor("morvatState.recoveredListed", 30000, "the list of unfinished games");
    check((await page.eval(`document.querySelectorAll("a.recovered-log").length`)) === 1, "one unfinished game");
    sameBytes(await linkedBytes(page, "a.recovered-log"), played, "the recovered log");
    const view = await page.eval(`document.querySelector("a.recovered-view").href`);
    check(view === `${site}/${link("view.html", { ...game, bytes: played })}`, `its view link ${view.slice(0, 100)}`);
    await expectNoErrors(page);
    // A tab that crashes: its game is listed too, after the first.
    const crashed = recordedGames().find((g) => g.name === "tgirl_spin_single");
    const doomed = await browser.open(`${site}/${link("index.html", crashed)}`);
    await startGame(doomed);
    await doomed.waitFor("morvatState.replayDone", 60000, "the crashed tab's replay");
    await doomed.key("c");
    await doomed.waitFor(`morvatState.journalWritten === ${crashed.bytes.length + 1}`, 60000, "the journal");
    const gone = doomed.waitForEvent("Inspector.targetCrashed", 30000);
    doomed.send("Page.crash").catch(() => {});
    await gone;
    const next = await browser.open(`${site}/index.html`);
    await next.waitFor("morvatState.recoveredListed", 30000, "the list after a crash");
    check((await next.eval(`document.querySelectorAll("a.recovered-log").length`)) === 2, "two unfinished games");
    sameBytes(
      await linkedBytes(next, "#recovered-list li:nth-child(2) a.recovered-log"),
      Buffer.concat([crashed.bytes, Buffer.from("C")]),
      "the crashed tab's log",
    );
  } finally {
    await browser.close();
  }
});

test("two tabs play their own games and never list each other's live game", async (site) => {
  const replayed = recordedGames().find((g) => g.name === "tgirl_spin_single");
  const browser = await Browser.launch();
  try {
    const first = await browser.open(`${site}/${link("index.html", replayed)}`);
    await startGame(first);
    await first.waitFor("morvatState.replayDone", 60000, "the first tab's replay");
    await first.key("c");
    await first.waitFor(
      `morvatState.journalWritten === ${replayed.bytes.length + 1}`,
      30000,
      "the first tab's journal",
    );
    const second = await browser.open(`${site}/index.html`);
    await second.waitFor("morvatState.recoveredListed", 30000, "the second tab's list");
    check(
      (await second.eval(`document.querySelectorAll("a.recovered-log").length`)) === 0,
      "the second tab lists the first tab's live game as unfinished",
    );
    await startGame(second);
    for (const key of ["s", "s", "d", "s"]) {
      await second.key(key);
    }
    await second.waitFor("morvatState.journalWritten === 4", 30000, "the second tab's journal");
    await endGame(second);
    sameBytes(await linkedBytes(second, "#download-log"), Buffer.from("SSDS"), "the second tab's log");
    await endGame(first);
    sameBytes(
      await linkedBytes(first, "#download-log"),
      Buffer.concat([replayed.bytes, Buffer.from("C")]),
      "the first tab's log",
    );
    const third = await browser.open(`${site}/index.html`);
    await third.waitFor("morvatState.recoveredListed", 30000, "a third tab's list");
    check(
      (await third.eval(`document.querySelectorAll("a.recovered-log").length`)) === 0,
      "games ended with the button are listed as unfinished",
    );
    for (const page of [first, second, third]) {
      await expectNoErrors(page);
    }
  } finally {
    await browser.close();
  }
});

// Each wrong parameter is reported on the page, and the program starts as without it ("game":
// with no log, "game with log": with the first log given).
const badInputs = [
  ["index.html#log=not*base64", "is not base64url", "game"],
  ["index.html#log=QUJD=", "is not base64url", "game"],
  [`index.html#log=${"A".repeat(1024 * 1024 + 4)}`, "open the log file", "game"],
  ["index.html#blocks=square", "is not longboi or tgirl", "game"],
  ["index.html#fps=0", "is not a whole number from 1 to 2147483647", "game"],
  ["index.html#fps=-5", "is not a whole number from 1 to 2147483647", "game"],
  ["index.html#fps=abc", "is not a whole number from 1 to 2147483647", "game"],
  ["index.html#log", `The link's "log" has no value`, "game"],
  ["index.html?log=U1NT", 'gives log after "?"', "game"],
  ["index.html#replay=slow", "is not quick or watch", "game"],
  ["index.html#log=U1NT&log=QUJD", "gives log= more than once: the first is used", "game with log"],
  ["view.html#log=U1NT&at=-1", "is not a position from 0 to 3", "view"],
  ["view.html#log=U1NT&at=4", "is not a position from 0 to 3", "view"],
  ["view.html#log=U1NT&fps=x", "is not a whole number", "view"],
];

test("bad links, an unreadable dropped file and a browser without WebGL are said on the page", async (site) => {
  const browser = await Browser.launch();
  try {
    for (const [address, message, program] of badInputs) {
      const page = await browser.open(`${site}/${address}`);
      await page.waitFor("morvatState.ready", 60000, `${address.slice(0, 40)} to start`);
      const shown = await page.eval(`document.getElementById("problems").innerText`);
      check(shown.includes(message), `${address.slice(0, 40)}: the page says "${shown.slice(0, 200)}"`);
      check(page.exceptions.length === 0, `${address.slice(0, 40)}: uncaught ${page.exceptions.join("; ")}`);
      if (program === "view") {
        check((await page.eval("morvatState.position")) === 3, `${address}: the viewer is not at the end`);
      } else {
        // Only the coach's option, which the page always gives.
        check(
          await page.eval(`!morvatState.lines.some((l) => l.startsWith("argv[") && l !== "argv[1]=-coach")`),
          `${address}: options given`,
        );
        const replays = await page.eval(`!morvatState.lines.some((l) => l.startsWith("Failed to open input file"))`);
        check(replays === (program === "game with log"), `${address}: a log is ${replays ? "" : "not "}replayed`);
      }
      await page.close();
    }
    // A dropped file that cannot be read.
    const page = await browser.open(`${site}/index.html`);
    await page.waitFor("morvatState.ready", 60000, "the game to start");
    await page.eval(`(() => {
      const drop = new Event("drop", { cancelable: true });
      const file = { name: "gone.txt", arrayBuffer: () => Promise.reject(new Error("the file has gone")) };
      Object.defineProperty(drop, "dataTransfer", { value: { files: [file] } });
      window.dispatchEvent(drop); })()`);
    await page.waitFor(
      `document.getElementById("problems").innerText.includes("could not be read")`,
      10000,
      "the message about the dropped file",
    );
  } finally {
    await browser.close();
  }
  const noWebGL = await Browser.launch(["--disable-3d-apis"]);
  try {
    const page = await noWebGL.open(`${site}/index.html`);
    await page.waitFor("morvatState.ready", 60000, "the game to start without WebGL");
    const shown = await page.eval(`document.getElementById("problems").innerText`);
    check(shown.includes("no WebGL"), `without WebGL the page says "${shown}"`);
    await startGame(page);
    check(page.exceptions.length === 0, `uncaught: ${page.exceptions.join("; ")}`);
  } finally {
    await noWebGL.close();
  }
});

// ------------------------------------------------------------ any window, touch, focus, a new game

// The game's log after `play` on a fresh page of `browser`: started with Enter, ended with the
// End game button.
async function logOfGame(page) {
  await endGame(page);
  return linkedBytes(page, "#download-log");
}

// Taps the on-screen button of each command character, one after the other: each tap is waited
// for (the page counts the presses) before the next.
async function tapCommands(page, commands) {
  for (const command of commands) {
    const before = await page.eval("morvatState.presses");
    const { x, y } = await page.centre(`#pad button[data-command="${command === '"' ? '\\"' : command}"]`);
    await page.tap(x, y);
    await page.waitFor(`morvatState.presses === ${before + 1}`, 10000, `the tap on ${command}`);
  }
}

// The whole game's commands as characters: every command of the key table at least once, with
// saves, loads and slots that change the log's length. Keys give them as the desktop's keys.
const everyCommand = "DDXZACW[]1IqeSSSSSSSSSSSSSSSSSSSSSSSDDP0IAXSSSSSSSSSSSSSSSSSSSSS";
const keyOfCommand = (c) => (/[0-9[\]]/.test(c) ? c : c.toLowerCase());

test("a phone plays a whole game by taps, and its log is the one the same keys give", async (site) => {
  const browser = await Browser.launch();
  try {
    const byKeys = await browser.open(`${site}/index.html`);
    await startGame(byKeys);
    for (const command of everyCommand) {
      await byKeys.key(keyOfCommand(command));
    }
    const keysLog = await logOfGame(byKeys);
    check(keysLog.length > 20, `the keys' game has ${keysLog.length} commands`);

    const phone = await browser.open("about:blank");
    await phone.emulate({ width: 390, height: 844, ratio: 3, touch: true });
    await phone.goto(`${site}/index.html`);
    await phone.waitFor("morvatState.ready", 60000, "the game to start on the phone");
    check(await phone.eval(`document.documentElement.classList.contains("buttons")`), "no buttons on a touch screen");
    // Every command of the key table has its button, at least 40 x 40, with no double-tap zoom.
    const buttons = await phone.eval(`[...document.querySelectorAll("#pad button")].map((b) => {
      const r = b.getBoundingClientRect();
      return { command: b.dataset.command, width: r.width, height: r.height, action: getComputedStyle(b).touchAction }; })`);
    const wanted = "ADWSXZC0123456789IP[]qe".split("");
    check(
      wanted.every((c) => buttons.some((b) => b.command === c)),
      `buttons: ${buttons.map((b) => b.command)}`,
    );
    for (const b of buttons.filter((b) => b.width > 0)) {
      check(b.width >= 40 && b.height >= 40, `button ${b.command} is ${b.width} x ${b.height}`);
      check(b.action === "manipulation", `button ${b.command} has touch-action ${b.action}`);
    }
    // A tap on the picture on the title begins the game, as Enter does.
    const picture = await phone.centre("#canvas");
    await phone.tap(picture.x, picture.y);
    await phone.waitFor("morvatState.lines.some((l) => l.startsWith('block_size=='))", 30000, "a tap to begin");
    await phone.eval(`document.getElementById("pad-more").open = true`);
    await tapCommands(phone, everyCommand);
    const { x, y } = await phone.centre("#end-game");
    await phone.tap(x, y);
    await phone.waitFor("morvatState.over", 30000, "the tap on End game");
    sameBytes(await linkedBytes(phone, "#download-log"), keysLog, "the taps' log");
    await expectNoErrors(phone);
  } finally {
    await browser.close();
  }
});

// The picture's box, the elements that must show with it, and whether all are in the viewport.
async function layout(page, selectors) {
  return page.eval(`(() => {
    const box = (s) => { const e = document.querySelector(s); if (!e || e.offsetParent === null) return null;
                         const r = e.getBoundingClientRect();
                         return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
    return { ratio: devicePixelRatio, width: innerWidth, height: innerHeight, canvas: box("#canvas"),
             shown: ${JSON.stringify(selectors)}.map((s) => [s, box(s)]) }; })()`);
}

function checkInView(what, seen) {
  const c = seen.canvas;
  const inside = (r) =>
    r && r.left >= -0.01 && r.top >= -0.01 && r.right <= seen.width + 0.01 && r.bottom <= seen.height + 0.01;
  check(inside(c), `${what}: the picture ${JSON.stringify(c)} leaves the ${seen.width} x ${seen.height} window`);
  for (const [selector, box] of seen.shown) {
    check(inside(box), `${what}: ${selector} ${JSON.stringify(box)} is not in view`);
  }
  // Layout keeps 1/64 of a CSS pixel; painting puts the edges on the nearest device pixel.
  const whole = (v) => Math.abs(v * seen.ratio - Math.round(v * seen.ratio)) < seen.ratio / 64 + 0.001;
  check(
    whole(c.left) && whole(c.top) && whole(c.width) && whole(c.height),
    `${what}: the picture ${JSON.stringify(c)} is not on whole device pixels (ratio ${seen.ratio})`,
  );
}

test("the picture and the controls stay in view in any window; the wheel scrolls the page", async (site) => {
  const windows = [
    { width: 390, height: 844, ratio: 3, touch: true },
    { width: 844, height: 390, ratio: 3, touch: true },
    { width: 1366, height: 768 },
    { width: 1280, height: 600 },
    { width: 1385, height: 900, ratio: 1.25 },
  ];
  const browser = await Browser.launch();
  try {
    // "Fill the window": the picture as large as it can be with the controls in view (a touch
    // screen's default; the setting is kept for every page of the browser).
    const first = await browser.open(`${site}/index.html`);
    await first.waitFor("morvatState.ready", 60000, "the game");
    await first.eval(`MorvatSettings.set("picture", "fill")`);
    await first.close();
    for (const size of windows) {
      const what = `${size.width} x ${size.height}`;
      const game = await browser.open("about:blank");
      await game.emulate(size);
      await game.goto(`${site}/index.html`);
      await game.waitFor("morvatState.ready", 60000, `the game at ${what}`);
      // A touch screen has no file field nor Buttons switch: the fullscreen button instead.
      const selectors = [
        "#end-game",
        ...(size.touch ? ["#fullscreen", "#pad-main", "#pad-more > summary"] : ["#file"]),
      ];
      await game.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      const seen = await layout(game, selectors);
      checkInView(`the game at ${what}`, seen);
      const device = (v) => Math.round(v * seen.ratio);
      check(
        device(seen.canvas.width) * 9 === device(seen.canvas.height) * 16,
        `${what}: not 16:9 ${seen.canvas.width} x ${seen.canvas.height}`,
      );
      if (size.width === 844) {
        const pad = seen.shown.find(([s]) => s === "#pad-main")[1];
        check(pad.left >= seen.canvas.right, `${what}: the buttons are not beside the picture`);
        // The key hint beside them, in view.
        checkInView(`the key hint at ${what}`, await layout(game, ["#key-hint"]));
      }
      const viewer = await browser.open("about:blank");
      await viewer.emulate(size);
      await viewer.goto(`${site}/view.html#log=U1NT`);
      await viewer.waitFor("morvatState.ready", 60000, `the viewer at ${what}`);
      await viewer.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      checkInView(`the viewer at ${what}`, await layout(viewer, ["#view-status", "#pad", "#share-link"]));
      const statusPx = await viewer.eval(
        `parseFloat(getComputedStyle(document.getElementById("view-status")).fontSize)`,
      );
      check(statusPx >= 12, `${what}: the viewer's status is ${statusPx} px`);
      check(
        (await viewer.eval(`document.getElementById("view-status").textContent`)).startsWith("byte 3 of 3"),
        `${what}: the viewer's status says "${await viewer.eval(`document.getElementById("view-status").textContent`)}"`,
      );
      await game.close();
      await viewer.close();
    }
    // A large window shows the picture at its own pixels (whole pixels); the wheel over it
    // scrolls the page.
    const page = await browser.open("about:blank");
    await page.emulate({ width: 1400, height: 1000 });
    await page.goto(`${site}/index.html`);
    await page.waitFor("morvatState.ready", 60000, "the game at 1400 x 1000");
    await page.eval(`MorvatSettings.set("picture", "whole")`);
    await page.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    check((await page.eval(`document.getElementById("canvas").getBoundingClientRect().width`)) === 1280, "not 1:1");
    await page.eval(`document.body.style.paddingBottom = "2000px"`); // a page longer than the window
    const { x, y } = await page.centre("#canvas");
    await page.send("Input.dispatchMouseEvent", { type: "mouseWheel", x, y, deltaX: 0, deltaY: 300 });
    await page.waitFor("scrollY > 0", 10000, "the wheel to scroll the page");
  } finally {
    await browser.close();
  }
});

// The parts of the game's picture that an upright window shows (web/page.js), as morvat-replay
// draws them: the playfield with its walls, the panel's lines Score to Combo, the caption.
const portraitParts = [
  ["field", { x: 424, y: 0, width: 432, height: 720 }],
  ["panel", { x: 0, y: 192, width: 336, height: 168 }],
  ["caption", { x: 880, y: 45, width: 400, height: 96 }],
];

test("an upright phone shows the playfield across most of its width, in the desktop's own pixels", async (site) => {
  const game = recordedGames().find((g) => g.name === "holds_and_clear");
  const browser = await Browser.launch();
  try {
    const phone = await browser.open("about:blank");
    await phone.emulate({ width: 390, height: 844, ratio: 3, touch: true });
    await phone.goto(`${site}/${link("index.html", game)}`);
    await phone.waitFor("morvatState.ready", 60000, "the game on the phone");
    check((await phone.eval("MorvatEdge.gameStatus()")).startsWith("Title screen"), "not on the title screen");
    // Any button on the title begins, as a tap on the picture does.
    const { x, y } = await phone.centre('#pad button[data-command="D"]');
    await phone.tap(x, y);
    await phone.waitFor("morvatState.replayDone && morvatState.portrait", 30000, "the replay, upright");
    await phone.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    const sizes = await phone.eval(`["field", "panel"].map((p) => document.getElementById("portrait-" + p)
      .getBoundingClientRect()).map((r) => ({ width: r.width, height: r.height, right: r.right, bottom: r.bottom }))`);
    const cellsWidth = (sizes[0].width * 360) / 432;
    check(cellsWidth >= 0.6 * 390, `the playfield is ${cellsWidth} px wide of 390`);
    const textPx = (sizes[1].height / 192) * 24;
    check(textPx >= 12, `the panel's text is ${textPx} px tall`);
    check(
      sizes.every((r) => r.right <= 390.01 && r.bottom <= 844.01),
      `the parts leave the window: ${JSON.stringify(sizes)}`,
    );
    checkInView("the phone", await layout(phone, ["#end-game", "#pad-main"]));
    // Each part is the program's own pixels: morvat-replay's picture of the end of the replay.
    const picture = pictureAt(game, game.bytes.length);
    for (const [name, region] of portraitParts) {
      const url = await phone.eval(`document.getElementById("portrait-${name}").toDataURL("image/png")`);
      const part = readPng(Buffer.from(url.split(",")[1], "base64"));
      const placed = { rgb: (px, py) => part.rgb(px - region.x, py - region.y) };
      const problem = differences(placed, picture, region, name);
      check(problem === "", problem);
    }
    await expectNoErrors(phone);
  } finally {
    await browser.close();
  }
});

test("whole pixels: the largest whole or half scale, 2x on a 2560 x 1440 screen in fullscreen", async (site) => {
  const browser = await Browser.launch();
  try {
    const sizes = [
      { width: 1366, height: 768, ratio: 1, device: 1280 },
      { width: 1536, height: 864, ratio: 1.25, device: 1280 },
      { width: 1280, height: 600, ratio: 1, device: 640 },
      { width: 2560, height: 1440, ratio: 1, device: 2560, fullscreen: true },
    ];
    for (const size of sizes) {
      const what = `${size.width} x ${size.height} at ${size.ratio}`;
      const page = await browser.open("about:blank");
      await page.emulate(size);
      await page.goto(`${site}/index.html`);
      await page.waitFor("morvatState.ready", 60000, `the game at ${what}`);
      if (size.fullscreen) {
        await page.click("#fullscreen");
        await page.waitFor(`document.documentElement.classList.contains("fullscreen")`, 10000, "fullscreen");
      }
      await page.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      const seen = await layout(page, []);
      checkInView(what, seen);
      const device = Math.round(seen.canvas.width * seen.ratio);
      check(device === size.device, `${what}: the picture is ${device} device pixels wide, not ${size.device}`);
      if (size.fullscreen) {
        check(
          (await page.eval(`document.activeElement.id`)) === "canvas",
          "the picture has not the keys in fullscreen",
        );
        await page.click("#fullscreen");
        await page.waitFor(`!document.documentElement.classList.contains("fullscreen")`, 10000, "back from fullscreen");
      }
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test("the drop button locks the block with logged moves down; a held button repeats", async (site) => {
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/index.html`);
    await startGame(page);
    // Held: D at once, then after the delay at the rate, until let go; the I block moves three
    // columns to the wall and the fourth D is blocked (and not logged).
    await page.eval(`document.getElementById("buttons-toggle").click()`);
    const { x, y } = await page.centre('#pad button[data-command="D"]');
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    await page.send("Input.dispatchMouseEvent", {
      type: "mousePressed",
      x,
      y,
      button: "left",
      buttons: 1,
      clickCount: 1,
    });
    await page.waitFor("morvatState.presses >= 4", 10000, "the held button's repeats");
    await page.send("Input.dispatchMouseEvent", {
      type: "mouseReleased",
      x,
      y,
      button: "left",
      buttons: 0,
      clickCount: 1,
    });
    await page.waitFor("MorvatEdge.gameFigures().commands === 3", 10000, "three moves right");
    await page.eval(`document.querySelector('#pad button[data-command="drop"]').click()`);
    await page.waitFor("MorvatEdge.gameFigures().locks === 1", 10000, "the drop's lock");
    const log = await logOfGame(page);
    const file = join(scratch, "drop.log");
    writeFileSync(file, log);
    const locks = replay(["-pieces", file]).trim().split("\n").slice(1);
    check(/^DDDS+$/.test(log.toString("latin1")), `the log of the drop: ${log.toString("latin1")}`);
    check(
      locks.length === 1 && Number(locks[0].split("\t")[0]) === log.length - 1,
      `the drop's last S does not lock: ${locks.join(" | ")}`,
    );
    await expectNoErrors(page);
  } finally {
    await browser.close();
  }
});

test("the end keeps the final board in view with score, lines, best score and the link to share", async (site) => {
  const game = recordedGames().find((g) => g.name === "longboi_four_rows");
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/${link("index.html", game)}`);
    await page.send("Browser.grantPermissions", {
      permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"],
      origin: site,
    });
    await startGame(page);
    await page.waitFor("morvatState.replayDone", 60000, "the replay");
    const { score, lines } = await page.eval("MorvatEdge.gameFigures()");
    check(score > 0 && lines > 0, `the game scored ${score} with ${lines} lines`);
    await endGame(page);
    const seen = await layout(page, ["#game-over", "#new-game", "#copy-link", "#share"]);
    checkInView("the end", seen);
    const panel = seen.shown[0][1],
      board = seen.canvas;
    check(panel.top >= board.bottom || panel.left >= board.right, "the end's panel covers the picture");
    const said = await page.eval(`document.getElementById("game-over-figures").textContent`);
    check(said === `Score ${score}, Lines ${lines}, ${game.bytes.length} commands.`, `the end says "${said}"`);
    check(
      (await page.eval(`document.getElementById("game-over-best").textContent`)).startsWith("Your first score"),
      "the first game's best score",
    );
    await page.click("#copy-link");
    await page.waitFor("morvatState.shared === 1", 10000, "Copy link");
    const copied = await page.eval("navigator.clipboard.readText()");
    check(copied === `${site}/${link("view.html", game)}`, `copied ${copied.slice(0, 80)}`);
    // A second, lower game: the best score stays the first's, and says so.
    await page.eval(`document.getElementById("new-game").click()`);
    await startGame(page);
    await page.key("s");
    await endGame(page);
    check(
      (await page.eval(`document.getElementById("game-over-best").textContent`)) ===
        `Best score on this browser: ${score}.`,
      "the best score is not kept",
    );
    await expectNoErrors(page);
  } finally {
    await browser.close();
  }
});

test("a link's replay: 100,000 bytes in 30 frames, keys wait for its end, one a frame when asked", async (site) => {
  const big = join(scratch, "big.log");
  execFileSync(resolve(dirname(replayBin), "tools", "make_move_log"), ["100000", big]);
  const game = { name: "big", bytes: readFileSync(big), options: [], blocks: undefined };
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/${link("index.html", game)}`);
    await startGame(page);
    await page.waitFor("morvatState.replayDone", 60000, "the quick replay");
    const frames = await page.eval("morvatState.framesInReplay");
    check(frames <= 31, `the replay took ${frames} frames`);
    await expectGameShows(page, pictureAt(game, game.bytes.length));
    await page.close();
    // One command a frame, as the desktop: keys pressed during it are carried out after it.
    const slow = recordedGames().find((g) => g.name === "holds_and_clear");
    const watched = await browser.open(`${site}/${link("index.html", slow, "&replay=watch")}`);
    await startGame(watched);
    for (const key of ["d", "x", "c"]) {
      await watched.key(key);
    }
    check(!(await watched.eval("morvatState.replayDone")), "the replay was over before the keys");
    await watched.waitFor("morvatState.replayDone", 60000, "the watched replay");
    check((await watched.eval("morvatState.framesInReplay")) >= slow.bytes.length, "the watched replay was quick");
    const expected = logOfCommands(Buffer.concat([slow.bytes, Buffer.from("DXC")]).toString("latin1"), "after-replay");
    sameBytes(await logOfGame(watched), expected, "the keys after the replay");
    await expectNoErrors(watched);
  } finally {
    await browser.close();
  }
});

test("the first visit downloads every file once; a new build waits for the player's word in a game", async () => {
  const copy = mkdtempSync(join(tmpdir(), "morvat-site-"));
  cpSync(siteDir, copy, { recursive: true });
  const server = await serveSite(copy);
  const site = server.address;
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/index.html`);
    await page.waitFor("morvatState.offlineReady && navigator.serviceWorker.controller", 60000, "the site kept");
    // The program started in at most 32 MiB of memory (a phone may refuse more).
    const memory = await page.eval("Module.HEAP8.buffer.byteLength");
    check(memory <= 32 * 1024 * 1024, `the program's memory at start is ${memory} bytes`);
    const cached = await page.eval(`caches.keys().then((k) => caches.open(k[0])).then((c) => c.keys())
      .then((r) => r.map((q) => new URL(q.url).pathname))`);
    const twice = [...server.served].filter(([, count]) => count > 1);
    check(twice.length === 0, `downloaded twice: ${twice.map(([path, n]) => `${path} ${n}`).join(", ")}`);
    check(
      cached.every((path) => server.served.get(path) === 1),
      `cached but not downloaded once: ${cached.join(" ")}`,
    );
    // A new build while a game is in play: offered, asked about, taken only on the second word.
    await startGame(page);
    await page.key("s");
    const worker = join(copy, "service-worker.js");
    writeFileSync(
      worker,
      readFileSync(worker, "utf8").replace(/const siteHash = "[0-9a-f]+"/, 'const siteHash = "00000000000000bb"'),
    );
    await page.eval(`navigator.serviceWorker.getRegistration().then((r) => r.update())`);
    await page.waitFor("morvatState.newVersion", 10000, "the new build offered");
    await page.eval(`document.getElementById("new-version-take").click()`);
    check(await page.eval("morvatState.newVersionAsked === true"), "the page did not ask before reloading");
    check((await page.eval("MorvatEdge.gameFigures().screen")) === "game", "the game went without a word");
    const reloaded = page.waitForEvent("Page.loadEventFired", 60000);
    await page.eval(`document.getElementById("new-version-take").click()`);
    await reloaded;
    await page.waitFor(`document.querySelectorAll("a.recovered-log").length === 1`, 30000, "the game kept");
  } finally {
    server.close();
    await browser.close();
    rmSync(copy, { recursive: true, force: true });
  }
});

test("keys reach the game only from the picture; Tab and Enter work the page; New game starts afresh", async (site) => {
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/index.html`);
    await startGame(page);
    check((await page.eval(`document.activeElement.id`)) === "canvas", "the picture has not the focus at start");
    await page.key("s");
    // Tab and Shift-Tab go through the controls; keys on them stay out of the game.
    const focused = () => page.eval("document.activeElement.id");
    const tab = async (shift, want) => {
      await page.key("Tab", "press", shift ? 8 : 0);
      check((await focused()) === want, `${shift ? "Shift-" : ""}Tab went to "${await focused()}", not "${want}"`);
    };
    await tab(false, "end-game");
    await tab(false, "buttons-toggle");
    for (const key of ["a", "d", "ArrowLeft", "s"]) {
      await page.key(key);
    }
    await tab(false, "file");
    for (const key of ["a", "d", "s", "x"]) {
      await page.key(key);
    }
    await tab(true, "buttons-toggle");
    await tab(true, "end-game");
    await page.key("d");
    await page.key("Enter");
    await page.waitFor("morvatState.over", 30000, "Enter on End game to end the game");
    sameBytes(await linkedBytes(page, "#download-log"), Buffer.from("S"), "the log with keys on the controls");
    // The end shows over the picture, in view, and New game has the focus.
    const seen = await layout(page, ["#game-over", "#new-game", "#download-log", "#share-link"]);
    checkInView("the ended game", seen);
    check((await page.eval(`document.activeElement.id`)) === "new-game", "New game has not the focus");
    const frames = await page.eval("morvatState.frames");
    await page.key(" ");
    // The title screen again: its Enter (released on the button) did not begin the game.
    await page.waitFor(`morvatState.frames > ${frames + 10}`, 30000, "the title's frames");
    check(
      (await page.eval("MorvatEdge.gameStatus()")).startsWith("Title screen"),
      "New game did not show the title screen",
    );
    check((await page.eval(`document.getElementById("game-over").className`)) === "kept", "the last game is not kept");
    check((await page.eval(`document.activeElement.id`)) === "canvas", "the picture has not the focus after New game");
    const lines = await page.eval("morvatState.lines.length");
    await page.key("Enter");
    await page.waitFor(
      `morvatState.lines.slice(${lines}).some((l) => l.startsWith('block_size=='))`,
      30000,
      "game two",
    );
    for (const key of ["d", "s", "c"]) {
      await page.key(key);
    }
    // Commands given in the same moment as End game (no frame between) are carried out first.
    await page.eval(`for (const c of "SSD") document.querySelector('#pad button[data-command="' + c + '"]').click();
                     document.getElementById("end-game").click()`);
    await page.waitFor("morvatState.over", 30000, "the second game's end");
    sameBytes(await linkedBytes(page, "#download-log"), Buffer.from("DSCSSD"), "the second game's log");
    await expectNoErrors(page);
  } finally {
    await browser.close();
  }
});

test("nothing lost: a reload right after 3 commands, and a tab closed while another is open", async (site) => {
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/index.html`);
    await startGame(page);
    for (const key of ["s", "d", "s"]) {
      await page.key(key);
    }
    await page.reload();
    await page.waitFor(`document.querySelectorAll("a.recovered-log").length === 1`, 30000, "the reloaded game listed");
    sameBytes(await linkedBytes(page, "a.recovered-log"), Buffer.from("SDS"), "the game reloaded at once");
    await page.eval(`document.querySelector("#recovered-list button").click()`);
    await page.waitFor(`document.querySelectorAll("a.recovered-log").length === 0`, 30000, "the game forgotten");
    // A second tab plays; when it goes, this tab lists its game without a reload.
    const other = await browser.open(`${site}/index.html`);
    await startGame(other);
    for (const key of ["c", "s"]) {
      await other.key(key);
    }
    await other.waitFor("morvatState.journalWritten === 2", 30000, "the other tab's journal");
    check((await page.eval(`document.querySelectorAll("a.recovered-log").length`)) === 0, "a live game is listed");
    await other.close();
    await page.waitFor(`document.querySelectorAll("a.recovered-log").length === 1`, 30000, "the closed tab's game");
    sameBytes(await linkedBytes(page, "a.recovered-log"), Buffer.from("CS"), "the closed tab's log");
    await expectNoErrors(page);
  } finally {
    await browser.close();
  }
});

test(
  "after one visit the game and the viewer play offline; a new build is offered, then taken",
  async (_, engine) => {
    // A copy of the site, so that a new build can be made of it.
    const copy = mkdtempSync(join(tmpdir(), "morvat-site-"));
    cpSync(siteDir, copy, { recursive: true });
    const server = await serveSite(copy);
    const site = server.address;
    const browser = await launch(engine);
    try {
      const first = await browser.open(`${site}/index.html`);
      if (!(await first.eval("!!navigator.serviceWorker"))) {
        throw new Skip("this browser gives the page no service worker: no offline play");
      }
      await first.waitFor("morvatState.offlineReady && navigator.serviceWorker.controller", 60000, "the site kept");
      const manifest = await first.eval(`fetch("manifest.webmanifest").then((r) => r.json())`);
      check(
        manifest.display === "standalone" &&
          manifest.icons.some((i) => i.purpose === "maskable") &&
          manifest.icons.some((i) => i.sizes === "192x192") &&
          manifest.icons.some((i) => i.sizes === "512x512"),
        `the manifest: ${JSON.stringify(manifest).slice(0, 200)}`,
      );
      const cacheNames = () => first.eval("caches.keys()");
      const before = await cacheNames();
      check(before.length === 1 && /^morvat-quob-[0-9a-f]{16}$/.test(before[0]), `caches: ${before}`);
      // Offline: the server gone (and for Chromium the network off too).
      const offline = async () => {
        if (engine === "chromium") {
          await first.send("Network.enable");
          await first.send("Network.emulateNetworkConditions", {
            offline: true,
            latency: 0,
            downloadThroughput: -1,
            uploadThroughput: -1,
          });
        }
        server.close();
      };
      if (engine !== "chromium") {
        await offline();
        await first.reload();
        await startGame(first);
        for (const key of ["d", "s"]) {
          await first.key(key);
        }
        sameBytes(await logOfGame(first), Buffer.from("DS"), "the log played offline");
        await first.goto(`${site}/view.html#log=U1NT&at=1`);
        await first.waitFor("morvatState.ready && morvatState.position === 1", 60000, "the viewer offline");
        await first.key("End");
        await first.waitFor("morvatState.position === 3", 30000, "End in the viewer offline");
        await expectNoErrors(first);
        throw new Skip(
          "a new build's offer is tested in Chromium only (its reload is followed by the DevTools protocol)",
        );
      }
      // A new build: the page says so, and its button brings it in, in a cache of its own.
      const worker = join(copy, "service-worker.js");
      writeFileSync(
        worker,
        readFileSync(worker, "utf8").replace(/const siteHash = "[0-9a-f]+"/, 'const siteHash = "00000000000000aa"'),
      );
      await first.reload();
      await first.waitFor(
        `morvatState.newVersion && !document.getElementById("new-version").hidden`,
        60000,
        "the new version offered",
      );
      const reloaded = first.waitForEvent("Page.loadEventFired", 60000);
      await first.eval(`document.getElementById("new-version-take").click()`);
      await reloaded;
      await first.waitFor("morvatState.offlineReady", 60000, "the new build in charge");
      const after = await cacheNames();
      check(after.length === 1 && after[0] === "morvat-quob-00000000000000aa", `caches after the update: ${after}`);
      await offline();
      await first.reload();
      await startGame(first);
      for (const key of ["d", "s"]) {
        await first.key(key);
      }
      sameBytes(await logOfGame(first), Buffer.from("DS"), "the log played offline");
      const viewer = await browser.open(`${site}/view.html#log=U1NT&at=1`);
      await viewer.waitFor("morvatState.ready && morvatState.position === 1", 60000, "the viewer offline");
      await viewer.key("End");
      await viewer.waitFor("morvatState.position === 3", 30000, "End in the viewer offline");
      await expectNoErrors(first);
      await expectNoErrors(viewer);
    } finally {
      server.close();
      await browser.close();
      rmSync(copy, { recursive: true, force: true });
    }
  },
  core,
);

// The browser's own messages (Log.entryAdded: an AudioContext refused, a deprecation) as
// "level: text", from now on.
async function browserMessages(page) {
  const said = [];
  page.waiters.add(
    (method, params) => method === "Log.entryAdded" && said.push(`${params.entry.level}: ${params.entry.text}`),
  );
  await page.send("Log.enable");
  return said;
}

test("the sound starts at the first key; Mute, M and the volume slider take effect at once and are kept", async (site) => {
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/index.html`);
    const said = await browserMessages(page);
    await page.waitFor("morvatState.ready", 60000, "the game to start");
    await page.eval("new Promise((r) => setTimeout(r, 300))");
    check(
      await page.eval("!morvatState.soundStarted && !MorvatSound.context"),
      "the page made an AudioContext before the first key",
    );
    const aboutAudio = (lines) => lines.filter((l) => /audio/i.test(l) || l.startsWith("error"));
    check(aboutAudio([...said, ...page.console]).length === 0, `before the first key: ${aboutAudio(said).join("; ")}`);
    const heard = () => page.eval("Module._morvat_sound_heard()");
    // Played time of the browser's audio, so that a silence is heard for a while before it counts.
    const audioTime = () => page.eval("MorvatSound.context.currentTime");
    const silentWhile = async (keys, what) => {
      const before = await heard();
      const from = await audioTime();
      for (const key of keys) {
        await page.key(key);
      }
      await page.waitFor(`MorvatSound.context.currentTime > ${from + 0.5}`, 20000, `the audio to play on (${what})`);
      check((await heard()) === before, `${what}: ${(await heard()) - before} samples heard`);
    };
    await startGame(page);
    await page.waitFor(
      "morvatState.soundStarted && MorvatSound.context.state === 'running'",
      20000,
      "the sound to start with the first key",
    );
    check((await heard()) === 0, "the title screen and Enter were heard");
    await page.key("s");
    await page.waitFor("Module._morvat_sound_heard() > 0", 20000, "a move down heard");

    // The button mutes at once; M, the game's key, brings the sound back and the button follows.
    await page.click("#mute");
    check(
      (await page.eval(`document.getElementById("mute").getAttribute("aria-pressed")`)) === "true",
      "Mute not pressed",
    );
    await page.eval(`document.getElementById("canvas").focus()`);
    await silentWhile(["a", "d", "x", "c"], "muted by the button");
    await page.key("m");
    await page.waitForLine("Sound on, volume 50.", 10000);
    check(
      (await page.eval(`document.getElementById("mute").getAttribute("aria-pressed")`)) === "false",
      "the button does not follow M",
    );
    let before = await heard();
    await page.key("a");
    await page.waitFor(`Module._morvat_sound_heard() > ${before}`, 20000, "the sound back after M");
    // The slider at 0 is silence; kept with Mute pressed, both hold after a reload from the start.
    await page.eval(`(() => { const v = document.getElementById("volume"); v.value = "0";
                              v.dispatchEvent(new Event("input")); })()`);
    await silentWhile(["d", "a"], "volume 0");
    await page.eval(`(() => { const v = document.getElementById("volume"); v.value = "30";
                              v.dispatchEvent(new Event("input")); })()`);
    await page.click("#mute");
    check(
      (await page.eval(`localStorage.getItem("morvat-quob-sound")`)) === '{"volume":30,"muted":true}',
      `kept: ${await page.eval(`localStorage.getItem("morvat-quob-sound")`)}`,
    );
    await page.reload();
    await page.waitFor("morvatState.ready", 60000, "the game after a reload");
    check((await page.eval(`document.getElementById("volume").value`)) === "30", "the volume after a reload");
    check(
      (await page.eval(`document.getElementById("mute").getAttribute("aria-pressed")`)) === "true",
      "Mute after a reload",
    );
    await startGame(page);
    await page.waitFor("morvatState.soundStarted", 20000, "the sound after a reload");
    await silentWhile(["s", "d", "c"], "muted since the reload");
    await page.click("#mute");
    await page.eval(`document.getElementById("canvas").focus()`);
    before = await heard();
    await page.key("a");
    await page.waitFor(`Module._morvat_sound_heard() > ${before}`, 20000, "the sound on at 30");
    // The Keys dialog lists the sound's commands.
    const listed = await page.eval(
      `[...document.querySelectorAll("#keys-rows button")].map((b) => b.dataset.keysCommand)`,
    );
    check(
      ["mute", "volume-down", "volume-up"].every((c) => listed.includes(c)),
      `the Keys dialog lists ${listed}`,
    );
    await expectNoErrors(page);
    const errors = said.filter((line) => line.startsWith("error") && !line.includes("GL Driver"));
    check(errors.length === 0, `the browser said: ${errors.join("; ")}`);
  } finally {
    await browser.close();
  }
});

test("the viewer's page is heard while it plays, from the first key", async (site) => {
  const game = recordedGames().find((g) => g.name === "holds_and_clear");
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/${link("view.html", game)}`);
    await page.waitFor("morvatState.ready", 60000, "the viewer");
    check(await page.eval("!morvatState.soundStarted"), "the viewer's sound started before a key");
    await page.key("End");
    await page.waitFor(`morvatState.position === ${game.bytes.length} && morvatState.soundStarted`, 30000, "End");
    await page.key("Home");
    await page.waitFor("morvatState.position === 0", 30000, "Home");
    check((await page.eval("Module._morvat_sound_heard()")) === 0, "going places was heard");
    await page.key(" ");
    await page.waitFor("Module._morvat_sound_heard() > 0", 30000, "the play heard");
    await expectNoErrors(page);
  } finally {
    await browser.close();
  }
});

// axe-core's violations on the page as it is now, as "rule (impact): targets".
async function axeViolations(page) {
  await page.eval(`(0, eval)(${JSON.stringify(readFileSync(axeScript, "utf8"))}) && 1`);
  const violations = await page.eval(`axe.run(document, { resultTypes: ["violations"] }).then((r) =>
    r.violations.map((v) => v.id + " (" + v.impact + "): " + v.nodes.map((n) => n.target.join(" ")).join(", ")))`);
  return violations;
}

test("axe-core finds no violation on the game (title, playing, ended) nor on the viewer", async (site) => {
  check(axeScript && existsSync(axeScript), `MORVAT_AXE names no axe-core script: "${axeScript}"`);
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/index.html#log=U1NT`);
    await page.waitFor("morvatState.ready", 60000, "the game");
    const found = [["title", await axeViolations(page)]];
    await startGame(page);
    await page.waitForLine("End of file reached.", 30000);
    await page.waitFor(
      `document.getElementById("game-status").textContent.startsWith("Score")`,
      30000,
      "the status said",
    );
    found.push(["playing", await axeViolations(page)]);
    await endGame(page);
    found.push(["ended", await axeViolations(page)]);
    const viewer = await browser.open(`${site}/view.html#log=U1NT`);
    await viewer.waitFor("morvatState.ready", 60000, "the viewer");
    found.push(["viewer", await axeViolations(viewer)]);
    const problems = found.filter(([, v]) => v.length > 0).map(([what, v]) => `${what}: ${v.join("; ")}`);
    check(problems.length === 0, problems.join(" | "));
  } finally {
    await browser.close();
  }
});

// ------------------------------------------------------------ puzzles (puzzle_test.mjs)

registerPuzzleTests({
  test,
  check,
  startGame,
  linkedBytes,
  axeViolations,
  expectNoErrors,
  tapCommands,
  replayBin,
  dataDir,
  siteDir,
  scratch,
});

// ------------------------------------------------------------ the coach (coach_test.mjs)

coachTests({
  test,
  check,
  sameBytes,
  linkedBytes,
  replay,
  link,
  startGame,
  endGame,
  expectNoErrors,
  axeViolations,
  scratch,
});

// ------------------------------------------------------------ running them

const server = await serveSite(siteDir);
let failed = 0,
  passed = 0,
  skipped = 0;
const chosen = tests.filter((t) => !only || t.name.includes(only));
for (const { name, body, testEngines } of chosen) {
  for (const engine of testEngines.filter((e) => chosenEngines.includes(e))) {
    const started = Date.now();
    const launched = engine === "chromium" ? (Browser.launched = []) : [];
    try {
      await body(server.address, engine);
      passed++;
      console.log(`ok - ${name} [${engine}] (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      if (error instanceof Skip) {
        skipped++;
        console.log(`ok - ${name} [${engine}] # SKIP the rest: ${error.message}`);
        continue;
      }
      failed++;
      console.log(`not ok - ${name} [${engine}]\n  ${error.stack || error}`);
      // What chromium said, but for its complaints of a machine without D-Bus.
      for (const { stderr } of launched) {
        const said = stderr.split("\n").filter((line) => line.trim() && !line.includes("dbus/"));
        if (said.length > 0) {
          console.log(`  chromium said:\n    ${said.join("\n    ")}`);
        }
      }
    }
  }
}
server.close();
rmSync(scratch, { recursive: true, force: true });
// The closing line in the form test runners end with.
console.log(`browser: ${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);
