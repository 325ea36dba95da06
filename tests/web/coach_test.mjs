// The game's coach on the page, in Debian's headless chromium (browser_test.mjs runs these with
// its own): every lock's figures as morvat-replay -pieces has them, from a link's replay in the
// three cycles; R, G and "Show the fewest" by keys; #retry-block tapped on a phone; strict
// practice and the coach hidden by the page's settings, kept across a reload; the end of a game
// with links into the viewer at its costliest locks. Every wait is on the page's state.
import { Browser } from "./cdp.mjs";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

// A random game's bytes, the same for a seed (mulberry32): down mostly, aside, turns, up-moves and
// a rare hold.
function randomLog(seed, length) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return (t ^ (t >>> 14)) >>> 0;
  };
  let log = "";
  for (let i = 0; i < length; i++) {
    log += next() % 80 === 0 ? "C" : "SSSSSSAADDXZW"[next() % 13];
  }
  return Buffer.from(log, "latin1");
}

// "Lock N (B): U commands, fewest F." for each row of morvat-replay -pieces, and the rows.
function piecesOf(h, bytes, options, name) {
  const file = join(h.scratch, `${name}.log`);
  writeFileSync(file, bytes);
  return h
    .replay([...options, "-pieces", file])
    .trim()
    .split("\n")
    .slice(1)
    .map((row, i) => {
      const [byte, block, , , , , , used, fewest] = row.split("\t");
      return {
        line: `Lock ${i + 1} (${block}): ${used} commands, fewest ${fewest}.`,
        at: Number(byte) + 1,
        used: Number(used),
        fewest: Number(fewest),
      };
    });
}

const isLockLine = (line) => /^Lock \d+ \(.\): \d+ commands, fewest -?\d+\.$/.test(line);

async function coachShows(page) {
  return page.eval(`(() => { const c = document.getElementById("coach");
    return { used: c.dataset.used, fewest: c.dataset.fewest, locks: c.dataset.locks, extra: c.dataset.extra,
             lock: document.getElementById("coach-lock").textContent,
             said: document.getElementById("coach-said").textContent, hidden: c.hidden,
             fewestOn: !document.getElementById("show-fewest").disabled }; })()`);
}

async function waitForCoach(page, test, what) {
  await page.waitFor(`(() => { const c = document.getElementById("coach").dataset; return ${test}; })()`, 20000, what);
}

async function keys(page, sequence) {
  for (const key of sequence) {
    await page.key(key);
  }
}

export function coachTests(h) {
  const { test, check } = h;

  test("the coach shows every lock of a link's replay as morvat-replay -pieces has it, in the three cycles", async (site) => {
    const browser = await Browser.launch();
    try {
      for (const [seed, blocks, options] of [
        [3, undefined, []],
        [4, "longboi", ["-longboi"]],
        [5, "tgirl", ["-tgirl"]],
      ]) {
        const bytes = randomLog(seed, 360);
        const expected = piecesOf(h, bytes, options, `coach-${seed}`);
        check(expected.length >= 4, `seed ${seed}: only ${expected.length} locks`);
        const game = { name: `coach-${seed}`, bytes, options, blocks };
        const page = await browser.open(`${site}/${h.link("index.html", game)}`);
        await page.waitFor("morvatState.ready", 60000, "the game");
        await page.eval("morvatState.coachHeard = []");
        await h.startGame(page);
        // (After the rules' "Block is not T. No action will be taken.", which ends no line.)
        await page.waitFor(
          `morvatState.lines.some((l) => l.endsWith("End of file reached."))`,
          60000,
          "the replay's end",
        );
        // Each lock's figures as the page got them, in the frame of the lock, at its place in the
        // log the game gives back (the link's bytes that took effect).
        const heard = (await page.eval("morvatState.coachHeard")).filter((f) => isLockLine(f.said));
        await h.endGame(page);
        const kept = piecesOf(h, await h.linkedBytes(page, "#download-log"), options, `coach-${seed}-kept`);
        check(heard.length === expected.length, `seed ${seed}: ${heard.length} locks heard, ${expected.length} made`);
        heard.forEach((f, i) =>
          check(
            f.lock.used === expected[i].used &&
              f.lock.fewest === expected[i].fewest &&
              f.lock.at === kept[i].at &&
              f.said === expected[i].line,
            `seed ${seed}, lock ${i + 1}: ${JSON.stringify(f.lock)}`,
          ),
        );
        const last = expected[expected.length - 1];
        const extra = expected.reduce((sum, e) => sum + Math.max(0, e.used - e.fewest), 0);
        const shows = await coachShows(page);
        check(
          shows.used === String(last.used) &&
            shows.fewest === String(last.fewest) &&
            shows.locks === String(expected.length) &&
            shows.extra === String(extra),
          `seed ${seed}: #coach shows ${JSON.stringify(shows)}`,
        );
        await h.expectNoErrors(page);
        await page.close();
      }
    } finally {
      await browser.close();
    }
  });

  test("R retries a block, Show the fewest and G show it, and the live region and Game over say how it went", async (site) => {
    const browser = await Browser.launch();
    try {
      const page = await browser.open(`${site}/index.html`);
      await h.startGame(page);
      await keys(page, "s".repeat(19));
      await waitForCoach(page, `c.locks === "1"`, "the first lock");
      await page.waitFor(
        `document.getElementById("game-status").textContent.endsWith(
        " Lock 1 (I): 19 commands, fewest 19.")`,
        20000,
        "the live region to say the lock",
      );
      await keys(page, "ad" + "s".repeat(18));
      await waitForCoach(page, `c.locks === "2"`, "the second lock");
      let shows = await coachShows(page);
      check(
        shows.used === "20" && shows.fewest === "18" && shows.extra === "2" && shows.fewestOn,
        `after the T: ${JSON.stringify(shows)}`,
      );
      check(shows.lock === "Lock 2 \u00b7 T: 20 commands, fewest 18, 2 extra", `the lock line: ${shows.lock}`);
      await page.click("#show-fewest");
      await page.waitFor(
        `document.getElementById("coach-said").textContent.startsWith(
        "The fewest for Lock 2 (T): 18 commands, SSSSSSSSSSSSSSSSSS (it took 20).")`,
        20000,
        "the fewest shown",
      );
      await page.key("g"); // G again, from the picture
      await page.waitFor("morvatState.coachFigures > 0 && morvatState.coach.said.startsWith('The fewest')", 20000);
      await page.key("r");
      await waitForCoach(page, `c.locks === "1"`, "the retry");
      shows = await coachShows(page);
      check(
        shows.said === "Retry lock 2 (T): back to byte 19, where it came into play." &&
          shows.used === "19" &&
          !shows.fewestOn,
        `after R: ${JSON.stringify(shows)}`,
      );
      await keys(page, "s".repeat(18));
      await waitForCoach(page, `c.locks === "2" && c.extra === "0"`, "the T again at the fewest");
      await h.endGame(page);
      const summary = await page.eval(`document.getElementById("coach-summary").textContent`);
      check(
        summary ===
          "How it went: 2 locks, 37 commands, 0 extra, 2 of 2 at the fewest (100%). Every lock took the fewest.",
        `the summary: ${summary}`,
      );
      h.sameBytes(await h.linkedBytes(page, "#download-log"), Buffer.from("S".repeat(37)), "the log");
      await h.expectNoErrors(page);
    } finally {
      await browser.close();
    }
  });

  test("a phone retries a block by a tap on #retry-block, among the on-screen buttons", async (site) => {
    const browser = await Browser.launch();
    try {
      const phone = await browser.open("about:blank");
      await phone.emulate({ width: 390, height: 844, ratio: 3, touch: true });
      await phone.goto(`${site}/index.html`);
      await phone.waitFor("morvatState.ready", 60000, "the game on the phone");
      const box = await phone.eval(`(() => { const b = document.querySelector("#pad-main #retry-block");
        const r = b.getBoundingClientRect(); return { width: r.width, height: r.height, disabled: b.disabled }; })()`);
      check(box.width >= 40 && box.height >= 40 && !box.disabled, `#retry-block: ${JSON.stringify(box)}`);
      const picture = await phone.centre("#canvas");
      await phone.tap(picture.x, picture.y);
      await phone.waitFor("morvatState.lines.some((l) => l.startsWith('block_size=='))", 30000, "a tap to begin");
      const tap = async (selector) => {
        const before = await phone.eval("morvatState.presses");
        const { x, y } = await phone.centre(selector);
        await phone.tap(x, y);
        await phone.waitFor(`morvatState.presses === ${before + 1}`, 10000, `the tap on ${selector}`);
      };
      const down = '#pad button[data-command="S"]';
      await tap('#pad button[data-command="A"]');
      await tap('#pad button[data-command="D"]');
      for (let i = 0; i < 19; i++) {
        await tap(down);
      }
      await waitForCoach(phone, `c.locks === "1" && c.extra === "2"`, "the I with 2 extra");
      await tap("#retry-block");
      await waitForCoach(phone, `c.locks === "0"`, "the tap's retry");
      for (let i = 0; i < 19; i++) {
        await tap(down);
      }
      await waitForCoach(phone, `c.locks === "1" && c.extra === "0"`, "the I at the fewest");
      await h.endGame(phone);
      h.sameBytes(await h.linkedBytes(phone, "#download-log"), Buffer.from("S".repeat(19)), "the phone's log");
      await h.expectNoErrors(phone);
    } finally {
      await browser.close();
    }
  });

  test("strict practice and the coach hidden are page settings, kept across a reload", async (site) => {
    const browser = await Browser.launch();
    try {
      const page = await browser.open(`${site}/index.html`);
      await page.waitFor("morvatState.ready", 60000, "the game");
      await page.eval(`document.getElementById("settings").open = true`); // the Settings panel, opened
      await page.click("#coach-strict");
      await page.waitFor(`localStorage.getItem("morvat-quob-coach-strict") === '{"on":true,"allowed":0}'`, 10000);
      await page.eval(`document.getElementById("canvas").focus()`);
      await h.startGame(page);
      await keys(page, "ad" + "s".repeat(19));
      await page.waitFor(
        `document.getElementById("coach-said").textContent === "Lock 1 (I): 21 commands, fewest 19. ` +
          `Strict practice: lock 1 (I) took 21 commands, fewest 19: 2 extra, 0 allowed. It is put back ` +
          `to try again."`,
        20000,
        "the I put back",
      );
      check((await coachShows(page)).locks === "0", "a lock put back is counted");
      // Two extra allowed, while the game runs.
      await page.eval(`(() => { const f = document.getElementById("coach-allowed"); f.value = "2";
                                f.dispatchEvent(new Event("change")); })()`);
      await page.eval(`document.getElementById("canvas").focus()`);
      await keys(page, "ad" + "s".repeat(19));
      await waitForCoach(page, `c.locks === "1" && c.extra === "2"`, "the I kept with 2 extra");
      await page.click("#coach-shown");
      check((await coachShows(page)).hidden, "the coach is not hidden");
      await page.reload();
      await page.waitFor("morvatState.ready", 60000, "the game again");
      const kept = await page.eval(`({ strict: document.getElementById("coach-strict").checked,
        allowed: document.getElementById("coach-allowed").value, hidden: document.getElementById("coach").hidden,
        option: morvatState.lines.includes("argv[1]=-coach=strict:2") })`);
      check(
        kept.strict && kept.allowed === "2" && kept.hidden && kept.option,
        `after the reload: ${JSON.stringify(kept)}`,
      );
      await h.expectNoErrors(page);
    } finally {
      await browser.close();
    }
  });

  test("Game over links into the viewer at the costliest locks, and axe-core finds nothing wrong", async (site) => {
    const browser = await Browser.launch();
    try {
      const page = await browser.open(`${site}/index.html`);
      await h.startGame(page);
      await keys(page, "ad" + "s".repeat(19) + "adad" + "s".repeat(18));
      await waitForCoach(page, `c.locks === "2" && c.extra === "6"`, "two costly locks");
      await h.endGame(page);
      const links = await page.eval(`[...document.querySelectorAll("#coach-summary a")].map((a) =>
        ({ text: a.textContent, href: a.getAttribute("href") }))`);
      check(
        links.length === 2 &&
          links[0].text === "lock 2 (T), 4 extra" &&
          links[0].href.endsWith("&at=43") &&
          links[1].text === "lock 1 (I), 2 extra" &&
          links[1].href.endsWith("&at=21"),
        `the links: ${JSON.stringify(links)}`,
      );
      const violations = await h.axeViolations(page);
      check(violations.length === 0, `axe-core on the summary: ${violations.join("; ")}`);
      const viewer = await browser.open(`${site}/${links[0].href}`);
      await viewer.waitFor("morvatState.ready && morvatState.position === 43", 60000, "the viewer at lock 2");
      await viewer.waitFor(
        `document.getElementById("view-status").textContent.endsWith("lock 22/18")`,
        20000,
        "the viewer to show the lock's cost",
      );
      await h.expectNoErrors(viewer);
    } finally {
      await browser.close();
    }
  });
}
