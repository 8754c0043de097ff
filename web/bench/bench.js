// The web version's budgets, measured in headless Chromium (SwiftShader WebGL 2) against
// the page served from 127.0.0.1, side by side with a minimal page in the same browser.
//   node bench.js --url http://127.0.0.1:PORT/ [--runs N]
'use strict';
const { launchBrowser, GamePage, parseArgs, sleep } = require('../test/game-page');

const args = parseArgs(process.argv.slice(2), { runs: '5' });
const runs = Math.max(1, Number(args.runs));
const base = args.url.replace(/\/?$/, '/');
const VP = { width: 540, height: 960 };

// Installed before the page's own scripts: records the first frame and, when asked, every frame.
function hook(perFrame) {
  return `window.__fk = { frames: [] };
    window.fkBench = function (M) {
      M.fkFirstFrame = function (scene) { __fk.first = performance.now(); __fk.firstScene = scene; };
      ${perFrame ? 'M.fkFrame = function (ms, scene) { __fk.frames.push([performance.now(), ms, scene]); };' : ''}
    };`;
}
const median = a => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };
const mb = b => (b / 1048576).toFixed(2) + ' MB';

async function coldLoad(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  const urls = new Map(), bytes = new Map();
  cdp.on('Network.responseReceived', e => urls.set(e.requestId, e.response.url));
  cdp.on('Network.loadingFinished', e => bytes.set(e.requestId, e.encodedDataLength));
  await page.emulate({ viewport: Object.assign({ isMobile: true, hasTouch: true, deviceScaleFactor: 1 }, VP),
                       userAgent: 'Mozilla/5.0 (Linux; Android 13) Mobile' });
  await page.evaluateOnNewDocument(hook(false));
  await page.goto(base, { waitUntil: 'load', timeout: 60000 });
  const end = Date.now() + 30000;
  let r;
  while (!(r = await page.evaluate(() => __fk.first !== undefined && [__fk.first, __fk.firstScene]))) {
    if (Date.now() > end) throw new Error('no first frame within 30 s');
    await sleep(20);
  }
  await sleep(300);
  const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map(m => [m.name, m.startTime])));
  const res = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('resource').map(e => [e.name.replace(/.*\//, ''), e.responseEnd])));
  const files = {};
  for (const [id, n] of bytes) {
    const name = (urls.get(id) || '?').replace(base, '').replace(/\?.*/, '') || 'index.html';
    files[name] = (files[name] || 0) + n;
  }
  await context.close();
  return { firstMs: r[0], scene: r[1], files, marks, res };
}

async function framesOf(browser, url, { ready, during }) {
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, url, VP, { beforeLoad: hook(true) });
  try {
    await ready(game);
    return await during(game);
  } finally {
    game.checkConsole();
    await game.close();
    await context.close();
  }
}
const since = (game, t0) => game.evaluate(t => __fk.frames.filter(f => f[0] >= t).map(f => f[1]), t0);
const now = game => game.evaluate(() => performance.now());

async function minimal(browser) {
  return framesOf(browser, base + 'minimal.html', {
    ready: async g => { await g.waitFor(() => g.evaluate(() => __fk.frames.length > 30), 30, 'the minimal page'); },
    during: async g => { const t = await now(g); await sleep(3000); return since(g, t); },
  });
}

async function match(browser) {
  return framesOf(browser, base + '?scene=2.ShootWall&seed=1', {
    ready: async g => {
      await g.waitFor(async () => (await g.scene()) === '2.ShootWall' && !!(await g.point('PauseGame')), 60, 'the match');
      await sleep(1500);
    },
    during: async g => {
      let t = await now(g);
      await sleep(3000);
      const firstTurn = await since(g, t);
      const heap = await g.evaluate(() => Module.HEAP8.length);
      const ballY = async () => {
        const s = JSON.parse(await g.dump('scene'));
        const b = s.objects.find(o => /^ball$/i.test(o.name) || o.name === 'Ball');
        return b ? b.position : null;
      };
      const before = await ballY();
      await g.swipe([250, 200], [250, 560], 0.2);
      t = await now(g);
      await sleep(150);
      const moving = await ballY();
      await sleep(650);
      const flight = (await since(g, t)).slice(2);
      return { firstTurn, flight, heap, before, moving };
    },
  });
}

(async () => {
  const browser = await launchBrowser();
  try {
    const loads = [];
    for (let i = 0; i < runs; ++i) loads.push(await coldLoad(browser));
    const mini1 = await minimal(browser);
    const m = await match(browser);
    const mini2 = await minimal(browser);
    const mini = mini1.concat(mini2);

    const files = loads[0].files;
    const total = Object.values(files).reduce((a, b) => a + b, 0);
    const firsts = loads.map(l => l.firstMs);
    const ver = await (async () => {
      const v = await browser.version();
      return v;
    })();
    const mm = median(mini), ft = median(m.firstTurn), fl = median(m.flight);
    console.log(`web bench: ${ver}, SwiftShader WebGL 2, ${VP.width}x${VP.height} viewport, served from 127.0.0.1`);
    console.log(`  download, compressed (bytes received in one cold load): ${mb(total)}  (budget < 6 MB)`);
    for (const [f, n] of Object.entries(files).sort((a, b) => b[1] - a[1])) console.log(`      ${f.padEnd(22)} ${(n / 1024).toFixed(0).padStart(7)} KB`);
    console.log(`  load to the first splash frame (navigation start to the end of the first frame, cold, ${runs} loads):` +
                ` median ${median(firsts).toFixed(0)} ms, ${Math.min(...firsts).toFixed(0)} to ${Math.max(...firsts).toFixed(0)} ms` +
                `, first scene "${loads[0].scene}"  (budget < 3000 ms)`);
    const l0 = loads[Math.floor(loads.length / 2)];
    console.log(`      one load: wasm received ${(l0.res['freekick.wasm'] || 0).toFixed(0)} ms, data ${(l0.res['freekick.data'] || 0).toFixed(0)} ms,` +
                ` generated resources ${(l0.marks['fk-generated'] || 0).toFixed(0)} ms, runtime ready ${(l0.marks['fk-runtime-ready'] || 0).toFixed(0)} ms,` +
                ` main returned ${(l0.marks['fk-main-returned'] || 0).toFixed(0)} ms, first frame ${l0.firstMs.toFixed(0)} ms`);
    console.log(`  frame time (frame callback to glFinish), minimal page (WebGL 2 clear + one ImGui window): median ${mm.toFixed(2)} ms,` +
                ` p95 ${pct(mini, 0.95).toFixed(2)} ms, ${mini.length} frames`);
    console.log(`  match frame, first turn: median ${ft.toFixed(2)} ms, p95 ${pct(m.firstTurn, 0.95).toFixed(2)} ms,` +
                ` ${m.firstTurn.length} frames = ${(ft / mm).toFixed(2)} x minimal  (budget < 2 x)`);
    console.log(`  match frame, ball in flight: median ${fl.toFixed(2)} ms, p95 ${pct(m.flight, 0.95).toFixed(2)} ms,` +
                ` ${m.flight.length} frames = ${(fl / mm).toFixed(2)} x minimal  (budget < 2 x)` +
                (m.before && m.moving ? `; ball from z=${m.before[2].toFixed(2)} to z=${m.moving[2].toFixed(2)} 0.15 s after the swipe` : ''));
    console.log(`  wasm heap in the match (memory size): ${mb(m.heap)}  (budget < 96 MB)`);
  } finally {
    await browser.close();
  }
})().catch(e => { console.error('web bench: ' + (e && e.stack ? e.stack : e)); process.exit(1); });
