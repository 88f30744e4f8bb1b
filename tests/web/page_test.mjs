// The page's own parts, in Debian's chromium, headless, as a phone (touch), driven through the
// DevTools protocol: the back button as the game's back key (a pause during play on a touch
// screen), what the page paints before the game's first frame, its ended screen, the settings
// control, the host cards, the landscape note, the home-screen icons, which saved copy the game
// starts from, and a plain static host (python3's http.server) answering every request.
//
// node tests/web/page_test.mjs SITE_DIR
//
// Each check prints "ok: ..." or "FAILED: ..."; the last line counts them.
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser} from './cdp.mjs';
import {checkPaints, firstFrameOfNewDocument, recordPaints} from './paints.mjs';
import {decodePng} from './png.mjs';
import {serve} from './serve.mjs';
import {check, finish, sleep} from './checks.mjs';

const site = process.argv[2];
if (!site) {
  console.error('usage: node tests/web/page_test.mjs SITE_DIR');
  process.exit(2);
}


// ---- the page
const problems = [];  // console errors, uncaught exceptions and failed requests
const consoleLines = [];  // everything the page printed
let trace = [];  // the trace lines (--trace -) of the pages, parsed

// A new page as a phone of `width` x `height` CSS px (2 device pixels a px, touch), or, with
// `touch` false, as a desktop window of that size.
async function phonePage(browser, width = 390, height = 844, touch = true) {
  const page = await browser.newPage();
  page.on((method, params) => {
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      consoleLines.push(text);
      if (text.startsWith('{"frame"')) {
        try { trace.push(JSON.parse(text)); } catch { /* not a trace line */ }
      }
      if (params.type === 'error' || params.type === 'assert') problems.push(`console: ${text}`);
    } else if (method === 'Runtime.exceptionThrown') {
      problems.push(`exception: ${params.exceptionDetails.exception?.description || params.exceptionDetails.text}`);
    } else if (method === 'Log.entryAdded' && params.entry.level === 'error' &&
               !/favicon\.ico$/.test(params.entry.url || '')) {
      // (The page before the game, the manifest, names no icon: chromium asks for favicon.ico.)
      problems.push(`log: ${params.entry.text} ${params.entry.url || ''}`);
    } else if (method === 'Network.responseReceived' && params.response.status >= 400 &&
               !/favicon\.ico$/.test(params.response.url)) {
      problems.push(`request: ${params.response.status} ${params.response.url}`);
    } else if (method === 'Network.loadingFailed' && !params.canceled) {
      problems.push(`request failed: ${params.errorText} (${params.type})`);
    }
  });
  await page.send('Runtime.enable');
  await page.send('Log.enable');
  await page.send('Page.enable');
  await page.send('Network.enable');
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source:
    "window.tiltEnded = 0; addEventListener('tiltorbit-ended', () => ++tiltEnded);"});
  await page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 2, mobile: touch});
  if (touch) await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
  return page;
}

// Loads `url` and waits for the game's first frame.
async function openGame(page, url) {
  // The page left behind still runs until the new one replaces it: the first frame waited for
  // is the new page's (a mark on the old one tells them apart).
  await page.evaluate('window.tiltLeftBehind = true').catch(() => {});
  await page.send('Page.navigate', {url});
  await page.waitFor('!window.tiltLeftBehind && window.tiltorbitFirstFrame', 'the first frame');
}

const dumpOf = async (page) => JSON.parse(await page.evaluate('Module.UTF8ToString(Module._tilt_dump())'));
const scenesOf = async (page) => (await dumpOf(page)).stack.join(' ');
// The store file as the game keeps it, parsed ({} when there is none).
const storeOf = (page) => page.evaluate(`(() => {
  try { return JSON.parse(Module.FS.readFile('/saves/store.json', {encoding: 'utf8'})); }
  catch (e) { return {}; } })()`);
// Waits until the game's saved data has reached IndexedDB: a save handed over (the game hands
// each one over in the frame that makes it: the title's as it is built, the loss's as it is
// lost), and no sync of the save folder running or asked for again (platform/web/web_page.cpp,
// tilt_persist_saves).
const savesWritten = (page, what) => page.waitFor(
  'Module.tiltSaves && Module.tiltSaves.asked > 0 && !Module.tiltSaves.running && !Module.tiltSaves.again', what);
const rectOf = (page, selector) => page.evaluate(`(() => {
  const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
  return {x: r.x, y: r.y, width: r.width, height: r.height}; })()`);

// A one-finger tap at CSS pixel (x, y).
async function tap(page, x, y) {
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await sleep(30);
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}
async function tapOn(page, selector) {
  const r = await rectOf(page, selector);
  await tap(page, r.x + r.width / 2, r.y + r.height / 2);
}

async function until(what, pred, timeoutMs = 60000) {
  for (const end = Date.now() + timeoutMs; ;) {
    const v = await pred();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}
// A key pressed and released (Input.dispatchKeyEvent).
async function press(page, key, keyCode, modifiers = 0) {
  for (const type of ['keyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent', {type, key, code: key, windowsVirtualKeyCode: keyCode, modifiers});
  }
}
const timeOriginOf = (page) => page.evaluate('performance.timeOrigin');
// Opens the page before the game (the manifest), so that a back step out of the game has
// somewhere to go.
async function openBefore(page, base) {
  await page.send('Page.navigate', {url: `${base}manifest.webmanifest`});
  await page.waitFor(`location.pathname === '/manifest.webmanifest' && document.readyState === 'complete'`, 'the page before');
}

// Leaves the game's page and drops every saved copy of the site: the mirror in localStorage and
// the save folder's IndexedDB database (named after the folder).
async function forgetSaves(page, base) {
  await page.send('Page.navigate', {url: `${base}manifest.webmanifest`});
  await page.waitFor(`location.pathname === '/manifest.webmanifest' && document.readyState === 'complete'`, 'the page before');
  await page.evaluate(`new Promise((resolve, reject) => {
    localStorage.clear();
    const r = indexedDB.deleteDatabase('/saves');
    r.onsuccess = () => resolve(true);
    r.onerror = () => reject(String(r.error));
  })`);
}

// The built-in player scores; then taps, one every 20 ms, spin the heptagon under the ball and
// lose the game. Resolves to the best score the game saved. The built-in player would press TRY
// AGAIN once the results' buttons are in, and a loaded machine can be that late for what comes
// next: the page itself pauses the game (as when it is hidden) in the frame the results show,
// and the caller resumes it.
async function playToResults(page) {
  await page.evaluate(`(() => {
    const held = () => {
      const stack = JSON.parse(Module.UTF8ToString(Module._tilt_dump())).stack;
      if (stack[stack.length - 1] === 'GameOver') return Module._tilt_pause();
      requestAnimationFrame(held);
    };
    requestAnimationFrame(held);
    return true;
  })()`);
  for (let t = 0; (await dumpOf(page)).universal.SCORE < 1; t += 50) {
    if (t > 120000) throw new Error('the built-in player scored no point in 120 s');
    await sleep(50);
  }
  for (let t = 0; !(await scenesOf(page)).includes('GameOver'); t += 20) {
    if (t > 120000) throw new Error('the game did not end under our taps in 120 s');
    await tap(page, 300, 600);
  }
  return (await dumpOf(page)).universal.HIGH_SCORE;
}

// ---- the back button
async function testBackButton(browser, base) {
  const page = await phonePage(browser);
  const before = `${base}manifest.webmanifest`;
  const game = `${base}?args=${encodeURIComponent('--seed 7 --autoplay')}`;
  await page.send('Page.navigate', {url: before});
  await page.waitFor(`location.href === ${JSON.stringify(before)} && document.readyState === 'complete'`, 'the page before');
  await openGame(page, game);
  const best = await playToResults(page);
  check(best > 0, 'a game is played to the results screen', `best ${best}`);
  await savesWritten(page, 'the best score written to IndexedDB');

  // The first back step stays on the page and ends the game there, as its back key.
  await page.evaluate('Module._tilt_resume(), history.back(), true');
  const ended = await page.waitFor('tiltEnded', 'the end of the game', 60000).catch(() => 0);
  check(ended === 1, 'the first back step ends the game ("tiltorbit-ended")', `${ended}`);
  const shown = await page.evaluate(`[location.href, getComputedStyle(document.getElementById('ended')).display,
    document.getElementById('again').textContent]`);
  check(shown[0] === game && shown[1] === 'flex' && shown[2] === 'Play again',
    'the page stays and shows its ended screen with "Play again"', JSON.stringify(shown));
  const saved = await storeOf(page);
  check(saved.HIGHSCORE === best && saved.GAMESPLAYED >= 1, 'the store holds the best score when the game ends',
    JSON.stringify(saved));

  // The next back step leaves the page.
  await page.evaluate('history.back(), true');
  const left = await page.waitFor(`location.href === ${JSON.stringify(before)}`, 'the page before', 60000)
    .catch(() => false);
  check(left === true, 'the next back step leaves the page',
    await page.evaluate('JSON.stringify([location.href, history.length, history.state])').catch((e) => String(e)));

  // "Play again" (a reload) keeps the best score, and keeps one entry only: a key ends this game,
  // and then a single back step leaves.
  await openGame(page, game.replace('%20--autoplay', ''));
  const shownBest = (await dumpOf(page)).universal.HIGH_SCORE;
  check(shownBest === best, 'the best score survives the ended game and a reload', `${shownBest} vs ${best}`);
  for (const type of ['keyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent', {type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
  }
  await page.waitFor('tiltEnded', 'the end of the game by a key', 60000);
  // The ended game gives its history entry back (a step of the page's own) before ours.
  await page.waitFor(`!(history.state && history.state.tiltorbit === 'playing')`, 'the entry given back', 60000)
    .catch(() => {});
  await page.evaluate('history.back(), true');
  const leftAfterKey = await page.waitFor(`location.href === ${JSON.stringify(before)}`, 'the page before', 60000)
    .catch(() => false);
  check(leftAfterKey === true, 'after a game ended by a key, one back step leaves the page');
  await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
  return best;
}

// ---- the back key during play
async function testBackInPlay(browser, base) {
  const game = `${base}?args=${encodeURIComponent('--seed 7 --autoplay --trace -')}`;
  const before = `${base}manifest.webmanifest`;
  const nodes = async (page) => JSON.stringify((await dumpOf(page)).scene.nodes);

  // A touch screen: the first back step during play pauses the game with a note; a tap goes on.
  const page = await phonePage(browser);
  await openBefore(page, base);
  trace = [];
  await openGame(page, game);
  check(await page.evaluate(`matchMedia('(pointer: coarse)').matches`), 'the phone is a touch screen to the page');
  await until('a point in play', async () => (await dumpOf(page)).universal.SCORE >= 1);
  await tap(page, 300, 600);  // the player's touch: the page keeps a history entry from now on
  const seen = trace.filter((e) => e.event === 'background').length;  // (a new tab shown at the start)
  await page.evaluate('history.back(), true');
  const pausedNote = `(() => { const p = document.getElementById('paused');
    return p !== null && getComputedStyle(p).display === 'flex'; })()`;
  await page.waitFor(pausedNote, 'the pause', 60000).catch(() => {});
  await until('the game paused', () => trace.filter((e) => e.event === 'background').length > seen, 60000).catch(() => {});
  const shown = await page.evaluate(`[document.getElementById('paused')?.innerText, location.href, tiltEnded,
    JSON.parse(Module.UTF8ToString(Module._tilt_dump())).stack.pop()]`);
  if (!check(/Back again to leave/.test(shown[0]) && shown[1] === game && shown[2] === 0 && shown[3] === 'GameScene',
    'on a touch screen the first back step during play pauses the game: "Back again to leave"', JSON.stringify(shown))) {
    await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
    return;
  }
  const frozen = await nodes(page);
  const frame = (await dumpOf(page)).frame;
  await until('game frames while paused', async () => (await dumpOf(page)).frame >= frame + 30, 60000);
  check(await nodes(page) === frozen, 'the paused game stands still');
  await tapOn(page, '#paused');
  await page.waitFor(`getComputedStyle(document.getElementById('paused')).display === 'none'`, 'the pause gone', 60000);
  await until('the game going on', async () => await nodes(page) !== frozen, 60000);
  check(trace.filter((e) => e.event === 'foreground').length > seen && await page.evaluate('tiltEnded') === 0,
    'a tap on the note goes on with the game');

  // Paused again by a back step, the next one ends the game and leaves the page.
  await page.evaluate('history.back(), true');
  await page.waitFor(`getComputedStyle(document.getElementById('paused')).display === 'flex'`, 'the second pause', 60000);
  await page.evaluate('history.back(), true');
  const left = await page.waitFor(`location.href === ${JSON.stringify(before)}`, 'the page before', 60000)
    .catch(() => false);
  check(left === true, 'the back step after the pause ends the game and leaves the page');
  await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});

  // No touch screen: the back step during play is the game's back key, as ever.
  const desk = await phonePage(browser, 800, 700, false);
  await openBefore(desk, base);
  await openGame(desk, game);
  check(!await desk.evaluate(`matchMedia('(pointer: coarse)').matches`), 'the desktop window is no touch screen to the page');
  await until('three points in play', async () => (await dumpOf(desk)).universal.SCORE >= 3, 30000);
  const r = await rectOf(desk, '#canvas');
  for (const type of ['mousePressed', 'mouseReleased']) {
    await desk.send('Input.dispatchMouseEvent', {type, x: r.x + r.width / 2, y: r.y + r.height / 2, button: 'left', clickCount: 1});
  }
  const playedBefore = (await storeOf(desk)).GAMESPLAYED || 0;
  const scoreAtBack = (await dumpOf(desk)).universal.SCORE;
  await desk.evaluate('history.back(), true');
  const ended = await desk.waitFor('tiltEnded', 'the end of the game', 60000).catch(() => 0);
  check(ended === 1 && await desk.evaluate(`!document.getElementById('paused') ||
    getComputedStyle(document.getElementById('paused')).display === 'none'`),
    'without a touch screen the back step during play ends the game, as the back key');
  // The game it ended counts: its score is kept as a best and it is one more game played.
  const keptStore = await until('the store written', async () => {
    const st = await storeOf(desk);
    return (st.GAMESPLAYED || 0) > playedBefore && st;
  }, 5000).catch(async () => storeOf(desk));
  check(keptStore.HIGHSCORE >= scoreAtBack && keptStore.GAMESPLAYED === playedBefore + 1,
    'the game ended by the back key at 3 points or more keeps its best score and counts as played',
    `${JSON.stringify(keptStore)}, ${scoreAtBack} points at the back step, ${playedBefore} played before`);
  await desk.send('Target.closeTarget', {targetId: desk.targetId}).catch(() => {});
  return keptStore.HIGHSCORE;
}

// ---- the first paint, and the ended screen
async function testStartAndEnded(browser, base) {
  const page = await phonePage(browser);
  await openBefore(page, base);
  let paints = await recordPaints(page);
  let origin = await timeOriginOf(page);
  await page.send('Page.navigate', {url: `${base}?args=${encodeURIComponent('--seed 2')}`});
  await firstFrameOfNewDocument(page, paints, origin, 'the first frame');
  checkPaints(await paints.stop(), 'a start');

  // Ended by a key: "Play again" has the focus and the keys, in the game's font.
  await press(page, 'Escape', 27);
  await page.waitFor('tiltEnded', 'the end of the game by a key', 60000);
  const focus = () => page.evaluate('document.activeElement ? document.activeElement.id : ""');
  check(await focus() === 'again', '"Play again" takes the focus when the game ends', await focus());
  await press(page, 'Tab', 9);
  await press(page, 'Tab', 9, 8);  // Shift+Tab
  check(await focus() === 'again', 'Tab and Shift+Tab keep to "Play again"', await focus());
  const font = await page.waitFor(`document.fonts.check('20px tiltorbit') &&
    [...document.fonts].some((f) => f.family === 'tiltorbit' && f.status === 'loaded') &&
    getComputedStyle(document.getElementById('ended')).fontFamily`, 'the game\'s font', 60000).catch(() => '');
  check(/^"?tiltorbit"?,/.test(font), 'the ended screen is in the game\'s font', font);
  paints = await recordPaints(page);
  origin = await timeOriginOf(page);
  await press(page, 'Enter', 13);
  const again = await firstFrameOfNewDocument(page, paints, origin, 'the game again after Enter', 60000)
    .then(() => true, () => false);
  if (!again) {
    check(false, 'Enter on "Play again" starts the game again');
    await tapOn(page, '#again');
    await firstFrameOfNewDocument(page, paints, origin, 'the game again after a tap');
  }
  checkPaints(await paints.stop(), '"Play again"');
  await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
}

// ---- a phone on its side
async function testUpright(browser, base) {
  const upright = (page) => page.evaluate(`(() => { const u = document.getElementById('upright');
    if (!u) return '';
    const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    return getComputedStyle(u).display !== 'none' && u.contains(hit) ? u.innerText : ''; })()`);
  const page = await phonePage(browser, 844, 390);
  await openGame(page, `${base}?args=${encodeURIComponent('--seed 2')}`);
  check(await upright(page) === 'Turn your phone upright', 'a phone on its side says "Turn your phone upright"',
    await upright(page));
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 2, mobile: true});
  await page.waitFor(`!document.getElementById('upright') ||
    getComputedStyle(document.getElementById('upright')).display === 'none'`, 'the note gone upright', 60000).catch(() => {});
  check(await upright(page) === '', 'upright, the note is gone');

  // Turned on its side during play, the game pauses; upright again, a tap goes on.
  trace = [];
  await openGame(page, `${base}?args=${encodeURIComponent('--seed 7 --autoplay --trace -')}`);
  await until('a point in play', async () => (await dumpOf(page)).universal.SCORE >= 1);
  const backgrounds = () => trace.filter((e) => e.event === 'background').length;
  const seen = backgrounds();  // (the page's start may have been one: a new tab shown)
  await page.send('Emulation.setDeviceMetricsOverride', {width: 844, height: 390, deviceScaleFactor: 2, mobile: true});
  const paused = await until('the game paused', () => backgrounds() > seen, 60000).catch(() => false);
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 2, mobile: true});
  const note = await page.waitFor(`(() => { const p = document.getElementById('paused');
    return p !== null && getComputedStyle(p).display === 'flex' && getComputedStyle(document.getElementById('upright')).display === 'none'; })()`,
  'the pause upright', 60000).catch(() => false);
  check(paused && note && await page.evaluate('tiltEnded') === 0,
    'a phone turned on its side during play pauses the game, which waits upright for a tap',
    JSON.stringify([paused, note, (await dumpOf(page)).stack]));
  if (note) {
    const foregrounds = trace.filter((e) => e.event === 'foreground').length;
    await tapOn(page, '#paused');
    const on = await until('the game going on', () => trace.filter((e) => e.event === 'foreground').length > foregrounds, 60000)
      .catch(() => false);
    check(on && (await dumpOf(page)).stack.pop() === 'GameScene', 'the tap goes on with the game');
  }
  await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
  const desk = await phonePage(browser, 1000, 700, false);
  await openGame(desk, `${base}?args=${encodeURIComponent('--seed 2')}`);
  check(await upright(desk) === '', 'a wide desktop window gets no such note');
  await desk.send('Target.closeTarget', {targetId: desk.targetId}).catch(() => {});
}

// ---- a plain static host (python3 -m http.server): no score server, and no failed request
async function testPlainHost(browser) {
  const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
    {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  try {
    const port = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const m = /port ([0-9]+)/.exec(out);
        if (m) resolve(Number(m[1]));
      });
      child.on('exit', (code) => reject(new Error(`python3 -m http.server exited ${code}: ${log}`)));
    });
    const page = await phonePage(browser);
    const before = problems.length;
    await openGame(page, `http://127.0.0.1:${port}/?args=${encodeURIComponent('--seed 2')}`);
    await page.waitFor(`localStorage.getItem('tiltorbit-scores-server:' + location.origin) === 'no'`, 'no score server', 60000)
      .catch(() => check(false, 'the plain host is known to have no score server'));
    const refused = log.split('\n').filter((l) => /" [45][0-9][0-9] /.test(l) && !/favicon\.ico/.test(l));
    check(problems.length === before && refused.length === 0,
      'on a plain static host the page learns there is no score server with no error and no failed request',
      [...problems.slice(before), ...refused].join(' | '));
    await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
  } finally {
    child.kill('SIGTERM');
  }
}

// ---- which saved copy the game starts from
// Writes the save folder's copy of the store (`text`, stamped `stamp` ms) through to IndexedDB,
// and the localStorage mirror (`mirror`, its stamp `mirrorStamp`; null: no stamp, as builds
// before the stamps left it), in the running page; then reloads it.
async function startWithCopies(page, url, copies) {
  await page.evaluate(`new Promise((resolve, reject) => {
    const file = '/saves/store.json';
    const c = ${JSON.stringify(copies)};
    if (c.text !== undefined) {
      Module.FS.writeFile(file, c.text);
      Module.FS.utime(file, c.stamp, c.stamp);
    }
    Module.FS.syncfs(false, (e) => {
      if (e) return reject(String(e));
      localStorage.setItem('tiltorbit:' + file, c.mirror);
      if (c.mirrorStamp === null) localStorage.removeItem('tiltorbit-stamp:' + file);
      else localStorage.setItem('tiltorbit-stamp:' + file, String(c.mirrorStamp));
      resolve(true);
    });
  })`);
  await openGame(page, url);
  return (await dumpOf(page)).universal.HIGH_SCORE;
}

async function testSaves(browser, base, playedBest) {
  const page = await phonePage(browser);
  const url = `${base}?args=${encodeURIComponent('--seed 3')}`;
  await openGame(page, url);
  await savesWritten(page, "the title's flush in IndexedDB");

  // The game's own save, from the game played above, and a mirror that does not parse.
  const mirrorStamp = Number(await page.evaluate("localStorage.getItem('tiltorbit-stamp:/saves/store.json')"));
  check(mirrorStamp > 0, 'each save stamps its mirror', `${mirrorStamp}`);
  consoleLines.length = 0;
  const kept = await startWithCopies(page, url, {mirror: '{"HIGHSCORE":', mirrorStamp: mirrorStamp + 60000});
  check(kept === playedBest && playedBest > 0, 'a corrupt mirror, however new, leaves the saved best score',
    `${kept} vs ${playedBest}`);
  check(consoleLines.some((l) => /localStorage is not usable/.test(l)), 'the console says the mirror was not used',
    consoleLines.join(' | '));
  const mended = await page.evaluate("JSON.parse(localStorage.getItem('tiltorbit:/saves/store.json')).HIGHSCORE");
  check(mended === playedBest, 'the next save mends the mirror', `${mended}`);

  // Copies of both kinds, good and bad, old and new. (Stamps in ms, about now.)
  const now = Date.now();
  const good = (best) => `{"GAMESPLAYED":2,"HIGHSCORE":${best}}\n`;
  const cases = [
    {what: 'a corrupt mirror from before the stamps loses to a good IndexedDB copy',
      copies: {text: good(41), stamp: now, mirror: 'not json', mirrorStamp: null}, best: 41},
    {what: 'a mirror that is JSON but not a store loses to a good IndexedDB copy',
      copies: {text: good(41), stamp: now, mirror: '{"HIGHSCORE":"many"}', mirrorStamp: now + 1000}, best: 41},
    {what: 'a newer good mirror wins over an older IndexedDB copy',
      copies: {text: good(41), stamp: now, mirror: good(52), mirrorStamp: now + 1000}, best: 52},
    {what: 'an older good mirror loses to a newer IndexedDB copy',
      copies: {text: good(41), stamp: now, mirror: good(30), mirrorStamp: now - 1000}, best: 41},
    {what: 'a good mirror from before the stamps wins, as it always did',
      copies: {text: good(41), stamp: now, mirror: good(52), mirrorStamp: null}, best: 52},
    {what: 'a good older mirror wins over a corrupt IndexedDB copy',
      copies: {text: '{"HIGHSCORE":4', stamp: now, mirror: good(30), mirrorStamp: now - 1000}, best: 30},
  ];
  for (const c of cases) {
    const best = await startWithCopies(page, url, c.copies);
    check(best === c.best, c.what, `best ${best}, expected ${c.best}`);
    await savesWritten(page, "the title's flush in IndexedDB");
  }
  await forgetSaves(page, base);
  await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
}

// ---- the settings control
async function testSettings(browser, base) {
  const page = await phonePage(browser, 360, 740);
  const url = `${base}?args=${encodeURIComponent('--seed 3')}`;
  await openGame(page, url);
  const settings = () => page.evaluate('Module._tilt_settings()');
  const labels = () => page.evaluate(`['sound', 'symbols'].map((id) => {
    const b = document.getElementById(id);
    return b.textContent + ' ' + b.getAttribute('aria-pressed'); }).join(', ')`);

  // A finger-sized button in the top left corner, clear of the safe area's edge.
  const button = await rectOf(page, '#settings');
  check(button.width >= 44 && button.height >= 44 && button.x >= 0 && button.y >= 0 &&
    button.x + button.width <= 60 && button.y + button.height <= 60,
    'the settings button is finger-sized, in the top left corner', JSON.stringify(button));
  check(await settings() === 1, 'the game starts with sound on and no symbols');
  // Its icon stands out from the white page: a contrast of 4.5:1 at least.
  const contrast = await page.evaluate(`(() => {
    const c = getComputedStyle(document.getElementById('settings')).color.match(/[0-9.]+/g).map(Number);
    const lin = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    const l = 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
    return 1.05 / (l + 0.05); })()`);
  check(contrast >= 4.5, 'the settings icon has a contrast of 4.5:1 or more on white', contrast.toFixed(2));

  // Tapped, it opens; the tap does not reach the game (on the title a tap starts a game).
  await tapOn(page, '#settings');
  await page.waitFor(`getComputedStyle(document.getElementById('settings-panel')).display === 'flex'`,
    'the settings open', 60000).catch(() => {});
  const open = await page.evaluate("getComputedStyle(document.getElementById('settings-panel')).display");
  check(open === 'flex' && await labels() === 'Sound: on true, Colour-blind symbols: off false', 'the settings open, showing the state',
    `${open}; ${await labels()}`);
  consoleLines.length = 0;
  await tapOn(page, '#symbols');
  await page.waitFor('Module._tilt_settings() === 3', 'the symbols on', 60000).catch(() => {});
  await tapOn(page, '#sound');
  await page.waitFor('Module._tilt_settings() === 2', 'the sound off', 60000).catch(() => {});
  check(await settings() === 2, 'the control turns the symbols on and the sound off', `${await settings()}`);
  check(await labels() === 'Sound: off false, Colour-blind symbols: on true', 'the control shows the new state', await labels());
  check(consoleLines.includes('tiltorbit: symbols: on') && consoleLines.includes('tiltorbit: sound: off'),
    "the game's own toggles did it (its log lines)", consoleLines.join(' | '));
  check(await scenesOf(page) === 'IntroScene', 'taps on the control never reach the game', await scenesOf(page));
  const saved = await storeOf(page);
  check(saved.MUTED === 1 && saved.SYMBOLS === 1, 'the store remembers them (MUTED, SYMBOLS)', JSON.stringify(saved));

  // A mouse click does not leave the keyboard focus on the control (Space would press it).
  for (const type of ['mousePressed', 'mouseReleased']) {
    const r = await rectOf(page, '#symbols');
    await page.send('Input.dispatchMouseEvent', {type, x: r.x + 10, y: r.y + 10, button: 'left', clickCount: 1});
  }
  await page.waitFor('Module._tilt_settings() === 0', 'the symbols off by the mouse', 60000).catch(() => {});
  const focused = await page.evaluate('document.activeElement ? document.activeElement.id : ""');
  check(await settings() === 0 && !['settings', 'sound', 'symbols'].includes(focused),
    'a mouse click works and leaves the keys to the game', `${await settings()}, focus on "${focused}"`);
  await tapOn(page, '#symbols');
  await page.waitFor('Module._tilt_settings() === 2', 'the symbols on again', 60000).catch(() => {});

  // After a reload the game and the control show what was chosen.
  await openGame(page, url);
  await page.waitFor('Module._tilt_settings() === 2', 'the settings read', 60000).catch(() => {});
  check(await settings() === 2, 'after a reload the sound is still off and the symbols on', `${await settings()}`);
  await tapOn(page, '#settings');
  await page.waitFor(`getComputedStyle(document.getElementById('settings-panel')).display === 'flex'`,
    'the settings open', 60000).catch(() => {});
  check(await labels() === 'Sound: off false, Colour-blind symbols: on true', 'after a reload the control shows it', await labels());
  // A tap elsewhere, on the game, only closes it: on the title it would start a game.
  await tap(page, 180, 400);
  await page.waitFor("getComputedStyle(document.getElementById('settings-panel')).display === 'none'",
    'the settings closed', 60000).catch(() => {});
  const tappedAt = (await dumpOf(page)).frame;
  await until('game frames after the tap', async () => (await dumpOf(page)).frame >= tappedAt + 30, 60000);
  const closed = await page.evaluate("getComputedStyle(document.getElementById('settings-panel')).display");
  check(closed === 'none' && await scenesOf(page) === 'IntroScene', 'a tap on the game only closes the settings',
    `${closed}, ${await scenesOf(page)}`);

  // Under a status bar and a notch (chromium's emulated insets, as an iPhone's in portrait) the
  // button keeps inside the safe area.
  const insets = {top: 47, right: 12, bottom: 34, left: 12};
  await page.send('Emulation.setSafeAreaInsetsOverride', {insets: {top: insets.top, topMax: insets.top,
    right: insets.right, rightMax: insets.right, bottom: insets.bottom, bottomMax: insets.bottom,
    left: insets.left, leftMax: insets.left}});
  await page.waitFor(`(() => { const r = document.getElementById('settings').getBoundingClientRect();
    return r.x >= ${insets.left} && r.y >= ${insets.top}; })()`, 'the page laid out in the safe area', 60000).catch(() => {});
  const safe = await rectOf(page, '#settings');
  check(safe.x >= insets.left && safe.y >= insets.top && safe.width >= 44 && safe.height >= 44,
    'the settings button keeps inside the safe area', JSON.stringify(safe));
  await forgetSaves(page, base);
  await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
}

// ---- the host cards
async function testCards(browser, base) {
  const page = await phonePage(browser, 360, 740);
  await openGame(page, `${base}?args=${encodeURIComponent('--seed 5')}`);
  // The results screen, its buttons under the card: a tap starts a game, left alone it is lost.
  await tap(page, 180, 370);
  await page.waitFor(`Module.UTF8ToString(Module._tilt_dump()).includes('"GameOver"')`, 'the results scene', 120000);
  // The buttons slide in for half a second of the game's frames: a second of them is past it.
  const resultsAt = (await dumpOf(page)).frame;
  await page.waitFor(`JSON.parse(Module.UTF8ToString(Module._tilt_dump())).frame >= ${resultsAt + 60}`,
    'the buttons slid in', 60000);
  const saved = await storeOf(page);
  const cases = [
    {message: 'ShowLeaderboard', lines: ['Best scores', `One way: ${saved.HIGHSCORE || 0}`,
      `Two ways: ${saved.HIGHSCORETWO || 0}`, `Games played: ${saved.GAMESPLAYED || 0}`]},
    {message: 'LoadRate', lines: ['Rate tiltorbit', 'In the phone app this opens', 'the app store to rate it.']},
    {message: 'LoadSquare', lines: ['More games', 'In the phone app this shows', 'more games to play.']},
    {message: 'ShowVideoAd', lines: ['Free life', 'No video here: your next', 'game starts from this score.']},
  ];
  for (const c of cases) {
    // The message as the game sends it (the page's answer to real ones is in browser_test.mjs).
    const json = JSON.stringify({calling_method_name: c.message});
    await page.evaluate(`window.dispatchEvent(new CustomEvent('tiltorbit-host',
      {detail: {json: ${JSON.stringify(json)}, message: ${json}}})), true`);
    await page.waitFor(`document.getElementById('note').textContent.startsWith(${JSON.stringify(c.lines[0])})`,
      'the card', 60000).catch(() => {});
    const card = await page.evaluate(`(() => {
      const note = document.getElementById('note');
      const style = getComputedStyle(note);
      const r = note.getBoundingClientRect();
      // Rendered lines of each line's text (1: it did not wrap).
      const rows = [...note.children].map((d) => {
        const range = document.createRange();
        range.selectNodeContents(d);
        return new Set([...range.getClientRects()].map((q) => Math.round(q.top))).size;
      });
      return {lines: [...note.children].map((d) => d.textContent), rows, width: r.width, x: r.x, y: r.y,
        height: r.height, background: style.backgroundColor, opacity: style.opacity};
    })()`);
    check(JSON.stringify(card.lines) === JSON.stringify(c.lines), `the ${c.message} card says what its button does`,
      JSON.stringify(card.lines));
    check(card.width >= 0.8 * 360 && card.x >= 0 && card.x + card.width <= 360 && card.rows.every((n) => n === 1),
      `the ${c.message} card is at least 80 % of a 360 px phone's width, each line one line`,
      `${card.width} px, rows ${card.rows}`);
    const opaque = /^rgb\(/.test(card.background) && card.opacity === '1';
    // No button shows through: inside the card only its own grey and its white text.
    const {data} = await page.send('Page.captureScreenshot', {format: 'png', clip:
      {x: card.x + 4, y: card.y + 4, width: card.width - 8, height: card.height - 8, scale: 1}});
    const png = decodePng(Buffer.from(data, 'base64'));
    let tinted = 0;
    for (let i = 0; i < png.rgba.length; i += 4) {
      const [r, g, b] = [png.rgba[i], png.rgba[i + 1], png.rgba[i + 2]];
      if (Math.max(r, g, b) - Math.min(r, g, b) > 12) ++tinted;
    }
    check(opaque && tinted === 0, `the ${c.message} card is opaque`, `${card.background}, opacity ${card.opacity}, ${tinted} tinted pixels`);
  }
  await forgetSaves(page, base);
  await page.send('Target.closeTarget', {targetId: page.targetId}).catch(() => {});
}

// ---- the home-screen icons (the files of the site, as the browser gets them)
function testIcons() {
  const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
  const listed = (purpose, side) => manifest.icons.find((i) => i.purpose === purpose && i.sizes === `${side}x${side}`);
  const icons = [
    {file: 'icon-maskable-192.png', side: 192, entry: listed('maskable', 192)},
    {file: 'icon-maskable-512.png', side: 512, entry: listed('maskable', 512)},
    {file: 'apple-touch-icon.png', side: 180, entry: {src: 'apple-touch-icon.png'}},
  ];
  const page = readFileSync(join(site, 'index.html'), 'utf8');
  const worker = readFileSync(join(site, 'sw.js'), 'utf8');
  check(/<link rel="apple-touch-icon" href="apple-touch-icon.png">/.test(page), 'the page names the Apple touch icon');
  for (const icon of icons) {
    check(icon.entry && icon.entry.src === icon.file && worker.includes(`'${icon.file}'`),
      `${icon.file} is listed (manifest or page, and the offline files)`);
    const png = decodePng(readFileSync(join(site, icon.file)));
    const c = (png.width - 1) / 2;
    let transparent = 0;
    let outside = 0;
    let reach = 0;  // the farthest drawn pixel from the centre, px
    for (let y = 0; y < png.height; ++y) {
      for (let x = 0; x < png.width; ++x) {
        const o = (y * png.width + x) * 4;
        if (png.rgba[o + 3] !== 255) ++transparent;
        const drawn = Math.min(png.rgba[o], png.rgba[o + 1], png.rgba[o + 2]) < 250;
        if (!drawn) continue;
        const d = Math.hypot(x - c, y - c);
        reach = Math.max(reach, d);
        if (d > 0.4 * png.width) ++outside;
      }
    }
    check(png.width === icon.side && png.height === icon.side && transparent === 0,
      `${icon.file} is ${icon.side} px and opaque`, `${png.width}x${png.height}, ${transparent} transparent pixels`);
    check(outside === 0 && reach > 0.3 * png.width, `${icon.file}: the heptagon fills the central 80 % circle and stays in it`,
      `${outside} drawn pixels outside, reach ${(reach / png.width).toFixed(3)} of the side`);
  }
  // The desktop's transparent icons stay for browsers that show an icon as it is.
  for (const side of [192, 512]) {
    const png = decodePng(readFileSync(join(site, `icon-${side}.png`)));
    check(listed('any', side)?.src === `icon-${side}.png` && png.rgba[3] === 0,
      `the transparent ${side} px icon is kept for "any"`);
  }
}

// ---- the run
testIcons();
const profile = mkdtempSync(join(tmpdir(), 'tilt-chromium-'));
const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch(profile);
try {
  // The game the back key ended in play counts too: the best score after it is the saves' one.
  const best = Math.max(await testBackButton(browser, base), (await testBackInPlay(browser, base)) || 0);
  await testStartAndEnded(browser, base);
  await testUpright(browser, base);
  await testPlainHost(browser);
  await testSaves(browser, base, best);
  await testSettings(browser, base);
  await testCards(browser, base);
  check(problems.length === 0, 'no console errors', problems.join(' | '));
} catch (e) {
  check(false, 'the page test ran to the end', e.stack);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, {recursive: true, force: true});
}
finish();
