// The wasm build plays exactly the same game as the native one: the same seed and input give
// byte-identical traces and dumps from the native binary and from the command-line game built
// with emcc, run under node. The wasm run reads the page's assets (fonts cut down to the
// characters the game draws), the native run the full ones, so equal dumps also show that the
// cut fonts measure text exactly as the full ones. Each wasm run also records its replay
// (--record), which the native binary replays (--replay) to the same trace and dump.
//
// node tests/web/compare_native.mjs NATIVE_BINARY NODE_JS NATIVE_ASSETS WEB_ASSETS
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, writeFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

const [nativeBin, nodeJs, nativeAssets, webAssets] = process.argv.slice(2);
if (!webAssets) {
  console.error('usage: node tests/web/compare_native.mjs NATIVE_BINARY NODE_JS NATIVE_ASSETS WEB_ASSETS');
  process.exit(2);
}
const dir = mkdtempSync(join(tmpdir(), 'tilt-compare-'));

// A scripted cycle (taps on the title, in a game, on the results screen, a trip to the
// background) and autoplayed games in both modes.
const script = join(dir, 'taps.txt');
writeFileSync(script, [
  '10 tap 375 667', '40 tap 600 900', '55 tap 150 900', '70 tap 375 300',
  '200 background', '230 foreground', '260 tap 375 667', '900 tap 375 500', '1200 tap 375 400', '',
].join('\n'));
const runs = [
  {name: 'scripted cycle', args: ['--seed', '11', '--frames', '1500', '--script', script]},
  {name: 'autoplay, mode 0', args: ['--seed', '1', '--frames', '4000', '--autoplay']},
  {name: 'autoplay, mode 1', args: ['--seed', '2', '--frames', '4000', '--autoplay-mode', '1']},
];

function run(cmd, args, tag) {
  const dump = join(dir, `${tag}.dump.json`);
  const trace = join(dir, `${tag}.trace.jsonl`);
  const r = spawnSync(cmd, [...args, '--dump', dump, '--trace', trace], {encoding: 'utf8'});
  if (r.status !== 0) {
    throw new Error(`${cmd} ${args.join(' ')} exited ${r.status}: ${r.stderr}${r.error || ''}`);
  }
  return {dump: readFileSync(dump, 'utf8'), trace: readFileSync(trace, 'utf8')};
}

function firstDifference(a, b) {
  const la = a.split('\n');
  const lb = b.split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); ++i) {
    if (la[i] !== lb[i]) return `line ${i + 1}: native ${JSON.stringify(la[i])} wasm ${JSON.stringify(lb[i])}`;
  }
  return 'none';
}

let passed = 0;
let failed = 0;
for (const [i, r] of runs.entries()) {
  const native = run(nativeBin, ['--headless', '--assets', nativeAssets, ...r.args], `native${i}`);
  const recorded = join(dir, `wasm${i}.replay`);
  const wasm = run(process.execPath,
    [nodeJs, '--headless', '--assets', webAssets, ...r.args, '--record', recorded], `wasm${i}`);
  const replayed = run(nativeBin, ['--headless', '--assets', nativeAssets, '--replay', recorded], `replay${i}`);
  const problems = [];
  if (replayed.trace !== wasm.trace) {
    problems.push(`the wasm run's replay plays differently natively, ${firstDifference(replayed.trace, wasm.trace)}`);
  }
  if (replayed.dump !== wasm.dump) problems.push('the wasm run\'s replay ends in another dump natively');
  if (native.trace !== wasm.trace) problems.push(`traces differ, ${firstDifference(native.trace, wasm.trace)}`);
  if (native.dump !== wasm.dump) problems.push(`dumps differ, ${firstDifference(native.dump, wasm.dump)}`);
  if (!/"push"/.test(native.trace)) problems.push('the run pushed no scene: nothing was compared');
  if (problems.length === 0) {
    ++passed;
    console.log(`ok: ${r.name}: ${native.trace.split('\n').length - 1} trace lines and the dump identical, and so is its replay`);
  } else {
    ++failed;
    console.log(`FAILED: ${r.name}: ${problems.join('; ')}`);
  }
}
rmSync(dir, {recursive: true, force: true});
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
