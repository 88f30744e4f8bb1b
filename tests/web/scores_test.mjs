// The page with its score server: the built site served by a real tiltorbit-scores (SQLite in a
// scratch folder, a free port), in Debian's chromium, headless, as a phone, driven through the
// DevTools protocol. A name is chosen once in the page's dialog; a lost game is stored under it
// with exactly its score, and the page says "Sent: rank N"; the leaderboard card lists it, names
// as text, and says what is going on (no name chosen, games waiting, the last one sent); "Watch"
// plays its replay in the canvas to the same loss, the viewer's keys, a drag on its bar and a tap
// on the game work it and Escape leaves it, one back step leaves a watch for the game,
// the next the page; every start is white until its first frame; a game lost while the server is
// down waits in the page's storage and goes when the server is back (the page online) or when
// the page is online again; a page without a score server keeps its local card. The daily
// challenge's control, card and share line, last (testDaily, below).
//
// node tests/web/scores_test.mjs SITE_DIR SERVER_BINARY ASSETS_DIR
//
// Each check prints "ok: ..." or "FAILED: ..."; the last line counts them.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser} from './cdp.mjs';
import {serve} from './serve.mjs';
import {check, finish, sleep} from './checks.mjs';
import {checkPaints, firstFrameOfNewDocument, recordPaints} from './paints.mjs';

const [site, serverBin, assets] = process.argv.slice(2);
if (!site || !serverBin || !assets) {
  console.error('usage: node tests/web/scores_test.mjs SITE_DIR SERVER_BINARY ASSETS_DIR');
  process.exit(2);
}

async function until(what, pred, timeoutMs = 60000) {
  for (const end = Date.now() + timeoutMs; ;) {
    const v = await pred();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// ---- the score server
const scratch = mkdtempSync(join(tmpdir(), 'tilt-scores-web-'));
const db = `sqlite:${join(scratch, 'scores.sqlite')}`;
let serverProcess = null;
let serverLog = '';
// Starts tiltorbit-scores on `listen` (port 0: a free one); resolves to its address.
function startServer(listen) {
  const child = spawn(serverBin, ['--listen', listen, '--db', db, '--site', site, '--assets', assets,
    '--rate', '0'], {stdio: ['ignore', 'pipe', 'pipe']});
  serverProcess = child;
  child.stderr.on('data', (d) => { serverLog += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/[0-9.]+:[0-9]+)/.exec(out);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`tiltorbit-scores exited ${code}: ${serverLog}`)));
  });
}
async function stopServer() {
  const child = serverProcess;
  serverProcess = null;
  if (!child || child.exitCode !== null) return;
  const gone = new Promise((r) => child.on('exit', r));
  child.kill('SIGTERM');
  await gone;
}
// The open leaderboard card's words, row by row.
const cardOf = (page) => page.evaluate(`(() => { const b = document.getElementById('board');
  const r = b.getBoundingClientRect(); const s = getComputedStyle(b);
  return {shown: s.display === 'block',
    rows: [...b.querySelectorAll('li')].map((li) => [...li.children].map((c) => c.textContent)),
    lines: [...b.querySelectorAll('.heading, .sub, .status, .own')].filter((d) => getComputedStyle(d).display !== 'none')
      .map((d) => d.textContent),
    markup: b.querySelector('i') !== null, width: r.width, background: s.backgroundColor}; })()`);
const showLeaderboard = (page) => page.evaluate(`window.dispatchEvent(new CustomEvent('tiltorbit-host',
  {detail: {json: '{}', message: {calling_method_name: 'ShowLeaderboard'}}})), true`);
const top = async (origin, mode) => (await (await fetch(`${origin}/api/top?mode=${mode}&limit=100`)).json()).scores;

// ---- the page
const problems = [];
let trace = [];  // the trace lines (--trace -) since the last navigation, parsed
async function phonePage(browser) {
  const page = await browser.newPage();
  page.on((method, params) => {
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      if (text.startsWith('{')) {
        try { trace.push(JSON.parse(text)); } catch { /* not a trace line */ }
      }
      if (params.type === 'error' || params.type === 'assert') problems.push(`console: ${text}`);
    } else if (method === 'Runtime.exceptionThrown') {
      problems.push(`exception: ${params.exceptionDetails.exception?.description || params.exceptionDetails.text}`);
    } else if (method === 'Page.frameNavigated' && !params.frame.parentId) {
      trace = [];  // a new document: its own run
    }
  });
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  await page.send('Network.enable');
  // The test counts the watched games' ends, and keeps each short note the page shows.
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: `
    window.tiltFinished = 0; addEventListener('tiltorbit-finished', () => ++tiltFinished);
    window.tiltEnded = 0; addEventListener('tiltorbit-ended', () => ++tiltEnded);
    window.tiltNotes = [];
    addEventListener('DOMContentLoaded', () => {
      const note = document.getElementById('note');
      if (!note) return;  // not the game's page
      new MutationObserver(() => {
        if (note.textContent) tiltNotes.push([...note.children].map((c) => c.textContent));
      }).observe(note, {childList: true});
    });`});
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 2, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
  return page;
}
async function openGame(page, url) {
  // The page left behind still runs until the new one replaces it: the first frame waited for
  // is the new page's (a mark on the old one tells them apart).
  await page.evaluate('window.tiltLeftBehind = true').catch(() => {});
  await page.send('Page.navigate', {url});
  await page.waitFor('!window.tiltLeftBehind && window.tiltorbitFirstFrame', 'the first frame');
}
const dumpOf = async (page) => JSON.parse(await page.evaluate('Module.UTF8ToString(Module._tilt_dump())'));
const traced = (event, pred = () => true) => trace.filter((e) => e.event === event && pred(e));
async function tap(page, x, y) {
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await sleep(30);
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}
async function tapOn(page, selector) {
  const r = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
    .getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()`);
  await tap(page, r.x, r.y);
}
// The built-in player (when the page has --autoplay) scores a point; then taps spin the
// heptagon under the ball until the game is lost. Without it one tap starts a game, left alone
// then to its loss. Resolves to the lost game's score and the frame its results came in.
async function loseAGame(page, autoplay = true) {
  if (!autoplay) {
    await tap(page, 195, 422);
    await until('the results', () => traced('push', (e) => e.scene === 'GameOver').length, 120000);
  }
  await until('a point', async () => (await dumpOf(page)).universal.SCORE >= 1);
  // Taps at a person's pace: the server holds a game of more than 16 taps a second for review.
  for (let t = 0; !traced('push', (e) => e.scene === 'GameOver').length; t += 120) {
    if (t > 120000) throw new Error('the game did not end under our taps in 120 s');
    await tap(page, 300, 600);
    await sleep(100);
  }
  // The frame of the loss within its game: a replay holds the game alone, from its play scene.
  const start = traced('push', (e) => e.scene === 'GameScene')[0].frame;
  const lost = traced('push', (e) => e.scene === 'GameOver')[0].frame;
  // The score the game itself says it lost with: a tap still on its way may already be on the
  // results screen, and the dump read now could show what came after.
  const score = traced('game', (e) => e.kind === 'lost')[0].score;
  return {score, frame: lost - start};
}
// Taps a button of the game by its picture, at its place in the dump (design units, y up),
// once it has stood still for 10 frames (buttons slide in; waits up to 60 s).
async function tapPicture(page, texture) {
  const find = (nodes) => {
    for (const n of nodes || []) {
      if (n.texture === texture) return n;
      const inner = find(n.children);
      if (inner) return inner;
    }
    return null;
  };
  let node = null;
  for (let end = Date.now() + 60000, last = null, since = 0; !node; await sleep(20)) {
    if (Date.now() > end) throw new Error(`${texture} never stood still`);
    const dump = await dumpOf(page);
    const n = find(dump.scene.nodes);
    const at = n ? `${n.x},${n.y}` : null;
    if (at !== last) {
      last = at;
      since = dump.frame;
    } else if (n && dump.frame - since >= 10) {
      node = n;
    }
  }
  const r = await page.evaluate(`(() => { const r = Module.canvas.getBoundingClientRect();
    return {x: r.x, y: r.y, h: r.height}; })()`);
  const scale = r.h / 1334;
  await tap(page, r.x + node.x * scale, r.y + r.h - node.y * scale);
}

// ---- the daily challenge
// The page's "Daily" control: from a game opened after another page it loads the day's game (the
// score server's day) in the game's place, saying so; the games play from the day's seed, the
// first is the ranked attempt (the day's list and the card show it with the player's place) and
// a later one practice; the share line goes to the clipboard, or to the share sheet where the
// page has one; one back step after the game ended leaves the page, as from any game; and a page
// without a score server plays the device's day from the same seed.
const dailyOf = async (origin, mode, date = '') =>
  (await fetch(`${origin}/api/daily?mode=${mode}${date ? `&date=${date}` : ''}`)).json();
const noteSaid = (page, words) => page.waitFor(`tiltNotes.find((n) => n.join(' | ').includes(${JSON.stringify(words)}))`,
  `the note "${words}"`, 60000).catch(async () => page.evaluate('tiltNotes'));
async function testDaily(page, origin) {
  const today = await dailyOf(origin, 0);
  const before = `${origin}/manifest.webmanifest`;
  await page.send('Page.navigate', {url: before});
  await page.waitFor(`location.pathname === '/manifest.webmanifest' && document.readyState === 'complete'`, 'the page before');
  await openGame(page, `${origin}/?args=${encodeURIComponent('--autoplay --autoplay-reaction 250 --trace -')}`);
  await page.waitFor(`getComputedStyle(document.getElementById('daily-controls')).display === 'flex'`, 'the Daily control');
  check(await page.evaluate(`document.getElementById('daily').textContent`) === 'Daily', 'the page offers "Daily"');
  await tapOn(page, '#daily');
  const argsNow = `new URLSearchParams(location.search).get('args') || ''`;
  await page.waitFor(`/--daily-date/.test(${argsNow}) && window.tiltorbitFirstFrame`, 'the daily game');
  const shown = await page.evaluate(`[${argsNow}, document.getElementById('daily').textContent,
    document.getElementById('daily').getAttribute('aria-pressed')]`);
  check(shown[0].includes(`--daily-date ${today.date}`) && shown[1] === `Daily ${today.date}` && shown[2] === 'true',
    'the Daily control starts the server\'s day and the page says it is the daily game', JSON.stringify(shown));

  // The ranked attempt: the day's seed, stored in the day's list, the card shows it and the place.
  const first = await loseAGame(page);
  const seeds = traced('game', (e) => e.kind === 'started').map((e) => e.seed);
  check(seeds.length >= 1 && seeds[0] === today.seed, 'the daily game plays from the day\'s seed',
    `${JSON.stringify(seeds)} vs ${today.seed}`);
  const listed = await until('the day\'s list', async () => {
    const d = await dailyOf(origin, 0, today.date);
    return d.entries.length > 0 && d;
  });
  check(listed.entries.length === 1 && listed.entries[0].score === first.score && listed.entries[0].name === name,
    'the ranked attempt is in the day\'s list', JSON.stringify(listed));
  const saidRank = await noteSaid(page, 'Sent: daily rank 1');
  check(Array.isArray(saidRank) && saidRank.includes('Sent: daily rank 1'), 'the page says the game\'s place in the day\'s list',
    JSON.stringify(saidRank));
  check(JSON.stringify(await page.evaluate(`JSON.parse(localStorage.getItem('tiltorbit-daily'))`)) ===
    JSON.stringify({[today.date]: {0: first.score}}), 'the page keeps its ranked attempt by day and mode');
  await showLeaderboard(page);
  await page.waitFor(`document.querySelectorAll('#board li').length > 0`, 'the day\'s list on the card', 60000);
  const card = await cardOf(page);
  check(JSON.stringify(card.rows) === JSON.stringify([['1.', name, String(first.score), 'Watch']]) &&
    card.lines.includes(`Daily ${today.date}`) && card.lines.includes('One way: the best ten of the day') &&
    card.lines.includes(`Your place: 1 (${first.score})`),
  'the card shows the day\'s list and the player\'s place', JSON.stringify(card));
  await tapOn(page, '#board .close');

  // The share line: to the clipboard, and to the share sheet where the page has one.
  const line = `tiltorbit daily ${today.date}: ${first.score} (one way)`;
  await page.send('Browser.grantPermissions', {origin, permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']})
    .catch(() => {});
  await page.send('Emulation.setFocusEmulationEnabled', {enabled: true});
  await page.waitFor(`getComputedStyle(document.getElementById('daily-share')).display === 'block'`, 'the share control');
  await tapOn(page, '#daily-share');
  const copied = await noteSaid(page, 'Copied to the clipboard:');
  const clip = await page.evaluate('navigator.clipboard.readText()');
  check(Array.isArray(copied) && copied.includes(line) && clip === line, 'without a share sheet the share line goes to the clipboard',
    `${JSON.stringify(copied)}, clipboard ${JSON.stringify(clip)}`);
  await page.evaluate(`navigator.share = (data) => { window.tiltShared = data; return Promise.resolve(); }, true`);
  await tapOn(page, '#daily-share');
  const shared = await page.waitFor('window.tiltShared', 'the share sheet', 60000);
  const sheetNote = await noteSaid(page, 'Shared through the share sheet:');
  check(shared.text === line && Array.isArray(sheetNote) && sheetNote.includes(line),
    'with a share sheet the share line goes to it, and the note says so', JSON.stringify([shared, sheetNote]));

  // The next game of the day is practice: the list keeps the ranked attempt.
  await page.evaluate('location.reload(), true');
  await page.waitFor(`/--daily-date/.test(${argsNow}) && window.tiltorbitFirstFrame && !window.tiltShared`,
    'the daily game again');
  const again = await loseAGame(page);
  const saidPractice = await noteSaid(page, 'Sent: practice');
  check(Array.isArray(saidPractice) && saidPractice.includes('Sent: practice'), 'a later daily game is practice',
    JSON.stringify(saidPractice));
  const after = await dailyOf(origin, 0, today.date);
  check(after.entries.length === 1 && after.entries[0].score === first.score, 'practice never enters the day\'s list',
    JSON.stringify(after));
  await showLeaderboard(page);
  await page.waitFor(`document.querySelectorAll('#board li').length > 0`, 'the day\'s list on the card', 60000);
  const practiceCard = await cardOf(page);
  check(practiceCard.lines.includes(`Your place: 1 (${first.score})`) &&
    practiceCard.lines.includes(`Your last game: practice (${again.score})`),
  'the card keeps the place of the ranked attempt and says the last game was practice', JSON.stringify(practiceCard.lines));
  await tapOn(page, '#board .close');

  // The history: the daily game took the game's place, so once it has ended (by a key, which
  // gives back the page's own entry) one back step leaves for the page before the game.
  for (const type of ['keyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent', {type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27});
  }
  await page.waitFor(`getComputedStyle(document.getElementById('ended')).display === 'flex' &&
    !(history.state !== null && history.state.tiltorbit === 'playing')`, 'the ended screen', 60000);
  await page.evaluate('history.back(), true');
  const left = await page.waitFor(`location.href === ${JSON.stringify(before)}`, 'the page before', 60000).catch(() => false);
  check(left === true, 'after the daily game ended, one back step leaves the page', await page.evaluate('location.href'));

  // No score server: the device's day, from the same seed.
  const plain = await serve(site);
  try {
    const plainBase = `http://127.0.0.1:${plain.address().port}/`;
    await openGame(page, `${plainBase}?args=${encodeURIComponent('--trace -')}`);
    await page.waitFor(`localStorage.getItem('tiltorbit-scores-server:' + location.origin) === 'no'`, 'no score server', 60000);
    await tapOn(page, '#daily');
    await page.waitFor(`/--daily( |$)/.test(new URLSearchParams(location.search).get('args')) && window.tiltorbitFirstFrame`,
      'the daily game without a server');
    const day = new Date().toISOString().slice(0, 10);
    const offline = await dailyOf(origin, 0, day);
    await tap(page, 195, 422);
    await until('the game started', () => traced('game', (e) => e.kind === 'started').length);
    const seed = traced('game', (e) => e.kind === 'started')[0].seed;
    check(seed === offline.seed && await page.evaluate(`document.getElementById('daily').textContent`) === `Daily ${day}`,
      'without a score server the Daily control plays the device\'s day from the day\'s seed', `${seed} vs ${offline.seed}`);
  } finally {
    plain.close();
  }
}

const name = '<i>Ann</i> & co';  // markup in a name stays text
const profile = mkdtempSync(join(tmpdir(), 'tilt-chromium-'));
let browser = null;
try {
  const origin = await startServer('127.0.0.1:0');
  browser = await Browser.launch(profile);
  const page = await phonePage(browser);
  const play = `${origin}/?args=${encodeURIComponent('--seed 1 --trace -')}`;
  await openGame(page, play);
  await page.waitFor(`document.getElementById('name').hidden === false`, 'the score server found');

  // No name chosen yet, and so nothing sent: the card says why its list is empty.
  await showLeaderboard(page);
  const unnamed = await until('the card\'s list', async () => {
    const c = await cardOf(page);
    return c.lines.some((l) => /^Loading/.test(l)) ? null : c;
  });
  check(unnamed.shown && unnamed.rows.length === 0 && unnamed.lines.includes('Choose a name to send your scores'),
    'with no name chosen the card says "Choose a name to send your scores"', JSON.stringify(unnamed.lines));
  await tapOn(page, '#board .close');

  // The first lost game asks for the name, once; it goes under it with exactly its score.
  const first = await loseAGame(page, false);
  await page.waitFor(`getComputedStyle(document.getElementById('name-dialog')).display === 'block'`, 'the name dialog');
  await page.evaluate(`document.getElementById('name-input').focus(), true`);
  await page.send('Input.insertText', {text: name});
  const before = (await dumpOf(page)).frame;
  await page.send('Input.dispatchKeyEvent', {type: 'keyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13});
  await page.waitFor(`localStorage.getItem('tiltorbit-name') === ${JSON.stringify(name)}`, 'the name kept', 60000)
    .catch(() => {});
  check(await page.evaluate(`localStorage.getItem('tiltorbit-name')`) === name &&
    (await dumpOf(page)).stack.pop() === 'GameOver' && !traced('menukey', (e) => e.frame >= before).length,
  'the name typed in the page\'s dialog is kept, its keys not the game\'s', JSON.stringify([(await dumpOf(page)).stack, traced('menukey', (e) => e.frame >= before), traced('push', (e) => e.frame >= before)]));
  const stored = await until('the game stored', async () => (await top(origin, 0)).length > 0 && top(origin, 0));
  check(stored.length === 1 && stored[0].name === name && stored[0].score === first.score,
    'the server stored exactly the lost game\'s score under the chosen name', `${JSON.stringify(stored)} vs ${first.score}`);
  // The server stores a game before the page reads its answer and takes it out of its queue.
  await page.waitFor('globalScores.waiting() === 0', 'the queue emptied', 60000).catch(() => {});
  check(await page.evaluate('globalScores.waiting()') === 0, 'nothing is left waiting');
  // The page had a ticket at hand: the game played from its seed, and its replay names it.
  const firstReplay = await (await fetch(`${origin}/api/replays/${stored[0].id}`)).text();
  check(/^#replay ticket [0-9a-f]{32}$/m.test(firstReplay), 'the game played under a ticket of the server\'s',
    firstReplay.split('\n').filter((l) => l.startsWith('#replay') && !l.startsWith('#replay start')).join(' | '));
  const notes = await page.waitFor(`tiltNotes.some((n) => n.includes('Sent: rank 1')) && tiltNotes`, 'the note', 60000)
    .catch(async () => page.evaluate('tiltNotes'));
  check(notes.some((n) => JSON.stringify(n) === JSON.stringify(['Score saved', 'Sent: rank 1 (today 1, this week 1)'])),
    'the page says the game was saved, and its ranks of all time, today and this week', JSON.stringify(notes));

  // The leaderboard button: the card lists the mode's best ten beside the player's own best.
  await tapPicture(page, 'scores.png');
  await page.waitFor(`document.querySelectorAll('#board li').length > 0`, 'the global list', 60000);
  const card = await cardOf(page);
  check(JSON.stringify(card.rows) === JSON.stringify([['1.', name, String(first.score), 'Watch']]) && !card.markup,
    'the leaderboard shows the stored game, its name as text, with a way to watch it', JSON.stringify(card));
  check(card.lines.includes('One way: the best ten') && card.lines.some((l) => l.startsWith(`Your best: ${first.score}`)),
    'the card names the mode and the player\'s own best', JSON.stringify(card.lines));
  check(card.lines.includes('Sent: rank 1 (today 1, this week 1)') && !card.lines.some((l) => /waiting|Choose a name/.test(l)),
    'the card says the last game went, and its rank', JSON.stringify(card.lines));
  check(await page.evaluate(`Array.from(document.querySelectorAll('#board .periods button'), (b) => b.textContent).join()`) ===
    'Today,This week,All time', 'the card offers the three periods');
  check(card.width >= 0.8 * 390 && /^rgb\(34, 34, 34\)$/.test(card.background), 'the card is opaque and at least 80 % wide',
    `${card.width} px, ${card.background}`);

  // Watching it: the canvas plays its replay, frame by frame, to the same loss.
  let paints = await recordPaints(page);
  let timeOrigin = await page.evaluate('performance.timeOrigin');
  await tapOn(page, '#board li button.watch');
  await page.waitFor(`/[?&]watch=/.test(location.search) && window.tiltorbitFirstFrame`, 'the watched game', 60000);
  await firstFrameOfNewDocument(page, paints, timeOrigin, 'the watched game');
  checkPaints(await paints.stop(), 'a watch');
  const a = (await dumpOf(page)).frame;
  await page.waitFor(`JSON.parse(Module.UTF8ToString(Module._tilt_dump())).frame > ${a}`, 'the next frame', 60000)
    .catch(() => {});
  const b = (await dumpOf(page)).frame;
  check(b > a && await page.evaluate(`document.getElementById('watching').style.display`) === 'flex',
    'the watched game plays in the canvas, its frames advancing', `${a} -> ${b}`);
  await page.waitFor('window.tiltFinished', 'the end of the watched game', 120000);
  paints = await recordPaints(page);
  timeOrigin = await page.evaluate('performance.timeOrigin');
  const watched = await dumpOf(page);
  const watchedLoss = traced('push', (e) => e.scene === 'GameOver');
  check(watched.universal.SCORE === first.score && watchedLoss.length === 1 && watchedLoss[0].frame === first.frame,
    'the watched game is lost with the same score in the same frame of its game',
    `score ${watched.universal.SCORE} vs ${first.score}, lost at ${JSON.stringify(watchedLoss.map((e) => e.frame))} vs ${first.frame}`);
  await page.waitFor(`!/[?&]watch=/.test(location.search) && window.tiltorbitFirstFrame`, 'back to playing', 60000);
  check(true, 'after watching, the page is back at play');
  await firstFrameOfNewDocument(page, paints, timeOrigin, 'back to playing');
  checkPaints(await paints.stop(), 'back to the game after a watch');

  // The viewer on the canvas: the watch opened at a quarter of its speed, the keys (Space,
  // comma and period, [ and ], Right and Left), a drag on the bar's track, a tap on the game and
  // Escape, each waited for in where the viewer says the watch stands.
  await page.evaluate('window.tiltLeftBehind = true').catch(() => {});
  await page.send('Page.navigate', {url: `${origin}/?watch=${stored[0].id}&args=${encodeURIComponent('--speed 0.25 --trace -')}`});
  await page.waitFor('!window.tiltLeftBehind && window.tiltorbitFirstFrame && Module._tilt_viewer && Module.UTF8ToString(Module._tilt_viewer()) !== ""',
    'the viewer', 60000);
  const viewer = async () => JSON.parse(await page.evaluate('Module.UTF8ToString(Module._tilt_viewer())'));
  const viewerUntil = (what, cond) => page.waitFor(`(() => { const v = JSON.parse(Module.UTF8ToString(Module._tilt_viewer()));
    return (${cond}) && v; })()`, what, 60000);
  const key = async (k, code, keyCode) => {
    for (const type of ['keyDown', 'keyUp']) {
      await page.send('Input.dispatchKeyEvent', {type, key: k, code, windowsVirtualKeyCode: keyCode});
    }
  };
  const opened = await viewer();
  check(opened.speed === 0.25 && !opened.paused && opened.frames > 60, 'the watch opens in the viewer at the speed its address names',
    JSON.stringify(opened));
  await key(' ', 'Space', 32);
  const stopped = await viewerUntil('the pause', 'v.paused');
  await key('.', 'Period', 190);
  await key('.', 'Period', 190);
  await key(',', 'Comma', 188);
  const stepped = await viewerUntil('the frame steps', `v.frame === ${stopped.frame + 1}`);
  check(stepped.paused, 'Space pauses; period and comma step one frame on and back', JSON.stringify([stopped, stepped]));
  await key(']', 'BracketRight', 221);
  await key(']', 'BracketRight', 221);
  await key(']', 'BracketRight', 221);
  const faster = await viewerUntil('2x', 'v.speed === 2');
  await key('[', 'BracketLeft', 219);
  const slower = await viewerUntil('1x', 'v.speed === 1');
  check(faster.paused && slower.frame === stepped.frame, '] and [ change the speed, paused still', JSON.stringify([faster, slower]));
  await key('ArrowRight', 'ArrowRight', 39);
  const on = await viewerUntil('5 s on', `v.frame === Math.min(v.frames, ${slower.frame} + 300)`);
  await key('ArrowLeft', 'ArrowLeft', 37);
  const back = await viewerUntil('5 s back', `v.frame === Math.max(0, ${on.frame} - 300)`);
  check(back.runs > on.runs, 'Right and Left go 5 s on and back (back: a fresh run)', JSON.stringify([on, back]));
  // The bar's track, 85 design units above the canvas's bottom, from 130 units to 210 short of
  // its right (a design unit is the canvas's height / 1334).
  const box = await page.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    return {x: r.x, y: r.y, w: r.width, h: r.height}; })()`);
  const unit = box.h / 1334;
  const trackY = box.y + box.h - 85 * unit;
  const left = box.x + 130 * unit;
  const right = box.x + box.w - 210 * unit;
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: left, y: trackY}]});
  await viewerUntil('the track pressed', 'v.frame === 0');
  await page.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: (left + right) / 2, y: trackY}]});
  const dragged = await viewerUntil('the drag', 'Math.abs(v.frame - v.frames / 2) <= v.frames / 20 + 2');
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  check(dragged.paused, 'a drag on the bar\'s track goes to where it is', JSON.stringify(dragged));
  await tap(page, box.x + box.w / 2, box.y + box.h / 3);
  const playing = await viewerUntil('play', '!v.paused');
  check(playing.frame >= dragged.frame, 'a tap on the game plays', JSON.stringify(playing));
  await key('Escape', 'Escape', 27);
  await page.waitFor('window.tiltEnded', 'the watch left', 60000);
  check(true, 'Escape leaves the watch');
  await page.waitFor(`!/[?&]watch=/.test(location.search) && window.tiltorbitFirstFrame`, 'back to playing', 60000);

  // One back step leaves a watch for the game, and the next one leaves the page. The watched
  // game lasts a couple of seconds, so the back step is taken the moment the watch shows (in the
  // evaluation that sees it); a loaded machine can still be late for it, and then the watch has
  // ended by itself: such a try says so and the sequence is tried again, at most three times.
  const pageBefore = `${origin}/manifest.webmanifest`;
  const keeps = `history.state !== null && history.state.tiltorbit === 'playing'`;
  let backAtGame = false;
  let leftPage = false;
  let tries = '';
  for (let attempt = 1; attempt <= 3 && !(backAtGame && leftPage === true); ++attempt) {
    await page.send('Page.navigate', {url: pageBefore});
    await page.waitFor(`location.pathname === '/manifest.webmanifest' && document.readyState === 'complete'`, 'the page before');
    await openGame(page, play);
    await page.waitFor(`document.getElementById('name').hidden === false`, 'the score server found');
    // The player's touches (open and close the settings), until the page keeps its history
    // entry: a touch that reaches the page before its listeners is no player's touch to it.
    for (let i = 0; i < 3 && !await page.evaluate(keeps); ++i) {
      await tapOn(page, '#settings');
      await tapOn(page, '#settings');
      await page.waitFor(keeps, 'the page\'s history entry', 5000).catch(() => false);
    }
    check(await page.evaluate(keeps), 'a touch on the page gives it a history entry of its own');
    await showLeaderboard(page);
    await page.waitFor(`document.querySelectorAll('#board li').length > 0`, 'the global list', 60000);
    paints = await recordPaints(page);
    await tapOn(page, '#board li button.watch');
    timeOrigin = await page.waitFor(
      `/[?&]watch=/.test(location.search) && window.tiltorbitFirstFrame && (history.back(), performance.timeOrigin)`,
      'the watched game', 60000);
    backAtGame = await firstFrameOfNewDocument(page, paints, timeOrigin, 'the game after a back step', 20000)
      .then(async () => !/[?&]watch=/.test(await page.evaluate('location.search')), () => false);
    const frames = await paints.stop();
    if (attempt === 1 || backAtGame) checkPaints(frames, 'back to the game by the back button');
    if (!backAtGame) {
      tries += `try ${attempt}: the back step reached ${await page.evaluate('location.href')}; `;
      continue;
    }
    await page.evaluate('history.back(), true');
    leftPage = await page.waitFor(`location.href === ${JSON.stringify(pageBefore)}`, 'the page before', 60000)
      .catch(() => false);
  }
  check(backAtGame && leftPage === true, 'one back step leaves a watch for the game, the next leaves the page',
    `${tries}${backAtGame}, ${await page.evaluate('location.href')}`);

  // The server down while the page is online: the lost game waits, the card says so, and it goes
  // once the server is back, tried again by the page itself (no "online" event).
  const port = new URL(origin).port;
  await openGame(page, `${origin}/?args=${encodeURIComponent('--seed 9 --autoplay --autoplay-reaction 250 --trace -')}`);
  await page.waitFor(`document.getElementById('name').hidden === false`, 'the score server found');
  await stopServer();
  const third = await loseAGame(page);
  await page.waitFor('globalScores.waiting() === 1', 'the game kept', 60000);
  await showLeaderboard(page);
  const down = await until('the card\'s answer', async () => {
    const c = await cardOf(page);
    return c.lines.some((l) => /^Loading/.test(l)) ? null : c;
  });
  check(down.lines.includes('The score server does not answer now.') &&
    down.lines.some((l) => /^1 game waiting to go/.test(l)),
  'with the server down the card says so, and how many games wait', JSON.stringify(down.lines));
  await tapOn(page, '#board .close');
  await startServer(`127.0.0.1:${port}`);
  // Stored, and then (once the page has read the server's answer) out of the page's queue.
  const three = await until('the waiting game stored and out of the queue', async () => {
    const now = await top(origin, 0);
    return now.length > 1 && await page.evaluate('globalScores.waiting()') === 0 && now;
  }, 90000).catch(() => top(origin, 0));
  check(three.some((s) => s.score === third.score && s.name === name) && await page.evaluate('globalScores.waiting()') === 0,
    'the waiting game goes once the server is back, the page online all along', JSON.stringify([third, three.map((s) => [s.name, s.score])]));

  // Offline: a game lost while the server is down waits in storage, and goes once the page is
  // online again (and the server up).
  const stored2 = (await top(origin, 0)).length;
  await openGame(page, `${origin}/?args=${encodeURIComponent('--seed 8 --autoplay --autoplay-reaction 250 --trace -')}`);
  await page.waitFor(`document.getElementById('name').hidden === false`, 'the score server found');
  await stopServer();
  await page.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  const second = await loseAGame(page);
  await page.waitFor('globalScores.waiting() === 1', 'the game kept', 60000);
  const kept = await page.evaluate(`JSON.parse(localStorage.getItem('tiltorbit-scores-queue'))`);
  check(kept.length === 1 && kept[0].score === second.score && kept[0].name === name,
    'offline, the lost game waits in the page\'s storage', JSON.stringify(kept.map((g) => [g.name, g.score])));
  await startServer(`127.0.0.1:${port}`);
  await page.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  const both = await until('the kept game stored and out of the queue', async () => {
    const now = await top(origin, 0);
    return now.length > stored2 && await page.evaluate('globalScores.waiting()') === 0 && now;
  }, 90000).catch(() => top(origin, 0));
  check(both.length === stored2 + 1 && both.filter((s) => s.score === second.score && s.name === name).length >= 1 &&
    await page.evaluate('globalScores.waiting()') === 0, 'online again, the kept game goes to the server',
  JSON.stringify(both.map((s) => [s.name, s.score])));

  // A page served without a score server keeps its local card and sends nothing.
  const plain = await serve(site);
  const plainBase = `http://127.0.0.1:${plain.address().port}/`;
  await openGame(page, `${plainBase}?args=${encodeURIComponent('--seed 7 --autoplay --autoplay-reaction 250 --trace -')}`);
  await page.waitFor(`localStorage.getItem('tiltorbit-scores-server:' + location.origin) === 'no'`, 'no score server', 60000);
  await page.evaluate(`localStorage.setItem('tiltorbit-name', 'Bo'), true`);
  await loseAGame(page);
  await sleep(300);
  await page.evaluate(`window.dispatchEvent(new CustomEvent('tiltorbit-host', {detail: {json: '{}',
    message: {calling_method_name: 'ShowLeaderboard'}}})), true`);
  const local = await page.evaluate(`({note: document.getElementById('note').style.display,
    board: getComputedStyle(document.getElementById('board')).display, waiting: globalScores.waiting(),
    named: document.getElementById('name').hidden})`);
  check(local.note === 'block' && local.board === 'none' && local.waiting === 0 && local.named,
    'without a score server the page keeps its local card and sends nothing', JSON.stringify(local));
  plain.close();

  // Last, as its games would be in the lists the checks above count.
  try {
    await testDaily(page, origin);
  } catch (e) {
    check(false, 'the daily challenge\'s checks ran to the end', e.stack);
  }

  check(problems.length === 0, 'no console errors', problems.join(' | '));
} catch (e) {
  check(false, 'the scores test ran to the end', `${e.stack}\n${serverLog.slice(-2000)}`);
} finally {
  if (browser) await browser.close();
  await stopServer();
  rmSync(profile, {recursive: true, force: true});
  rmSync(scratch, {recursive: true, force: true});
}
finish();
