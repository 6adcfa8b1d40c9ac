// The page's service worker: the game's files kept on the phone, so that it
// starts and plays with no network once it has loaded. Each build has a
// cache of its own, named by a hash of its files: a new build fills its
// cache when it installs and deletes the old ones when it takes over.
'use strict';
const CACHE = 'orv-@ORV_BUILD_HASH@';
const FILES = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data',
  'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('orv-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The network first, so that an online page always gets one build's files
// together; the cache when there is no network. The page's address carries
// the run's options (?scene=, ?input=...): any of them is the cached page.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && new URL(request.url).search === '') {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return response;
  }).catch(() => caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: request.mode === 'navigate' }))
    .then((cached) => cached || Response.error())));
});
