// What the browser test and bench/web_frames.mjs both need to play the
// build on this machine: a local web server and the machine's Chromium.

import { spawn, execFileSync } from 'node:child_process';

// python3 -m http.server on a free port of the loopback, serving `dir`;
// `requests()` lists the paths it has been asked for. Stop it with
// `server.kill()`.
export async function serve(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
    '--directory', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = seen.match(/port (\d+)/);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error(`http.server exited with ${code}`)));
    setTimeout(() => reject(new Error('http.server did not start')), 20000);
  });
  const asked = [];
  server.stderr.on('data', (chunk) => {
    for (const m of String(chunk).matchAll(/"GET (\S+)/g)) asked.push(m[1]);
  });
  return { server, origin: `http://127.0.0.1:${port}`, requests: () => asked.slice() };
}

// ORV_CHROMIUM, else the first Chromium on PATH.
export function findChromium() {
  if (process.env.ORV_CHROMIUM) return process.env.ORV_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no Chromium on PATH (set ORV_CHROMIUM)');
}
