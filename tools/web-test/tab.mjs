// What the browser tests and the frame benchmark share: the page's server, a tab of the game
// at a phone's viewport with real touch events, and the way from the title screen into the House.
import { spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.GLOAM_WEB_DIR || join(root, 'build/web');
export const artifacts = join(root, 'build/web-test');
export const phone = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true };
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Debian's Chromium, headless, with WebGL 2 drawn by SwiftShader, on the profile folder given.
export function launch(profile) {
  const args = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  return puppeteer.launch({
    executablePath: process.env.GLOAM_CHROMIUM || '/usr/bin/chromium', headless: true, args, userDataDir: profile,
  });
}

export function serve() {
  return new Promise((ok, fail) => {
    const server = spawn('python3', [join(root, 'tools/web/serve.py'), webDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.once('data', (d) => {
      const m = /http:\/\/[^\s]+/.exec(String(d));
      m ? ok({ server, url: m[0] }) : fail(new Error('the server said: ' + d));
    });
    server.once('exit', (code) => fail(new Error('the server stopped: ' + code)));
  });
}

// One tab of the game, with what it printed and the helpers the steps use.
export class Tab {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.log = [];
    this.errors = [];
    page.on('console', (m) => {
      const line = `[${m.type()}] ${m.text()}`;
      this.log.push(line);
      if (m.type() === 'error') this.errors.push(line);
    });
    page.on('error', (e) => {  // the tab crashed
      this.log.push('[crash] ' + e.message);
      if (!this.crashing) this.errors.push('[crash] ' + e.message);
    });
    page.on('pageerror', (e) => {
      this.log.push('[pageerror] ' + e.stack);
      this.errors.push('[pageerror] ' + e.message);
    });
  }
  static async open(browser, name, before) {
    const page = await browser.newPage();
    const tab = new Tab(page, name);
    await page.setViewport(phone);
    if (before) await page.evaluateOnNewDocument(before);
    tab.cdp = await page.createCDPSession();
    return tab;
  }
  async load(url) {
    this.log.push('--- load ' + url);
    await this.page.goto(url, { waitUntil: 'load' });
    await this.page.waitForFunction(() => window.Module && Module.calledRun && Module._gloam_web_frame() > 2,
      { timeout: 60000 });
    const line = this.log.find((l) => /gloam: first frame \d+ ms/.test(l));
    return line ? +/first frame (\d+)/.exec(line)[1] : NaN;
  }
  object(name) {
    return this.page.evaluate((n) => {
      const json = Module.ccall('gloam_web_object', 'string', ['string'], [n]);
      return json ? JSON.parse(json) : null;
    }, name);
  }
  // The states of the audio contexts the page made ("suspended", "running"), where the tab keeps them.
  audioStates() {
    return this.page.evaluate(() => (window.gloamAudioContexts || []).map((c) => c.state));
  }
  frame() {
    return this.page.evaluate(() => Module._gloam_web_frame());
  }
  // Waits for n frames (a software GPU draws a phone's screen at a few frames a second).
  async frames(n) {
    const until = (await this.frame()) + n;
    await this.page.waitForFunction((f) => Module._gloam_web_frame() >= f, { timeout: 20000 + 3000 * n, polling: 20 },
      until);
  }
  async waitFor(name, timeout = 30000) {
    const end = Date.now() + timeout;
    for (;;) {
      const o = await this.object(name);
      if (o && (o.screen || !name.endsWith('Button'))) return o;
      if (Date.now() > end) throw new Error(`${this.name}: no active "${name}" after ${timeout} ms`);
      await sleep(100);
    }
  }
  touch(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(([id, x, y]) => ({ id, x, y, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  // A finger down on the centre of a UI object, up two frames later.
  async tap(name) {
    const o = await this.waitFor(name);
    const [x, y] = o.screen;
    await this.touch('touchStart', [[1, x, y]]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }
  async screenshot(file) {
    await this.page.screenshot({ path: file });
  }
  // How much the picture varies: the spread of the pixels' brightness and the brightest one.
  async pictureStats() {
    const png = await this.page.screenshot({ encoding: 'base64' });
    return this.page.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height });
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, img.width, img.height).data;
      let n = 0, sum = 0, sq = 0, max = 0;
      for (let i = 0; i < px.length; i += 16) {
        const l = 0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2];
        n++, sum += l, sq += l * l, max = Math.max(max, l);
      }
      const mean = sum / n;
      return { mean, spread: Math.sqrt(Math.max(0, sq / n - mean * mean)), max };
    }, png);
  }
}

// From the title screen to the main page: past the brightness screen of a first start.
export async function toMainPage(tab) {
  await tab.waitFor('LoginButton');
  await tab.frames(2);
  if (await tab.object('CalibrationDoneButton')) await tab.tap('CalibrationDoneButton');
  await tab.tap('LoginButton');
}

// The main page's way into the game: Continue where a game is saved, else Play.
export async function playButton(tab, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    for (const name of ['ContinueButton', 'PlayButton']) {
      const o = await tab.object(name);
      if (o && o.screen) return name;
    }
    if (Date.now() > end) throw new Error(`${tab.name}: neither Continue nor Play after ${timeout} ms`);
    await sleep(100);
  }
}

// From the title screen through the warning into the House, where the HUD is out.
// Returns the button it took.
export async function menuToHouse(tab) {
  await toMainPage(tab);
  const button = await playButton(tab);
  await tab.tap(button);
  await tab.tap('WarnContinueButton');
  await tab.waitFor('PauseButton', 90000);
  await tab.waitFor('_FPSPlayer');
  // the player lands and the HUD comes out from behind the opening vignette (game time: each
  // frame here is long, and the game's frame time is held to at most a tenth of a second)
  await tab.frames(5);
  await sleep(2000);
  return button;
}

