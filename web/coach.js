// The game's coach on the page: the cost of every lock as it happens (#coach, beside no picture
// but below it), the game's totals, what the coach said (a retry, strict practice), "Show the
// fewest", the settings (shown or hidden, strict practice and its allowance, kept by the browser),
// the words for the page's live region, and the end of the game with links into the viewer at the
// costliest locks. The program's coach (coach/coach.h) makes every figure: it hands them over in
// Module.onCoach, as morvat-replay -pieces would count them.
"use strict";

const MorvatCoach = (() => {
  // The settings "coach" (shown) and "coach-strict" ({on, allowed}), settings.js's.
  const shown = () => MorvatSettings.get("coach");
  const strict = () => MorvatSettings.get("coach-strict");

  const element = document.getElementById("coach");
  const lockLine = document.getElementById("coach-lock");
  const totalsLine = document.getElementById("coach-totals");
  const saidLine = document.getElementById("coach-said");
  const fewestButton = document.getElementById("show-fewest");
  const summary = document.getElementById("coach-summary");
  const shownBox = document.getElementById("coach-shown");
  const strictBox = document.getElementById("coach-strict");
  const allowedField = document.getElementById("coach-allowed");
  const state = MorvatPage.state;
  state.coachFigures = 0; // figures received, for the tests
  let figures = null;
  let fewestKeys = []; // show-fewest's keys and pad buttons in effect

  // The program's option, from the settings: "-coach", or "-coach=strict:N".
  function option() {
    return strict().on ? `-coach=strict:${strict().allowed}` : "-coach";
  }

  // ------------------------------------------------------------ the figures

  function show() {
    element.hidden = !shown();
    if (!figures) {
      return;
    }
    const lock = figures.lock;
    lockLine.textContent = lock
      ? `Lock ${lock.number} \u00b7 ${lock.block}: ${lock.used} commands, fewest ${lock.fewest}, ${lock.extra} extra`
      : "No lock yet";
    totalsLine.textContent =
      `Locks ${figures.locks} \u00b7 at the fewest ${figures.atFewest} \u00b7 ` + `extra commands ${figures.extra}`;
    saidLine.textContent = /^Lock \d+ \(.\): \d+ commands, fewest -?\d+\.$/.test(figures.said) ? "" : figures.said;
    element.dataset.used = lock ? String(lock.used) : "";
    element.dataset.fewest = lock ? String(lock.fewest) : "";
    element.dataset.locks = String(figures.locks);
    element.dataset.extra = String(figures.extra);
    fewestButton.disabled = !lock || lock.extra === 0 || fewestKeys.length === 0 || figures.over;
  }

  // Module.onCoach: a lock, a retry, what the coach said, or the end of the game.
  function heard(next) {
    figures = next;
    state.coach = next;
    state.coachFigures++;
    if (state.coachHeard) {
      state.coachHeard.push(next); // a test asked for every one
    }
    show();
  }

  // What the page's live region says after the game's status: the coach's last words, while shown.
  function spoken() {
    return shown() && figures && figures.said ? ` ${figures.said}` : "";
  }

  // The keys in effect changed (game.js's followKeys): "Show the fewest" presses show-fewest's.
  function followKeys(table) {
    const row = table.find((r) => r.command === "show-fewest");
    fewestKeys = row ? [...row.keys, ...row.pads] : [];
    fewestButton.title = `Show the fewest commands for the last lock (${fewestKeys.join(", ") || "no key: give it one with Keys"})`;
    show();
  }

  fewestButton.addEventListener("click", (e) => {
    if (fewestKeys.length > 0) {
      MorvatPage.pressKey(fewestKeys[0]);
    }
    if (e.detail > 0) {
      document.getElementById("canvas").focus({ preventScroll: true });
    }
  });

  // ------------------------------------------------------------ the end of a game

  // Under "Game over": how it went, the costliest locks as links into the viewer at them.
  function gameOver(bytes, blocks) {
    summary.hidden = !shown() || !figures || !figures.over;
    if (summary.hidden) {
      return;
    }
    const share = figures.locks > 0 ? Math.round((figures.atFewest * 100) / figures.locks) : 0;
    const counted = (count, thing) => `${count} ${thing}${count === 1 ? "" : "s"}`;
    const parts = [
      `How it went: ${counted(figures.locks, "lock")}, ${counted(figures.commands, "command")}, ${figures.extra} extra` +
        (figures.locks > 0 ? `, ${figures.atFewest} of ${figures.locks} at the fewest (${share}%).` : "."),
    ];
    const links = figures.costliest.map((lock) => {
      const link = document.createElement("a");
      link.className = "costly-lock";
      link.href = MorvatPage.linkTo("view.html", bytes, blocks, `&at=${lock.at}`);
      link.textContent = `lock ${lock.number} (${lock.block}), ${lock.extra} extra`;
      return link;
    });
    summary.replaceChildren(parts[0]);
    if (links.length > 0) {
      summary.append(" The costliest: ");
      links.forEach((link, i) => summary.append(...(i > 0 ? ["; ", link] : [link])));
      summary.append(".");
    } else if (figures.locks > 0) {
      summary.append(" Every lock took the fewest.");
    }
  }

  // ------------------------------------------------------------ the settings

  function showSettings() {
    shownBox.checked = shown();
    strictBox.checked = strict().on;
    allowedField.value = String(strict().allowed);
    allowedField.disabled = !strict().on;
  }

  function changeStrict() {
    const allowed = Number(allowedField.value);
    const valid = /^[0-9]+$/.test(allowedField.value) && allowed <= MorvatSettings.maxAllowed;
    allowedField.setAttribute("aria-invalid", String(!valid));
    MorvatSettings.set("coach-strict", { on: strictBox.checked, allowed: valid ? allowed : strict().allowed });
    showSettings();
    if (window.Module && window.Module.calledRun) {
      MorvatEdge.setStrict(strict().on, strict().allowed);
    }
  }

  shownBox.addEventListener("change", () => {
    MorvatSettings.set("coach", shownBox.checked);
    show();
    summary.hidden = summary.hidden || !shown();
  });
  strictBox.addEventListener("change", changeStrict);
  allowedField.addEventListener("change", changeStrict);
  showSettings();
  show();

  return { option, heard, spoken, followKeys, gameOver };
})();
