// A level's frame in the browser: the page (with "?stats") at a phone's landscape viewport, tapped
// into the House, the player walking forward for a while; prints the game's "stats:" lines of those
// seconds and their medians as one JSON line. scripts/web-bench runs it beside the same walk native.
//   node tools/web-test/frame-bench.mjs [SECONDS]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, menuToHouse, serve, sleep, Tab } from './tab.mjs';

const seconds = +(process.argv[2] || 12);
const { server, url } = await serve();
const profile = mkdtempSync(join(tmpdir(), 'gloam-chromium-'));
const browser = await launch(profile);
try {
  const tab = await Tab.open(browser, 'bench');
  await tab.load(url + '?stats');
  await menuToHouse(tab);
  const stick = (await tab.waitFor('Joystick')).screen;
  await tab.touch('touchStart', [[1, stick[0], stick[1]]]);
  await tab.touch('touchMove', [[1, stick[0], stick[1] - 60]]);
  const from = tab.log.length;
  await sleep(seconds * 1000);
  await tab.touch('touchEnd', []);
  const lines = tab.log.slice(from).filter((l) => l.includes('stats: ')).slice(1);  // the first second is cut short
  const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const field = (re) => median(lines.map((l) => +re.exec(l)[1]));
  for (const l of lines) console.log(l.replace(/^\[log\] /, 'browser '));
  console.log(JSON.stringify({
    fps: field(/([\d.]+) fps/), frame: field(/frame ([\d.]+)/), update: field(/update ([\d.]+)/),
    prepare: field(/prepare ([\d.]+)/), scene: field(/scene ([\d.]+)/), effects: field(/effects ([\d.]+)/),
    ui: field(/ui ([\d.]+)/),
  }));
} finally {
  await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
