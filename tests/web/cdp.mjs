// A small DevTools protocol client for Debian's chromium, over --remote-debugging-pipe (no
// npm package, no network port): headless, one fresh profile per browser, loopback only.
import { spawn } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

// Headless and without a GPU: the pages composite in software, and WebGL comes from SwiftShader,
// which Chromium gives a page only when asked. (Asked for as --use-gl=swiftshader, a name this
// Chromium no longer knows, the GPU process failed its start seven times before Chromium fell
// back to the same, and a page's WebGL context could be lost as it went.)
export const chromiumFlags = [
  "--headless=new",
  "--disable-gpu",
  "--enable-unsafe-swiftshader",
  // Chromium will not start as root with its sandbox; everyone else keeps it.
  ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
  // Chromium's own connections would go to a closed network.
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
  "--no-default-browser-check",
  "--disable-default-apps",
];

const baseFlags = [
  ...chromiumFlags,
  // Pages in other tabs keep their frames: two tabs play at once.
  "--disable-background-timer-throttling",
  "--disable-renderer-backgrounding",
  "--disable-backgrounding-occluded-windows",
  "--window-size=1300,1100",
];

export class Browser {
  // Every browser launched, so that a failed test can show what its chromium said.
  static launched = [];

  static async launch(extraFlags = []) {
    const profile = mkdtempSync(join(tmpdir(), "morvat-chromium-"));
    const child = spawn(
      "chromium",
      [...baseFlags, ...extraFlags, `--user-data-dir=${profile}`, "--remote-debugging-pipe", "about:blank"],
      { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], detached: true },
    );
    const browser = new Browser(child, profile);
    Browser.launched.push(browser);
    await browser.send("Target.setDiscoverTargets", { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.sessions = new Map();
    this.stderr = "";
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    child.stderr.on("data", (d) => (this.stderr = (this.stderr + d).slice(-65536)));
    let buffer = "";
    child.stdio[4].on("data", (data) => {
      buffer += data.toString("utf8");
      let end;
      while ((end = buffer.indexOf("\0")) >= 0) {
        this.receive(JSON.parse(buffer.slice(0, end)));
        buffer = buffer.slice(end + 1);
      }
    });
    child.on("exit", (code) => {
      for (const { reject } of this.pending.values()) {
        reject(new Error(`chromium ended (${code}): ${this.stderr}`));
      }
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) {
        waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      } else {
        waiting.resolve(message.result);
      }
      return;
    }
    const page = this.sessions.get(message.sessionId);
    if (page) {
      page.event(message.method, message.params);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) {
      message.sessionId = sessionId;
    }
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // A new tab at `url`, attached.
  async open(url) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank", newWindow: true });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.sessions.set(sessionId, page);
    await page.send("Runtime.enable");
    await page.send("Page.enable");
    await page.send("Emulation.setDeviceMetricsOverride", {
      width: 1300,
      height: 1100,
      deviceScaleFactor: 1,
      mobile: false,
    });
    await page.goto(url);
    return page;
  }

  // Asks chromium to close, gives it 15 s, then ends its whole process group (it runs in one
  // of its own), and removes its profile.
  async close() {
    this.send("Browser.close").catch(() => {});
    let timer;
    await Promise.race([this.exited, new Promise((resolve) => (timer = setTimeout(resolve, 15000)))]);
    clearTimeout(timer);
    try {
      process.kill(-this.child.pid, "SIGKILL"); // helpers left behind, if any
    } catch {
      // the group has gone
    }
    await this.exited;
    await rm(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

const keyCodes = {
  Tab: 9,
  Enter: 13,
  Escape: 27,
  " ": 32,
  End: 35,
  Home: 36,
  ArrowLeft: 37,
  ArrowUp: 38,
  ArrowRight: 39,
  ArrowDown: 40,
  "[": 219,
  "]": 221,
  ",": 188,
  ".": 190,
};
const codes = {
  Tab: "Tab",
  Enter: "Enter",
  Escape: "Escape",
  " ": "Space",
  End: "End",
  Home: "Home",
  ArrowLeft: "ArrowLeft",
  ArrowUp: "ArrowUp",
  ArrowRight: "ArrowRight",
  ArrowDown: "ArrowDown",
  "[": "BracketLeft",
  "]": "BracketRight",
  ",": "Comma",
  ".": "Period",
};

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.exceptions = [];
    this.console = [];
    this.waiters = new Set();
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  event(method, params) {
    if (method === "Runtime.exceptionThrown") {
      const d = params.exceptionDetails;
      this.exceptions.push(`${d.text} ${d.exception ? d.exception.description : ""}`);
    } else if (method === "Runtime.consoleAPICalled") {
      this.console.push(params.args.map((a) => a.value ?? a.description).join(" "));
    }
    for (const waiter of this.waiters) {
      waiter(method, params);
    }
  }

  // Resolves on the first event `method` that `test` accepts, or fails after `ms`.
  waitForEvent(method, ms, test = () => true) {
    return new Promise((resolve, reject) => {
      const waiter = (m, params) => {
        if (m === method && test(params)) {
          clearTimeout(timer);
          this.waiters.delete(waiter);
          resolve(params);
        }
      };
      const timer = setTimeout(() => {
        this.waiters.delete(waiter);
        reject(new Error(`no ${method} within ${ms} ms`));
      }, ms);
      this.waiters.add(waiter);
    });
  }

  async goto(url) {
    const loaded = this.waitForEvent("Page.loadEventFired", 60000);
    await this.send("Page.navigate", { url });
    await loaded;
  }

  async reload() {
    const loaded = this.waitForEvent("Page.loadEventFired", 60000);
    await this.send("Page.reload");
    await loaded;
  }

  async eval(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    }
    return result.value;
  }

  // Waits until `expression` is true in the page: the page's state, looked at on every console
  // line and otherwise every 50 ms, for at most `ms` (a generous bound for a busy machine).
  async waitFor(expression, ms = 60000, what = expression) {
    const until = Date.now() + ms;
    for (;;) {
      if (await this.eval(`!!(${expression})`)) {
        return;
      }
      if (Date.now() > until) {
        const lines = (await this.eval("(window.morvatState || {}).lines || []")).slice(-8).join(" | ");
        throw new Error(`waited ${ms} ms for ${what}; last lines: ${lines}`);
      }
      await Promise.race([this.waitForEvent("Runtime.consoleAPICalled", 50).catch(() => {})]);
    }
  }

  async waitForLine(line, ms = 60000) {
    await this.waitFor(
      `window.morvatState && morvatState.lines.includes(${JSON.stringify(line)})`,
      ms,
      `the line "${line}"`,
    );
  }

  // A key's press and release (`type` "down" or "up" for one of them); `modifiers` as the
  // protocol has them (8: Shift).
  async key(name, type = "press", modifiers = 0) {
    const keyCode = keyCodes[name] ?? name.toUpperCase().charCodeAt(0);
    const code = codes[name] ?? (/^[a-z]$/i.test(name) ? `Key${name.toUpperCase()}` : `Digit${name}`);
    const text = name.length === 1 ? name : name === "Enter" ? "\r" : undefined;
    const event = { key: name, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers };
    if (type !== "up") {
      await this.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", text, ...event });
    }
    if (type !== "down") {
      await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
    }
  }

  // The window as a phone's or a laptop's: its size in CSS pixels, its pixel ratio, and touch.
  async emulate({ width, height, ratio = 1, touch = false }) {
    await this.send("Emulation.setDeviceMetricsOverride", {
      width,
      height,
      deviceScaleFactor: ratio,
      mobile: touch,
      screenWidth: width,
      screenHeight: height,
    });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: touch, maxTouchPoints: touch ? 5 : 1 });
  }

  // A finger's tap at (x, y) in CSS pixels of the viewport.
  async tap(x, y) {
    const point = { x, y, radiusX: 4, radiusY: 4, force: 1, id: 1 };
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }

  // A click of the mouse's left button on the middle of the element `selector`.
  async click(selector) {
    const { x, y } = await this.centre(selector);
    for (const type of ["mouseMoved", "mousePressed", "mouseReleased"]) {
      await this.send("Input.dispatchMouseEvent", {
        type,
        x,
        y,
        button: "left",
        buttons: type === "mousePressed" ? 1 : 0,
        clickCount: type === "mouseMoved" ? 0 : 1,
      });
    }
  }

  // Chooses the files at `paths` in the file field `selector`, as a person would in its dialog.
  async chooseFiles(selector, paths) {
    const { root } = await this.send("DOM.getDocument", { depth: 0 });
    const { nodeId } = await this.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    await this.send("DOM.setFileInputFiles", { nodeId, files: paths });
  }

  // The middle of the element `selector` in the viewport, scrolled into view first, once the
  // page's layout has settled (the picture is fitted in the frame after a change around it).
  async centre(selector) {
    await this.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    return this.eval(`(() => { const e = document.querySelector(${JSON.stringify(selector)});
      e.scrollIntoView({ block: "nearest" }); const r = e.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  }

  // The canvas's pixels as shown, `height` rows from its top, as a PNG file's bytes (the canvas
  // in view).
  async canvasPixels(height) {
    const box = await this.eval(`(() => { const r = document.getElementById("canvas").getBoundingClientRect();
                                           return { x: r.x + scrollX, y: r.y + scrollY, width: r.width }; })()`);
    // Within the viewport: a capture beyond it would resize the page's viewport, and the page
    // would fit its picture anew while it is taken.
    const { data } = await this.send("Page.captureScreenshot", {
      format: "png",
      captureBeyondViewport: false,
      clip: { x: box.x, y: box.y, width: box.width, height, scale: 1 },
    });
    return Buffer.from(data, "base64");
  }

  async close() {
    await this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }
}
