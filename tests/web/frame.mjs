// Saves the page's frame-exact pictures: for each K, index.html?fps=FPS&frame=K
// drawn in Debian's headless chromium, the canvas saved as OUT-K.png.
//   node tests/web/frame.mjs BASE-URL FPS OUT-PREFIX K...
import { chromium } from 'playwright-core';

const [base, fps, out, ...frames] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader'],
});
const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
page.on('console', (m) => { if (m.type() === 'error') console.log(`console error: ${m.text()}`); });
page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
for (const k of frames) {
  const started = Date.now();
  await page.goto(`${base}?fps=${fps}&frame=${k}`);
  await page.waitForFunction((want) => document.title === want, `frame ${k}`, { timeout: 300000 });
  await page.locator('canvas').screenshot({ path: `${out}-${k}.png` });
  console.log(`frame ${k} in ${(Date.now() - started) / 1000} s`);
}
await browser.close();
