// The start-up figures of the built site in Debian's chromium, headless, as a phone (390 x 844
// CSS px at 2 device pixels per px):
//
//   node tests/web/startup_test.mjs SITE_DIR [RUNS]
//
// - the first frame on screen, cold (a fresh browser and profile: nothing cached, nothing
//   compiled) and warm (the same page loaded again in that browser), RUNS times each (default 5);
// - the longest main-thread task from navigation to the first frame on screen under a 4x slower
//   processor (Emulation.setCPUThrottlingRate 4, a mid-range phone), from a DevTools trace,
//   with what ran inside it.
//
// "On screen" is the page's "tiltorbit-started" event: the game fires it from the first frame
// call-back after the one that drew its first frame, which the browser starts once that frame
// has been handed to the screen. The times are printed ("figure:" lines, for
// docs/performance.md), never judged: the machine's load moves them. Checked ("ok:" or
// "FAILED:"): the game's code is served as application/wasm and compiled while it streams in
// (no fallback to a download first), and the page starts in every run.
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser} from './cdp.mjs';
import {serve} from './serve.mjs';
import {check, finish} from './checks.mjs';

const site = process.argv[2];
const runs = Number(process.argv[3] || 5);
if (!site || !(runs > 0)) {
  console.error('usage: node tests/web/startup_test.mjs SITE_DIR [RUNS]');
  process.exit(2);
}


const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const list = (xs) => xs.map((x) => x.toFixed(0)).join(', ');

// A fresh browser with a fresh profile and one phone-sized page; `watch` hears the page's
// DevTools events. Answers {browser, page, close}.
async function freshBrowser(watch = () => {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tilt-startup-'));
  const browser = await Browser.launch(profile);
  const page = await browser.newPage();
  page.on(watch);
  await page.send('Runtime.enable');
  await page.send('Network.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 2, mobile: true});
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 1});
  const close = async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  };
  return {browser, page, close};
}

// Loads the game and answers when its first frame is on screen, in ms after navigation started.
async function firstFrame(page, url) {
  await page.send('Page.navigate', {url});
  await page.waitFor('window.tiltorbitFirstFrame', 'the first frame', 60000);
  return page.evaluate('window.tiltorbitFirstFrame');
}

// What the page said about its wasm: the type it was served with and whether its compilation fell
// back from streaming to a download first.
function wasmWatcher() {
  const seen = {types: [], fellBack: false};
  seen.listener = (method, params) => {
    if (method === 'Network.responseReceived' && params.response.url.endsWith('.wasm')) {
      seen.types.push(params.response.mimeType);
    } else if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((a) => a.value ?? '').join(' ');
      if (/streaming compile failed|falling back to ArrayBuffer/.test(text)) seen.fellBack = true;
    }
  };
  return seen;
}

// ---- the trace of one start-up

const traceCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel',
  'v8.execute', 'blink.user_timing', 'loading'];

// Records the browser's trace while `during` runs; answers its events.
async function traced(browser, during) {
  const events = [];
  let done;
  const complete = new Promise((r) => { done = r; });
  browser.onEvent((m) => {
    if (m.method === 'Tracing.dataCollected') events.push(...m.params.value);
    else if (m.method === 'Tracing.tracingComplete') done();
  });
  await browser.send('Tracing.start', {transferMode: 'ReportEvents',
    traceConfig: {includedCategories: traceCategories}});
  await during();
  await browser.send('Tracing.end');
  await complete;
  return events;
}

// The renderer's main thread that loaded the game, and the main-thread tasks from its navigation
// to `untilMs` after it; each with the longest events inside it.
function startupTasks(events, untilMs) {
  const page = events.find((e) => e.name === 'ResourceSendRequest' &&
    /tiltorbit\.js$/.test(e.args?.data?.url || ''));
  if (!page) throw new Error('the trace shows no request of tiltorbit.js');
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.pid === page.pid &&
    e.args.name === 'CrRendererMain');
  const onMain = events.filter((e) => e.pid === page.pid && e.tid === main.tid && e.ph === 'X');
  const start = events.filter((e) => e.name === 'navigationStart' && e.pid === page.pid)
    .map((e) => e.ts).pop();
  const until = start + untilMs * 1000;
  const tasks = onMain.filter((e) => e.name === 'RunTask' && e.ts >= start && e.ts <= until);
  return tasks.map((t) => {
    const inside = onMain.filter((e) => e !== t && e.ts >= t.ts && e.ts + e.dur <= t.ts + t.dur &&
      e.name !== 'RunTask' && e.dur >= 5000);
    const what = inside.sort((a, b) => b.dur - a.dur).slice(0, 4).map((e) => {
      const d = e.args?.data || {};
      const name = d.functionName || d.url?.split('/').pop() || d.type || '';
      return `${e.name}${name ? ` ${name}` : ''} ${(e.dur / 1000).toFixed(0)} ms`;
    });
    return {ms: t.dur / 1000, at: (t.ts - start) / 1000, what};
  });
}

// ---- the runs
const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  const cold = [];
  const warm = [];
  const wasm = wasmWatcher();
  for (let i = 0; i < runs; ++i) {
    const {page, close} = await freshBrowser(wasm.listener);
    try {
      cold.push(await firstFrame(page, url));
      warm.push(await firstFrame(page, url));
    } finally {
      await close();
    }
  }
  check(cold.length === runs && warm.length === runs, `the page started in all ${2 * runs} loads`);
  check(wasm.types.length >= runs && wasm.types.every((t) => t === 'application/wasm'),
    'the game\'s code is served as application/wasm', wasm.types.join(' '));
  check(!wasm.fellBack, 'the game\'s code is compiled while it streams in');
  console.log(`figure: first frame on screen, cold (fresh browser): ${list(cold)} ms (median ${median(cold).toFixed(0)})`);
  console.log(`figure: first frame on screen, warm (loaded again): ${list(warm)} ms (median ${median(warm).toFixed(0)})`);

  // A 4x slower processor: the longest task on the page's main thread until the first frame is
  // on screen.
  const {browser, page, close} = await freshBrowser();
  try {
    await page.send('Emulation.setCPUThrottlingRate', {rate: 4});
    let shown = 0;
    const events = await traced(browser, async () => { shown = await firstFrame(page, url); });
    const tasks = startupTasks(events, shown);
    const longest = Math.max(...tasks.map((t) => t.ms));
    const over = tasks.filter((t) => t.ms > 200).length;
    console.log(`figure: first frame on screen at 4x CPU slowdown (cold): ${shown.toFixed(0)} ms`);
    console.log(`figure: longest start-up task at 4x CPU slowdown: ${longest.toFixed(0)} ms` +
      ` (${over} of ${tasks.length} tasks over 200 ms)`);
    // Every task of 50 ms or more, in order, with the longest events inside it.
    for (const t of tasks.filter((x) => x.ms >= 50)) {
      console.log(`figure:   task of ${t.ms.toFixed(0)} ms at ${t.at.toFixed(0)} ms: ${t.what.join('; ')}`);
    }
  } finally {
    await close();
  }
} finally {
  server.close();
}
finish();
