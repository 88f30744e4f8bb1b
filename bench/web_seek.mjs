// The page's viewer seeking, measured in node on the browser build's command-line game
// (tiltorbit-node.js: the same C++ and viewer, built with emscripten): the time of a headless
// run that seeks to a replay's end (--seek, every frame back to back, nothing drawn) against
// one that seeks nowhere (--seek 0), both from the same start-up; the difference is the seek.
//
//   node bench/web_seek.mjs NODE_JS ASSETS_DIR REPLAY [RUNS]
//
// Prints one table row a figure, as the native bench does.
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';

const [nodeJs, assets, replay, runsText] = process.argv.slice(2);
if (!replay) {
  console.error('usage: node bench/web_seek.mjs NODE_JS ASSETS_DIR REPLAY [RUNS]');
  process.exit(2);
}
const runs = Number(runsText || 9);
const frames = Number(/^#replay frames (\d+)$/m.exec(readFileSync(replay, 'utf8'))[1]);
const seconds = (frames / 60).toFixed(4);

function timed(seek) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(process.execPath, [nodeJs, '--headless', '--assets', assets, '--replay', replay,
    '--seek', seek], {encoding: 'utf8'});
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (r.status !== 0) throw new Error(`--seek ${seek}: exit ${r.status}: ${r.stderr}`);
  return ms;
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const none = [];
const end = [];
for (let i = 0; i < runs; ++i) {
  none.push(timed('0'));
  end.push(timed(seconds));
}
const seek = median(end) - median(none);
console.log(`| page's viewer (node, wasm): start-up and --seek 0, ms (median of ${runs}) | ${median(none).toFixed(1)} | | | |`);
console.log(`| page's viewer (node, wasm): start-up and --seek to the end (${frames} frames), ms (median) | ${median(end).toFixed(1)} | | | |`);
console.log(`| page's viewer (node, wasm): the seek to the end of a ten-minute game, ms | ${seek.toFixed(1)} | | < 250 | ${seek < 250 ? 'yes' : 'no'} |`);
