// The page's service worker: keeps the game's files so that it starts without a
// network after one visit, and takes a new build when one is served.
//
// web/build.sh writes the list below: each file of the game with a hash of its contents.
// A new build changes the list, so this script's bytes change and the browser installs
// it as a new worker; that worker fetches only the files whose hash changed (the rest it
// copies from the cache it replaces), and the next start of the page runs the new build.
'use strict';
const FILES = {/*FILES*/};
const CACHE_PREFIX = 'freekick-';
const CACHE = CACHE_PREFIX + hashOf(FILES);

function hashOf(files) {
  // A short name for the set of files (FNV-1a over names and hashes).
  let h = 0x811c9dc5;
  for (const name of Object.keys(files).sort()) {
    const s = name + '=' + files[name] + ';';
    for (let i = 0; i < s.length; ++i) h = Math.imul(h ^ s.charCodeAt(i), 0x01000193) >>> 0;
  }
  return h.toString(16).padStart(8, '0');
}

const scopeUrl = file => new URL(file, self.registration.scope).href;

// What earlier workers kept, by file and hash: unchanged files are not fetched again.
async function keptCopies() {
  const found = new Map();
  for (const name of await caches.keys()) {
    if (!name.startsWith(CACHE_PREFIX) || name === CACHE) continue;
    const cache = await caches.open(name);
    for (const req of await cache.keys()) {
      const res = await cache.match(req);
      const hash = res && res.headers.get('x-fk-hash');
      if (hash) found.set(req.url + '@' + hash, res);
    }
  }
  return found;
}

async function install() {
  const cache = await caches.open(CACHE);
  const kept = await keptCopies();
  for (const [file, hash] of Object.entries(FILES)) {
    const url = scopeUrl(file);
    let res = kept.get(url + '@' + hash);
    if (!res) {
      // Straight from the server (the browser's own cache may hold an older build).
      const got = await fetch(url, { cache: 'no-cache' });
      if (!got.ok) throw new Error('cannot fetch ' + file + ': ' + got.status);
      const body = await got.arrayBuffer();
      // What arrived must be what the list names, or this worker would keep a mixed build.
      if ((await sha256(body)) !== hash) throw new Error(file + ' changed while the build was being fetched');
      res = new Response(body, { headers: { 'Content-Type': got.headers.get('Content-Type') || 'application/octet-stream',
                                            'x-fk-hash': hash } });
    }
    await cache.put(url, res);
  }
}

async function sha256(buf) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', buf));
  return Array.from(d.slice(0, 8), b => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', e => {
  e.waitUntil(install().then(() => self.skipWaiting()));
});

self.addEventListener('activate', e => {
  e.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', e => {
  if (e.request.method !== 'GET') return;
  const url = new URL(e.request.url);
  if (url.origin !== self.location.origin) return;
  let file = url.pathname.slice(new URL(self.registration.scope).pathname.length);
  if (file === '' && e.request.mode === 'navigate') file = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(FILES, file)) return; // not the game's: the network as usual
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(scopeUrl(file));
    return hit || fetch(e.request);
  })());
});
