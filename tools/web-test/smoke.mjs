import puppeteer from 'puppeteer-core';
const url = process.argv[2];
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'] });
const page = await browser.newPage();
page.on('console', (m) => console.log('console.' + m.type() + ': ' + m.text().slice(0, 300)));
page.on('pageerror', (e) => console.log('pageerror: ' + e.message));
await page.setViewport({ width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true });
const t0 = Date.now();
await page.goto(url);
await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'), { timeout: 60000 }).catch(e => console.log('timeout', e.message));
console.log('loaded in', Date.now() - t0, 'ms');
await new Promise(r => setTimeout(r, 2000));
await page.screenshot({ path: '/tmp/h17/smoke/shot.png' });
console.log(await page.evaluate(() => Module.ccall('gloam_web_object', 'string', ['string'], ['LoginButton'])));
await browser.close();
