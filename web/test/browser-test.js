// Plays the web build as a phone player would, with touch events, in headless Chromium
// and in Firefox ESR (on the X display run.sh gives it): accept the privacy consent, go
// through the menu to the first level, kick with a finger swipe until a goal wins the
// level (the kick and the crowd heard on the way), reload the page and find the coins
// and the unlock still there.  Runs for each phone-sized viewport (CSS pixels and device
// pixel ratio); takes screenshots of the menu and the match, and a 1:1 crop of the HUD;
// fails on any console error or warning.  In Chromium also: the second visit served by
// the service worker without a download, the start offline, a full storage quota, the
// page without storage or WebGL, and every scene.
//
//   node browser-test.js --url http://127.0.0.1:PORT/ --out DIR [--browser chromium|firefox]...
//                        [--viewport WxH@DPR]... [--only PART,...] [--site DIR]
'use strict';
const path = require('path');
const fs = require('fs');
const { launchBrowser, GamePage, parseArgs, parseViewport, viewportName, sleep } = require('./game-page');

const args = parseArgs(process.argv.slice(2), { viewport: [], browser: [], only: '', site: '' });
// --only play,quota,private,scenes,nowebgl,update runs those parts alone (all by default);
// --site DIR (the build served at --url) lets the update part serve a changed copy of it.
const runs = part => !args.only || args.only.split(',').includes(part);
const browsers = args.browser.length ? args.browser : ['chromium', 'firefox'];
const VIEWPORTS = {
  chromium: ['390x844@3', '360x800@2', '540x960@1', '844x390@3'],
  firefox: ['390x844@3', '844x390@3'],
};
fs.mkdirSync(args.out, { recursive: true });

function check(cond, what) {
  if (!cond) throw new Error('check failed: ' + what);
  console.log('  ok: ' + what);
}

// Counts the GL calls that read state back, from the page's first script on; counting
// runs only between fkGlReads.start() and stop().
const GL_READS_HOOK = `(() => {
  const c = window.fkGlReads = { on: false, counts: {}, frames: 0,
    start() { this.on = true; this.counts = {}; this.frames = 0; },
    stop() { this.on = false; return { counts: this.counts, frames: this.frames }; } };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = f => raf(t => { if (c.on) ++c.frames; f(t); });
  const names = ['getParameter', 'isEnabled', 'getError', 'getIntegerv', 'getFramebufferAttachmentParameter',
    'getBufferParameter', 'getTexParameter', 'getRenderbufferParameter', 'getShaderParameter', 'getProgramParameter',
    'getVertexAttrib', 'getUniform', 'getIndexedParameter', 'checkFramebufferStatus', 'readPixels', 'getSyncParameter',
    'getQueryParameter', 'getActiveUniform', 'getActiveAttrib'];
  for (const C of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
    if (!C) continue;
    for (const n of names) {
      const f = C.prototype[n];
      if (typeof f !== 'function') continue;
      C.prototype[n] = function () { if (c.on) c.counts[n] = (c.counts[n] || 0) + 1; return f.apply(this, arguments); };
    }
  }
})();`;
const STALLING = ['getParameter', 'isEnabled', 'getError'];

// The size the page gives the game: the 9:16 scene fitted to the viewport held upright,
// in device pixels (see screenSize in web/index.html, whose cap these viewports are under).
function expectedScreen(vp) {
  const a = Math.min(vp.width, vp.height), b = Math.max(vp.width, vp.height);
  const s = Math.min(a / 540, b / 960) * vp.dpr;
  return [Math.round(540 * s), Math.round(960 * s)];
}

// The canvas's backing store against the device pixels it is shown on.
async function canvasPixels(game) {
  return game.evaluate(() => {
    const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, shownW: r.width * devicePixelRatio, shownH: r.height * devicePixelRatio };
  });
}

// The page's notices lie inside the screen and clear of its controls and, where there is
// room beside the scene, of the scene.
async function noticesClear(game, what) {
  const r = await game.evaluate(() => {
    const box = id => { const e = document.getElementById(id); const s = getComputedStyle(e);
      if (s.display === 'none') return null; const b = e.getBoundingClientRect();
      return { l: b.left, t: b.top, r: b.right, b: b.bottom, sw: e.scrollWidth, cw: e.clientWidth }; };
    return { vw: innerWidth, vh: innerHeight, notice: box('notice'), turn: box('turn'), fs: box('fullscreen'),
             canvas: box('canvas') };
  });
  const inside = b => !b || (b.l >= 0 && b.t >= 0 && b.r <= r.vw + 0.5 && b.b <= r.vh + 0.5 && b.sw <= b.cw + 1);
  const overlap = (a, b) => a && b && a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
  check(inside(r.notice) && inside(r.turn), `${what}: the notices lie whole inside the screen`);
  check(!overlap(r.notice, r.fs) && !overlap(r.turn, r.fs), `${what}: no notice lies under the full-screen control`);
  if (r.turn && r.canvas) {
    const roomBeside = (r.canvas.l >= 120) || (r.canvas.t >= 56);
    check(!roomBeside || !overlap(r.turn, r.canvas), `${what}: the "turn your phone" hint covers nothing of the scene`);
  }
}

// Every control a finger can press now is at least 44x44 CSS px (a thumb), on a screen
// held the right way (the other way the page shows the scene smaller and asks to turn it).
async function thumbSized(game, what) {
  const controls = JSON.parse((await game.dump('controls')) || '[]');
  const cssPerGame = await game.evaluate(() => { const c = document.getElementById('canvas');
    return c.getBoundingClientRect().width / c.width; });
  const small = controls.map(c => ({ name: c.name, w: c.w * cssPerGame, h: c.h * cssPerGame }))
    .filter(c => c.w < 44 - 0.5 || c.h < 44 - 0.5);
  const line = `${what}: ${controls.length} controls, ` + (small.length ? 'under 44x44 CSS px: ' +
    small.map(c => `${c.name} ${c.w.toFixed(0)}x${c.h.toFixed(0)}`).join(', ') : 'all at least 44x44 CSS px');
  check(small.length === 0, line);
}

async function play(browser, vp) {
  const tag = viewportName(vp);
  console.log(`${browser.fkKind} ${tag}`);
  // A fresh profile part per viewport: its own IndexedDB and service worker, as a new phone.
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, args.url, vp, { beforeLoad: GL_READS_HOOK });
  const chromium = browser.fkKind === 'chromium';
  try {
    await game.waitFor(() => game.scene() === 'Splash' || game.point('OnAcceptButton'), 30, 'the splash');
    check(await game.evaluate(() => Module.fkStorage) === 'idb', 'saved progress is kept in IndexedDB');
    check((await game.dump('persistent')) === 'true', 'the progress database is open');
    // The short effects come packed (nine of them); the long clips ship as ADPCM, unpacked.
    check((await game.evaluate(() => Module.fkSoundsUnpacked)) >= 9, 'the packed sounds were unpacked before the game started');

    const px = await canvasPixels(game);
    const want = expectedScreen(vp);
    check(Math.min(px.w, px.h) === want[0] && Math.max(px.w, px.h) === want[1],
      `the game draws at ${px.w}x${px.h}, the device pixels of the scene held upright (${want.join('x')})`);
    const S = await game.gameScale();
    if (vp.width < vp.height) await thumbSized(game, 'the consent');

    // The primary pointer: a finger at a known place reads back in game pixels, origin bottom-left.
    const at = (x, y) => [x * S, y * S]; // places on the 540x960 reference screen
    await game.touch('touchStart', [at(100, 200)]);
    await game.frames(3);
    let input = JSON.parse(await game.dump('input'));
    check(Math.abs(input.x - 100 * S) <= 2 * S && Math.abs(input.y - 200 * S) <= 2 * S && input.held,
      `a finger at game pixel (${100 * S}, ${200 * S}) reads (${input.x.toFixed(1)}, ${input.y.toFixed(1)}), held`);
    await game.touch('touchStart', [at(100, 200), at(400, 700)]);
    await game.frames(3);
    input = JSON.parse(await game.dump('input'));
    check(input.touches === 2, `two fingers down make a touch count of ${input.touches}`);
    await game.touch('touchEnd', [at(100, 200)]);
    await game.touch('touchEnd', []);
    await game.frames(3);
    input = JSON.parse(await game.dump('input'));
    check(input.touches === 0 && !input.held, 'all fingers up release the pointer');
    if (chromium) {
      // A touch the browser takes away (a system gesture) ends it too, without a word in the console.
      await game.touch('touchStart', [at(120, 220)]);
      await game.frames(2);
      await game.cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
      await game.frames(3);
      input = JSON.parse(await game.dump('input'));
      check(input.touches === 0 && !input.held, 'a cancelled touch releases the pointer');
    }
    // The mouse of a desktop browser is the pointer too.
    const [m] = await game.toPage([at(60, 120)]); // an empty corner of the consent screen
    await game.page.mouse.move(m.x, m.y);
    await game.page.mouse.down();
    await game.frames(3);
    input = JSON.parse(await game.dump('input'));
    await game.page.mouse.up();
    await game.frames(3);
    const released = JSON.parse(await game.dump('input'));
    check(input.held && Math.abs(input.x - 60 * S) <= 2 * S && Math.abs(input.y - 120 * S) <= 2 * S && !released.held,
      `the mouse presses at (${input.x.toFixed(1)}, ${input.y.toFixed(1)}) and releases`);
    const scroll = await game.evaluate(() => [window.scrollX, window.scrollY, document.scrollingElement.scrollTop]);
    check(scroll.every(v => v === 0), 'the page did not scroll');

    check((await game.logCount('Renderer: frames drawn straight into the window')) === 1 &&
      (await game.logCount('off-screen and copied in')) === 0, 'frames are drawn straight into the canvas');
    await game.tapUntil('OnAcceptButton', async () => (await game.scene()) === 'MainMenu', 40, 'the consent is accepted');
    await game.waitFor(() => game.evaluate(() => Module.fkAudioState() === 'running'), 10, 'sound after the first touches');
    console.log('  ok: sound plays after the first touch');
    await game.tapUntil('VehicleSelection_State', async () => !!(await game.point('SelectVehicle')), 40, 'Play opens the players');
    await game.tapUntil('SelectVehicle', async () => !!(await game.point('SelectMode:0')), 40, 'a player is chosen');
    await game.tapUntil('SelectMode:0', async () => !!(await game.point('SelectLevels:0')), 60, 'Free Kick opens its levels');
    await game.frames(5);
    const turn = await game.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    check(turn === (vp.width < vp.height), 'the landscape menu on an upright phone asks to turn it');
    await game.evaluate(() => Module.fkNotice('A notice long enough to need two lines on a phone held upright, with some words more'));
    await noticesClear(game, 'menu');
    if (vp.width > vp.height) await thumbSized(game, 'the levels menu');
    await game.screenshot(path.join(args.out, `${browser.fkKind}-menu-${tag}.png`));
    await game.tapUntil('SelectLevels:0', async () => (await game.scene()) === '2.ShootWall', 60, 'level 1 starts');
    await game.waitFor(async () => !!(await game.point('PauseGame')), 30, 'the match is ready');
    check(await game.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'none') === (vp.width < vp.height),
      'the portrait match on an upright phone needs no turning');
    await noticesClear(game, 'match');
    if (vp.width < vp.height) await thumbSized(game, 'the match');
    if (vp.width < vp.height) {
      const shown = await canvasPixels(game);
      check(Math.abs(shown.shownW - shown.w) <= 2 && Math.abs(shown.shownH - shown.h) <= 2,
        `the match is shown at its own pixels (${shown.w}x${shown.h} on ${shown.shownW.toFixed(0)}x${shown.shownH.toFixed(0)} device pixels)`);
    }
    // The page going to the background pauses the game (its sound goes quiet) and back.
    const hide = h => game.evaluate(hidden => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, h);
    await hide(true);
    await hide(false);
    check((await game.logCount('Pause : True')) === 1 && (await game.logCount('Pause : False')) === 1,
      'hiding the page pauses the game, showing it resumes');
    const ads = await game.dump('ads');
    check(/"loaded":true/.test(ads), 'the sandbox ad network filled a request and its events reached the game');
    await sleep(1500);
    await game.screenshot(path.join(args.out, `${browser.fkKind}-match-${tag}.png`));
    if (vp.dpr >= 2) {
      // The HUD's top left (goals and level) at the device's pixels, to compare with the page's own text.
      const r = await game.evaluate(() => { const b = document.getElementById('canvas').getBoundingClientRect();
        return { x: b.left, y: b.top, width: Math.min(b.width, 200), height: 70 }; });
      await game.page.screenshot({ path: path.join(args.out, `${browser.fkKind}-hud-${tag}.png`), clip: r });
    }

    // The frame reads no GL state back: counted over a second of the match at rest and the
    // first kick's flight (below).
    await game.evaluate(() => fkGlReads.start());
    await sleep(1000);

    // Kicks: an upward finger swipe from the ball, a little to one side then the other,
    // until a goal is decided and the level won.  The first kick is heard, over the crowd.
    const xs = [250, 235, 265, 220, 280, 250, 240, 260, 230, 270];
    let won = false;
    for (let i = 0; i < xs.length && !won; ++i) {
      await game.waitFor(async () => !!(await game.point('PauseGame')), 20, 'the next turn');
      const before = await game.logCount('GOallllllllllllllllllllll');
      if (i === 0) await game.listen();
      await game.swipe(at(xs[i], 200), at(xs[i], 560), 0.2);
      if (i === 0) {
        await sleep(1000);
        const heard = await game.heard();
        check(heard.includes('Sound/shoot') && heard.includes('Sound/BG_crowd'),
          `the kick and the crowd are playing in the browser's audio (heard: ${heard.join(', ') || 'nothing'})`);
        const reads = await game.evaluate(() => fkGlReads.stop());
        const stalling = STALLING.reduce((n, k) => n + (reads.counts[k] || 0), 0);
        check(stalling === 0 && reads.frames > 0, `no getParameter, isEnabled or getError in ${reads.frames} match frames` +
          ' (at rest and the ball in flight)' + (Object.keys(reads.counts).length ? '; GL reads: ' +
          Object.entries(reads.counts).map(([k, v]) => `${k} ${(v / reads.frames).toFixed(1)}/frame`).join(', ') : ''));
      }
      for (let t = 0; t < 60 && !won; ++t) {
        await sleep(200);
        const prefs = JSON.parse(await game.dump('prefs'));
        won = prefs.Coins === 500;
        if (!won && t > 25 && (await game.logCount('GOallllllllllllllllllllll')) === before) break; // missed
      }
      console.log(`  kick ${i + 1} at x=${xs[i]}: ${won ? 'goal, level won' : 'no win yet'}`);
    }
    check(won, 'a finger swipe scored and won the level (500 coins)');
    check((await game.logCount('GOallllllllllllllllllllll')) >= 1, 'the goal was decided');
    await game.tapUntil('NextGame', async () => JSON.parse(await game.dump('prefs')).FreeKickUnlock === 1, 40,
      'the next level is unlocked');
    await game.waitFor(() => game.evaluate(() => Module.fkPersisted()), 20, 'the progress is written to IndexedDB');

    // The full-screen control, tapped with a finger.
    const fsAt = await game.evaluate(() => {
      const r = document.getElementById('fullscreen').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height };
    });
    check(fsAt.w >= 44 && fsAt.h >= 44, `the full-screen control is ${fsAt.w}x${fsAt.h} CSS px (44x44 at least)`);
    await game.touchAt('touchStart', [fsAt]);
    await game.touchAt('touchEnd', []);
    await game.waitFor(() => game.evaluate(() => !!document.fullscreenElement &&
      getComputedStyle(document.getElementById('fullscreen')).display === 'none'), 10, 'full screen');
    console.log('  ok: a tap on the full-screen control fills the screen and the control goes');
    if (!chromium) await game.evaluate(() => document.exitFullscreen());

    // The next visit: the service worker has the game, so nothing comes over the network.
    let bytes = null;
    if (chromium) {
      await game.waitFor(() => game.evaluate(() => navigator.serviceWorker.ready.then(r => !!r.active && r.active.state === 'activated')),
        30, 'the service worker to keep the game');
      // (A test's profile part is a private one, which never installs apps: that one reason is the browser's.)
      const installabilityErrors = (await game.cdp.send('Page.getInstallabilityErrors')).installabilityErrors
        .filter(e => e.errorId !== 'in-incognito');
      check(installabilityErrors.length === 0, 'the page installs as an app (manifest, icons, service worker)' +
        (installabilityErrors.length ? ': ' + installabilityErrors.map(e => e.errorId).join(', ') : ''));
      const got = new Map();
      await game.cdp.send('Network.enable');
      game.cdp.on('Network.responseReceived', e => got.set(e.requestId, e.response));
      game.cdp.on('Network.loadingFinished', e => { if (got.has(e.requestId)) got.get(e.requestId).bytes = e.encodedDataLength; });
      await game.reload();
      await game.waitFor(async () => !!(await game.scene()), 30, 'the game after the reload');
      await sleep(500);
      bytes = [...got.values()].filter(r => !r.fromServiceWorker && r.status !== 304 && !/^data:/.test(r.url))
        .map(r => `${r.url.replace(/.*\//, '') || 'index.html'} (${r.bytes || 0} B)`);
      check(bytes.length === 0, `the second visit downloads nothing (${got.size} files, all from the service worker or unchanged)` +
        (bytes.length ? ': ' + bytes.join(', ') : ''));
    } else {
      await game.reload();
      await game.waitFor(async () => !!(await game.scene()), 30, 'the game after the reload');
    }
    const after = JSON.parse(await game.dump('prefs'));
    check(after.Coins === 500 && after.FreeKickUnlock === 1 && after.SplashCount === 1,
      `after the reload: ${after.Coins} coins, unlock ${after.FreeKickUnlock}, consent ${after.SplashCount}`);
    // Every resource arrived: shipped or unpacked.
    const missing = await game.evaluate(() => Module.fkLog.filter(l =>
      /Audio: cannot load clip|Texture not found|cannot decode|no TrueType font|Sound .* could not be unpacked/.test(l)));
    check(missing.length === 0, 'every sound, texture and the font were found' + (missing.length ? ': ' + missing.join('; ') : ''));

    if (chromium) {
      // Without a network the game starts from what the service worker kept, progress and all.
      await game.page.setOfflineMode(true);
      await game.reload();
      await game.waitFor(async () => !!(await game.scene()), 30, 'the game offline');
      const off = JSON.parse(await game.dump('prefs'));
      check(off.Coins === 500 && (await game.scene()) !== '', `offline the game starts, with its ${off.Coins} coins`);
      await game.page.setOfflineMode(false);
    }
    game.checkConsole();
  } finally {
    await game.close();
    await context.close();
  }
}

// The browser's storage quota runs out: the player is told once and plays on; once there
// is room again the progress is saved again, without a reload.
async function fullQuota(browser, vp) {
  console.log(`${browser.fkKind} with the storage quota full`);
  // The browser's own profile part (the quota is set there), not yet used by any test.
  const context = browser.defaultBrowserContext();
  const origin = new URL(args.url).origin;
  const page0 = await context.newPage(); // a page to set the origin's quota from
  const cdp = await page0.target().createCDPSession();
  await page0.goto(args.url + 'manifest.webmanifest'); // the origin's storage is there to set
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 2048 });
  const game = await GamePage.open(context, args.url, vp);
  try {
    await game.waitFor(async () => !!(await game.point('OnAcceptButton')), 30, 'the splash');
    // The browser counts the space in use a little after the writes: the first copies may fit.
    const failing = () => game.evaluate(() => Module.fkSaveFailing());
    check((await game.logCount('Renderer: frames drawn straight into the window')) === 1 &&
      (await game.logCount('off-screen and copied in')) === 0, 'frames are drawn straight into the canvas');
    await game.tapUntil('OnAcceptButton', async () => (await game.scene()) === 'MainMenu', 40, 'the consent is accepted');
    await game.waitFor(failing, 20, 'copies to IndexedDB to fail with the quota full');
    const told = await game.evaluate(() => document.getElementById('notice').textContent);
    check(/cannot be saved/.test(told), `the player is told: "${told}"`);
    await game.evaluate(() => { document.getElementById('notice').style.display = 'none'; });
    check((await game.scene()) === 'MainMenu', 'the game plays on');
    await sleep(6000); // past one retry
    check(await game.evaluate(() => getComputedStyle(document.getElementById('notice')).display === 'none'),
      'a second failed save is not told again');
    check(JSON.parse(await game.dump('prefs')).SplashCount === 1, 'the consent is kept for this visit');
    await cdp.send('Storage.overrideQuotaForOrigin', { origin }); // the quota as the browser gives it
    await game.waitFor(() => game.evaluate(() => Module.fkPersisted()), 20, 'the progress to be saved again');
    console.log('  ok: with room again the progress is saved, without a new write');
    await game.reload();
    await game.waitFor(async () => !!(await game.scene()), 30, 'the game after the reload');
    check(JSON.parse(await game.dump('prefs')).SplashCount === 1, 'after the reload the consent is still given');
    game.checkConsole();
  } finally {
    await game.close();
    await page0.close();
  }
}

// A new build served to a browser that has the game: the service worker fetches it in the
// background, and the next start runs it; the old build's copy goes.
async function update(browser, vp) {
  console.log(`${browser.fkKind} a new build`);
  const { execFileSync, spawn } = require('child_process');
  const os = require('os');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'fk-update-'));
  const site = path.join(tmp, 'site');
  execFileSync('cp', ['-a', args.site, site]);
  const portFile = path.join(tmp, 'port');
  const server = spawn('python3', [path.join(__dirname, '..', 'serve.py'), '--dir', site, '--port', '0', '--port-file', portFile],
                       { stdio: 'ignore' });
  const context = await browser.createBrowserContext();
  try {
    for (let i = 0; i < 100 && !fs.existsSync(portFile); ++i) await sleep(50);
    const url = `http://127.0.0.1:${fs.readFileSync(portFile, 'utf8')}/`;
    const game = await GamePage.open(context, url, vp);
    const marked = () => game.evaluate(() => document.documentElement.outerHTML.includes('fk-second-build'));
    await game.waitFor(() => game.evaluate(() => navigator.serviceWorker.ready.then(r => !!r.active && r.active.state === 'activated')),
      30, 'the service worker to keep the game');
    const before = await game.evaluate(() => caches.keys());
    // The second build: the page changed, and the worker's list with it (as web/build.sh writes it).
    const index = path.join(site, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<!-- fk-second-build --></body>'));
    fs.rmSync(index + '.gz', { force: true });
    const sw = path.join(site, 'sw.js');
    const hash = require('crypto').createHash('sha256').update(fs.readFileSync(index)).digest('hex').slice(0, 16);
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/("index\.html": ")[0-9a-f]+/, `$1${hash}`));
    fs.rmSync(sw + '.gz', { force: true });
    await game.reload();
    await game.waitFor(async () => !!(await game.scene()), 30, 'the game after the new build');
    check(!(await marked()), 'the start after the new build is served runs the kept one (no wait for the network)');
    await game.waitFor(() => game.evaluate(b => caches.keys().then(k => k.length === 1 && k[0] !== b[0]), before), 30,
      'the new build to be kept and the old one dropped');
    await game.reload();
    await game.waitFor(async () => !!(await game.scene()), 30, 'the game at the next start');
    check(await marked(), 'the next start runs the new build');
    game.checkConsole();
    await game.close();
  } finally {
    await context.close();
    server.kill();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

// A browser that keeps no storage (private browsing): the game plays with its progress
// in memory and says so once.
async function privateMode(browser, vp) {
  console.log(`${browser.fkKind} without storage`);
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, args.url, vp, {
    beforeLoad: () => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
    },
  });
  try {
    await game.waitFor(async () => !!(await game.scene()), 30, 'the game');
    check(await game.evaluate(() => Module.fkStorage) === 'memory', 'progress is kept in memory');
    check((await game.dump('persistent')) === 'false', 'the game knows nothing is saved');
    const shown = await game.evaluate(() => {
      const n = document.getElementById('notice');
      return getComputedStyle(n).display !== 'none' ? n.textContent : '';
    });
    check(/progress/i.test(shown), `the player is told: "${shown}"`);
    await game.tapUntil('OnAcceptButton', async () => (await game.scene()) === 'MainMenu', 40, 'the game plays on');
    check(JSON.parse(await game.dump('prefs')).SplashCount === 1, 'progress is kept for this visit');
    game.errors = game.errors.filter(e => !/refused|SecurityError|keeps no storage/.test(e)); // the refusal itself
    game.checkConsole();
  } finally {
    await game.close();
    await context.close();
  }
}

// Every scene starts and draws in the page (the match scenes are played above).
async function sceneTour(browser, vp) {
  console.log(`${browser.fkKind} every scene`);
  const context = await browser.createBrowserContext();
  try {
    for (const scene of ['Duel', 'Keeper', 'Demo']) {
      const game = await GamePage.open(context, args.url + '?scene=' + scene, vp);
      try {
        await game.waitFor(async () => (await game.scene()) === scene, 30, 'scene ' + scene);
        await sleep(1500);
        const n = await game.evaluate(() => Module.fkLog.length);
        check(n > 0 && (await game.scene()) === scene, `${scene} runs`);
        if (scene === 'Demo') await game.screenshot(path.join(args.out, `${browser.fkKind}-demo-${viewportName(vp)}.png`));
        game.checkConsole();
      } finally {
        await game.close();
      }
    }
  } finally {
    await context.close();
  }
}

// A browser without WebGL 2: the page says so, keeps saying so, and stays responsive.
async function withoutWebGL(vp) {
  console.log('chromium without WebGL');
  const browser = await launchBrowser('chromium', ['--disable-3d-apis']);
  try {
    const game = await GamePage.open(await browser.createBrowserContext(), args.url, vp);
    const says = () => game.evaluate(() => /WebGL 2/.test(document.getElementById('notice').textContent) &&
      getComputedStyle(document.getElementById('notice')).display !== 'none');
    await game.waitFor(says, 30, 'the page to say WebGL 2 is missing');
    await sleep(7000);
    check(await says(), 'the page says it needs WebGL 2, and still does after 7 s');
    check(await game.evaluate(() => 1 + 1) === 2, 'the page stays responsive');
  } finally {
    await browser.close();
  }
}

(async () => {
  let failed = false;
  for (const kind of browsers) {
    let browser = null;
    try {
      browser = await launchBrowser(kind);
      console.log(`${kind}: ${await browser.version()}`);
      const vps = (args.viewport.length ? args.viewport : VIEWPORTS[kind]).map(parseViewport);
      if (runs('play')) for (const vp of vps) await play(browser, vp);
      if (kind === 'chromium') {
        if (runs('quota')) await fullQuota(browser, vps[0]);
        if (runs('private')) await privateMode(browser, vps[0]);
        if (runs('scenes')) await sceneTour(browser, vps[0]);
        if (runs('update') && args.site) await update(browser, vps[0]);
        await browser.close();
        browser = null;
        if (runs('nowebgl')) await withoutWebGL(vps[0]);
      }
    } catch (e) {
      console.error(`browser test (${kind}): ` + (e && e.stack ? e.stack : e));
      failed = true;
    } finally {
      if (browser) await browser.close();
    }
  }
  console.log(failed ? 'browser test: FAILED' : 'browser test: passed');
  process.exit(failed ? 1 : 0);
})();
