// The game's page in headless Chromium, driven with touch events through DevTools
// (Input.dispatchTouchEvent reaches the canvas as real touchstart/touchmove/touchend).
'use strict';
const path = require('path');
const puppeteer = require(process.env.FK_PUPPETEER || 'puppeteer-core');

const sleep = ms => new Promise(r => setTimeout(r, ms));

function parseArgs(argv, defaults) {
  const out = Object.assign({}, defaults);
  for (let i = 0; i < argv.length; ++i) {
    const m = /^--(.+)$/.exec(argv[i]);
    if (!m) throw new Error('unknown argument ' + argv[i]);
    const v = argv[++i];
    if (Array.isArray(out[m[1]])) out[m[1]].push(v); else out[m[1]] = v;
  }
  return out;
}

async function launchBrowser(extra = []) {
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--mute-audio', '--disable-dev-shm-usage', '--no-first-run', ...extra];
  // Chromium's sandbox cannot start as root (CI machines run as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.FK_CHROMIUM || '/usr/bin/chromium', headless: 'new',
                            args, protocolTimeout: 120000 });
}

class GamePage {
  static async open(context, url, vp, options = {}) {
    const page = await context.newPage();
    const g = new GamePage(page, url);
    page.on('console', m => {
      const line = `[${m.type()}] ${m.text()}`;
      if (m.type() === 'error') g.errors.push(line);
      if (options.echo || m.type() === 'error' || m.type() === 'warn' || m.type() === 'warning') console.log('  page ' + line);
    });
    page.on('pageerror', e => { g.errors.push('[pageerror] ' + e); console.log('  page error ' + e); });
    await page.emulate({ viewport: { width: vp.width, height: vp.height, isMobile: true, hasTouch: true,
                                     deviceScaleFactor: 1 },
                         userAgent: 'Mozilla/5.0 (Linux; Android 13) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36' });
    if (options.beforeLoad) await page.evaluateOnNewDocument(options.beforeLoad);
    g.cdp = await page.target().createCDPSession();
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    return g;
  }
  constructor(page, url) { this.page = page; this.url = url; this.errors = []; }
  evaluate(fn, ...a) { return this.page.evaluate(fn, ...a); }
  async ready() { return this.evaluate(() => !!(window.Module && Module.fkStarted && Module._fk_dump)); }
  async dump(kind) {
    if (!(await this.ready())) return '';
    return this.evaluate(k => Module.ccall('fk_dump', 'string', ['string'], [k]), kind);
  }
  async scene() { const s = await this.dump('scene'); return s ? JSON.parse(s).scene : ''; }
  async point(name) {
    if (!(await this.ready())) return null;
    const p = await this.evaluate(n => Module.ccall('fk_control_point', 'string', ['string'], [n]), name);
    return p ? p.split(' ').map(Number) : null;
  }
  async logCount(text) { return this.evaluate(t => Module.fkLog.filter(l => l.includes(t)).length, text); }
  // Game pixels (origin bottom-left) to page coordinates on the canvas as shown.
  async toPage(points) {
    return this.evaluate(pts => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return pts.map(([x, y]) => ({ x: r.left + x / c.width * r.width, y: r.top + (1 - y / c.height) * r.height }));
    }, points);
  }
  // One touch event with the fingers on the screen after it (game pixels); a finger
  // missing from a touchEnd is the one lifted (DevTools numbers the fingers in order).
  async touch(type, down) {
    const pts = await this.toPage(down);
    const touchPoints = pts.map((p, i) => ({ x: p.x, y: p.y, id: i, radiusX: 4, radiusY: 4, force: 1 }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async frames(n) {
    await this.evaluate(k => new Promise(res => { let i = 0; const f = () => (++i >= k ? res() : requestAnimationFrame(f)); requestAnimationFrame(f); }), n);
  }
  async tap(gx, gy) {
    await this.touch('touchStart', [[gx, gy]]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }
  async swipe(from, to, seconds) {
    await this.touch('touchStart', [from]);
    const steps = Math.max(2, Math.round(seconds * 60));
    const t0 = Date.now();
    for (let i = 1; i <= steps; ++i) {
      const f = i / steps;
      await this.touch('touchMove', [[from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f]]);
      const wait = t0 + seconds * 1000 * f - Date.now();
      if (wait > 0) await sleep(wait);
    }
    await this.touch('touchEnd', []);
  }
  async waitFor(cond, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await cond()) return;
      if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
      await sleep(100);
    }
  }
  // Taps the named control with a finger whenever it is there, until `done`.
  async tapUntil(name, done, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await done()) { console.log('  ok: ' + what); return; }
      if (Date.now() > end) throw new Error(`timed out after ${seconds} s: ${what} (tapping ${name})`);
      const p = await this.point(name);
      if (p) await this.tap(p[0], p[1]);
      await sleep(500);
    }
  }
  async screenshot(file) { await this.page.screenshot({ path: file }); console.log('  screenshot ' + path.basename(file)); }
  async reload() { await this.page.reload({ waitUntil: 'load', timeout: 60000 }); }
  checkConsole() {
    if (this.errors.length) throw new Error('console errors:\n' + this.errors.join('\n'));
    console.log('  ok: no console errors');
  }
  async close() { await this.page.close(); }
}

module.exports = { launchBrowser, GamePage, parseArgs, sleep };
