// What a first visit to the built site costs through tiltorbit-scores --site and through a plain
// static server (python3 -m http.server), in Debian's chromium, headless, as a phone at 2 device
// pixels per px:
//
//   node tests/web/site_cost_test.mjs SITE_DIR SERVER_BINARY ASSETS_DIR [RUNS]
//
// - bytes: a fresh browser loads the page through a byte-counting proxy on loopback and waits
//   until its service worker has kept every file; the bytes the server sent (headers included)
//   against the page's own bytes (the sum of what the page itself downloaded, each file once, as
//   DevTools counts them). The service worker fetches the same files again: with validators
//   those are answered 304 (or from the browser's cache), so the two agree within a few per cent;
//   without, the site costs twice.
// - the first frame on screen, cold (a fresh browser and profile), RUNS times through each
//   server (default 5), in turns, straight to the server (no proxy).
//
// The figures are printed ("figure:" lines), never judged: the machine's load moves them.
// Checked ("ok:" or "FAILED:"): every run reaches its first frame and the service worker
// activates.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import net from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser} from './cdp.mjs';
import {check, finish, sleep} from './checks.mjs';

const [site, serverBin, assets, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 5);
if (!site || !serverBin || !assets || !(runs > 0)) {
  console.error('usage: node tests/web/site_cost_test.mjs SITE_DIR SERVER_BINARY ASSETS_DIR [RUNS]');
  process.exit(2);
}
const scratch = mkdtempSync(join(tmpdir(), 'tilt-site-cost-'));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Runs `command` until it prints a line that `portOf` finds a port in; resolves to
// {port, stop}.
function startServer(command, args, portOf, options = {}) {
  const child = spawn(command, args, {stdio: ['ignore', 'pipe', 'pipe'], ...options});
  let out = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${command} did not start: ${out}`)), 60000);
    const hear = (d) => {
      out += d;
      const port = portOf(out);
      if (port) {
        clearTimeout(timer);
        resolve({port, stop: () => { child.kill('SIGTERM'); }});
      }
    };
    child.stdout.on('data', hear);
    child.stderr.on('data', hear);
    child.on('exit', (code) => reject(new Error(`${command} exited with ${code}: ${out}`)));
  });
}

const servers = [
  {name: 'tiltorbit-scores', start: () => startServer(serverBin,
    ['--listen', '127.0.0.1:0', '--db', `sqlite:${join(scratch, 'scores.sqlite')}`, '--site', site,
      '--assets', assets, '--rate', '0'],
    (out) => Number((out.match(/listening on http:\/\/127\.0\.0\.1:(\d+)/) || [])[1]))},
  {name: 'python3 -m http.server', start: () => startServer('python3',
    ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
    (out) => Number((out.match(/port (\d+)/) || [])[1]))},
];

// A proxy on a free port in front of 127.0.0.1:`port` counting the bytes the server sends.
function countingProxy(port) {
  const counted = {bytes: 0};
  const proxy = net.createServer((client) => {
    const upstream = net.connect(port, '127.0.0.1');
    upstream.on('data', (d) => { counted.bytes += d.length; });
    client.pipe(upstream);
    upstream.pipe(client);
    const end = () => { client.destroy(); upstream.destroy(); };
    client.on('error', end);
    upstream.on('error', end);
    client.on('close', end);
    upstream.on('close', end);
  });
  return new Promise((resolve) => proxy.listen(0, '127.0.0.1', () => {
    resolve({port: proxy.address().port, counted, close: () => proxy.close()});
  }));
}

async function freshBrowser() {
  const profile = mkdtempSync(join(scratch, 'profile-'));
  const browser = await Browser.launch(profile);
  const page = await browser.newPage();
  await page.send('Runtime.enable');
  await page.send('Network.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 2, mobile: true});
  const close = async () => { await browser.close(); rmSync(profile, {recursive: true, force: true}); };
  return {page, close};
}

// One first visit through a counting proxy: the bytes the server sent by the first frame and
// once the service worker has kept every file, and the page's own.
async function firstVisitBytes(server) {
  const proxy = await countingProxy(server.port);
  const {page, close} = await freshBrowser();
  const own = new Map();  // requestId -> bytes, the page's own requests
  page.on((method, params) => {
    if (method === 'Network.loadingFinished') own.set(params.requestId, params.encodedDataLength);
  });
  try {
    await page.send('Page.navigate', {url: `http://127.0.0.1:${proxy.port}/`});
    await page.waitFor('window.tiltorbitFirstFrame', 'the first frame', 60000);
    const byFrame = proxy.counted.bytes;
    const active = await page.waitFor(
      'navigator.serviceWorker.ready.then((r) => r.active && r.active.state === "activated")',
      'the service worker', 60000).catch(() => false);
    // Until the worker's cache holds the page's files and nothing more goes for a second.
    let last = -1;
    for (const end = Date.now() + 30000; Date.now() < end;) {
      await sleep(1000);
      if (proxy.counted.bytes === last) break;
      last = proxy.counted.bytes;
    }
    const kept = await page.evaluate(
      'caches.keys().then((k) => k.length ? caches.open(k[0]).then((c) => c.keys()) : []).then((r) => r.length)');
    let ownBytes = 0;
    for (const b of own.values()) ownBytes += b;
    return {byFrame, total: proxy.counted.bytes, own: ownBytes, files: own.size, kept, active};
  } finally {
    await close();
    proxy.close();
  }
}

async function firstFrame(server) {
  const {page, close} = await freshBrowser();
  try {
    await page.send('Page.navigate', {url: `http://127.0.0.1:${server.port}/`});
    return await page.waitFor('window.tiltorbitFirstFrame', 'the first frame', 60000);
  } finally {
    await close();
  }
}

const frames = new Map(servers.map((s) => [s.name, []]));
try {
  for (const s of servers) {
    const server = await s.start();
    try {
      const b = await firstVisitBytes(server);
      check(b.active, `${s.name}: the service worker activates`);
      console.log(`figure: ${s.name}: first visit, bytes sent ${b.total} (${b.byFrame} by the first frame), ` +
        `the page's own ${b.own} in ${b.files} requests: ${(b.total / b.own).toFixed(3)} of them; ` +
        `${b.kept} files kept by the service worker`);
    } finally {
      server.stop();
    }
  }
  const started = [];
  for (const s of servers) started.push({name: s.name, server: await s.start()});
  try {
    for (let i = 0; i < runs; ++i) {
      for (const {name, server} of started) {
        const ms = await firstFrame(server);
        check(ms > 0, `${name}: run ${i + 1} reaches its first frame`);
        frames.get(name).push(ms);
      }
    }
  } finally {
    for (const {server} of started) server.stop();
  }
  const [ours, plain] = servers.map((s) => median(frames.get(s.name)));
  for (const s of servers) {
    console.log(`figure: ${s.name}: first frame, cold, ms: ${frames.get(s.name).map((x) => x.toFixed(0)).join(', ')} ` +
      `(median ${median(frames.get(s.name)).toFixed(0)})`);
  }
  console.log(`figure: first frame through tiltorbit-scores / through the static server: ${(ours / plain).toFixed(3)}`);
} finally {
  rmSync(scratch, {recursive: true, force: true});
}
finish();
