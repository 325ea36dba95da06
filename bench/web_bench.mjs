// Figures of the web site in Debian's headless chromium: the first visit's bytes and the program's
// memory at start, the time from navigation to the first frame, the frame callback's work
// (median, p95), the replay's commands per second at the desktop's rate and the quick replay's
// time, each figure over ROUNDS fresh browsers; then, with LIGHTHOUSE (the CLI of
// lighthouse 12.2.3), Lighthouse's four categories and FCP, LCP, TBT and CLS for both pages in
// its mobile and desktop presets, and where the main thread's time went.
//
//   node bench/web_bench.mjs SITE_DIR LOG [ROUNDS] [LIGHTHOUSE]
import { Browser, chromiumFlags } from "../tests/web/cdp.mjs";
import { serveSite } from "../tests/web/serve.mjs";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [siteDir, logFile, roundsText, lighthouse] = process.argv.slice(2);
const rounds = Number(roundsText || 3);
const log = readFileSync(logFile);

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const server = await serveSite(siteDir);

// The first visit: what the server sends (gzipped, as static hosts do) until the site is kept
// for offline play, file by file; and the program's memory at start.
if (rounds > 0) {
  const browser = await Browser.launch();
  try {
    const page = await browser.open(`${server.address}/index.html`);
    await page.waitFor("morvatState.offlineReady && navigator.serviceWorker.controller", 60000, "the site kept");
    const memory = await page.eval("Module.HEAP8.buffer.byteLength");
    const twice = [...server.served].filter(([, count]) => count > 1).map(([path]) => path);
    console.log(
      `first visit: ${server.sent.bytes} bytes sent in ${[...server.served.values()].reduce((a, b) => a + b, 0)} ` +
        `answers for ${server.served.size} files${twice.length ? `, twice: ${twice.join(" ")}` : ", each once"}; ` +
        `the program's memory at start ${memory / 1048576} MiB`,
    );
  } finally {
    await browser.close();
  }
}

const results = [];
for (let round = 0; round < rounds; round++) {
  const browser = await Browser.launch();
  try {
    const page = await browser.open("about:blank");
    // One command a frame, as the desktop replays it (the page's quick replay is timed below).
    await page.goto(`${server.address}/index.html#log=${log.toString("base64url")}&replay=watch`);
    await page.waitFor("window.morvatState && morvatState.firstFrameMs !== undefined", 60000, "the first frame");
    const firstFrameMs = await page.eval("morvatState.firstFrameMs");
    await page.eval("morvatState.frameWorkMs = []");
    await page.key("Enter");
    await page.waitFor("morvatState.lines.some((l) => l.startsWith('block_size=='))", 30000, "the game");
    const replayStart = await page.eval("performance.now()");
    await page.waitForLine("End of file reached.", 600000);
    const replayMs = (await page.eval("performance.now()")) - replayStart;
    const work = await page.eval("morvatState.frameWorkMs");
    // The quick replay of the same log: from Enter to the player's keys.
    await page.goto(`${server.address}/index.html#log=${log.toString("base64url")}&replay=quick`);
    await page.waitFor("morvatState.ready", 60000, "the game again");
    const enter = await page.eval("performance.now()");
    await page.key("Enter");
    await page.waitFor("morvatState.replayDone", 60000, "the quick replay");
    const quickMs = (await page.eval("performance.now()")) - enter;
    results.push({
      firstFrameMs,
      median: quantile(work, 0.5),
      p95: quantile(work, 0.95),
      frames: work.length,
      perSecond: (log.length / replayMs) * 1000,
      quickMs,
    });
  } finally {
    await browser.close();
  }
}
const range = (key, digits) => {
  const values = results.map((r) => r[key]);
  return `${Math.min(...values).toFixed(digits)} to ${Math.max(...values).toFixed(digits)}`;
};
if (rounds > 0) {
  console.log(`rounds: ${rounds}, log: ${log.length} commands`);
  console.log(`navigation to first frame: ${range("firstFrameMs", 0)} ms`);
  console.log(
    `frame callback work, median: ${range("median", 2)} ms; p95: ${range("p95", 2)} ms ` +
      `(over ${results.map((r) => r.frames).join(", ")} frames)`,
  );
  console.log(`replay at the desktop's rate (replay=watch): ${range("perSecond", 1)} commands per second`);
  console.log(`quick replay (the default): Enter to the player's keys in ${range("quickMs", 0)} ms`);
}

// ------------------------------------------------------------ Lighthouse

// One Lighthouse run of `page` with `preset`: the report's JSON. Asynchronous: this process
// serves the site meanwhile.
async function runLighthouse(page, preset) {
  const folder = mkdtempSync(join(tmpdir(), "morvat-lighthouse-"));
  try {
    const output = join(folder, "report.json");
    // Lighthouse's launcher gives the browser a fresh profile of its own.
    await promisify(execFile)(
      lighthouse,
      [
        `${server.address}/${page}`,
        "--quiet",
        "--output=json",
        `--output-path=${output}`,
        `--chrome-flags=${chromiumFlags.join(" ")}`,
        ...(preset === "desktop" ? ["--preset=desktop"] : []),
      ],
      { env: { ...process.env, CHROME_PATH: "/usr/bin/chromium" }, maxBuffer: 1 << 26 },
    );
    return JSON.parse(readFileSync(output, "utf8"));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const score = (report, category) => Math.round(report.categories[category].score * 100);
const audit = (report, id) => report.audits[id];

function printReport(page, preset, report) {
  const failed = (category) =>
    report.categories[category].auditRefs
      .filter((ref) => ref.weight > 0 && report.audits[ref.id].score !== null && report.audits[ref.id].score < 1)
      .map((ref) => ref.id);
  console.log(
    `${page} ${preset}: performance ${score(report, "performance")}, accessibility ` +
      `${score(report, "accessibility")}, best practices ${score(report, "best-practices")}, SEO ` +
      `${score(report, "seo")}; FCP ${audit(report, "first-contentful-paint").displayValue}, LCP ` +
      `${audit(report, "largest-contentful-paint").displayValue}, TBT ` +
      `${audit(report, "total-blocking-time").displayValue}, CLS ` +
      `${audit(report, "cumulative-layout-shift").displayValue}, TTI ${audit(report, "interactive").displayValue}`,
  );
  // What the largest paint was, and when its phases came.
  const largest = audit(report, "largest-contentful-paint-element").details;
  const element = largest && largest.items && largest.items[0] && largest.items[0].items && largest.items[0].items[0];
  if (element && element.node) {
    console.log(`  largest paint: ${element.node.nodeLabel || ""} (${element.node.snippet || ""})`.slice(0, 200));
  }
  const below = ["accessibility", "best-practices", "seo"].flatMap(failed);
  if (below.length > 0) {
    console.log(`  audits that cost points: ${below.join(", ")}`);
  }
  // Where the main thread's time went, by kind and by script.
  const work = audit(report, "mainthread-work-breakdown").details.items.map(
    (item) => `${item.groupLabel || item.group} ${Math.round(item.duration)} ms`,
  );
  console.log(`  main thread: ${work.join(", ")}`);
  const scripts = audit(report, "bootup-time")
    .details.items.slice(0, 4)
    .map((item) => `${item.url.replace(server.address, "")} ${Math.round(item.total)} ms`);
  console.log(`  by script: ${scripts.join(", ")}`);
  const longTasks = audit(report, "long-tasks").details;
  if (longTasks && longTasks.items) {
    console.log(
      `  long tasks: ${longTasks.items
        .slice(0, 6)
        .map((t) => `${Math.round(t.duration)} ms at ` + `${Math.round(t.startTime)} ms`)
        .join(", ")}`,
    );
  }
}

if (lighthouse) {
  for (const page of ["index.html", "view.html#log=U1NT"]) {
    for (const preset of ["mobile", "desktop"]) {
      printReport(page.replace(/#.*/, ""), preset, await runLighthouse(page, preset));
    }
  }
}
server.close();
