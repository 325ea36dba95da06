// The other two engines of the browser tests, with the page interface of cdp.mjs that the core
// tests use (open, goto, reload, eval, waitFor, key, click, canvasPixels, close): Debian's
// firefox-esr, driven over WebDriver BiDi (its own WebSocket, no driver program), and WebKitGTK's
// MiniBrowser, driven over classic WebDriver by Debian's WebKitWebDriver. Both are headful, each
// in an X server of its own (Xvfb), where they have WebGL (headless, Firefox gives none). Loopback only; each browser has a fresh
// profile. No npm package: Node's WebSocket (run with --experimental-websocket) and fetch.
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

// WebDriver's key values (its table of special keys) for the keys the tests press; any
// other key is its character.
const keyValues = {
  Tab: "\uE004",
  Enter: "\uE007",
  Escape: "\uE00C",
  End: "\uE010",
  Home: "\uE011",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
};
const keyValue = (name) => keyValues[name] ?? name;

// An expression of the page, awaited, as JSON (so that any value comes back whole).
const asJson = (expression) => `(async () => JSON.stringify(await (${expression})))()`;
const fromJson = (text) => (text === undefined || text === null ? undefined : JSON.parse(text));

const tick = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the core tests ask of a page, on top of `evaluate(expression)` and `act(actions)`.
class DriverPage {
  constructor() {
    this.exceptions = []; // the page's own problems show in morvatState.problems
    this.console = [];
  }

  async eval(expression) {
    return fromJson(await this.evaluate(asJson(expression)));
  }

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
      await tick(50);
    }
  }

  async waitForLine(line, ms = 60000) {
    await this.waitFor(
      `window.morvatState && morvatState.lines.includes(${JSON.stringify(line)})`,
      ms,
      `the line "${line}"`,
    );
  }

  // A key's press and release (`type` "down" or "up" for one of them), as real key events.
  async key(name, type = "press") {
    const value = keyValue(name);
    const steps = [];
    if (type !== "up") {
      steps.push({ type: "keyDown", value });
    }
    if (type !== "down") {
      steps.push({ type: "keyUp", value });
    }
    await this.act([{ type: "key", id: "keyboard", actions: steps }]);
  }

  // A click of the mouse's left button on the middle of the element `selector`.
  async click(selector) {
    await this.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    const { x, y } = await this.eval(`(() => { const e = document.querySelector(${JSON.stringify(selector)});
      e.scrollIntoView({ block: "nearest" }); const r = e.getBoundingClientRect();
      return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }; })()`);
    await this.act([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", x, y, origin: "viewport" },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);
  }
}

// ------------------------------------------------------------ Firefox over WebDriver BiDi

class FirefoxPage extends DriverPage {
  constructor(browser, context) {
    super();
    this.browser = browser;
    this.context = context;
  }

  async evaluate(expression) {
    const answer = await this.browser.send("script.evaluate", {
      expression,
      target: { context: this.context },
      awaitPromise: true,
      resultOwnership: "none",
    });
    if (answer.type === "exception") {
      throw new Error(`${expression.slice(0, 200)}: ${answer.exceptionDetails.text}`);
    }
    return answer.result.value;
  }

  act(actions) {
    return this.browser.send("input.performActions", { context: this.context, actions });
  }

  goto(url) {
    return this.browser.send("browsingContext.navigate", { context: this.context, url, wait: "complete" });
  }

  reload() {
    return this.browser.send("browsingContext.reload", { context: this.context, wait: "complete" });
  }

  // The canvas's pixels as shown, `height` rows from its top, as a PNG file's bytes.
  async canvasPixels(height) {
    const box = await this.eval(`(() => { const r = document.getElementById("canvas").getBoundingClientRect();
                                           return { x: r.x, y: r.y, width: r.width }; })()`);
    const { data } = await this.browser.send("browsingContext.captureScreenshot", {
      context: this.context,
      origin: "viewport",
      clip: { type: "box", x: box.x, y: box.y, width: box.width, height },
    });
    return Buffer.from(data, "base64");
  }

  // Chooses the files at `paths` in the file field `selector`, as a person would in its dialog.
  async chooseFiles(selector, paths) {
    const { result } = await this.browser.send("script.evaluate", {
      expression: `document.querySelector(${JSON.stringify(selector)})`,
      target: { context: this.context },
      awaitPromise: false,
      resultOwnership: "root",
    });
    await this.browser.send("input.setFiles", {
      context: this.context,
      element: { sharedId: result.sharedId },
      files: paths,
    });
  }

  close() {
    return this.browser.send("browsingContext.close", { context: this.context });
  }
}

export class FirefoxBrowser {
  static engine = "firefox";

  static async launch() {
    const profile = mkdtempSync(join(tmpdir(), "morvat-firefox-"));
    // WebGL from the software renderer, no first-run pages, nothing fetched from elsewhere.
    writeFileSync(
      join(profile, "user.js"),
      [
        'user_pref("webgl.force-enabled", true);',
        'user_pref("browser.shell.checkDefaultBrowser", false);',
        'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
        'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
        'user_pref("app.update.disabledForTesting", true);',
        'user_pref("network.captive-portal-service.enabled", false);',
        'user_pref("browser.safebrowsing.update.enabled", false);',
        'user_pref("dom.serviceWorkers.enabled", true);',
      ].join("\n"),
    );
    // Headful in an X server of its own: headless, it gives a page no WebGL.
    const x = await startXvfb();
    const child = spawn(
      "firefox-esr",
      [
        "--no-remote",
        "--profile",
        profile,
        "--remote-debugging-port=0",
        "--width=1400",
        "--height=1250",
        "about:blank",
      ],
      { stdio: ["ignore", "ignore", "pipe"], detached: true, env: { ...process.env, DISPLAY: x.display } },
    );
    const browser = new FirefoxBrowser(child, profile, x);
    const address = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`firefox-esr did not listen: ${browser.stderr}`)), 60000);
      child.stderr.on("data", () => {
        const found = browser.stderr.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.on("exit", (code) => reject(new Error(`firefox-esr ended (${code}): ${browser.stderr}`)));
    });
    browser.socket = new WebSocket(`${address}/session`);
    await new Promise((resolve, reject) => {
      browser.socket.onopen = resolve;
      browser.socket.onerror = () => reject(new Error("no WebDriver BiDi connection to firefox-esr"));
    });
    browser.socket.onmessage = (message) => browser.receive(JSON.parse(message.data));
    await browser.send("session.new", { capabilities: {} });
    return browser;
  }

  constructor(child, profile, x) {
    this.child = child;
    this.profile = profile;
    this.x = x;
    this.stderr = "";
    this.nextId = 1;
    this.pending = new Map();
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    child.stderr.on("data", (d) => (this.stderr = (this.stderr + d).slice(-65536)));
  }

  receive(message) {
    const waiting = message.id !== undefined && this.pending.get(message.id);
    if (!waiting) {
      return; // an event: none is subscribed to
    }
    this.pending.delete(message.id);
    if (message.type === "error") {
      waiting.reject(new Error(`${waiting.method}: ${message.error}: ${message.message}`));
    } else {
      waiting.resolve(message.result);
    }
  }

  send(method, params) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  async open(url) {
    const { context } = await this.send("browsingContext.create", { type: "tab" });
    await this.send("browsingContext.setViewport", { context, viewport: { width: 1300, height: 1100 } });
    const page = new FirefoxPage(this, context);
    await page.goto(url);
    return page;
  }

  async close() {
    await Promise.race([this.send("browser.close", {}).catch(() => {}), tick(5000)]);
    await Promise.race([this.exited, tick(15000)]);
    for (const child of [this.child, this.x.child]) {
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // the group has gone
      }
    }
    await this.exited;
    await rm(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

// ------------------------------------------------------------ WebKitGTK over classic WebDriver

// An X server of its own on a free display, for the headful MiniBrowser.
async function startXvfb() {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1400x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
    detached: true,
  });
  const display = await new Promise((resolve, reject) => {
    let said = "";
    child.stdio[3].on("data", (d) => {
      said += d;
      if (said.includes("\n")) {
        resolve(`:${said.trim()}`);
      }
    });
    child.on("exit", (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { child, display };
}

class WebKitPage extends DriverPage {
  constructor(browser, handle) {
    super();
    this.browser = browser;
    this.handle = handle;
  }

  async use() {
    if (this.browser.current !== this.handle) {
      await this.browser.command("POST", "window", { handle: this.handle });
      this.browser.current = this.handle;
    }
  }

  async evaluate(expression) {
    await this.use();
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => ${expression}).then(done, (e) => done({ morvatError: String(e && e.stack || e) }));`;
    const value = await this.browser.command("POST", "execute/async", { script, args: [] });
    if (value && value.morvatError) {
      throw new Error(`${expression.slice(0, 200)}: ${value.morvatError}`);
    }
    return value;
  }

  async act(actions) {
    await this.use();
    await this.browser.command("POST", "actions", { actions });
    await this.browser.command("DELETE", "actions");
  }

  async goto(url) {
    await this.use();
    await this.browser.command("POST", "url", { url });
  }

  async reload() {
    await this.use();
    await this.browser.command("POST", "refresh", {});
  }

  // The canvas's pixels as the program drew them in its next frame: WebKit's screenshots of a
  // WebGL canvas may catch it half drawn.
  async canvasPixels() {
    const url = await this.eval("morvatState.snapshot()");
    return Buffer.from(url.slice(url.indexOf(",") + 1), "base64");
  }

  async chooseFiles(selector, paths) {
    await this.use();
    const found = await this.browser.command("POST", "element", { using: "css selector", value: selector });
    await this.browser.command("POST", `element/${Object.values(found)[0]}/value`, { text: paths.join("\n") });
  }

  // The browser's one window goes blank (closing it would end the session).
  async close() {
    await this.goto("about:blank");
  }
}

export class WebKitBrowser {
  static engine = "webkit";

  static async launch() {
    const x = await startXvfb();
    const port = 20000 + Math.floor(Math.random() * 20000);
    const child = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      stdio: ["ignore", "ignore", "pipe"],
      detached: true,
      env: { ...process.env, DISPLAY: x.display },
    });
    const browser = new WebKitBrowser(child, x, `http://127.0.0.1:${port}`);
    for (let tries = 0; ; tries++) {
      try {
        await fetch(`${browser.address}/status`);
        break;
      } catch (error) {
        if (tries > 200) {
          throw new Error(`WebKitWebDriver did not answer: ${browser.stderr} ${error.message}`, { cause: error });
        }
        await tick(100);
      }
    }
    const { sessionId } = await browser.request("POST", "session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": {
            binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
            args: ["--automation"],
          },
        },
      },
    });
    browser.session = sessionId;
    browser.current = await browser.command("GET", "window");
    browser.first = browser.current;
    await browser.command("POST", "window/rect", { width: 1400, height: 1250, x: 0, y: 0 });
    return browser;
  }

  constructor(child, x, address) {
    this.child = child;
    this.x = x;
    this.address = address;
    this.stderr = "";
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    child.stderr.on("data", (d) => (this.stderr = (this.stderr + d).slice(-65536)));
  }

  async request(method, path, body) {
    const response = await fetch(`${this.address}/${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(
        `${method} ${path}: ${answer.value && answer.value.error}: ${answer.value && answer.value.message}`,
      );
    }
    return answer.value;
  }

  command(method, path, body) {
    return this.request(
      method,
      `session/${this.session}/${path}`,
      method === "GET" || method === "DELETE" ? undefined : body,
    );
  }

  // Every page is the browser's one window, at a new address: a page in a tab behind another
  // gets no frames in MiniBrowser, so a test's pages there come one after the other.
  async open(url) {
    const page = new WebKitPage(this, this.first);
    await page.goto(url);
    return page;
  }

  async close() {
    await Promise.race([this.request("DELETE", `session/${this.session}`).catch(() => {}), tick(10000)]);
    for (const child of [this.child, this.x.child]) {
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // the group has gone
      }
    }
    await this.exited;
  }
}
