// Takes the page's pictures for the docs in headless chromium, from a recorded game replayed from
// its link: docs/browser.png, the game's end with its links; or with "coach", docs/coach.png, the
// game in play with its coach: retried back to the last lock that took more than the fewest, and
// G showing the fewest as a ghost of the block.
//
//   node tools/web_screenshot.mjs SITE_DIR LOG BLOCKS OUT [coach]
import { Browser } from "../tests/web/cdp.mjs";
import { serveSite } from "../tests/web/serve.mjs";
import { readFileSync, writeFileSync } from "node:fs";

const [siteDir, logFile, blocks, out, what] = process.argv.slice(2);
const log = readFileSync(logFile);
const server = await serveSite(siteDir);
const browser = await Browser.launch();

// R until the last lock is one that took more than the fewest, then G; the picture half way
// through the ghost's way down.
async function showTheFewest(page) {
  while (await page.eval("!morvatState.coach.lock || morvatState.coach.lock.extra === 0")) {
    const heard = await page.eval("morvatState.coachFigures");
    await page.key("r");
    await page.waitFor(`morvatState.coachFigures > ${heard}`, 10000, "the retry");
  }
  await page.key("g");
  await page.waitFor(`morvatState.coach.said.startsWith("The fewest")`, 10000, "the fewest shown");
  await page.eval("new Promise((r) => setTimeout(r, 900))");
}

try {
  const page = await browser.open(`${server.address}/index.html#log=${log.toString("base64url")}` +
                                  (blocks ? `&blocks=${blocks}` : ""));
  await page.waitFor("morvatState.ready", 60000, "the game");
  await page.key("Enter");
  await page.waitFor(`morvatState.lines.some((l) => l.endsWith("End of file reached."))`, 120000, "the replay");
  if (what === "coach") {
    await showTheFewest(page);
  } else {
    await page.eval(`document.getElementById("end-game").click()`);
    await page.waitFor("morvatState.over", 30000, "the game's end");
  }
  const bottom = what === "coach" ? await page.eval(`Math.ceil(document.getElementById("controls").getBoundingClientRect().bottom + 8)`)
    : await page.eval("Math.ceil(document.documentElement.scrollHeight)");
  const { data } = await page.send("Page.captureScreenshot",
                                   { format: "png", captureBeyondViewport: true,
                                     clip: { x: 0, y: 0, width: 1300, height: Math.min(bottom, 1100), scale: 1 } });
  writeFileSync(out, Buffer.from(data, "base64"));
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  server.close();
}
