// Takes docs/browser.png: the game's page on a phone held upright (390 x 844 CSS pixels at a
// pixel ratio of 2, touch), in headless chromium, after replaying a recorded game from its link
// and one tap of the drop button's neighbour, the move down: the playfield across the screen,
// the panel's figures and the last command below it, the buttons under them.
//
//   node tools/web_screenshot.mjs SITE_DIR LOG BLOCKS OUT
import { Browser } from "../tests/web/cdp.mjs";
import { serveSite } from "../tests/web/serve.mjs";
import { readFileSync, writeFileSync } from "node:fs";

const [siteDir, logFile, blocks, out] = process.argv.slice(2);
const log = readFileSync(logFile);
const server = await serveSite(siteDir);
const browser = await Browser.launch();
try {
  const page = await browser.open("about:blank");
  await page.emulate({ width: 390, height: 844, ratio: 2, touch: true });
  await page.goto(`${server.address}/index.html#log=${log.toString("base64url")}` + (blocks ? `&blocks=${blocks}` : ""));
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
  const { data } = await page.send("Page.captureScreenshot", { format: "png" });
  writeFileSync(out, Buffer.from(data, "base64"));
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  server.close();
}
