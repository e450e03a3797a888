// The web build played in Debian's Chromium the way a phone plays it: a landscape phone viewport
// with touch, real touch events through the DevTools protocol (Input.dispatchTouchEvent), the main
// menu tapped through into the House, the joystick pushed and the look area dragged, a reload and
// Continue, and a second tab that must write nothing. A failing step leaves a screenshot and the
// console log in build/web-test/.
//
//   node --test tools/web-test/           (scripts/test runs it after scripts/web)
// GLOAM_WEB_DIR (build/web) is the page served; GLOAM_CHROMIUM (/usr/bin/chromium) the browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = process.env.GLOAM_WEB_DIR || join(root, 'build/web');
const artifacts = join(root, 'build/web-test');
const phone = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function serve() {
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
class Tab {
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

// From the title screen through the warning into the House, where the HUD is out.
async function menuToHouse(tab) {
  await tab.tap('LoginButton');
  await tab.tap('PlayButton');
  await tab.tap('WarnContinueButton');
  await tab.waitFor('PauseButton', 90000);
  await tab.waitFor('_FPSPlayer');
  // the player lands and the HUD comes out from behind the opening vignette (game time: each
  // frame here is long, and the game's frame time is held to at most a tenth of a second)
  await tab.frames(5);
  await sleep(2000);
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

test('the game plays in a phone browser with touch, keeps its progress and shares it with no second tab', async (t) => {
  mkdirSync(artifacts, { recursive: true });
  const { server, url } = await serve();
  const profile = mkdtempSync(join(tmpdir(), 'gloam-chromium-'));
  const args = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  const browser = await puppeteer.launch({
    executablePath: process.env.GLOAM_CHROMIUM || '/usr/bin/chromium', headless: true, args, userDataDir: profile,
  });
  const tabs = [];
  const step = (name, fn) => t.test(name, fn);
  try {
    // Counts what a tab writes to IndexedDB.
    const countWrites = () => {
      window.gloamIdbWrites = 0;
      for (const m of ['put', 'add', 'delete', 'clear']) {
        const f = IDBObjectStore.prototype[m];
        IDBObjectStore.prototype[m] = function (...a) {
          window.gloamIdbWrites++;
          return f.apply(this, a);
        };
      }
    };
    const tab = await Tab.open(browser, 'first tab', countWrites);
    tabs.push(tab);

    await step('the page loads and draws the main menu', async () => {
      const firstFrame = await tab.load(url);
      console.log(`first menu frame ${firstFrame} ms after the page began loading (fresh profile)`);
      await tab.waitFor('LoginButton');
      await tab.frames(10);
      const s = await tab.pictureStats();
      assert.ok(s.spread > 4 && s.max > 120, `the menu looks blank: ${JSON.stringify(s)}`);
    });

    let left;
    await step('taps reach the House, where the joystick walks and the look area turns', async () => {
      await menuToHouse(tab);
      const before = await tab.object('_FPSPlayer');
      const stick = (await tab.waitFor('Joystick')).screen;
      const look = (await tab.waitFor('LookArea')).screen;
      // a thumb on the joystick pushed forward, the other thumb dragging the look area sideways
      await tab.touch('touchStart', [[1, stick[0], stick[1]], [2, look[0], look[1]]]);
      await tab.frames(2);
      for (let i = 1; i <= 10; i++) {
        await tab.touch('touchMove', [[1, stick[0], stick[1] - 6 * i], [2, look[0] + 8 * i, look[1]]]);
        await tab.frames(1);
      }
      await tab.touch('touchMove', [[1, stick[0], stick[1] - 60]]);  // the look finger lifts, the other holds
      await tab.frames(15);
      await tab.touch('touchEnd', []);
      await tab.frames(5);
      const after = await tab.object('_FPSPlayer');
      assert.ok(distance(before.position, after.position) > 0.5,
        `the player did not walk: ${before.position} -> ${after.position}`);
      const turned = Math.abs(((after.rotation[1] - before.rotation[1] + 540) % 360) - 180);
      assert.ok(turned > 5, `the player did not turn: ${before.rotation} -> ${after.rotation}`);
      left = after.position;
      const s = await tab.pictureStats();
      assert.ok(s.spread > 2, `the House looks blank: ${JSON.stringify(s)}`);
    });

    await step('after a reload, Continue puts the player back where they were', async () => {
      await sleep(1500);  // the store's folder is written back within about a second
      await tab.load(url);
      await menuToHouse(tab);
      const back = await tab.object('_FPSPlayer');
      assert.ok(distance(back.position, left) < 0.1, `the player is at ${back.position}, was at ${left}`);
    });

    await step('a second tab says the game is open elsewhere and writes nothing', async () => {
      const second = await Tab.open(browser, 'second tab', countWrites);
      tabs.push(second);
      await second.load(url);
      const notice = await second.page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
      assert.match(notice, /open in another tab/);
      await menuToHouse(second);
      const stick = (await second.waitFor('Joystick')).screen;
      await second.touch('touchStart', [[1, stick[0], stick[1]]]);
      await second.touch('touchMove', [[1, stick[0], stick[1] - 60]]);
      await second.frames(15);
      await second.touch('touchEnd', []);
      await sleep(1500);
      // hidden, as a phone switched away hides it: a tab that holds the game writes its folder then
      await second.page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await sleep(500);
      assert.equal(await second.page.evaluate(() => window.gloamIdbWrites), 0, 'the second tab wrote to IndexedDB');
      await second.page.close({ runBeforeUnload: true });
      // and what it did is not what the first tab finds
      await tab.load(url);
      await menuToHouse(tab);
      const back = await tab.object('_FPSPlayer');
      assert.ok(distance(back.position, left) < 0.1, `the stored player moved to ${back.position}`);
    });

    await step('no errors on the console', async () => {
      const errors = tabs.flatMap((x) => x.errors.map((e) => `${x.name}: ${e}`));
      assert.deepEqual(errors, []);
    });
  } finally {
    // what each tab showed and printed, for a failure to be read
    for (const x of tabs) {
      const base = join(artifacts, x.name.replace(/ /g, '-'));
      if (!x.page.isClosed()) await x.screenshot(base + '.png').catch(() => {});
      writeFileSync(base + '.console.log', x.log.join('\n') + '\n');
    }
    await browser.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
});
