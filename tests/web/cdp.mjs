// A small DevTools-protocol client: starts Debian's chromium headless with
// --remote-debugging-pipe (commands on its fd 3, answers and events on its fd 4, one JSON text
// each, ended by a NUL byte) and speaks to one page through a flat session.
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';

const candidates = [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];

export class Browser {
  // Starts chromium with its profile in `profileDir` (kept, so a restart finds its saved data).
  static async launch(profileDir) {
    const exe = candidates.find((c) => c && existsSync(c));
    if (!exe) throw new Error('no chromium found: install Debian\'s chromium or set CHROMIUM');
    const args = ['--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profileDir}`,
      '--no-first-run', '--no-default-browser-check', '--disable-extensions',
      // WebGL through SwiftShader (no GPU here); ANGLE's own SwiftShader backend takes 0.4 s more
      // to make a context.
      '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
      '--window-size=390,844', 'about:blank'];
    // Chromium refuses its sandbox as root (CI runs as root).
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(exe, args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    const browser = new Browser(child);
    await browser.send('Target.setDiscoverTargets', {discover: true});
    return browser;
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.stderr.on('data', (d) => { this.stderr += d; });
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const p = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!p) return;
      if (message.error) p.reject(new Error(`${p.method}: ${message.error.message}`));
      else p.resolve(message.result);
      return;
    }
    for (const l of this.listeners) l(message);
  }

  // Sends one command (to the page when `sessionId` is given); resolves to its result.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  onEvent(listener) { this.listeners.push(listener); }

  // Opens a new page and attaches to it.
  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    return new Page(this, targetId, sessionId);
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch {
      // already gone
    }
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 5000))]);
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.listeners = [];
    browser.onEvent((m) => {
      if (m.sessionId !== sessionId) return;
      for (const l of this.listeners) l(m.method, m.params);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  on(listener) { this.listeners.push(listener); }

  // Evaluates `expression` in the page; resolves to its value (awaited when a promise).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) {
      throw new Error(`page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    }
    return r.result.value;
  }

  // Evaluates `expression` every 50 ms until it is truthy; resolves to that value. The default
  // bound is one a loaded two-core machine meets: a wait ends with its event, not its bound.
  // A page that navigates in between (its document replaced while it is asked) is asked again.
  async waitFor(expression, what, timeoutMs = 60000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.evaluate(expression).catch((e) => {
        if (/Inspected target navigated or closed|Execution context was destroyed|Cannot find context/.test(e.message)) {
          return false;
        }
        throw e;
      });
      if (v) return v;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}
