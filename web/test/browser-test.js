// Plays the web build in headless Chromium with touch events, as a phone player
// would: accept the privacy consent, go through the menu to the first level, kick
// with a finger swipe until a goal wins the level, reload the page and find the
// coins and the unlock still there.  Runs for each phone-sized viewport; takes a
// screenshot of the menu and of the match; fails on any console error.
//
//   node browser-test.js --url http://127.0.0.1:PORT/ --out DIR [--viewport 540x960 ...]
'use strict';
const path = require('path');
const fs = require('fs');
const { launchBrowser, GamePage, parseArgs, sleep } = require('./game-page');

const args = parseArgs(process.argv.slice(2), { viewport: [] });
const viewports = (args.viewport.length ? args.viewport : ['540x960', '390x844']).map(v => {
  const [w, h] = v.split('x').map(Number);
  return { width: w, height: h };
});
fs.mkdirSync(args.out, { recursive: true });

function check(cond, what) {
  if (!cond) throw new Error('check failed: ' + what);
  console.log('  ok: ' + what);
}

async function play(browser, vp) {
  const tag = `${vp.width}x${vp.height}`;
  console.log(`viewport ${tag}`);
  // A fresh profile part per viewport: its own IndexedDB, as a new phone.
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, args.url, vp);
  try {
    await game.waitFor(() => game.scene() === 'Splash' || game.point('OnAcceptButton'), 30, 'the splash');
    check(await game.evaluate(() => Module.fkStorage) === 'idb', 'saved progress is kept in IndexedDB');
    check((await game.dump('persistent')) === 'true', 'the progress database is open');

    // The primary pointer: a finger at a known place reads back in game pixels, origin bottom-left.
    await game.touch('touchStart', [[100, 200]]);
    await game.frames(3);
    let input = JSON.parse(await game.dump('input'));
    check(Math.abs(input.x - 100) <= 2 && Math.abs(input.y - 200) <= 2 && input.held,
      `a finger at game pixel (100, 200) reads (${input.x.toFixed(1)}, ${input.y.toFixed(1)}), held`);
    await game.touch('touchStart', [[100, 200], [400, 700]]);
    await game.frames(3);
    input = JSON.parse(await game.dump('input'));
    check(input.touches === 2, `two fingers down make a touch count of ${input.touches}`);
    await game.touch('touchEnd', [[100, 200]]);
    await game.touch('touchEnd', []);
    await game.frames(3);
    input = JSON.parse(await game.dump('input'));
    check(input.touches === 0 && !input.held, 'all fingers up release the pointer');
    // The mouse of a desktop browser is the pointer too.
    const [m] = await game.toPage([[60, 120]]); // an empty corner of the consent screen
    await game.page.mouse.move(m.x, m.y);
    await game.page.mouse.down();
    await game.frames(3);
    input = JSON.parse(await game.dump('input'));
    await game.page.mouse.up();
    await game.frames(3);
    const released = JSON.parse(await game.dump('input'));
    check(input.held && Math.abs(input.x - 60) <= 2 && Math.abs(input.y - 120) <= 2 && !released.held,
      `the mouse presses at (${input.x.toFixed(1)}, ${input.y.toFixed(1)}) and releases`);
    const scroll = await game.evaluate(() => [window.scrollX, window.scrollY, document.scrollingElement.scrollTop]);
    check(scroll.every(v => v === 0), 'the page did not scroll');

    await game.tapUntil('OnAcceptButton', async () => (await game.scene()) === 'MainMenu', 40, 'the consent is accepted');
    await game.waitFor(() => game.evaluate(() => Module.fkAudioState() === 'running'), 10, 'sound after the first touches');
    console.log('  ok: sound plays after the first touch');
    await game.tapUntil('VehicleSelection_State', async () => !!(await game.point('SelectVehicle')), 40, 'Play opens the players');
    await game.tapUntil('SelectVehicle', async () => !!(await game.point('SelectMode:0')), 40, 'a player is chosen');
    await game.tapUntil('SelectMode:0', async () => !!(await game.point('SelectLevels:0')), 60, 'Free Kick opens its levels');
    await game.frames(5);
    const turn = await game.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    check(turn === (vp.width < vp.height), 'the landscape menu on an upright phone asks to turn it');
    await game.screenshot(path.join(args.out, `menu-${tag}.png`));
    await game.tapUntil('SelectLevels:0', async () => (await game.scene()) === '2.ShootWall', 60, 'level 1 starts');
    await game.waitFor(async () => !!(await game.point('PauseGame')), 30, 'the match is ready');
    check(await game.evaluate(() => getComputedStyle(document.getElementById('turn')).display === 'none') === (vp.width < vp.height),
      'the portrait match on an upright phone needs no turning');
    // The page going to the background pauses the game (its sound goes quiet) and back.
    const hide = h => game.evaluate(hidden => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event('visibilitychange'));
    }, h);
    await hide(true);
    await hide(false);
    check((await game.logCount('Pause : True')) === 1 && (await game.logCount('Pause : False')) === 1,
      'hiding the page pauses the game, showing it resumes');
    const ads = await game.dump('ads');
    check(/"loaded":true/.test(ads), 'the sandbox ad network filled a request and its events reached the game');
    await sleep(1500);
    await game.screenshot(path.join(args.out, `match-${tag}.png`));

    // Kicks: an upward finger swipe from the ball, a little to one side then the other,
    // until a goal is decided and the level won.
    const xs = [250, 235, 265, 220, 280, 250, 240, 260, 230, 270];
    let won = false;
    for (let i = 0; i < xs.length && !won; ++i) {
      await game.waitFor(async () => !!(await game.point('PauseGame')), 20, 'the next turn');
      const before = await game.logCount('GOallllllllllllllllllllll');
      await game.swipe([xs[i], 200], [xs[i], 560], 0.2);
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
      return [r.x + r.width / 2, r.y + r.height / 2];
    });
    await game.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: fsAt[0], y: fsAt[1] }] });
    await game.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await game.waitFor(() => game.evaluate(() => !!document.fullscreenElement &&
      getComputedStyle(document.getElementById('fullscreen')).display === 'none'), 10, 'full screen');
    console.log('  ok: a tap on the full-screen control fills the screen and the control goes');

    await game.reload();
    await game.waitFor(async () => !!(await game.scene()), 30, 'the game after the reload');
    const after = JSON.parse(await game.dump('prefs'));
    check(after.Coins === 500 && after.FreeKickUnlock === 1 && after.SplashCount === 1,
      `after the reload: ${after.Coins} coins, unlock ${after.FreeKickUnlock}, consent ${after.SplashCount}`);
    // Every resource arrived: shipped, unpacked or drawn in the page.
    const missing = await game.evaluate(() => Module.fkLog.filter(l =>
      /Audio: cannot load clip|Texture not found|cannot decode|no TrueType font|Sound .* could not be unpacked/.test(l)));
    check(missing.length === 0, 'every sound, texture and the font were found' + (missing.length ? ': ' + missing.join('; ') : ''));
    game.checkConsole();
  } finally {
    await game.close();
    await context.close();
  }
}

// A browser that keeps no storage (private browsing): the game plays with its progress
// in memory and says so once.
async function privateMode(browser, vp) {
  console.log('without storage');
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
    game.errors = game.errors.filter(e => !/refused|SecurityError/.test(e)); // the refusal itself
    game.checkConsole();
  } finally {
    await game.close();
    await context.close();
  }
}

// Every scene starts and draws in the page (the match scenes are played above).
async function sceneTour(browser, vp) {
  console.log('every scene');
  const context = await browser.createBrowserContext();
  try {
    for (const scene of ['Duel', 'Keeper', 'Demo']) {
      const game = await GamePage.open(context, args.url + '?scene=' + scene, vp);
      try {
        await game.waitFor(async () => (await game.scene()) === scene, 30, 'scene ' + scene);
        await sleep(1500);
        const n = await game.evaluate(() => Module.fkLog.length);
        check(n > 0 && (await game.scene()) === scene, `${scene} runs`);
        if (scene === 'Demo') await game.screenshot(path.join(args.out, `demo-${vp.width}x${vp.height}.png`));
        game.checkConsole();
      } finally {
        await game.close();
      }
    }
  } finally {
    await context.close();
  }
}

// A browser without WebGL 2: the page says so and stays responsive (no endless loop).
async function withoutWebGL(vp) {
  console.log('without WebGL');
  const browser = await launchBrowser(['--disable-3d-apis']);
  try {
    const game = await GamePage.open(await browser.createBrowserContext(), args.url, vp);
    await game.waitFor(() => game.evaluate(() => /WebGL 2/.test(document.getElementById('notice').textContent)), 30,
      'the page to say WebGL 2 is missing');
    check(await game.evaluate(() => 1 + 1) === 2, 'the page says it needs WebGL 2 and stays responsive');
  } finally {
    await browser.close();
  }
}

(async () => {
  const browser = await launchBrowser();
  let failed = false;
  try {
    for (const vp of viewports) await play(browser, vp);
    await privateMode(browser, viewports[0]);
    await sceneTour(browser, viewports[0]);
    await withoutWebGL(viewports[0]);
  } catch (e) {
    console.error('browser test: ' + (e && e.stack ? e.stack : e));
    failed = true;
  } finally {
    await browser.close();
  }
  console.log(failed ? 'browser test: FAILED' : 'browser test: passed');
  process.exit(failed ? 1 : 0);
})();
