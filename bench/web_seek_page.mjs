// The page's viewer seeking, measured in headless chromium (WebGL through SwiftShader, this
// machine's software GL): the page opens a watch of REPLAY (handed over as the leaderboard's
// Watch hands it, in sessionStorage) with --seek to half a second before its end, and with
// --seek 0; the time from the
// page's start to its first frame on screen, median of RUNS loads each, and the difference of the
// medians is the seek (every frame back to back, nothing drawn, then the end shown).
//
//   node bench/web_seek_page.mjs SITE_DIR REPLAY [RUNS]
//
// Prints one table row a figure, as the native bench does.
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {Browser} from '../tests/web/cdp.mjs';
import {serve} from '../tests/web/serve.mjs';

const [site, replayFile, runsText] = process.argv.slice(2);
if (!replayFile) {
  console.error('usage: node bench/web_seek_page.mjs SITE_DIR REPLAY [RUNS]');
  process.exit(2);
}
const runs = Number(runsText || 9);
const replay = readFileSync(replayFile, 'utf8');
const frames = Number(/^#replay frames (\d+)$/m.exec(replay)[1]);
// Half a second before the end: a seek onto the end itself ends the watch at once.
const target = frames - 30;
const seconds = (target / 60).toFixed(4);

const profile = mkdtempSync(join(tmpdir(), 'tilt-seek-'));
const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch(profile);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
try {
  const page = await browser.newPage();
  page.on((method, params) => {
    if (method === 'Runtime.consoleAPICalled' && params.type === 'error') {
      console.error(`page: ${params.args.map((a) => a.value ?? a.description ?? '').join(' ')}`);
    }
  });
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: 2, mobile: true});
  // The page's origin first, for its sessionStorage.
  await page.send('Page.navigate', {url: `${base}manifest.webmanifest`});
  await page.waitFor(`location.pathname === '/manifest.webmanifest' && document.readyState === 'complete'`, 'the origin');
  const opened = async (seek) => {
    await page.evaluate(`sessionStorage.setItem('tiltorbit-watch', ${JSON.stringify(JSON.stringify(
      {id: '1', name: 'bench', score: 0, mode: 0, replay}))}), window.tiltLeftBehind = true`);
    await page.send('Page.navigate', {url: `${base}?watch=1&args=${encodeURIComponent(`--seek ${seek}`)}`});
    const first = await page.waitFor('!window.tiltLeftBehind && window.tiltorbitFirstFrame', 'the first frame', 120000);
    const text = await page.waitFor('Module.UTF8ToString(Module._tilt_viewer())', 'the viewer', 60000)
      .catch(async () => { throw new Error(`no watch at ${await page.evaluate('location.href')}`); });
    const at = JSON.parse(text);
    return {ms: first, frame: at.frame};
  };
  const none = [];
  const end = [];
  let reached = -1;
  await opened('0');  // the first load fills the browser's caches
  for (let i = 0; i < runs; ++i) {
    none.push((await opened('0')).ms);
    const r = await opened(seconds);
    end.push(r.ms);
    reached = r.frame;
  }
  const seek = median(end) - median(none);
  console.log(`| page's viewer (chromium, SwiftShader): first frame of a watch with --seek 0, ms after the page's start (median of ${runs}) | ${median(none).toFixed(1)} | | | |`);
  console.log(`| page's viewer (chromium, SwiftShader): first frame with --seek to half a second before the end (frame ${target} of ${frames}; shown: ${reached}), ms (median) | ${median(end).toFixed(1)} | | | |`);
  console.log(`| page's viewer (chromium, SwiftShader): the seek to the end of a ten-minute game, ms | ${seek.toFixed(1)} | | < 250 | ${seek < 250 ? 'yes' : 'no'} |`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, {recursive: true, force: true});
}
