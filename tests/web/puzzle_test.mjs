// The browser tests of puzzles on the page (browser_test.mjs runs them with the others): a puzzle
// of its link by keys and by a phone's taps, its verdict and stars, the share link read back and
// replayed to the same result; the coach's retry inside a puzzle; the daily puzzle by date and
// its best kept; the editor's Check on a drawn puzzle in its worker, Stop, and its link played.
import { Browser } from "./cdp.mjs";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export function registerPuzzleTests(h) {
  const {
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
  } = h;
  const encode = (bytes) => Buffer.from(bytes).toString("base64url");
  const onTheBar = readFileSync(join(dataDir, "on_the_bar.txt"));
  const barStart = "S".repeat(19);
  const barAnswer = "S".repeat(18); // the par's answer (morvat-solve par tests/data/on_the_bar.txt)
  const solvedAtPar = "Solved in 1 block and 18 commands (par 1 block, 18 commands).";

  // morvat-replay -puzzle: the checker's verdict on a whole log.
  function checkedByReplay(puzzle, log, name) {
    const puzzleFile = join(scratch, `${name}.txt`),
      logFile = join(scratch, `${name}.log`);
    writeFileSync(puzzleFile, puzzle);
    writeFileSync(logFile, log);
    try {
      return execFileSync(replayBin, ["-puzzle", puzzleFile, logFile], { encoding: "latin1" }).trim();
    } catch (error) {
      return String(error.stdout).trim();
    }
  }

  async function result(page) {
    await page.waitFor("morvatState.over && morvatState.puzzle && morvatState.puzzle.result", 60000, "the verdict");
    return page.eval("morvatState.puzzle.result");
  }

  test("a puzzle of its link: keys solve it in its par, three stars; one command more, two; the share link replays it", async (site) => {
    const browser = await Browser.launch();
    try {
      const page = await browser.open(`${site}/index.html#puzzle=${encode(onTheBar)}`);
      await startGame(page);
      const intro = await page.eval(`document.getElementById("puzzle-intro").textContent`);
      check(
        intro ===
          'Puzzle "On the bar": build the stack shown without clearing a row; no hold. ' + "Par: 1 block, 18 commands.",
        `the intro says "${intro}"`,
      );
      for (const command of barAnswer) {
        await page.key(command.toLowerCase());
      }
      const solved = await result(page);
      check(solved.stars === 3 && solved.line === solvedAtPar, `the result: ${JSON.stringify(solved)}`);
      check(
        (await page.eval(`document.getElementById("puzzle-stars").getAttribute("aria-label")`)) === "3 of 3 stars",
        "the stars are not said",
      );
      check(
        solved.shareText.startsWith(
          'Morvat Quob puzzle "On the bar": \u2605\u2605\u2605 1 block, 18 commands ' + "(par 1 block, 18 commands)\n",
        ),
        `the share text: ${solved.shareText}`,
      );
      // The game's log is the start and the answer, a result the desktop's checker accepts.
      const log = await linkedBytes(page, "#download-log");
      check(log.toString("latin1") === barStart + barAnswer, `the log: ${log.toString("latin1")}`);
      check(checkedByReplay(onTheBar, log, "bar") === solvedAtPar, "morvat-replay -puzzle does not call it solved");
      // The share link holds what was played after the start; opened, it replays to the same verdict.
      const after = new URL(solved.link).hash.match(/&log=([A-Za-z0-9_-]*)$/);
      check(after && Buffer.from(after[1], "base64url").toString("latin1") === barAnswer, `the link: ${solved.link}`);
      const violations = await axeViolations(page);
      check(violations.length === 0, `axe-core on the result: ${violations.join("; ")}`);
      await expectNoErrors(page);
      const opened = await browser.open(solved.link);
      await startGame(opened);
      const replayed = await result(opened);
      check(replayed.stars === 3 && replayed.line === solvedAtPar, `the link replayed: ${JSON.stringify(replayed)}`);
      await expectNoErrors(opened);
      // A marker is one command more: two stars.
      const more = await browser.open(`${site}/index.html#puzzle=${encode(onTheBar)}`);
      await startGame(more);
      for (const key of ["[", ...barAnswer.toLowerCase()]) {
        await more.key(key);
      }
      const twoStars = await result(more);
      check(
        twoStars.stars === 2 && twoStars.line === "Solved in 1 block and 19 commands (par 1 block, 18 commands).",
        `one command more: ${JSON.stringify(twoStars)}`,
      );
    } finally {
      await browser.close();
    }
  });

  test("a phone solves a puzzle by taps; a hold where the puzzle has none is not solved", async (site) => {
    const browser = await Browser.launch();
    // The puzzle on a phone, begun by a tap on the picture.
    const onPhone = async () => {
      const phone = await browser.open("about:blank");
      await phone.emulate({ width: 390, height: 844, ratio: 3, touch: true });
      await phone.goto(`${site}/index.html#puzzle=${encode(onTheBar)}`);
      await phone.waitFor("morvatState.ready", 60000, "the puzzle on the phone");
      const picture = await phone.centre("#canvas");
      await phone.tap(picture.x, picture.y);
      await phone.waitFor("morvatState.lines.some((l) => l.startsWith('block_size=='))", 30000, "a tap to begin");
      return phone;
    };
    try {
      const phone = await onPhone();
      await tapCommands(phone, barAnswer);
      const solved = await result(phone);
      check(solved.stars === 3 && solved.line === solvedAtPar, `by taps: ${JSON.stringify(solved)}`);
      await expectNoErrors(phone);
      const holding = await onPhone();
      await tapCommands(holding, "C");
      const lost = await result(holding);
      check(
        lost.stars === 0 && lost.line === "Not solved: hold was used, and this puzzle is played without hold.",
        `a hold: ${JSON.stringify(lost)}`,
      );
      check(
        (await holding.eval(`document.getElementById("game-over-title").textContent`)) === "Not solved",
        "the title",
      );
    } finally {
      await browser.close();
    }
  });

  // The coach in a puzzle: its figures from the end of the start, R no further back than the
  // start, and a retried block gone from the counts, as on the desktop.
  test("the coach in a puzzle: a retry stops at its start, and the result counts the log that ends it", async (site) => {
    const browser = await Browser.launch();
    const said = (page, line, what) =>
      page.waitFor(`document.getElementById("coach-said").textContent === ${JSON.stringify(line)}`, 20000, what);
    const atStart = "Nothing to retry: a retry goes back no further than the puzzle's start.";
    try {
      const page = await browser.open(`${site}/index.html#puzzle=${encode(onTheBar)}`);
      await startGame(page);
      await page.key("r");
      await said(page, atStart, "R at the start");
      for (const key of "ada" + "s".repeat(18)) {
        await page.key(key); // the T beside its target
      }
      await page.waitFor(`document.getElementById("coach").dataset.locks === "1"`, 20000, "the T's lock");
      const lock = await page.eval(`({ ...document.getElementById("coach").dataset })`);
      check(lock.used === "21" && lock.fewest === "19", `the T's lock: ${JSON.stringify(lock)}`);
      await page.key("r");
      await said(page, "Retry lock 1 (T): back to byte 19, where it came into play.", "the retry");
      await page.key("r");
      await said(page, atStart, "R at the start again");
      for (const key of barAnswer.toLowerCase()) {
        await page.key(key);
      }
      const solved = await result(page);
      check(solved.stars === 3 && solved.line === solvedAtPar, `after the retry: ${JSON.stringify(solved)}`);
      const log = await linkedBytes(page, "#download-log");
      check(log.toString("latin1") === barStart + barAnswer, `the log: ${log.toString("latin1")}`);
      const summary = await page.eval(`document.getElementById("coach-summary").textContent`);
      check(summary.includes(" 18 commands, 0 extra, 1 of 1 at the fewest (100%)."), `the summary: ${summary}`);
      await expectNoErrors(page);
    } finally {
      await browser.close();
    }
  });

  // The daily list's puzzle of a day, as the page picks it: the days since its first day, counted
  // round the list.
  function dailyOf(date) {
    const [header, ...puzzles] = readFileSync(join(siteDir, "daily.txt"), "latin1").split("\n\n");
    const first = /^first-day: (.*)$/m.exec(header)[1];
    const days = (Date.parse(`${date}T00:00:00Z`) - Date.parse(`${first}T00:00:00Z`)) / 86400000;
    const place = ((days % puzzles.length) + puzzles.length) % puzzles.length;
    const answers = readFileSync(join(dataDir, "daily-answers.txt"), "latin1").split("\n");
    const text = puzzles[place].endsWith("\n") ? puzzles[place] : `${puzzles[place]}\n`;
    return { text, answer: answers[place], par: /^par: (.*)$/m.exec(text)[1], name: /^name: (.*)$/m.exec(text)[1] };
  }

  test("the daily puzzle by date: #daily=DATE plays that day's, solved in its par; its best is kept; #daily is today's", async (site) => {
    const browser = await Browser.launch();
    try {
      const date = "2027-03-04";
      const day = dailyOf(date);
      const page = await browser.open(`${site}/index.html#daily=${date}`);
      await startGame(page);
      check(
        (await page.eval(`document.getElementById("puzzle-title").textContent`)) === `Daily puzzle of ${date}`,
        "the title of the day",
      );
      const intro = await page.eval(`document.getElementById("puzzle-intro").textContent`);
      check(intro.startsWith(`Puzzle "${day.name}": `) && intro.endsWith(`Par: ${day.par}.`), `the intro: ${intro}`);
      for (const command of day.answer) {
        await page.key(command === "C" ? "c" : command.toLowerCase());
      }
      const solved = await result(page);
      const [, blocks, commands] = /^(\d+) blocks?, (\d+) commands?$/.exec(day.par);
      check(
        solved.stars === 3 &&
          solved.line.startsWith(`Solved in ${blocks} block`) &&
          solved.line.includes(` and ${commands} commands (par ${day.par}).`),
        `the day's result: ${solved.line}`,
      );
      check(solved.shareText.startsWith(`Morvat Quob daily ${date}: \u2605\u2605\u2605 `), solved.shareText);
      check(new URL(solved.link).hash.startsWith(`#daily=${date}&log=`), `the link: ${solved.link}`);
      const kept = await page.eval(`JSON.parse(localStorage.getItem("morvat-quob-daily-best"))["${date}"]`);
      check(kept && kept.stars === 3 && String(kept.commands) === commands, `the best kept: ${JSON.stringify(kept)}`);
      await expectNoErrors(page);
      // The same day again: its best is said.
      const again = await browser.open(`${site}/index.html#daily=${date}`);
      await again.waitFor(
        `document.getElementById("puzzle-best") && !document.getElementById("puzzle-best").hidden`,
        60000,
        "the day's best",
      );
      const best = await again.eval(`document.getElementById("puzzle-best").textContent`);
      check(best === `Your best on ${date}: \u2605\u2605\u2605 ${blocks} blocks and ${commands} commands.`, best); // 2 or more
      // #daily alone: the local date of the browser; a day that is none is said.
      const todays = await browser.open(`${site}/index.html#daily`);
      await todays.waitFor(`document.getElementById("puzzle-title")`, 60000, "today's puzzle");
      const title = await todays.eval(`document.getElementById("puzzle-title").textContent`);
      const local = await todays.eval(`(() => { const d = new Date();
        return d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0"); })()`);
      check(title === `Daily puzzle of ${local}`, `#daily: ${title}`);
      const wrong = await browser.open(`${site}/index.html#daily=2027-02-30`);
      await wrong.waitFor(`morvatState.problems.length > 0`, 60000, "the wrong day said");
      const said = await wrong.eval("morvatState.problems[0]");
      check(said === "daily=2027-02-30 is no day YYYY-MM-DD: today's puzzle is played.", said);
    } finally {
      await browser.close();
    }
  });

  test("the editor's Check proves the par of a drawn puzzle in its worker, answers meanwhile, stops, and its link plays it", async (site) => {
    const browser = await Browser.launch();
    try {
      const page = await browser.open(`${site}/edit.html`);
      await page.waitFor("morvatState.ready", 30000, "the editor");
      // Two long bars on the floor, columns 0 to 7: six cells by clicks, two by the keyboard.
      const cell = (grid, x, y) => `#${grid}-grid button:nth-child(${y * 10 + x + 1})`;
      for (let x = 0; x < 6; x++) {
        await page.click(cell("start", x, 19));
      }
      await page.eval(`document.querySelector("${cell("start", 5, 19)}").focus()`);
      for (const key of ["ArrowRight", " ", "ArrowRight", "Enter"]) {
        await page.key(key);
      }
      const drawn = await page.eval(`[...document.querySelectorAll("#start-grid button")].slice(190)
        .map((b) => b.getAttribute("aria-pressed") === "true" ? "#" : ".").join("")`);
      check(drawn === "########..", `the start drawn: ${drawn}`);
      await page.eval(`(() => { const set = (id, v) => { const e = document.getElementById(id); e.value = v;
        e.dispatchEvent(new Event("change")); }; set("blocks", "longboi"); set("goal", "clear"); set("rows", "1"); })()`);
      await page.click("#check");
      await page.waitFor("!morvatState.editor.running", 60000, "the Check");
      const said = await page.eval(`document.getElementById("check-status").textContent`);
      check(said.startsWith("Par: 2 blocks, 43 commands ("), `the Check says "${said}"`);
      const link = await page.eval("morvatState.editor.link");
      const violations = await axeViolations(page);
      check(violations.length === 0, `axe-core on the editor: ${violations.join("; ")}`);
      // A long check (every block in turn, a perfect clear from nothing): the page answers while the
      // worker searches, and Stop ends it with the best so far.
      await page.click("#clear-all");
      await page.eval(`(() => { const set = (id, v) => { const e = document.getElementById(id); e.value = v;
        e.dispatchEvent(new Event("change")); }; set("blocks", "default"); set("goal", "perfect-clear"); })()`);
      await page.click("#check");
      await page.waitFor(
        `morvatState.editor.reports > 20 && document.getElementById("check-status").textContent
        .startsWith("Proving the par: 10 blocks")`,
        60000,
        "the long check under way",
      );
      const before = await page.eval("morvatState.editor.reports");
      const asked = Date.now();
      check((await page.eval("1 + 1")) === 2 && Date.now() - asked < 1000, "the page does not answer while it checks");
      await page.click("#stop");
      await page.waitFor("!morvatState.editor.running", 30000, "Stop");
      const stopped = await page.eval(`document.getElementById("check-status").textContent`);
      check(
        stopped.startsWith("Best: 10 blocks, ") || stopped.startsWith("Stopped before an answer"),
        `after Stop: "${stopped}" (${before} reports before)`,
      );
      await expectNoErrors(page);
      // The first puzzle's link plays it, with its par.
      const game = await browser.open(new URL(link, `${site}/edit.html`).href);
      await game.waitFor(`document.getElementById("puzzle-intro")`, 60000, "the puzzle of the link");
      const intro = await game.eval(`document.getElementById("puzzle-intro").textContent`);
      check(intro === "Puzzle: clear 1 row. Par: 2 blocks, 43 commands.", `the linked puzzle: ${intro}`);
    } finally {
      await browser.close();
    }
  });
}
