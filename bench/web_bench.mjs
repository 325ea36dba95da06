// Figures of the web site in Debian's headless chromium: the time from navigation to the first
// frame, the frame callback's work (median, p95), and the replay's commands per second at the
// default rate. Each figure over ROUNDS fresh browsers.
//
//   node bench/web_bench.mjs SITE_DIR LOG [ROUNDS]
import { Browser } from "../tests/web/cdp.mjs";
import { serveSite } from "../tests/web/serve.mjs";
import { readFileSync } from "node:fs";

const [siteDir, logFile, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 3);
const log = readFileSync(logFile);

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const server = await serveSite(siteDir);
const results = [];
for (let round = 0; round < rounds; round++) {
  const browser = await Browser.launch();
  try {
    const page = await browser.open("about:blank");
    await page.goto(`${server.address}/index.html#log=${log.toString("base64url")}`);
    await page.waitFor("window.morvatState && morvatState.firstFrameMs !== undefined", 60000, "the first frame");
    const firstFrameMs = await page.eval("morvatState.firstFrameMs");
    await page.eval("morvatState.frameWorkMs = []");
    await page.key("Enter");
    await page.waitFor("morvatState.lines.some((l) => l.startsWith('block_size=='))", 30000, "the game");
    const replayStart = await page.eval("performance.now()");
    await page.waitForLine("End of file reached.", 600000);
    const replayMs = (await page.eval("performance.now()")) - replayStart;
    const work = await page.eval("morvatState.frameWorkMs");
    results.push({ firstFrameMs, median: quantile(work, 0.5), p95: quantile(work, 0.95), frames: work.length,
                   perSecond: (log.length / replayMs) * 1000 });
  } finally {
    await browser.close();
  }
}
server.close();

const range = (key, digits) => {
  const values = results.map((r) => r[key]);
  return `${Math.min(...values).toFixed(digits)} to ${Math.max(...values).toFixed(digits)}`;
};
console.log(`rounds: ${rounds}, log: ${log.length} commands`);
console.log(`navigation to first frame: ${range("firstFrameMs", 0)} ms`);
console.log(`frame callback work, median: ${range("median", 2)} ms; p95: ${range("p95", 2)} ms ` +
            `(over ${results.map((r) => r.frames).join(", ")} frames)`);
console.log(`replay at the default rate: ${range("perSecond", 1)} commands per second`);
