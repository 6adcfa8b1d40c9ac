// The CPU time of a drawn frame of each level in the browser build, in
// headless Chromium as a landscape phone (844x390, pixel ratio 2, software
// WebGL 2): each level's win walkthrough at one game step per drawn frame,
// over the frames from 4 s of game time on (the level's load left out).
// Per level, the median and the 95th percentile of two figures:
// - cpu: the main thread's own time in each frame callback, from a trace
//   of the page (Chromium's thread clock), which leaves out the time the
//   thread waits on the GPU process (software WebGL draws there, and a
//   frame's GL commands wait for room while it is behind);
// - work: the wall time of the same callbacks as the page times them.
// With the time the garbage collector took inside frames, and the frames it
// ran in.
//
// Usage: scripts/web.sh, then
//   NODE_PATH=build/web-test/node_modules node bench/web_frames.mjs build/web data/input [seconds]
// (seconds of frames to take per level, default 12; ORV_LEVELS=0,8 for some
// levels only). Chromium from PATH or ORV_CHROMIUM, as the browser test
// finds it. A screenshot of each level at the end of its frames goes beside
// the build (web-frames-levelN.png).

import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

import { findChromium, serve } from '../tests/web/local.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const [webDir, inputDir, secondsArg] = process.argv.slice(2);
if (!webDir || !inputDir) {
  console.error('usage: web_frames.mjs BUILD_WEB_DIR DATA_INPUT_DIR [SECONDS]');
  process.exit(2);
}
const seconds = Number(secondsArg || 12);

const chromiumPath = findChromium();

function wins() {
  const out = [];
  for (const name of fs.readdirSync(inputDir).sort()) {
    const text = fs.readFileSync(path.join(inputDir, name), 'utf8');
    // The first of a level that plays it through from the gameplay scene.
    const m = text.match(/^# walkthrough: level=(\d+) seconds=\S+ outcome=complete(.*)$/m);
    if (m && !/\bscene=/.test(m[2]) && !out.some((w) => w.level === Number(m[1])))
      out.push({ level: Number(m[1]), text });
  }
  const only = process.env.ORV_LEVELS ? process.env.ORV_LEVELS.split(',').map(Number) : null;
  return out.filter((w) => !only || only.includes(w.level)).sort((a, b) => a.level - b.level);
}

// The frame callbacks of the page's main thread in a trace, with the
// garbage collection inside each: [{ cpu, wall, gc }] in ms, in order.
function framesOf(trace) {
  const events = JSON.parse(trace).traceEvents || [];
  const main = new Set();
  for (const e of events)
    if (e.ph === 'M' && e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain')
      main.add(`${e.pid}:${e.tid}`);
  const on = (e) => main.has(`${e.pid}:${e.tid}`) && e.ph === 'X';
  const frames = events.filter((e) => on(e) && e.name === 'FireAnimationFrame')
    .sort((a, b) => a.ts - b.ts);
  const gcs = events.filter((e) => on(e) && /^(MinorGC|MajorGC)$/.test(e.name));
  return frames.map((f) => {
    let gc = 0;
    for (const g of gcs)
      if (g.ts >= f.ts && g.ts < f.ts + f.dur) gc += (g.dur || 0) / 1000;
    return { cpu: (f.tdur ?? f.dur) / 1000, wall: f.dur / 1000, gc };
  });
}

const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN;
};
const ms = (v, width) => v.toFixed(2).padStart(width);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(page, predicate, timeoutSeconds) {
  const end = Date.now() + timeoutSeconds * 1000;
  while (Date.now() < end) {
    if (await page.evaluate(predicate).catch(() => false)) return true;
    await sleep(200);
  }
  return false;
}

const { server, origin } = await serve(webDir);
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-gpu', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--disable-background-networking'],
});
let code = 0;
try {
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
  });
  await context.route((url) => !url.href.startsWith(origin), (route) => route.abort());
  const page = await context.newPage();
  console.log('level  frames   cpu median    p95   work median    p95   gc ms (frames)');
  for (const { level, text } of wins()) {
    // Store the level as the one to play, then play its walkthrough.
    await page.goto(`${origin}/?scene=Gameplay&input=${encodeURIComponent('0 quit\n')}`);
    await until(page, () => typeof FS !== 'undefined' && window.orvFrames.count > 0, 60);
    await page.evaluate((l) => {
      FS.writeFile('/persist/settings.json',
        JSON.stringify({ SelectedLevel: l, UnlockedLevels: l + 1 }));
      window.orvSynced = 0;
      Module.orvPersist();
    }, level);
    await until(page, () => window.orvSynced > 0, 20);
    await page.goto(`${origin}/?scene=Gameplay&steps=1&input=${encodeURIComponent(text)}`);
    await until(page, () => window.orvFrames.gameSeconds >= 4, 120);
    await browser.startTracing(page, { categories: ['devtools.timeline', 'v8'] });
    await sleep(seconds * 1000);
    const frames = framesOf(String(await browser.stopTracing()));
    // What the frames showed, to look at beside the figures.
    await page.screenshot({ path: path.join(webDir, '..', `web-frames-level${level}.png`) });
    if (!frames.length) code = 1;
    const cpu = frames.map((f) => f.cpu), wall = frames.map((f) => f.wall);
    const gc = frames.reduce((sum, f) => sum + f.gc, 0);
    console.log(`${String(level).padEnd(6)} ${String(frames.length).padStart(6)}  ` +
      `${ms(quantile(cpu, 0.5), 11)} ${ms(quantile(cpu, 0.95), 6)}  ` +
      `${ms(quantile(wall, 0.5), 12)} ${ms(quantile(wall, 0.95), 6)}  ` +
      `${gc.toFixed(1).padStart(6)} (${frames.filter((f) => f.gc > 0).length})`);
  }
} finally {
  await browser.close();
  server.kill();
}
process.exit(code);
