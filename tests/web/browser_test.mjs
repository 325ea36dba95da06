// The game and the viewer as web pages, in Debian's headless chromium: links that replay the
// recorded games, the logs the pages offer, their pixels against morvat-replay's pictures, real
// keys, the viewer's positions and share links, unfinished games recovered from the browser's
// storage, two tabs at once, a perfect clear found with F, and bad input. Every wait is on the
// page's state or its lines.
//
//   node tests/web/browser_test.mjs SITE_DIR MORVAT_REPLAY DATA_DIR [NAME_PART]
import { Browser } from "./cdp.mjs";
import { readPng, differences } from "./png.mjs";
import { serveSite } from "./serve.mjs";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [siteDir, replayBin, dataDir, only] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), "morvat-web-test-"));

// ------------------------------------------------------------ the recorded games and the checker

function recordedGames() {
  return readdirSync(dataDir).filter((f) => f.endsWith(".log")).sort().map((f) => {
    const name = f.replace(/\.log$/, "");
    const options = existsSync(join(dataDir, `${name}.options`))
      ? readFileSync(join(dataDir, `${name}.options`), "utf8").trim().split(/\s+/).filter(Boolean) : [];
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
  return replay([...game.options, "-pieces", log]).trim().split("\n").slice(1).map((l) => Number(l.split("\t")[0]) + 1);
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
  const a = Buffer.from(got), b = Buffer.from(want);
  check(a.equals(b), `${what}: ${a.length} bytes "${a.toString("latin1").slice(0, 60)}...", ` +
                     `want ${b.length} bytes "${b.toString("latin1").slice(0, 60)}..."`);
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

const tests = [];
const test = (name, body) => tests.push({ name, body });

test("recorded games replay from a link, show the checker's pixels and give back their log", async (site) => {
  const browser = await Browser.launch();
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
      check(await page.eval(`document.getElementById("download-log").download`) === "omovelog.txt", "download name");
      const share = await page.eval(`document.getElementById("share-link").href`);
      check(share === `${site}/${link("view.html", game)}`, `${game.name}: share link ${share.slice(0, 120)}`);
      await expectNoErrors(page);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test("keys on the page give the log the desktop gives", async (site) => {
  const keys = ["d", "d", "ArrowRight", "x", "z", "a", "ArrowLeft", "c", "w", "ArrowUp", "[", "]", "1", "q", "e",
                ...Array(22).fill("s"), "c", "x", "ArrowLeft", "ArrowLeft", "ArrowLeft", ...Array(20).fill("ArrowDown")];
  const commands = { d: "D", ArrowRight: "D", a: "A", ArrowLeft: "A", w: "W", ArrowUp: "W", s: "S", ArrowDown: "S",
                     x: "X", z: "Z", c: "C", "[": "[", "]": "]" };
  // The keys' commands, carried out by the rules: what the game records for them.
  const pressed = join(scratch, "pressed.txt"), expected = join(scratch, "expected.txt");
  writeFileSync(pressed, keys.map((k) => commands[k] || "").join(""));
  replay(["-o", expected, pressed]);
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/index.html`);
    await startGame(page);
    for (const key of keys) {
      await page.key(key);
    }
    await page.key("Escape");
    await page.waitFor("morvatState.over", 30000, "Esc to end the game");
    // 1:1 pixels in a window wide enough, scaled down crisp in a narrow one.
    const shownWidth = `document.getElementById("canvas").getBoundingClientRect().width`;
    check(await page.eval(shownWidth) === 1280, "the canvas is not shown at 1:1");
    await page.send("Emulation.setDeviceMetricsOverride", { width: 700, height: 900, deviceScaleFactor: 1, mobile: false });
    check(await page.eval(`${shownWidth} <= 700`), "the canvas is not scaled down in a narrow window");
    check(await page.eval(`getComputedStyle(document.getElementById("canvas")).imageRendering`) === "pixelated",
          "the scaled canvas is not drawn crisp");
    sameBytes(await linkedBytes(page, "#download-log"), readFileSync(expected), "the log of the keys");
    await expectNoErrors(page);
  } finally {
    await browser.close();
  }
});

test("the viewer opens at at=N, goes by locks, and its share link opens the same position", async (site) => {
  const game = recordedGames().find((g) => g.name === "default_seed9_generated");
  const locks = lockPositions(game);
  const start = 250;
  const next = locks.find((p) => p > start);
  const previous = locks.filter((p) => p < next).pop();
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${site}/${link("view.html", game, `&at=${start}`)}`);
    await page.waitFor(`morvatState.ready && morvatState.position === ${start}`, 60000, `position ${start}`);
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
      60000, "the perfect clear");
    await page.waitFor("morvatState.position === 42", 30000, "the branch shown at byte 42");
    const share = await page.eval(`document.getElementById("share-link").href`);
    const branch = Buffer.from(share.match(/#log=([A-Za-z0-9_-]+)/)[1], "base64url");
    check(branch.length === 199 && branch.subarray(0, 42).equals(bars), `the branch: ${branch.length} bytes`);
    check(share.endsWith("&blocks=longboi&at=42"), `share link ${share.slice(-40)}`);
    const file = join(scratch, "branch.log");
    writeFileSync(file, branch);
    const rows = replay(["-longboi", file]).trim().split("\n").slice(-20);
    check(rows.every((row) => row === ".........."), `the branch leaves ${rows.join("/")}`);
    await expectNoErrors(page);

    // The search runs in slices between frames: the picture goes on while it searches.
    const second = await browser.open(`${site}/${link("view.html", start)}`);
    await second.waitFor("morvatState.ready && morvatState.position === 1", 60000, "the log's end");
    await second.eval("morvatState.frameWorkMs = []");
    await second.key("f");
    await second.waitFor("morvatState.lines.some((l) => l.startsWith('Perfect clear from byte 1: 10 blocks'))",
                         60000, "a perfect clear of ten blocks");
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
    const page = await browser.open(`${site}/${link("index.html", game)}`);
    await startGame(page);
    await page.waitForLine("End of file reached.", 60000);
    // At most a second later the journal holds the whole game.
    await page.waitFor(`morvatState.journalWritten === ${game.bytes.length}`, 30000, "the journal");
    await page.goto(`${site}/index.html`);
    await page.waitFor("morvatState.recoveredListed", 30000, "the list of unfinished games");
    check(await page.eval(`document.querySelectorAll("a.recovered-log").length`) === 1, "one unfinished game");
    sameBytes(await linkedBytes(page, "a.recovered-log"), game.bytes, "the recovered log");
    const view = await page.eval(`document.querySelector("a.recovered-view").href`);
    check(view === `${site}/${link("view.html", game)}`, `its view link ${view.slice(0, 100)}`);
    await expectNoErrors(page);
    // A tab that crashes: its game is listed too, after the first.
    const crashed = recordedGames().find((g) => g.name === "tgirl_spin_single");
    const doomed = await browser.open(`${site}/${link("index.html", crashed)}`);
    await startGame(doomed);
    await doomed.waitFor(`morvatState.journalWritten === ${crashed.bytes.length}`, 60000, "the journal");
    const gone = doomed.waitForEvent("Inspector.targetCrashed", 30000);
    doomed.send("Page.crash").catch(() => {});
    await gone;
    const next = await browser.open(`${site}/index.html`);
    await next.waitFor("morvatState.recoveredListed", 30000, "the list after a crash");
    check(await next.eval(`document.querySelectorAll("a.recovered-log").length`) === 2, "two unfinished games");
    sameBytes(await linkedBytes(next, "#recovered-list li:nth-child(2) a.recovered-log"), crashed.bytes,
              "the crashed tab's log");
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
    await first.waitForLine("End of file reached.", 60000);
    await first.waitFor(`morvatState.journalWritten === ${replayed.bytes.length}`, 30000, "the first tab's journal");
    const second = await browser.open(`${site}/index.html`);
    await second.waitFor("morvatState.recoveredListed", 30000, "the second tab's list");
    check(await second.eval(`document.querySelectorAll("a.recovered-log").length`) === 0,
          "the second tab lists the first tab's live game as unfinished");
    await startGame(second);
    for (const key of ["s", "s", "d", "s"]) {
      await second.key(key);
    }
    await second.waitFor("morvatState.journalWritten === 4", 30000, "the second tab's journal");
    await endGame(second);
    sameBytes(await linkedBytes(second, "#download-log"), Buffer.from("SSDS"), "the second tab's log");
    await endGame(first);
    sameBytes(await linkedBytes(first, "#download-log"), replayed.bytes, "the first tab's log");
    const third = await browser.open(`${site}/index.html`);
    await third.waitFor("morvatState.recoveredListed", 30000, "a third tab's list");
    check(await third.eval(`document.querySelectorAll("a.recovered-log").length`) === 0,
          "games ended with the button are listed as unfinished");
    for (const page of [first, second, third]) {
      await expectNoErrors(page);
    }
  } finally {
    await browser.close();
  }
});

// Each wrong parameter is reported on the page, and the program starts as without it.
const badInputs = [
  ["index.html#log=not*base64", "is not base64url", "game"],
  ["index.html#log=QUJD=", "is not base64url", "game"],
  [`index.html#log=${"A".repeat(1024 * 1024 + 4)}`, "open the log file", "game"],
  ["index.html#blocks=square", "is not longboi or tgirl", "game"],
  ["index.html#fps=0", "is not a whole number from 1 to 2147483647", "game"],
  ["index.html#fps=-5", "is not a whole number from 1 to 2147483647", "game"],
  ["index.html#fps=abc", "is not a whole number from 1 to 2147483647", "game"],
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
        check(await page.eval("morvatState.position") === 3, `${address}: the viewer is not at the end`);
      } else {
        check(await page.eval(`!morvatState.lines.some((l) => l.startsWith("argv["))`), `${address}: options given`);
        check(await page.eval(`morvatState.lines.some((l) => l.startsWith("Failed to open input file"))`),
              `${address}: a log is replayed`);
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
    await page.waitFor(`document.getElementById("problems").innerText.includes("could not be read")`, 10000,
                       "the message about the dropped file");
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

// ------------------------------------------------------------ running them

const server = await serveSite(siteDir);
let failed = 0;
const chosen = tests.filter((t) => !only || t.name.includes(only));
for (const { name, body } of chosen) {
  const started = Date.now();
  try {
    await body(server.address);
    console.log(`ok - ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${name}\n  ${error.stack || error}`);
  }
}
server.close();
rmSync(scratch, { recursive: true, force: true });
// The closing line in the form test runners end with.
console.log(`browser: ${chosen.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
