// What the page paints while a game starts, for the web tests: the compositor's frames
// (Page.startScreencast), each as the browser put it on the screen. recordPaints(page) starts
// recording; its stop() ends it and answers the frames, each {dark, time}: the share of its
// pixels that are near black, and when it was painted (s, the browser's clock). checkPaints()
// judges them.
import {check} from './checks.mjs';
import {decodePng} from './png.mjs';

export async function recordPaints(page) {
  const frames = [];
  let recording = true;
  page.on((method, params) => {
    if (!recording || method !== 'Page.screencastFrame') return;
    page.send('Page.screencastFrameAck', {sessionId: params.sessionId}).catch(() => {});
    const png = decodePng(Buffer.from(params.data, 'base64'));
    let dark = 0;
    for (let i = 0; i < png.rgba.length; i += 4) {
      if (Math.max(png.rgba[i], png.rgba[i + 1], png.rgba[i + 2]) < 64) ++dark;
    }
    frames.push({dark: dark / (png.rgba.length / 4), time: params.metadata.timestamp});
  });
  // Small frames: the question is only whether a large part of the screen is black.
  await page.send('Page.startScreencast', {format: 'png', maxWidth: 120, maxHeight: 260, everyNthFrame: 1});
  return {
    frames,
    async stop() {
      recording = false;
      await page.send('Page.stopScreencast').catch(() => {});
      return frames;
    },
  };
}

// Waits for the game's first frame in a document other than the one of `timeOrigin` (the page's
// performance.timeOrigin before the start), then for a few more painted frames (at most 5 s), so
// the paints up to the first frame have all arrived.
export async function firstFrameOfNewDocument(page, paints, timeOrigin, what, timeoutMs = 60000) {
  await page.waitFor(`performance.timeOrigin !== ${timeOrigin} && window.tiltorbitFirstFrame`, what, timeoutMs);
  const seen = paints.frames.length;
  for (const end = Date.now() + 30000; paints.frames.length < seen + 3 && Date.now() < end;) {
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The paints from a start to the game's first frame: none is mostly black (the WebGL canvas
// before its first frame), and there were some.
export function checkPaints(frames, what) {
  const black = frames.filter((f) => f.dark > 0.3);
  return check(frames.length >= 2 && black.length === 0, `${what}: the page is white until the game's first frame`,
    `${frames.length} frames painted, ${black.length} mostly black: ${frames.map((f) => f.dark.toFixed(2)).join(' ')}`);
}
