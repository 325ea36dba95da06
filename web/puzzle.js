// A puzzle on the game's page, played by the program as the desktop plays -puzzle: the link's
// own (#puzzle=, the puzzle file in base64url) or the day's of the daily list (#daily for the
// player's local date, #daily=YYYY-MM-DD for any day). Its goal and par above the picture; at
// its end the verdict, one to three stars, a share text and a link that holds what was played
// after the start, so that a result is checked by opening it; the day's best kept by the browser.
"use strict";

const MorvatPuzzle = (() => {
  const page = MorvatPage;
  const bestKey = "morvat-quob-daily-best"; // {"YYYY-MM-DD": {stars, blocks, commands, log}}
  const file = "puzzle.txt"; // in the program's files, for -puzzle
  const linkNames = ["puzzle", "daily"];
  const bareNames = ["daily"]; // "#daily": today's

  // What this page plays: null, or {bytes, daily (the date, or ""), param (the link's part)}.
  let chosen = null;

  // ------------------------------------------------------------ days

  const twoDigits = (n) => String(n).padStart(2, "0");
  const dateOf = (d) => `${d.getFullYear()}-${twoDigits(d.getMonth() + 1)}-${twoDigits(d.getDate())}`;
  const today = () => dateOf(new Date());
  // Days since 1970-01-01 of a "YYYY-MM-DD" that is a day of the calendar, else NaN.
  function dayNumber(text) {
    const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    if (!parts) {
      return NaN;
    }
    const [year, month, day] = parts.slice(1).map(Number);
    const time = Date.UTC(year, month - 1, day);
    const back = new Date(time);
    const same = back.getUTCFullYear() === year && back.getUTCMonth() === month - 1 && back.getUTCDate() === day;
    return same ? time / 86400000 : NaN;
  }

  // The daily list's puzzle of `date`: the one whose place is the days since its first day,
  // counted round the list. The list is its header, then the puzzles, a blank line before each.
  async function dailyPuzzle(date) {
    const response = await fetch("daily.txt");
    if (!response.ok) {
      throw new Error(`daily.txt: ${response.status}`);
    }
    const [header, ...puzzles] = (await response.text()).split("\n\n");
    const first = /^first-day: (.*)$/m.exec(header);
    const start = first ? dayNumber(first[1]) : NaN;
    if (!header.startsWith("morvat-quob daily 1\n") || Number.isNaN(start) || puzzles.length === 0) {
      throw new Error("daily.txt is no daily list");
    }
    const place = (((dayNumber(date) - start) % puzzles.length) + puzzles.length) % puzzles.length;
    const text = puzzles[place].endsWith("\n") ? puzzles[place] : `${puzzles[place]}\n`;
    return new TextEncoder().encode(text);
  }

  // ------------------------------------------------------------ the link

  // The puzzle the link names, read before the program starts; problems are said on the page and
  // the game plays without a puzzle.
  async function fromLink(params) {
    if (params.has("puzzle") && params.has("daily")) {
      page.problem("The link has both puzzle= and daily=: it plays the puzzle.");
    }
    if (params.has("puzzle")) {
      const bytes = page.decode(params.get("puzzle"));
      if (bytes === null || bytes.length === 0) {
        page.problem("The link's puzzle is not base64url (letters, digits, '-' and '_', no padding): no puzzle.");
        return null;
      }
      return { bytes, daily: "", param: `puzzle=${params.get("puzzle")}` };
    }
    if (!params.has("daily")) {
      return null;
    }
    const date = params.get("daily") === "" ? today() : params.get("daily");
    if (Number.isNaN(dayNumber(date))) {
      page.problem(`daily=${date.slice(0, 40)} is no day YYYY-MM-DD: today's puzzle is played.`);
      return fromLink(new Map([["daily", ""]]));
    }
    try {
      return { bytes: await dailyPuzzle(date), daily: date, param: `daily=${date}` };
    } catch (error) {
      page.problem(`The daily list could not be read (${error && error.message}): no puzzle.`);
      return null;
    }
  }

  // The program's command line and files for the puzzle chosen, if any.
  async function prepare(params, args, files) {
    chosen = await fromLink(params);
    if (chosen) {
      args.push("-puzzle", file);
      files.push([file, chosen.bytes]);
      page.state.puzzle = { daily: chosen.daily, fromLink: params.has("log") };
    }
    return chosen !== null;
  }

  // ------------------------------------------------------------ on the page

  let section = null;

  function element(tag, id, text) {
    const made = document.createElement(tag);
    made.id = id;
    if (text !== undefined) {
      made.textContent = text;
    }
    return made;
  }

  function starsOf(state) {
    const { verdict, par } = state;
    if (verdict.outcome !== "solved") {
      return 0;
    }
    if (par.kind === "none" || verdict.blocks > par.blocks) {
      return 1;
    }
    return verdict.commands <= par.commands ? 3 : 2;
  }

  const starText = (stars) => "\u2605".repeat(stars) + "\u2606".repeat(3 - stars);
  const counted = (n, what) => `${n} ${what}${n === 1 ? "" : "s"}`;
  const counts = (blocks, commands) => `${counted(blocks, "block")}, ${counted(commands, "command")}`;

  function readBest() {
    try {
      return JSON.parse(localStorage.getItem(bestKey) || "{}");
    } catch {
      return {};
    }
  }

  function showBest() {
    const best = chosen && chosen.daily ? readBest()[chosen.daily] : undefined;
    const line = document.getElementById("puzzle-best");
    line.hidden = !best;
    if (best) {
      line.textContent =
        `Your best on ${chosen.daily}: ${starText(best.stars)} ${counted(best.blocks, "block")} ` +
        `and ${counted(best.commands, "command")}.`;
    }
  }

  // A solved daily played here (not replayed from a link) that beats the day's best is kept.
  function keepBest(state, stars, log) {
    if (!chosen.daily || stars === 0 || page.state.puzzle.fromLink) {
      return;
    }
    const all = readBest();
    const old = all[chosen.daily];
    const better =
      !old ||
      stars > old.stars ||
      (stars === old.stars &&
        (state.verdict.blocks < old.blocks ||
          (state.verdict.blocks === old.blocks && state.verdict.commands < old.commands)));
    if (better) {
      all[chosen.daily] = { stars, blocks: state.verdict.blocks, commands: state.verdict.commands, log };
      try {
        localStorage.setItem(bestKey, JSON.stringify(all));
      } catch {
        // A browser without storage keeps no best; the result is shown all the same.
      }
    }
    showBest();
  }

  // Once the program runs: the goal, the limits and the par above the picture, or the problem
  // with the puzzle file when the program refused it.
  function afterStart() {
    if (!chosen) {
      return;
    }
    const refused = page.state.lines.find((line) => line.startsWith("Puzzle file "));
    if (refused) {
      page.problem(refused);
      return;
    }
    const state = MorvatEdge.puzzleState();
    section = element("section", "puzzle");
    section.setAttribute("aria-label", "The puzzle");
    const title = chosen.daily ? `Daily puzzle of ${chosen.daily}` : "Puzzle";
    section.append(
      element("h2", "puzzle-title", title),
      element("p", "puzzle-intro", state.intro),
      element("p", "puzzle-best"),
    );
    document.getElementById("play").before(section);
    showBest();
  }

  // The end of the game: the verdict, the stars, the share text and the link that holds the
  // result, in the game's end panel. `bytes` is the whole log (the start included).
  function showResult(bytes) {
    if (!chosen || !section) {
      return;
    }
    const state = MorvatEdge.puzzleState();
    const stars = starsOf(state);
    const after = bytes.slice(state.startLength);
    const base = `${location.origin}${location.pathname}`;
    const link = `${base}#${chosen.param}&log=${page.encode(after)}`;
    const par =
      state.par.kind === "none"
        ? "no par yet"
        : `${state.par.kind === "proven" ? "par" : "best known"} ${counts(state.par.blocks, state.par.commands)}`;
    const what = chosen.daily
      ? `Morvat Quob daily ${chosen.daily}`
      : state.name
        ? `Morvat Quob puzzle "${state.name}"`
        : "A Morvat Quob puzzle";
    const outcome =
      stars > 0 ? `${starText(stars)} ${counts(state.verdict.blocks, state.verdict.commands)}` : "not solved";
    const shareText = `${what}: ${outcome} (${par})\n${link}`;

    let result = document.getElementById("puzzle-result");
    if (!result) {
      result = element("div", "puzzle-result");
      const copy = element("button", "puzzle-copy", "Copy");
      copy.type = "button";
      copy.onclick = async () => {
        try {
          await navigator.clipboard.writeText(document.getElementById("puzzle-share").textContent);
          copy.textContent = "Copied";
        } catch {
          copy.textContent = "Select the text to copy it";
        }
      };
      const linkLine = element("p", "puzzle-link-line");
      linkLine.append(element("a", "puzzle-result-link", "The result as a link"), " (it replays what was played)");
      result.append(
        element("p", "puzzle-verdict"),
        element("p", "puzzle-stars"),
        element("pre", "puzzle-share"),
        copy,
        linkLine,
      );
      document.getElementById("game-over-title").after(result);
    }
    document.getElementById("game-over-title").textContent = stars > 0 ? "Solved" : "Not solved";
    document.getElementById("puzzle-verdict").textContent = state.verdict.line;
    const starLine = document.getElementById("puzzle-stars");
    starLine.textContent = starText(stars);
    starLine.setAttribute("aria-label", `${stars} of 3 stars`);
    starLine.dataset.stars = String(stars);
    document.getElementById("puzzle-share").textContent = shareText;
    document.getElementById("puzzle-result-link").href = link;
    document.getElementById("puzzle-copy").textContent = "Copy";
    page.state.puzzle.result = { stars, outcome: state.verdict.outcome, line: state.verdict.line, link, shareText };
    keepBest(state, stars, page.encode(after));
  }

  // The link's part that names the puzzle ("daily=2027-03-04"), "" without one.
  const param = () => (chosen ? chosen.param : "");
  // The block option of the game's links: the puzzle's, or the link's own.
  function blocks(linkBlocks) {
    const state = chosen && MorvatEdge.puzzleState();
    if (!state) {
      return linkBlocks;
    }
    return state.blocks === "default" ? undefined : state.blocks;
  }

  return { linkNames, bareNames, prepare, afterStart, showResult, param, blocks };
})();
