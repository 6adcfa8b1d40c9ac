// The CPU time of a drawn frame of each level in the browser build, in
// headless Chromium as a landscape phone (844x390, pixel ratio 2, software
// WebGL 2): each level's win walkthrough at one game step per drawn frame,
// timed by the page itself (each frame's work, from the frame callback's
// start to its end). Prints the median and the 95th percentile per level
// over the frames from 4 s of game time on (the level's load left out).
//
// Usage: scripts/web.sh, then
//   NODE_PATH=tests/web/node_modules node bench/web_frames.mjs build/web data/input [seconds]
// (seconds of frames to take per level, default 12). Chromium from PATH or
// ORV_CHROMIUM, as the browser test finds it. A screenshot of each level at
// the end of its frames goes beside the build (web-frames-levelN.png).

import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const [webDir, inputDir, secondsArg] = process.argv.slice(2);
if (!webDir || !inputDir) {
  console.error('usage: web_frames.mjs BUILD_WEB_DIR DATA_INPUT_DIR [SECONDS]');
  process.exit(2);
}
const seconds = Number(secondsArg || 12);

const chromiumPath = process.env.ORV_CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'],
    { encoding: 'utf8' }).trim();

function wins() {
  const out = [];
  for (const name of fs.readdirSync(inputDir).sort()) {
    const text = fs.readFileSync(path.join(inputDir, name), 'utf8');
    const m = text.match(/^# walkthrough: level=(\d+) seconds=\S+ outcome=complete/m);
    if (m) out.push({ level: Number(m[1]), text });
  }
  return out.sort((a, b) => a.level - b.level);
}

async function serve(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
    '--directory', dir], { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = seen.match(/port (\d+)/);
      if (m) resolve(Number(m[1]));
    });
    setTimeout(() => reject(new Error('http.server did not start')), 20000);
  });
  return { server, origin: `http://127.0.0.1:${port}` };
}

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
  console.log('level  frames  median ms  95th percentile ms');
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
    const skip = await page.evaluate(() => window.orvFrames.work.length);
    await sleep(seconds * 1000);
    const work = await page.evaluate((n) => window.orvFrames.work.slice(n), skip);
    // What the frames showed, to look at beside the figures.
    await page.screenshot({ path: path.join(webDir, '..', `web-frames-level${level}.png`) });
    work.sort((a, b) => a - b);
    const at = (q) => work[Math.min(work.length - 1, Math.floor(q * work.length))];
    if (!work.length) code = 1;
    console.log(`${String(level).padEnd(6)} ${String(work.length).padStart(6)}  ` +
      `${(work.length ? at(0.5) : NaN).toFixed(2).padStart(9)}  ` +
      `${(work.length ? at(0.95) : NaN).toFixed(2).padStart(18)}`);
  }
} finally {
  await browser.close();
  server.kill();
}
process.exit(code);
