// The web build played in Debian's Chromium the way a phone plays it: a landscape phone viewport
// with touch, real touch events through the DevTools protocol (Input.dispatchTouchEvent), the main
// menu tapped through into the House (the sound held until that first touch), the joystick pushed
// and the look area dragged, a reload and Continue, the page hidden and then killed, a second tab
// that must write nothing, and a browser without IndexedDB. A failing step leaves a screenshot and
// the console log in build/web-test/.
//
//   node --test tools/web-test/           (scripts/test runs it after scripts/web)
// GLOAM_WEB_DIR (build/web) is the page served; GLOAM_CHROMIUM (/usr/bin/chromium) the browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { artifacts, launch, menuToHouse, phone, playButton, serve, sleep, Tab, toMainPage } from './tab.mjs';

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

test('the game plays in a phone browser with touch, keeps its progress and shares it with no second tab', async (t) => {
  mkdirSync(artifacts, { recursive: true });
  const { server, url } = await serve();
  const profile = mkdtempSync(join(tmpdir(), 'gloam-chromium-'));
  const browser = await launch(profile);
  const tabs = [];
  const step = (name, fn) => t.test(name, fn);
  try {
    // Counts what a tab writes to IndexedDB, and keeps the audio contexts the game makes, each held
    // as a phone's browser holds it until the first touch (headless Chromium would let it run).
    const countWrites = () => {
      window.gloamIdbWrites = 0;
      window.gloamAudioContexts = [];
      const Native = window.AudioContext;
      window.AudioContext = function (...a) {
        const c = new Native(...a);
        c.suspend();
        window.gloamAudioContexts.push(c);
        return c;
      };
      window.AudioContext.prototype = Native.prototype;
      for (const m of ['put', 'add', 'delete', 'clear']) {
        const f = IDBObjectStore.prototype[m];
        IDBObjectStore.prototype[m] = function (...a) {
          window.gloamIdbWrites++;
          return f.apply(this, a);
        };
      }
    };
    let tab = await Tab.open(browser, 'first tab', countWrites);
    tabs.push(tab);

    await step('the page loads and draws the main menu', async () => {
      const firstFrame = await tab.load(url);
      console.log(`first menu frame ${firstFrame} ms after the page began loading (fresh profile)`);
      await tab.waitFor('LoginButton');
      await tab.frames(10);
      const s = await tab.pictureStats();
      assert.ok(s.spread > 4 && s.max > 120, `the menu looks blank: ${JSON.stringify(s)}`);
      // the browser holds the sound until a touch
      assert.deepEqual(await tab.audioStates(), ['suspended']);
    });

    let left;
    await step('taps reach the House, where the joystick walks and the look area turns', async () => {
      await menuToHouse(tab);
      assert.deepEqual(await tab.audioStates(), ['running'], 'the first touch did not start the sound');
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
      assert.equal(await menuToHouse(tab), 'ContinueButton', 'the main page offers no Continue');
      const back = await tab.object('_FPSPlayer');
      assert.ok(distance(back.position, left) < 0.1, `the player is at ${back.position}, was at ${left}`);
    });

    await step('hidden, the page writes its store at once: killed then, it kept where the player was', async () => {
      // Every write back of the store's folder goes through FS.syncfs(false). From here on the tab
      // lets one more reach IndexedDB, then holds the others back (they end as if written, as the
      // page's once-a-second wait would leave them), until the page is hidden: that write must
      // start at once and carry where the player was. Killed then, the tab writes nothing more.
      await tab.page.evaluate(() => {
        const FS = Module.FS, real = FS.syncfs.bind(FS);
        const w = (window.gloamHiding = { calls: 0, phase: 'walking' });
        const player = () => JSON.parse(Module.ccall('gloam_web_object', 'string', ['string'], ['_FPSPlayer'])).position;
        FS.syncfs = (populate, done) => {
          if (populate !== false) return real(populate, done);
          const n = w.calls++;
          if (w.phase === 'holding' || w.phase === 'killed') return queueMicrotask(() => done(null));
          real(false, (err) => {
            if (w.phase === 'walking' && !err) {
              w.phase = 'holding';
              w.written = player();  // what that write held, or further on
            } else if (w.phase === 'hidden' && n === w.hiddenCall) {
              w.phase = 'killed';
              w.hiddenError = err ? String(err) : '';
            }
            done(err);
          });
        };
      });
      // walking (back the way the player came: ahead may be a wall by now)
      const stick = (await tab.waitFor('Joystick')).screen;
      await tab.touch('touchStart', [[1, stick[0], stick[1]]]);
      await tab.frames(1);
      await tab.touch('touchMove', [[1, stick[0], stick[1] + 60]]);
      await tab.page.waitForFunction(() => window.gloamHiding.phase === 'holding', { polling: 20, timeout: 30000 });
      const written = await tab.page.evaluate(() => window.gloamHiding.written);
      // walking on, past what was written; where a wall stops the player, another way (left, right,
      // then ahead), the thumb staying down all along
      const from = async () => distance((await tab.object('_FPSPlayer')).position, written);
      for (const [dx, dy] of [[0, 60], [-60, 0], [60, 0], [0, -60]]) {
        await tab.touch('touchMove', [[1, stick[0] + dx, stick[1] + dy]]);
        for (let i = 0; i < 40 && (await from()) < 0.8; i++) await tab.frames(1);
        if ((await from()) >= 0.8) break;
      }
      const hidden = await tab.page.evaluate(() => {
        const w = window.gloamHiding;
        const at = JSON.parse(Module.ccall('gloam_web_object', 'string', ['string'], ['_FPSPlayer'])).position;
        w.phase = 'hidden';
        w.hiddenCall = w.calls;
        Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        return { at, started: w.calls > w.hiddenCall };
      });
      assert.ok(hidden.started, 'the page did not begin writing its store back when it was hidden');
      await tab.page.waitForFunction(() => window.gloamHiding.phase === 'killed', { polling: 20, timeout: 10000 });
      assert.equal(await tab.page.evaluate(() => window.gloamHiding.hiddenError), '');
      // the system ends the hidden tab: no pagehide, no timer runs again
      tab.crashing = true;
      await Promise.race([tab.cdp.send('Page.crash').catch(() => {}), sleep(2000)]);
      tab = await Tab.open(browser, 'first tab, after the crash', countWrites);
      tabs.push(tab);
      await tab.load(url);
      await menuToHouse(tab);
      // the store holds the player as the last frame's scripts saved them, before that frame's
      // physics moved them on: up to a frame's step (0.4 m here) behind, and a step further where
      // the player walked on while the page wrote
      const back = (await tab.object('_FPSPlayer')).position;
      const way = hidden.at.map((v, i) => v - written[i]);
      assert.ok(Math.hypot(...way) > 0.6, `the player did not walk on from ${written}`);
      const along = way.reduce((sum, v, i) => sum + v * (back[i] - written[i]), 0) / Math.hypot(...way);
      assert.ok(along > Math.hypot(...way) - 0.4 && along < Math.hypot(...way) + 1.5,
        `the player is at ${back}: walking from ${written}, they were at ${hidden.at} when the page was hidden`);
      left = back;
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

    await step('without IndexedDB the page says progress is not kept, and the game plays on', async () => {
      await tab.page.close();  // its House frames would hold up this tab's first ones
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const bare = new Tab(page, 'tab without storage');
      await page.setViewport(phone);
      await page.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
      bare.cdp = await page.createCDPSession();
      tabs.push(bare);
      await bare.load(url);
      const notice = await page.$eval('#notice', (n) => (n.hidden ? '' : n.textContent));
      assert.match(notice, /keeps no saved game/);
      await toMainPage(bare);
      assert.equal(await playButton(bare), 'PlayButton');
      await page.close();
      await context.close();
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
