// Takes the page's pictures for the docs in headless chromium, from a recorded game replayed from
// its link: docs/browser.png, the game's page on a phone held upright (390 x 844 CSS pixels at a
// pixel ratio of 2, touch), after the replay and one tap of the drop button's neighbour, the move
// down: the playfield across the screen, the panel's figures and the last command below it, the
// buttons under them; or with "coach", docs/coach.png, the game in play in a desktop's window
// with its coach: retried back to the last lock that took more than the fewest, and G showing
// the fewest as a ghost of the block.
//
//   node tools/web_screenshot.mjs SITE_DIR LOG BLOCKS OUT [coach]
import { Browser } from "../tests/web/cdp.mjs";
import { serveSite } from "../tests/web/serve.mjs";
import { readFileSync, writeFileSync } from "node:fs";

const [siteDir, logFile, blocks, out, what] = process.argv.slice(2);
const log = readFileSync(logFile);
const server = await serveSite(siteDir);
const browser = await Browser.launch();
const address = `${server.address}/index.html#log=${log.toString("base64url")}` + (blocks ? `&blocks=${blocks}` : "");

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

// The phone: the replay begun by a tap on the picture, then a tapped move down.
async function phonePicture(page) {
  await page.emulate({ width: 390, height: 844, ratio: 2, touch: true });
  await page.goto(address);
  await page.waitFor("morvatState.ready", 60000, "the game");
  const tap = async (selector) => {
    const { x, y } = await page.centre(selector);
    await page.tap(x, y);
  };
  await tap("#canvas");
  await page.waitFor("morvatState.replayDone && morvatState.portrait", 60000, "the replay");
  await tap('#pad button[data-command="S"]');
  await page.waitFor(`MorvatEdge.gameFigures().commands === ${log.length + 1}`, 10000, "the move down");
  await page.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
  await page.eval("scrollTo(0, 0)");
  return page.send("Page.captureScreenshot", { format: "png" });
}

// The desktop's window: the picture and, under it, the controls and the coach.
async function coachPicture(page) {
  await page.goto(address);
  await page.waitFor("morvatState.ready", 60000, "the game");
  await page.key("Enter");
  await page.waitFor("morvatState.replayDone", 120000, "the replay");
  await showTheFewest(page);
  const bottom = await page.eval(`Math.ceil(document.getElementById("coach").getBoundingClientRect().bottom + 8)`);
  return page.send("Page.captureScreenshot", { format: "png", captureBeyondViewport: true,
                                              clip: { x: 0, y: 0, width: 1300, height: Math.min(bottom, 1100), scale: 1 } });
}

try {
  const page = await browser.open("about:blank");
  const { data } = what === "coach" ? await coachPicture(page) : await phonePicture(page);
  writeFileSync(out, Buffer.from(data, "base64"));
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  server.close();
}
