// The browser test: the built site in Debian's chromium, headless, as a phone (390 x 844 CSS px
// at 2 device pixels per px, touch), driven through the DevTools protocol.
//
// node tests/web/browser_test.mjs SITE_DIR [NATIVE_BINARY NATIVE_ASSETS]
//
// With the native binary, the lost game's replay (tilt_last_lost_game()) is also replayed by it
// headless, to the same scenes at the same frames.
//
// Each check prints "ok: ..." or "FAILED: ..."; the last line counts them. The figures (first
// frame after load, download size) are printed for docs/performance.md.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser} from './cdp.mjs';
import {downloadSizes} from './download.mjs';
import {decodePng} from './png.mjs';
import {serve} from './serve.mjs';
import {check, finish, sleep} from './checks.mjs';

const site = process.argv[2];
const [nativeBin, nativeAssets] = process.argv.slice(3);
if (!site) {
  console.error('usage: node tests/web/browser_test.mjs SITE_DIR');
  process.exit(2);
}


// Shares of the screenshot's pixels that are drawn (clearly darker than white) and coloured
// (not white, grey or black).
async function drawnShares(page) {
  const {data} = await page.send('Page.captureScreenshot', {format: 'png'});
  const png = decodePng(Buffer.from(data, 'base64'));
  let drawn = 0;
  let coloured = 0;
  for (let i = 0; i < png.rgba.length; i += 4) {
    const r = png.rgba[i];
    const g = png.rgba[i + 1];
    const b = png.rgba[i + 2];
    if (Math.min(r, g, b) < 200) ++drawn;
    if (Math.max(r, g, b) - Math.min(r, g, b) > 60) ++coloured;
  }
  const n = png.width * png.height;
  return {drawn: drawn / n, coloured: coloured / n};
}

// ---- the page
const trace = [];  // every trace line the game printed (--trace -), parsed
const problems = [];  // console errors and uncaught exceptions

// Records the files the game opens (window.tiltOpened): which variant of a picture it reads
// shows the density it draws at. The page's Module is caught as it is made, and its file
// system's open wrapped before the game runs.
const openedFilesHook = `window.tiltOpened = [];
Object.defineProperty(window, 'Module', {configurable: true, get() { return this.tiltModule; }, set(m) {
  if (m === this.tiltModule) return;
  this.tiltModule = m;
  m.preRun = [].concat(m.preRun || [], () => {
    const open = m.FS.open;
    m.FS.open = function(path, ...rest) {
      if (typeof path === 'string') tiltOpened.push(path);
      return open.call(this, path, ...rest);
    };
  });
}});`;

// The variant of picture `name` the game draws from on a canvas `height` pixels high: the
// smallest of those the site ships (1x and 2x, scripts/web.sh) at least as dense as the canvas,
// else the largest (docs/assets.md).
function variantFor(name, height) {
  const density = height / 1334;
  const scale = [1, 2].find((s) => s * 1.001 >= density) ?? 2;
  return scale === 1 ? name : name.replace(/\.png$/, `@${scale}x.png`);
}

async function openGame(browser, url, dpr = 2) {
  const page = await browser.newPage();
  page.on((method, params) => {
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      if (params.type === 'error' || params.type === 'assert') problems.push(`console: ${text}`);
      if (params.type === 'log' && text.startsWith('{"frame"')) trace.push(JSON.parse(text));
    } else if (method === 'Runtime.exceptionThrown') {
      problems.push(`exception: ${params.exceptionDetails.exception?.description || params.exceptionDetails.text}`);
    } else if (method === 'Log.entryAdded' && params.entry.level === 'error') {
      problems.push(`log: ${params.entry.text} ${params.entry.url || ''}`);
    } else if (method === 'Page.frameNavigated' && !params.frame.parentId) {
      trace.length = 0;  // a new document: its own run (the old one's lines all came before)
    }
  });
  await page.send('Runtime.enable');
  await page.send('Log.enable');
  await page.send('Page.enable');
  // Every host message the page hears, from the first one on.
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source:
    "window.tiltHost = []; addEventListener('tiltorbit-host', (e) => tiltHost.push(e.detail));"});
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: openedFilesHook});
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: dpr, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
  await navigate(page, url);
  return page;
}

async function navigate(page, url) {
  // The page left behind still runs until the new one replaces it: the first frame waited for
  // is the new page's (a mark on the old one tells them apart).
  await page.evaluate('window.tiltLeftBehind = true').catch(() => {});
  await page.send('Page.navigate', {url});
  await page.waitFor('!window.tiltLeftBehind && window.tiltorbitFirstFrame', 'the first frame');
  return page.evaluate('window.tiltorbitFirstFrame');
}

const dumpOf = async (page) => JSON.parse(await page.evaluate('Module.UTF8ToString(Module._tilt_dump())'));
// Waits until the game has run `n` frames (the title read and drawn, say).
const framesPast = (page, n, what) => page.waitFor(
  `Module._tilt_dump && JSON.parse(Module.UTF8ToString(Module._tilt_dump())).frame >= ${n}`, what, 60000);
const stackOf = async (page) => (await dumpOf(page)).stack;
const traced = (event, pred = () => true) => trace.filter((e) => e.event === event && pred(e));

function findNode(node, pred) {
  if (pred(node)) return node;
  for (const child of node.children || []) {
    const hit = findNode(child, pred);
    if (hit) return hit;
  }
  return null;
}
// A one-finger tap at CSS pixel (x, y).
async function tap(page, x, y) {
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await sleep(30);
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

// Checks that the page drew `name` from the variant its canvas's density asks for (it reads the
// 1x file too, for the picture's size), and says which pictures it read.
async function pictureVariantsUsed(page, name) {
  const [height, dpr] = await page.evaluate('[Module.canvas.height, devicePixelRatio]');
  const pictures = (await page.evaluate('tiltOpened')).filter((f) => f.endsWith('.png'))
    .map((f) => f.replace(/^.*\/assets\//, ''));
  const want = variantFor(name, height);
  const read = [...new Set(pictures.filter((f) => f.replace(/@[23]x\.png$/, '.png') === name))].sort();
  check(read.join(' ') === [...new Set([name, want])].sort().join(' '),
    `at ${dpr} device pixels per px the page draws ${want}`, pictures.join(' '));
  console.log(`figure: at DPR ${dpr} the canvas is ${height} px high, ${(height / 1334).toFixed(3)} px per unit;` +
    ` pictures read: ${pictures.join(' ')}`);
}

// ---- the run
const profile = mkdtempSync(join(tmpdir(), 'tilt-chromium-'));
const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const withArgs = (args) => `${base}?args=${encodeURIComponent(args)}`;
let browser = await Browser.launch(profile);
try {
  // First load in a fresh browser.
  let page = await openGame(browser, withArgs('--seed 5 --trace -'));
  const firstFrame = await page.evaluate('window.tiltorbitFirstFrame');
  console.log(`figure: first frame ${firstFrame.toFixed(0)} ms after the page started loading (first load)`);

  // The title is drawn, sharp: the canvas holds device pixels.
  check(JSON.stringify(await stackOf(page)) === '["IntroScene"]', 'the title scene runs first');
  await framesPast(page, 10, 'the title drawn');
  const shares = await drawnShares(page);
  check(shares.drawn > 0.03 && shares.coloured > 0.001, 'the title is drawn',
    `${(shares.drawn * 100).toFixed(2)} % drawn, ${(shares.coloured * 100).toFixed(2)} % coloured pixels`);
  const canvas = await page.evaluate('[Module.canvas.width, Module.canvas.height, innerWidth, innerHeight, devicePixelRatio]');
  check(canvas[0] === canvas[2] * canvas[4] && canvas[1] === canvas[3] * canvas[4],
    'the canvas is drawn at device pixels', canvas.join(' '));
  await pictureVariantsUsed(page, 'title.png');

  // A touch starts a game; a tap turns the heptagon by one side. (The turn lasts 0.085 s, and
  // the ball lands soon after the start: the page itself watches the angle at every frame from
  // before the tap, so that a settled turn is seen however late the test's reads come. Should
  // the tap itself come so late that the game is lost first, on a loaded machine, the try says
  // so and the game is started again, at most three times.)
  let before = NaN;
  let after = NaN;
  let tries = '';
  for (let attempt = 1; attempt <= 3; ++attempt) {
    if (attempt > 1) await navigate(page, withArgs('--seed 5 --trace -'));
    await tap(page, 195, 422);
    before = await page.waitFor(`(() => {
      const pose = () => {
        const d = JSON.parse(Module.UTF8ToString(Module._tilt_dump()));
        const find = (n) => n.texture === 'heptagon.png' ? n : (n.children || []).map(find).find((x) => x) || null;
        const h = find({children: d.scene.nodes});
        return {frame: d.frame, rotation: h ? h.rotation : NaN};
      };
      if (!JSON.parse(Module.UTF8ToString(Module._tilt_dump())).stack.includes('GameScene')) return false;
      const first = pose();
      // Settled: an angle other than the first one, the same over two frames or more; NaN: the
      // game was lost first.
      window.tiltTurn = new Promise((resolve) => {
        let since = null;
        const look = () => {
          const now = pose();
          if (Number.isNaN(now.rotation)) return resolve(NaN);
          if (since === null || now.rotation !== since.rotation) since = now;
          else if (now.rotation !== first.rotation && now.frame - since.frame >= 2) return resolve(now.rotation);
          requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      });
      return {rotation: first.rotation};
    })()`, 'the play scene').then((p) => p.rotation);
    if (attempt === 1) {
      check(traced('touch').length >= 2, 'the touch reached the game as a touch', JSON.stringify(traced('touch')));
      check(traced('push', (e) => e.scene === 'GameScene').length === 1, 'a touch on the title starts a game');
    }
    await tap(page, 300, 600);
    after = await page.evaluate('tiltTurn');
    if (!Number.isNaN(after)) break;
    tries += `try ${attempt}: the game was lost before the turn showed; `;
  }
  const turned = ((Math.abs(after - before) % 360) + 360) % 360;
  check(Math.abs(turned - 360 / 7) < 0.01 || Math.abs(turned - 6 * 360 / 7) < 0.01,
    'a tap turns the heptagon by one side', `${tries}${before} -> ${after}`);

  // Sound held back (as a browser holds it before the first gesture, or iOS after a trip to the
  // background) starts again with the next tap. (Headless chromium never holds it back itself,
  // so the test does; the tap is in a corner, clear of every button.)
  const held = await page.evaluate('Module.SDL2.audioContext.suspend().then(() => Module.SDL2.audioContext.state)');
  await tap(page, 10, 10);
  const resumed = await page.waitFor('Module.SDL2.audioContext.state === "running" && "running"', 'the sound', 60000)
    .catch(() => page.evaluate('Module.SDL2.audioContext.state'));
  check(held === 'suspended' && resumed === 'running', 'held-back sound starts with the next tap', `${held} -> ${resumed}`);

  // Left alone, the ball lands on a wrong side sooner or later: the results screen appears.
  await page.waitFor(`Module.UTF8ToString(Module._tilt_dump()).includes('"GameOver"')`, 'the results scene', 120000);
  check(traced('push', (e) => e.scene === 'GameOver').length === 1, 'a lost game shows the results screen');
  // The page keeps the lost game's replay; played natively, it is the same game.
  const lostReplay = await page.evaluate('Module.UTF8ToString(Module._tilt_last_lost_game())');
  check(/^#replay rules \d+$/m.test(lostReplay) && /^#replay game 0 \d+$/m.test(lostReplay),
    'the page keeps the lost game\'s replay', lostReplay.slice(0, 200));
  if (nativeBin) {
    const replayDir = mkdtempSync(join(tmpdir(), 'tilt-replay-'));
    writeFileSync(join(replayDir, 'lost.replay'), lostReplay);
    const r = spawnSync(nativeBin, ['--headless', '--assets', nativeAssets, '--replay',
      join(replayDir, 'lost.replay'), '--trace', '-'], {encoding: 'utf8'});
    rmSync(replayDir, {recursive: true, force: true});
    // The replay holds the game alone, its frames counted from its play scene: the native run
    // shows the title, then the game from frame 0; the page's game began later in its run.
    const native = r.stdout.split('\n').filter((l) => l.includes('"event":"push"'))
      .map((l) => JSON.parse(l)).filter((e) => e.scene !== 'IntroScene');
    const played = traced('push').filter((e) => e.scene !== 'IntroScene');
    const start = played.length ? played[0].frame : 0;
    const pushes = () => native.map((e) => `${e.scene}@${e.frame}`).join(' ');
    const inPage = played.map((e) => `${e.scene}@${e.frame - start}`).join(' ');
    check(r.status === 0 && pushes() === inPage && native.length === 2,
      'the lost game replayed natively reaches the same scenes at the same frames of its game',
      `${r.status} ${r.stderr} native ${pushes()} page ${inPage}`);
  }
  // Each host message reaches the page as an event: its text as the game sent it, and parsed.
  const heard = await page.evaluate('tiltHost');
  const sent = traced('host').map((e) => e.json);
  const submit = heard.find((d) => d.message && d.message.calling_method_name === 'SubmitScore');
  check(JSON.stringify(heard.map((d) => d.json)) === JSON.stringify(sent) && submit &&
    submit.message.calling_method_params.high === '0', 'the page hears every host message',
    `${JSON.stringify(heard.map((d) => d.json))} vs ${JSON.stringify(sent)}`);

  // Keys work the results buttons: the first Tab shows the focus on TRY AGAIN, Up moves it to
  // the mode button and Down back; Enter presses TRY AGAIN, a new game in the same mode (not the
  // mode button in the middle of the screen). (A gamepad cannot be plugged into headless
  // chromium; the pads' buttons become these same keys inside the game.)
  const press = async (key, keyCode) => {
    for (const type of ['keyDown', 'keyUp']) {
      await page.send('Input.dispatchKeyEvent', {type, key, code: key, windowsVirtualKeyCode: keyCode});
    }
  };
  for (const [key, keyCode] of [['Tab', 9], ['ArrowUp', 38], ['ArrowDown', 40]]) await press(key, keyCode);
  for (let t = 0; traced('focus').length < 3 && t < 60000; t += 20) await sleep(20);
  const focusDump = await dumpOf(page);
  const focusedNode = findNode({children: focusDump.scene.nodes}, (n) => n.focused === true);
  check(JSON.stringify(traced('focus').map((e) => e.item)) === '["tryagain.png","mode0.png","tryagain.png"]' &&
    focusedNode && focusedNode.texture === 'tryagain.png', 'Tab and the arrows move a focus over the results buttons',
  `${JSON.stringify(traced('focus'))} ${focusedNode && focusedNode.texture}`);
  await press('Enter', 13);
  for (let t = 0; traced('push', (e) => e.scene === 'GameScene').length < 2 && t < 60000; t += 20) await sleep(20);
  const again = await dumpOf(page);
  check(traced('push', (e) => e.scene === 'GameScene').length === 2 && again.universal.GAME_STATE === 0,
    'Enter presses TRY AGAIN: a new game in the same mode', `${JSON.stringify(again.stack)} mode ${again.universal.GAME_STATE}`);

  // The page hidden freezes the game; shown again, it goes on. (The window's start-up already
  // traced one pair: SDL recreates it for its GL renderer.)
  const trips = [traced('background').length, traced('foreground').length];
  const other = await browser.send('Target.createTarget', {url: 'about:blank', newWindow: false});
  await browser.send('Target.activateTarget', {targetId: other.targetId});
  await page.waitFor('document.visibilityState === "hidden"', 'the page hidden', 60000).catch(() => {});
  const hidden = await page.evaluate('document.visibilityState');
  // A frame already on its way when the page was hidden may still come (late, on a loaded
  // machine): the frozen frame is the one that holds for a quarter of a second.
  let frozenAt = (await dumpOf(page)).frame;
  for (const end = Date.now() + 60000; Date.now() < end;) {
    await sleep(250);
    const now = (await dumpOf(page)).frame;
    if (now === frozenAt) break;
    frozenAt = now;
  }
  await sleep(700);
  const stillAt = (await dumpOf(page)).frame;
  const shownAt = Date.now();
  await browser.send('Target.activateTarget', {targetId: page.targetId});
  await page.waitFor('document.visibilityState === "visible"', 'the page shown again');
  await page.waitFor(`Module._tilt_dump && JSON.parse(Module.UTF8ToString(Module._tilt_dump())).frame >= ${stillAt + 5}`,
    'the game going on', 60000).catch(() => {});
  const resumedAt = (await dumpOf(page)).frame;
  // At most the frames the time since it was shown allows (60 a second, and a few over): none
  // of the time hidden is made up at once.
  const allowed = 5 + Math.ceil((Date.now() - shownAt) * 60 / 1000) + 3;
  await browser.send('Target.closeTarget', {targetId: other.targetId});
  check(hidden === 'hidden', 'another tab in front hides the page', hidden);
  check(stillAt - frozenAt <= 1, 'a hidden page freezes the game', `frames ${frozenAt} -> ${stillAt}`);
  check(resumedAt - stillAt >= 5 && resumedAt - stillAt <= allowed, 'shown again, the game goes on from there',
    `frames ${stillAt} -> ${resumedAt}, at most ${allowed}`);
  const tripsAfter = [traced('background').length, traced('foreground').length];
  check(tripsAfter[0] === trips[0] + 1 && tripsAfter[1] === trips[1] + 1,
    'the game hears the trip to the background and back', `${trips} -> ${tripsAfter}`);

  // The built-in player scores a point; then taps of ours, one every frame, spin the heptagon
  // under the ball and lose the game, and the best score is saved.
  await navigate(page, withArgs('--seed 7 --autoplay --trace -'));
  const scored = () => traced('sound', (e) => /point/.test(e.file)).length > 0;
  for (let t = 0; !scored(); t += 50) {
    if (t > 120000) throw new Error('the built-in player scored no point in 120 s');
    await sleep(50);
  }
  for (let t = 0; !traced('push', (e) => e.scene === 'GameOver').length; t += 20) {
    if (t > 120000) throw new Error('the game did not end under our taps in 120 s');
    await tap(page, 300, 600);
  }
  // The best score is set in the frame of the loss; its trace line may come after the push's.
  for (const end = Date.now() + 60000; !traced('store_set', (e) => e.key === 'HIGHSCORE').length && Date.now() < end;) {
    await sleep(20);
  }
  const best = traced('store_set', (e) => e.key === 'HIGHSCORE').map((e) => e.value).pop() || 0;
  check(traced('sound', (e) => /point/.test(e.file)).length > 0 && best > 0, 'a point is scored', `best ${best}`);
  const points = traced('sound', (e) => /point/.test(e.file)).length;
  console.log(`info: the built-in player scored ${points} points, best ${best}`);

  // The saved best survives a reload (once the save folder's sync to IndexedDB has finished:
  // platform/web/web_page.cpp, tilt_persist_saves)...
  await page.waitFor('Module.tiltSaves && Module.tiltSaves.asked > 0 && !Module.tiltSaves.running && !Module.tiltSaves.again',
    'the best score written to IndexedDB');
  await navigate(page, base);
  const shownBest = async () => {
    const d = await dumpOf(page);
    return d.universal.HIGH_SCORE;
  };
  check(await shownBest() === best, 'the saved best survives a reload', `${await shownBest()} vs ${best}`);

  // ... and a browser restart, offline: the service worker serves the whole site.
  await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
  await browser.close();
  server.close();
  browser = await Browser.launch(profile);
  page = await openGame(browser, base);
  check(await shownBest() === best, 'the saved best survives a browser restart, offline', `${await shownBest()}`);
  check(JSON.stringify(await stackOf(page)) === '["IntroScene"]', 'the game starts offline after the first load');

  // A desktop browser: a mouse click starts a game too.
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', {type, x: 195, y: 422, button: 'left', clickCount: 1});
  }
  await page.waitFor(`Module.UTF8ToString(Module._tilt_dump()).includes('"GameScene"')`, 'a game started by the mouse', 60000)
    .then(() => check(true, 'a mouse click starts a game'), (e) => check(false, 'a mouse click starts a game', e.message));

  // A key ends the game; the page says so and offers to start again.
  await page.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
  await page.waitFor(`getComputedStyle(document.getElementById('ended')).display === 'flex'`, 'the ended note', 60000)
    .then(() => check(true, 'the end of the game is shown with a way to start again'),
      (e) => check(false, 'the end of the game is shown with a way to start again', e.message));

  // A phone with a notch and rounded corners: the canvas, and so every button, stays inside the
  // safe area (chromium's emulated insets, as an iPhone's in portrait), drawn at device pixels.
  const insets = {top: 47, right: 12, bottom: 34, left: 12};
  await page.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: insets.top, topMax: insets.top,
    right: insets.right, rightMax: insets.right, bottom: insets.bottom, bottomMax: insets.bottom,
    left: insets.left, leftMax: insets.left}});
  await navigate(page, base);
  const safe = await page.evaluate(`(() => { const r = Module.canvas.getBoundingClientRect();
    return {x: r.x, y: r.y, w: r.width, h: r.height, bw: Module.canvas.width, bh: Module.canvas.height,
      iw: innerWidth, ih: innerHeight, dpr: devicePixelRatio}; })()`);
  check(safe.y === insets.top && safe.y + safe.h === safe.ih - insets.bottom &&
    safe.x >= insets.left && safe.x + safe.w <= safe.iw - insets.right,
    'the canvas keeps inside the safe area', JSON.stringify(safe));
  check(safe.bw === safe.w * safe.dpr && safe.bh === safe.h * safe.dpr,
    'inside the safe area the canvas is drawn at device pixels', JSON.stringify(safe));
  await page.send('Emulation.setSafeAreaInsetsOverride', {insets: {}});

  // A phone of 3 device pixels per px reads its pictures at the density of its canvas.
  const dense = await openGame(browser, base, 3);
  await framesPast(dense, 10, 'the title drawn');
  await pictureVariantsUsed(dense, 'title.png');

  check(problems.length === 0, 'no console errors', problems.join(' | '));
} catch (e) {
  check(false, 'the browser test ran to the end', e.stack);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, {recursive: true, force: true});
}

// The download (tests/web/download.mjs): what the page loads on a screen of each density.
const download = downloadSizes(site);
for (const r of download.rows) console.log(`figure: download at ${r.scale}x ${r.raw} bytes, ${r.zipped} gzipped`);
console.log(`figure: of it ${download.files.map((f) => `${f.file} ${f.zipped}`).join(', ')} (gzipped)`);
const densest = Math.max(...download.rows.map((r) => r.zipped));
check(densest <= 1.2 * 1024 * 1024, 'the download is at most 1.2 MB gzipped at every density', `${densest}`);
finish();
