// A level's frame in the browser: the page at a phone's landscape viewport run as scripts/web-bench
// runs the desktop's program beside it (`--stats --scene House --input SCRIPT`: the same walk on the
// same fixed frame time); prints the game's "stats:" lines of those seconds and their medians as one
// JSON line. With GLOAM_PROFILE=FILE it also writes a CPU profile of the page's main thread over the
// walk (Chrome's .cpuprofile, the wasm's functions by name).
//   node tools/web-test/frame-bench.mjs SECONDS SCRIPT
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, serve, sleep, Tab } from './tab.mjs';

const seconds = +(process.argv[2] || 12);
const script = readFileSync(process.argv[3], 'utf8');
const { server, url } = await serve();
const profile = mkdtempSync(join(tmpdir(), 'gloam-chromium-'));
const browser = await launch(profile);
try {
  const run = (text) => {
    window.gloamArguments = ['--stats', '--scene', 'House', '--input', '/walk.txt'];
    window.gloamFiles = { '/walk.txt': text };
  };
  const tab = await Tab.open(browser, 'bench', `(${run})(${JSON.stringify(script)})`);
  await tab.load(url);
  const from = tab.log.length;
  if (process.env.GLOAM_PROFILE) {
    await tab.cdp.send('Profiler.enable');
    await tab.cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await tab.cdp.send('Profiler.start');
  }
  await sleep(seconds * 1000);
  if (process.env.GLOAM_PROFILE) {
    const { profile: cpu } = await tab.cdp.send('Profiler.stop');
    writeFileSync(process.env.GLOAM_PROFILE, JSON.stringify(cpu));
  }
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
