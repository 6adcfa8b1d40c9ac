// The browser build played in headless Chromium, served on localhost:
//   0. the first launch, untouched, draws the splash and the main menu;
//   1. from the splash through the menus to level 0 (the menus' input
//      script in the page address): the level selection stores its first
//      progress, in the scripted page's copy of the folder only, and the
//      store link opens in a new tab in its web form;
//   2. offline, once the service worker has kept the game's files: a normal
//      load finds the stored progress as the first launch left it (a
//      scripted page never writes to IndexedDB); the page then stores a
//      player's first progress (level 0 open) there;
//   3. after a reload, level 0's walkthrough (the level author's script,
//      found by its header) starts from that progress, which came back from
//      IndexedDB, and plays to the level's complete event on the console and
//      on into the next level, which it stores in its copy;
//   4. after another reload without a script, still offline, the game
//      starts the stored level 0: level 1 never reached the player's
//      storage; the page asked the server for nothing since the network
//      went.
//   5. in level 7, still offline, the phone turned upright for ten seconds
//      and then the page hidden for ten: the game holds, and its clock with
//      it.
// Before the network goes, a new build's service worker (sw.js rewritten in
// the served copy) replaces the kept files, and the rest plays from those.
// The first launch plays by the real clock (its frames are the ones timed);
// the scripted runs step the game faster than real time (?steps=), on the
// same fixed frames as `orv run`.
// Prints the download size, the time to the first frame and the frame time.
//
// Usage: node tests/web/browser_test.mjs BUILD_WEB_DIR DATA_INPUT_DIR
// Needs playwright-core (NODE_PATH) and Chromium (on PATH, or ORV_CHROMIUM).

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

import { findChromium, serve } from './local.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const [webDir, inputDir] = process.argv.slice(2);
if (!webDir || !inputDir) {
  console.error('usage: browser_test.mjs BUILD_WEB_DIR DATA_INPUT_DIR');
  process.exit(2);
}

let passed = 0;
let failed = 0;
// Each line says when it was reached, in seconds since the test began.
const began = Date.now();
const at = () => `[${((Date.now() - began) / 1000).toFixed(1)} s]`;
function check(name, ok, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok: ${name} ${at()}`);
  } else {
    failed++;
    console.log(`FAILED: ${name}${detail ? ` (${detail})` : ''} ${at()}`);
  }
}

// The level's walkthrough: the script whose header says it plays level 0 to
// its complete event.
function walkthrough(level) {
  for (const name of fs.readdirSync(inputDir).sort()) {
    const text = fs.readFileSync(path.join(inputDir, name), 'utf8');
    const header = text.match(/^# walkthrough: level=(\d+) seconds=(\d+(?:\.\d+)?) outcome=(\w+)/m);
    if (header && Number(header[1]) === level && header[3] === 'complete')
      return { name, text, seconds: Number(header[2]) };
  }
  throw new Error(`no walkthrough of level ${level} in ${inputDir}`);
}

// Console lines of the page, and the analytics events among them.
function record(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  return {
    lines,
    events: () => lines.flatMap((l) => {
      if (!l.startsWith('{')) return [];
      try {
        const j = JSON.parse(l);
        return typeof j.event === 'string' ? [j.event] : [];
      } catch {
        return [];
      }
    }),
  };
}

async function until(what, predicate, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await predicate()) return true;
    await new Promise((r) => setTimeout(r, 250));
  }
  console.log(`  (gave up waiting for ${what} after ${seconds} s)`);
  return false;
}

// Distinct colours of a PNG screenshot, counted in the page (a 2D canvas
// decodes it), and the share of the commonest one.
async function colours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < d.length; i += 4) {
      const k = (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
      counts.set(k, (counts.get(k) || 0) + 1);
    }
    return { distinct: counts.size, top: Math.max(...counts.values()) / (d.length / 4) };
  }, png.toString('base64'));
}

const idle = (page) => page.evaluate(() => window.orvPersistIdle && window.orvPersistIdle());
const stored = (page) => page.evaluate(() => {
  try {
    return JSON.parse(FS.readFile('/persist/settings.json', { encoding: 'utf8' }));
  } catch {
    return null;
  }
});

// Fixed steps of 1/60 s per drawn frame in the scripted runs.
const steps = Number(process.env.ORV_WEB_STEPS || 24);

const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), { level: 9 }).length;
const download = gz('index.wasm') + gz('index.data');

// Served from a copy, which the test changes as a new build would.
const served = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-web-'));
fs.cpSync(webDir, served, { recursive: true });
const { server, origin, requests } = await serve(served);
const args = ['--disable-gpu', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const browser = await chromium.launch({ executablePath: findChromium(), args });
let exitCode = 1;
try {
  // A landscape phone, 19.5:9, with touch.
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
  });
  // Nothing leaves the machine: every request off the loopback is refused
  // and recorded, and new tabs are closed.
  const blocked = [];
  // The store link's tab asks for the store's page, which the route refuses.
  const store = /^https:\/\/[^/]+\/store\/apps\/details\?id=com\.orvstudio\.orv$/;
  // What is asked for is seen as a request of the context: a new tab's first
  // request does not pass through the route in every version of the driver.
  await context.route((url) => !url.href.startsWith(origin), (route) => route.abort());
  context.on('request', (request) => {
    if (!request.url().startsWith(origin)) blocked.push(request.url());
  });
  const page = await context.newPage();
  page.on('crash', () => console.log('  (the page crashed)'));
  const popups = [];
  // A tab closed at once may never ask for its address: it stays open until
  // its first request has reached the route (or for 15 s).
  page.on('popup', (p) => {
    popups.push(p.url());
    const close = () => p.close().catch(() => {});
    if (blocked.some((u) => store.test(u))) close();
    else p.waitForEvent('request', { timeout: 15000 }).then(close, close);
  });

  // 0. The first launch, untouched: the splash, then the main menu.
  let log = record(page);
  await page.goto(`${origin}/`);
  const started = await until('the first frame',
    () => page.evaluate(() => (window.orvFrames || {}).count > 0), 60);
  check('the page draws frames', started, log.lines.slice(-5).join(' | '));
  const firstFrame = await page.evaluate(() => window.orvFrames && window.orvFrames.first);
  // The splash gives way to the menu after 8 s of game time.
  check('the main menu is up', await until('the menu',
    () => page.evaluate(() => window.orvFrames.gameSeconds > 10), 180));
  const stats = await page.evaluate(() => window.orvFrames);
  // What a normal load has stored: the scripted pages below must leave it so.
  const untouched = JSON.stringify(await stored(page));
  const shot = await page.screenshot();
  fs.writeFileSync(path.join(webDir, '..', 'web-test-menu.png'), shot);
  const c = await colours(page, shot);
  check('the menu screenshot is not blank', c.distinct >= 16 && c.top < 0.97,
    `${c.distinct} colours, the commonest covers ${(c.top * 100).toFixed(1)} %`);

  // 1. Reloaded with the menus' script: through the menus to level 0.
  log = record(page);
  const menus = fs.readFileSync(path.join(inputDir, 'menus_to_gameplay.txt'), 'utf8');
  await page.goto(`${origin}/?steps=${steps}&input=${encodeURIComponent(menus)}`);
  check('level 0 starts from the level selection', await until('level 0',
    () => log.events().includes('UserIsPlaying_LevelNo_Mode_1_0'), 180),
  log.lines.slice(-5).join(' | '));
  // The new tab's request reaches the route a little after the tab opens; on
  // a busy machine that can be after level 0 has started.
  // The page keeps what it opened: the new tab's own request is not always
  // seen by the driver before the tab is gone.
  const opened = await page.evaluate(() => window.orvOpenedLinks || []);
  const asked = opened.some((u) => store.test(u)) || await until('the store page to be asked for',
    () => blocked.some((u) => store.test(u)), 20);
  check('the store link opened in a new tab in its web form', popups.length >= 1 && asked,
    `tabs: ${popups.length}, opened: ${opened.join(', ') || 'nothing'}, asked for: ${blocked.join(', ') || 'nothing'}`);
  await until('the settings to be stored', () => idle(page), 20);
  const first = await stored(page);
  check('the level selection stored its progress', first && first.UnlockedLevels === 1,
    JSON.stringify(first));
  check('the scripted page asked for its saves to be kept and none was synced',
    await page.evaluate(() => window.orvScriptedSaves > 0 && !window.orvSynced));

  // The service worker controls the page and keeps this build's files.
  const kept = () => page.evaluate(async () => {
    const names = (await caches.keys()).filter((k) => k.startsWith('orv-'));
    const files = [];
    for (const name of names) {
      const cache = await caches.open(name);
      for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data'])
        if (await cache.match(f)) files.push(f);
    }
    return { names, files, controlled: !!navigator.serviceWorker.controller };
  });
  const keeping = await until('the service worker to keep the game', async () => {
    const k = await kept();
    return k.controlled && k.names.length === 1 && k.files.length === 4;
  }, 60);
  const before = await kept();
  check('the service worker keeps the page, .js, .wasm and .data', keeping,
    JSON.stringify(before));

  // A new build: its worker keeps its own files and drops the old ones.
  const worker = path.join(served, 'sw.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8')
    .replace(/const CACHE = 'orv-[^']*'/, "const CACHE = 'orv-newbuild'"));
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  const replaced = await until('the new build to replace the kept files', async () => {
    const k = await kept();
    return k.names.length === 1 && k.names[0] === 'orv-newbuild' && k.files.length === 4;
  }, 120);
  const workers = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    const state = (w) => (w ? w.state : 'none');
    return r ? `active ${state(r.active)}, waiting ${state(r.waiting)}, installing ${state(r.installing)}`
      : 'no registration';
  });
  check('a new build replaces the kept files', replaced,
    `before ${before.names.join(', ')}, now ${JSON.stringify(await kept())}; workers: ${workers}`);

  // From here on there is no network.
  await context.setOffline(true);
  const requestsOnline = requests();

  // 2. A normal load, offline: the stored progress is what the first launch left.
  await page.goto(`${origin}/`);
  await until('the page', () => page.evaluate(() => (window.orvFrames || {}).count > 0), 60);
  const after = JSON.stringify(await stored(page));
  check('the scripted page left the stored progress of a normal load untouched',
    after === untouched, `before ${untouched}, after ${after}`);
  // A player's first launch chose level 0, as the scripted page did.
  const firstProgress = JSON.stringify(first);
  await page.evaluate((text) => {
    FS.writeFile('/persist/settings.json', text);
    Module.orvPersist();
  }, firstProgress);
  check('a normal page stores its progress in IndexedDB', await until('the sync',
    () => page.evaluate(() => window.orvSynced > 0 && window.orvPersistIdle()), 20));

  // 3. Reloaded: level 0's walkthrough to its complete event.
  const level0 = walkthrough(0);
  log = record(page);
  await page.goto(`${origin}/?scene=Gameplay&steps=${steps}&input=${encodeURIComponent(level0.text)}`);
  await until('the page', () => page.evaluate(() => (window.orvFrames || {}).count > 0), 60);
  check('the progress came back after a reload',
    (await stored(page) || {}).UnlockedLevels === 1);
  // Game time runs at `steps` frames per drawn frame, however long each takes.
  const completed = await until(`${level0.name} to complete level 0`,
    () => log.events().includes('Level_completed_mode_1_0'), level0.seconds * 4 + 60);
  check(`${level0.name} reaches level 0's complete event`, completed,
    log.lines.filter((l) => !l.includes('GL Driver')).slice(-8).join(' | '));
  const inLevel = await page.evaluate(() => window.orvFrames);
  // "Next level" loads level 1 and stores it as it loads; the script quits
  // a second later, before level 1's own start, and saves on the way out.
  await page.waitForTimeout(5000);
  const second = await stored(page);
  check('the next level is stored in the scripted page\'s copy',
    second && second.UnlockedLevels === 2 && second.SelectedLevel === 1, JSON.stringify(second));

  // 4. Reloaded again, without a script: the player's own stored level.
  log = record(page);
  await page.goto(`${origin}/?scene=Gameplay&steps=${steps}`);
  check('after a reload the game starts the stored level 0, not the scripted page\'s level 1',
    await until('level 0', () => log.events().includes('UserIsPlaying_LevelNo_Mode_1_0'), 120),
  log.events().join(', '));
  check('the player\'s stored progress is the normal page\'s',
    JSON.stringify(await stored(page)) === firstProgress, JSON.stringify(await stored(page)));

  // 5. Level 7's clock while the game is held: the phone turned upright
  // behind the "turn the phone sideways" notice, then the page hidden. The
  // game holds and logs the game time at each hold and release; the clock
  // runs on game time, so the same time at both ends is the same clock.
  await page.goto(`${origin}/?scene=Sandbox`);
  await until('the page', () => page.evaluate(() => (window.orvFrames || {}).count > 0), 60);
  await page.evaluate(() => new Promise((done) => {
    FS.writeFile('/persist/settings.json', JSON.stringify({ SelectedLevel: 7, UnlockedLevels: 8 }));
    FS.syncfs(false, done);
  }));
  log = record(page);
  await page.goto(`${origin}/?scene=Gameplay`);
  const clockRuns = await until('level 7\'s clock',
    () => log.lines.some((l) => l.includes('Clock started')), 90);
  check('level 7 starts its clock', clockRuns, log.lines.slice(-5).join(' | '));
  // The game time of the first hold or release by `reason` logged since
  // line `from` (a page may start hidden, and let go at once).
  let from = 0;
  const heldAt = (reason, verb) => {
    const m = log.lines.slice(from)
      .map((l) => l.match(new RegExp(`${verb}: ${reason} at ([0-9.]+) s`))).find((x) => x);
    return m ? Number(m[1]) : NaN;
  };
  await page.waitForTimeout(1000);
  from = log.lines.length;
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForTimeout(10000);
  await page.setViewportSize({ width: 844, height: 390 });
  await until('the release', () => !Number.isNaN(heldAt('portrait', 'release')), 10);
  check('turned upright for 10 s, the clock stood still',
    heldAt('portrait', 'hold') > 0 && heldAt('portrait', 'hold') === heldAt('portrait', 'release'),
    `held at ${heldAt('portrait', 'hold')} s, released at ${heldAt('portrait', 'release')} s`);
  // A hidden page (another tab, the home button), as the page sees it.
  const hide = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
      get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await page.waitForTimeout(1000);
  const upright = heldAt('portrait', 'release');
  from = log.lines.length;
  await hide(true);
  await page.waitForTimeout(10000);
  await hide(false);
  await until('the release', () => !Number.isNaN(heldAt('hidden', 'release')), 10);
  check('hidden for 10 s, the clock stood still',
    heldAt('hidden', 'hold') > upright &&
    heldAt('hidden', 'hold') === heldAt('hidden', 'release'),
    `held at ${heldAt('hidden', 'hold')} s, released at ${heldAt('hidden', 'release')} s`);
  check('level 7 was not lost meanwhile', !log.events().includes('Level_failed_mode_1_7'),
    log.events().join(', '));

  const others = blocked.filter((u) => !store.test(u));
  check('nothing else was asked of the network', others.length === 0, others.join(', '));
  // The browser's own look for a new worker (sw.js) is not the page's and
  // is not held back by the emulated offline state.
  const askedOffline = requests().slice(requestsOnline.length).filter((u) => u !== '/sw.js');
  check('offline, the page asked the server for nothing', askedOffline.length === 0,
    askedOffline.join(', '));


  const median = (f) => {
    const times = [...((f && f.work) || [])].sort((a, b) => a - b);
    return times.length ? times[Math.floor(times.length / 2)] : NaN;
  };
  const span = stats ? (stats.last - stats.first) / Math.max(1, stats.count - 1) : NaN;
  console.log(`web: download ${(download / 1048576).toFixed(2)} MB gzip (index.wasm + index.data)`);
  console.log(`web: first frame ${(firstFrame / 1000).toFixed(2)} s after the page started loading`);
  console.log(`web: frame work ${median(stats).toFixed(1)} ms median, ${span.toFixed(1)} ms between` +
    ` frames in the main menu (headless Chromium, software WebGL, ${stats ? stats.count : 0} frames)`);
  console.log(`web: level 0 at ${steps} steps a frame: ${median(inLevel).toFixed(1)} ms of work per` +
    ` drawn frame (median of ${inLevel ? inLevel.work.length : 0})`);
  exitCode = failed ? 1 : 0;
} catch (e) {
  console.log(`FAILED: ${e.stack || e}`);
  failed++;
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(served, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : exitCode);
