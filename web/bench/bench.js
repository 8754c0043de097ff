// The web version's figures, measured in headless Chromium (SwiftShader WebGL 2) against
// the page served from 127.0.0.1, each beside its baseline measured in the same run:
// web/minimal.html, a WebGL 2 page that clears and draws one line of text (no emscripten,
// no UI library, no code of ours) on a canvas of the game's own size.
//   node bench.js --url http://127.0.0.1:PORT/ [--runs N] [--viewport WxH@DPR]...
'use strict';
const { launchBrowser, GamePage, parseArgs, parseViewport, viewportName, sleep } = require('../test/game-page');

const args = parseArgs(process.argv.slice(2), { runs: '5', viewport: [] });
const runs = Math.max(1, Number(args.runs));
const base = args.url.replace(/\/?$/, '/');
const viewports = (args.viewport.length ? args.viewport : ['540x960@1', '390x844@3']).map(parseViewport);

// Installed before the page's own scripts: records the first frame and, when asked, every
// frame; counts the GL calls that read state back while asked to.
function hook(perFrame) {
  return `window.__fk = { frames: [], reads: 0, counting: false };
    for (const n of ['getParameter', 'isEnabled', 'getError']) {
      const f = WebGL2RenderingContext.prototype[n];
      WebGL2RenderingContext.prototype[n] = function () { if (__fk.counting) ++__fk.reads; return f.apply(this, arguments); };
    }
    window.fkBench = function (M) {
      M.fkFirstFrame = function (scene) { if (__fk.first === undefined) { __fk.first = performance.now(); __fk.firstScene = scene; } };
      ${perFrame ? 'M.fkFrame = function (ms, scene) { __fk.frames.push([performance.now(), ms, scene]); };' : ''}
    };`;
}
const median = a => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };
const mb = b => (b / 1e6).toFixed(2) + ' MB';

// Opens `url` in `context` and waits for its first frame; returns the page with the bytes
// that came over the network for it (not from the service worker, not "unchanged").
async function load(context, url, vp, { cacheDisabled = false, offline = false } = {}) {
  const page = await context.newPage();
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  if (cacheDisabled) await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  const res = new Map();
  cdp.on('Network.responseReceived', e => res.set(e.requestId, { url: e.response.url, sw: e.response.fromServiceWorker, status: e.response.status }));
  cdp.on('Network.loadingFinished', e => { const r = res.get(e.requestId); if (r) r.bytes = e.encodedDataLength; });
  await page.emulate({ viewport: { width: vp.width, height: vp.height, isMobile: true, hasTouch: true, deviceScaleFactor: vp.dpr },
                       userAgent: 'Mozilla/5.0 (Linux; Android 13) Mobile' });
  await page.evaluateOnNewDocument(hook(false));
  if (offline) await page.setOfflineMode(true);
  await page.goto(url, { waitUntil: 'load', timeout: 60000 });
  const end = Date.now() + 30000;
  let r;
  while (!(r = await page.evaluate(() => __fk.first !== undefined && [__fk.first, __fk.firstScene]))) {
    if (Date.now() > end) throw new Error('no first frame within 30 s: ' + url);
    await sleep(20);
  }
  await sleep(300);
  const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map(m => [m.name, m.startTime])));
  const files = {};
  let total = 0;
  for (const x of res.values()) {
    if (x.sw || x.status === 304 || /^data:/.test(x.url)) continue;
    const name = x.url.replace(base, '').replace(/\?.*/, '') || 'index.html';
    files[name] = (files[name] || 0) + (x.bytes || 0);
    total += x.bytes || 0;
  }
  return { page, firstMs: r[0], scene: r[1], files, total, marks };
}

// Cold loads of the game and of the minimal page, in fresh profile parts; then, in one of
// them, the second visit (the service worker has the game) and the start offline.
async function loads(browser, vp) {
  const game = [], mini = [];
  for (let i = 0; i < runs; ++i) {
    let c = await browser.createBrowserContext();
    const g = await load(c, base, vp, { cacheDisabled: true });
    game.push(g);
    await c.close();
    c = await browser.createBrowserContext();
    const m = await load(c, base + 'minimal.html', vp, { cacheDisabled: true });
    mini.push(m);
    await c.close();
  }
  const c = await browser.createBrowserContext();
  const first = await load(c, base, vp);
  await first.page.evaluate(() => new Promise(res => {
    const t = setInterval(() => navigator.serviceWorker.ready.then(r => {
      if (r.active && r.active.state === 'activated') { clearInterval(t); res(); }
    }), 100);
  }));
  await first.page.close();
  const second = await load(c, base, vp);
  await second.page.close();
  const offline = await load(c, base, vp, { offline: true });
  await offline.page.close();
  await c.close();
  for (const l of game.concat(mini)) await l.page.close().catch(() => {});
  return { game, mini, second, offline };
}

async function framesOf(browser, url, vp, { ready, during }) {
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, url, vp, { beforeLoad: hook(true) });
  try {
    await ready(game);
    return await during(game);
  } finally {
    game.checkConsole();
    await game.close();
    await context.close();
  }
}
// The frames recorded since t0: each one's time from its frame callback to glFinish, and
// the time from the frame before it to it (the rate the page keeps, the browser's drawing included).
const since = async (game, t0) => {
  const f = await game.evaluate(t => __fk.frames.filter(f => f[0] >= t), t0);
  const ms = f.map(x => x[1]);
  ms.intervals = f.slice(1).map((x, i) => x[0] - f[i][0]);
  return ms;
};
const now = game => game.evaluate(() => performance.now());

async function minimal(browser, vp, page, size) {
  return framesOf(browser, base + page + (size ? '?size=' + size : ''), vp, {
    ready: async g => { await g.waitFor(() => g.evaluate(() => __fk.frames.length > 30), 30, 'the page ' + page); },
    during: async g => {
      const t = await now(g);
      await g.evaluate(() => { __fk.counting = true; });
      await sleep(3000);
      const frames = await since(g, t);
      const reads = await g.evaluate(() => __fk.reads);
      return { frames, reads: reads / Math.max(1, frames.length) };
    },
  });
}

async function match(browser, vp) {
  return framesOf(browser, base + '?scene=2.ShootWall&seed=1', vp, {
    ready: async g => {
      await g.waitFor(async () => (await g.scene()) === '2.ShootWall' && !!(await g.point('PauseGame')), 60, 'the match');
      await sleep(1500);
    },
    during: async g => {
      const size = await g.evaluate(() => { const c = document.getElementById('canvas'); return c.width + 'x' + c.height; });
      let t = await now(g);
      await g.evaluate(() => { __fk.counting = true; });
      await sleep(3000);
      const firstTurn = await since(g, t);
      const reads = (await g.evaluate(() => __fk.reads)) / Math.max(1, firstTurn.length);
      const heap = await g.evaluate(() => Module.HEAP8.length);
      const S = await g.gameScale();
      await g.swipe([250 * S, 200 * S], [250 * S, 560 * S], 0.2);
      t = await now(g);
      await sleep(800);
      const all = await since(g, t);
      const flight = all.slice(2);
      flight.intervals = all.intervals.slice(2);
      return { size, firstTurn, flight, heap, reads };
    },
  });
}

function frameLine(what, frames, baseline) {
  const m = median(frames), iv = frames.intervals || [];
  return `${what}: callback to glFinish median ${m.toFixed(2)} ms, p95 ${pct(frames, 0.95).toFixed(2)} ms` +
    (baseline ? ` (${(m / Math.max(baseline.ms, 0.05)).toFixed(0)} x the minimal page's)` : '') +
    `; frame to frame median ${median(iv).toFixed(1)} ms, p95 ${pct(iv, 0.95).toFixed(1)} ms` +
    (baseline ? ` (${(median(iv) / baseline.interval).toFixed(2)} x)` : '') + `; ${frames.length} frames`;
}

(async () => {
  const browser = await launchBrowser('chromium');
  try {
    console.log(`web bench: ${await browser.version()}, SwiftShader WebGL 2, served from 127.0.0.1; ${runs} cold loads a page`);
    for (const vp of viewports) {
      const L = await loads(browser, vp);
      const m = await match(browser, vp);
      const mini = await minimal(browser, vp, 'minimal.html', m.size);
      const mm = { ms: median(mini.frames), interval: median(mini.frames.intervals) };
      const g0 = L.game[Math.floor(L.game.length / 2)];
      const firsts = L.game.map(l => l.firstMs), mfirsts = L.mini.map(l => l.firstMs);
      console.log(`\nviewport ${viewportName(vp)} (CSS px @ device pixel ratio): the game draws at ${m.size}`);
      console.log(`  download, cold (bytes received, compressed): game ${mb(g0.total)}, minimal page ${mb(L.mini[0].total)}`);
      for (const [f, n] of Object.entries(g0.files).sort((a, b) => b[1] - a[1])) console.log(`      ${f.padEnd(22)} ${(n / 1e3).toFixed(0).padStart(7)} kB`);
      console.log(`  download, second visit (the service worker keeps the game): ${mb(L.second.total)}` +
        (Object.keys(L.second.files).length ? ' (' + Object.keys(L.second.files).join(', ') + ')' : ''));
      console.log(`  navigation start to the end of the first frame, cold: game median ${median(firsts).toFixed(0)} ms` +
        ` (${Math.min(...firsts).toFixed(0)} to ${Math.max(...firsts).toFixed(0)}), first scene "${g0.scene}";` +
        ` minimal page median ${median(mfirsts).toFixed(0)} ms`);
      console.log(`      one cold load: runtime ready ${(g0.marks['fk-runtime-ready'] || 0).toFixed(0)} ms, main returned ` +
        `${(g0.marks['fk-main-returned'] || 0).toFixed(0)} ms, first frame ${g0.firstMs.toFixed(0)} ms`);
      console.log(`  the same, second visit: ${L.second.firstMs.toFixed(0)} ms; offline: ${L.offline.firstMs.toFixed(0)} ms`);
      console.log('  ' + frameLine(`minimal page at ${m.size}`, mini.frames));
      console.log('  ' + frameLine('match frame, first turn', m.firstTurn, mm));
      console.log('  ' + frameLine('match frame, ball in flight', m.flight, mm));
      console.log(`  GL reads (getParameter, isEnabled, getError) a frame: match ${m.reads.toFixed(1)}, minimal page ${mini.reads.toFixed(1)}`);
      if (vp.width === 540 && vp.height === 960 && vp.dpr === 1) {
        const ref = await minimal(browser, vp, 'minimal-imgui.html');
        console.log('  ' + frameLine('reference: SDL2 + Dear ImGui page at 540x960 (ImGui\'s GL back end)', ref.frames, mm) +
          `, ${ref.reads.toFixed(1)} GL reads a frame`);
      }
      console.log(`  wasm heap in the match (memory size): ${mb(m.heap)}`);
    }
  } finally {
    await browser.close();
  }
})().catch(e => { console.error('web bench: ' + (e && e.stack ? e.stack : e)); process.exit(1); });
