// Takes docs/browser.png: the game's page in headless chromium, after replaying a recorded game
// from its link, and the game's end with its links.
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
  const page = await browser.open(`${server.address}/index.html#log=${log.toString("base64url")}` +
                                  (blocks ? `&blocks=${blocks}` : ""));
  await page.waitFor("morvatState.ready", 60000, "the game");
  await page.key("Enter");
  await page.waitForLine("End of file reached.", 120000);
  await page.eval(`document.getElementById("end-game").click()`);
  await page.waitFor("morvatState.over", 30000, "the game's end");
  const height = await page.eval("Math.ceil(document.documentElement.scrollHeight)");
  const { data } = await page.send("Page.captureScreenshot",
                                   { format: "png", captureBeyondViewport: true,
                                     clip: { x: 0, y: 0, width: 1300, height: Math.min(height, 1100), scale: 1 } });
  writeFileSync(out, Buffer.from(data, "base64"));
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  server.close();
}
