// The game's page in a browser, driven with touch events as a phone player would:
// headless Chromium through DevTools (Input.dispatchTouchEvent reaches the canvas as real
// touchstart/touchmove/touchend), or Firefox ESR on an X display through WebDriver BiDi
// (input.performActions with one touch pointer per finger).
'use strict';
const path = require('path');
const puppeteer = require(process.env.FK_PUPPETEER || 'puppeteer-core');

const sleep = ms => new Promise(r => setTimeout(r, ms));

function parseArgs(argv, defaults) {
  const out = Object.assign({}, defaults);
  for (let i = 0; i < argv.length; ++i) {
    const m = /^--(.+)$/.exec(argv[i]);
    if (!m) throw new Error('unknown argument ' + argv[i]);
    if (typeof out[m[1]] === 'boolean') { out[m[1]] = true; continue; }
    const v = argv[++i];
    if (Array.isArray(out[m[1]])) out[m[1]].push(v); else out[m[1]] = v;
  }
  return out;
}

// "390x844@3" -> { width: 390, height: 844, dpr: 3 }
function parseViewport(v) {
  const m = /^([0-9]+)x([0-9]+)(?:@([0-9.]+))?$/.exec(v);
  if (!m) throw new Error('a viewport is WxH or WxH@DPR, not ' + v);
  return { width: +m[1], height: +m[2], dpr: m[3] ? +m[3] : 1 };
}
const viewportName = vp => `${vp.width}x${vp.height}@${vp.dpr}`;

async function launchBrowser(kind = 'chromium', extra = [], firefoxPrefs = {}) {
  if (kind === 'firefox') {
    // Headless Firefox has no WebGL here; on a display (Xvfb, see run.sh) it has WebGL 2.
    if (!process.env.DISPLAY) throw new Error('Firefox needs a display (run under xvfb-run)');
    const b = await puppeteer.launch({
      product: 'firefox', protocol: 'webDriverBiDi', headless: false,
      executablePath: process.env.FK_FIREFOX || '/usr/bin/firefox-esr', protocolTimeout: 120000,
      extraPrefsFirefox: Object.assign({
        // Touch events as on a phone (a desktop without a touch screen has them off).
        'dom.w3c_touch_events.enabled': 1, 'dom.w3c_touch_events.legacy_apis.enabled': true,
        'media.autoplay.default': 0, 'media.volume_scale': '0.0',
        // The sound server run.sh starts (Firefox does not find it by itself).
        ...(process.env.PULSE_SERVER ? { 'media.cubeb.backend': 'pulse' } : {}),
      }, firefoxPrefs),
    });
    b.fkKind = 'firefox';
    return b;
  }
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--mute-audio', '--disable-dev-shm-usage', '--no-first-run', ...extra];
  // Chromium's sandbox cannot start as root (CI machines run as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const b = await puppeteer.launch({ executablePath: process.env.FK_CHROMIUM || '/usr/bin/chromium', headless: 'new',
                                     args, protocolTimeout: 120000 });
  b.fkKind = 'chromium';
  return b;
}

// The console lines a page gives that are the browser's own business, not the game's.
const BROWSER_NOISE = [
  /^\[warn(ing)?\] .*(WEBGL_debug_renderer_info|is deprecated|Layer was not found)/,
];

class GamePage {
  static async open(context, url, vp, options = {}) {
    const kind = context.browser().fkKind;
    const page = await context.newPage();
    const g = new GamePage(page, url, kind);
    page.on('console', m => {
      const type = m.type() === 'warn' ? 'warning' : m.type();
      const line = `[${type}] ${m.text()}`;
      if ((type === 'error' || type === 'warning') && !BROWSER_NOISE.some(r => r.test(line))) g.errors.push(line);
      if (options.echo || type === 'error' || type === 'warning') console.log('  page ' + line);
    });
    page.on('pageerror', e => { g.errors.push('[pageerror] ' + e); console.log('  page error ' + e); });
    if (kind === 'chromium') {
      await page.emulate({ viewport: { width: vp.width, height: vp.height, isMobile: true, hasTouch: true,
                                       deviceScaleFactor: vp.dpr || 1 },
                           userAgent: 'Mozilla/5.0 (Linux; Android 13) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36' });
      g.cdp = await page.target().createCDPSession();
    } else {
      await page.setViewport({ width: vp.width, height: vp.height, deviceScaleFactor: vp.dpr || 1 });
    }
    if (options.beforeLoad) await page.evaluateOnNewDocument(options.beforeLoad);
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    return g;
  }
  constructor(page, url, kind) {
    this.page = page; this.url = url; this.kind = kind; this.errors = [];
    this.fingers = []; // where each finger down is (page pixels), in order
  }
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
  // The game's pixels per pixel of the 540x960 reference screen (the canvas is the device's pixels).
  async gameScale() { return this.evaluate(() => { const c = document.getElementById('canvas'); return Math.min(c.width, c.height) / 540; }); }
  // Game pixels (origin bottom-left) to page coordinates on the canvas as shown.
  async toPage(points) {
    return this.evaluate(pts => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return pts.map(([x, y]) => ({ x: r.left + x / c.width * r.width, y: r.top + (1 - y / c.height) * r.height }));
    }, points);
  }
  // One touch event with the fingers on the screen after it (game pixels); a finger
  // missing from a touchEnd is the one lifted (fingers are numbered in order).
  async touch(type, down) { await this.touchAt(type, await this.toPage(down)); }
  // The same in page pixels.
  async touchAt(type, pts) {
    if (this.kind === 'chromium') {
      const touchPoints = pts.map((p, i) => ({ x: p.x, y: p.y, id: i, radiusX: 4, radiusY: 4, force: 1 }));
      await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
      return;
    }
    // WebDriver BiDi: one touch pointer per finger, each pressed, moved and lifted in turn.
    const sources = [];
    const n = Math.max(pts.length, this.fingers.length);
    for (let i = 0; i < n; ++i) {
      const was = this.fingers[i], now = pts[i];
      const actions = [];
      const at = p => ({ type: 'pointerMove', x: Math.round(p.x), y: Math.round(p.y), duration: 0 });
      if (now && !was) actions.push(at(now), { type: 'pointerDown', button: 0 });
      else if (now && was && (now.x !== was.x || now.y !== was.y)) actions.push(at(now));
      else if (!now && was) actions.push({ type: 'pointerUp', button: 0 });
      else actions.push({ type: 'pause', duration: 0 });
      sources.push({ type: 'pointer', id: 'finger' + i, parameters: { pointerType: 'touch' }, actions });
    }
    this.fingers = pts.slice();
    await this.page.mainFrame().browsingContext.performActions(sources);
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
  // The clips of the game that the browser is playing now: OpenAL sources in the playing
  // state, their audio context running, whose buffers are the clips the game started.
  async playingClips() {
    return this.evaluate(() => {
      if (typeof AL === 'undefined' || !AL.currentCtx || AL.currentCtx.audioCtx.state !== 'running') return [];
      const started = JSON.parse(Module.ccall('fk_dump', 'string', ['string'], ['audio']) || '[]');
      const sources = Object.values(AL.currentCtx.sources).filter(s => {
        AL.updateSourceTime(s); // the state as of now, as alGetSourcei would give it
        return s.state === 0x1012 /* AL_PLAYING */ && s.gain && s.gain.gain.value > 0;
      });
      const playing = c => sources.some(s => s.bufQueue.some(b => b.audioBuf &&
        b.audioBuf.length === c.frames && b.audioBuf.numberOfChannels === c.channels));
      return [...new Set(started.filter(playing).map(c => c.path))];
    });
  }
  async screenshot(file) { await this.page.screenshot({ path: file }); console.log('  screenshot ' + path.basename(file)); }
  async reload() { await this.page.reload({ waitUntil: 'load', timeout: 60000 }); }
  checkConsole() {
    if (this.errors.length) throw new Error('console errors or warnings:\n' + this.errors.join('\n'));
    console.log('  ok: no console errors or warnings');
  }
  async close() { await this.page.close(); }
}

module.exports = { launchBrowser, GamePage, parseArgs, parseViewport, viewportName, sleep };
