// Opens the built page in Debian's headless chromium, clicks it, waits, and
// saves a screenshot of the canvas; prints what the console said.
//   node tests/web/look.mjs URL OUT-PREFIX SECONDS...   (OUT-PREFIX-S.png at each S)
import { chromium } from 'playwright-core';

const [url, out, ...times] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});
const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
const messages = [];
page.on('console', (m) => messages.push(`${m.type()}: ${m.text()}`));
page.on('pageerror', (e) => messages.push(`pageerror: ${e.message}`));
const loaded = Date.now();
await page.goto(url);
await page.waitForSelector('#start:has-text("click to start")', { timeout: 120000 });
const ready = Date.now();
await page.click('#start');
const clicked = Date.now();
for (const t of times) {
  await page.waitForTimeout(Math.max(0, Number(t) * 1000 - (Date.now() - clicked)));
  await page.locator('canvas').screenshot({ path: `${out}-${t}.png` });
}
const audio = await page.evaluate(() => {
  const ctx = globalThis.Module && Module.SDL2 && Module.SDL2.audioContext;
  return ctx ? `${ctx.state} ${ctx.currentTime.toFixed(2)} s` : 'no audio context';
});
console.log(`ready after ${(ready - loaded) / 1000} s; audio ${audio}`);
for (const m of messages) console.log(m);
await browser.close();
