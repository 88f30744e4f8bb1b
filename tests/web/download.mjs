// The page's download, gzipped as a server would send it: the files every visit loads (the page,
// its manifest and worker, every icon, the game's code and data) plus, for each density the page
// can pick, that density's package of pictures (tiltorbit-2x.js and .data, or 3x).
import {existsSync, readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

const pageFiles = ['index.html', 'manifest.webmanifest', 'sw.js', 'tiltorbit.js', 'tiltorbit.wasm',
  'tiltorbit.data'];

function size(site, files) {
  let raw = 0;
  let zipped = 0;
  for (const f of files) {
    const bytes = readFileSync(join(site, f));
    raw += bytes.length;
    zipped += gzipSync(bytes, {level: 9}).length;
  }
  return {raw, zipped};
}

// Answers one row per density the site serves (1, and 2 and 3 where their packages exist):
// {scale, raw, zipped} in bytes, and the files of every visit with their sizes.
export function downloadSizes(site) {
  const icons = readdirSync(site).filter((f) => f.endsWith('.png')).sort();
  const everyVisit = [...pageFiles, ...icons];
  const files = everyVisit.map((f) => ({file: f, ...size(site, [f])}));
  const base = size(site, everyVisit);
  const rows = [{scale: 1, ...base}];
  for (const scale of [2, 3]) {
    const pack = [`tiltorbit-${scale}x.js`, `tiltorbit-${scale}x.data`];
    if (!pack.every((f) => existsSync(join(site, f)))) continue;
    const extra = size(site, pack);
    rows.push({scale, raw: base.raw + extra.raw, zipped: base.zipped + extra.zipped});
  }
  return {rows, files};
}
