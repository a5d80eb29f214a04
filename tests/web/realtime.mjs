// The real-time page in Debian's headless chromium: the start screen shows
// the group's logo and says what the keys do; after the click the logo shows
// on the canvas, then the first credits page; the audio context runs and
// consumes samples; Esc ends the show with the end screen, and its click plays
// the show again from the first page, with its sound; the console shows no
// error. Exits 1 on a failed check.
//   node tests/web/realtime.mjs URL
import { chromium } from 'playwright-core';

const [url] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader'],
});
const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
const errors = [];
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
page.on('pageerror', (e) => errors.push(e.message));
let failed = 0;
const check = (ok, what) => { console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`); if (!ok) failed = 1; };

// Lit pixels of the canvas in a box given top-down, as the user sees it.
async function litPixels(box) {
  const png = (await page.locator('canvas').screenshot()).toString('base64');
  return page.evaluate(async ({ png, box }) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(box.x, box.y, box.width, box.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 60) ++lit;
    return lit;
  }, { png, box });
}

// Polls until `test` holds, at most `seconds`; the time it took, or -1.
async function waitFor(test, seconds, started) {
  while (Date.now() - started < seconds * 1000) {
    if (await test()) return (Date.now() - started) / 1000;
    await page.waitForTimeout(250);
  }
  return -1;
}

const loaded = Date.now();
await page.goto(url);
await page.waitForSelector('#start:has-text("click to start")', { timeout: 600000 });
console.log(`page ready after ${(Date.now() - loaded) / 1000} s`);
check(await page.evaluate(() => document.querySelector('#start img').naturalWidth === 256),
  'the start screen shows the group\'s logo');
const keys = await page.locator('#keys').innerText({ timeout: 10000 }).catch(() => '');
check(keys === 'Esc or F12 ends the show, then a click plays it again · F or a double click toggles fullscreen',
  `the start screen says what the keys do: "${keys}"`);
await page.click('#start');
const clicked = Date.now();
const logo = { x: 110, y: 480 - 375, width: 450, height: 150 };
const text = { x: 170, y: 480 - 220 - 16, width: 300, height: 20 };  // the first page's line at y 200
const logoAfter = await waitFor(async () => (await litPixels(logo)) > 10000, 120, clicked);
check(logoAfter >= 0, `the logo shows (${logoAfter} s after the click)`);
const textAfter = await waitFor(async () => (await litPixels(text)) > 200, 120, clicked);
check(textAfter >= 0, `the first credits page shows (${textAfter} s after the click)`);
const audio = async () => page.evaluate(() => {
  const context = Module.SDL2 && Module.SDL2.audioContext;
  return context ? { state: context.state, time: context.currentTime } : null;
});
const first = await audio();
await page.waitForTimeout(1000);
const second = await audio();
check(first !== null && second.state === 'running' && second.time > first.time,
  `the audio context runs and consumes samples (${JSON.stringify(second)})`);

// Only the first page's line reaches left of x 236 ("Vorlask proudly
// presents" starts at 180), and the credits never come back to it: lit there
// again after "play again", the show has started anew.
const firstPageLeft = { x: 180, y: 480 - 220 - 16, width: 50, height: 20 };
const firstSeen = await waitFor(async () => (await litPixels(firstPageLeft)) > 50, 60, clicked);
check(firstSeen >= 0, `the first page's line reaches x 180 (${firstSeen} s after the click)`);
const pastFirst = await waitFor(async () => (await litPixels(firstPageLeft)) === 0 && (await litPixels(text)) > 200,
  60, clicked);
check(pastFirst >= 0, `the show moves on past the first page (${pastFirst} s after the click)`);
// F and a double click each toggle the browser's fullscreen.
const fullscreen = async () => page.evaluate(() => document.fullscreenElement !== null);
const toggled = async (act, want, what) => {
  await act();
  const after = await waitFor(async () => (await fullscreen()) === want, 30, Date.now());
  check(after >= 0, `${what} (${after} s)`);
};
await toggled(() => page.keyboard.press('f'), true, 'F makes the page fullscreen');
await toggled(() => page.keyboard.press('f'), false, 'F again leaves fullscreen');
await toggled(() => page.dblclick('canvas'), true, 'a double click makes the page fullscreen');
await toggled(() => page.dblclick('canvas'), false, 'another leaves it');

// A hidden tab draws nothing, as an inactive window on the desktop; shown
// again, it goes on. The flashes change the picture every 40 ms.
const setHidden = async (hidden) => page.evaluate((hidden) => {
  Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
const canvasShot = async () => (await page.locator('canvas').screenshot()).toString('base64');
await setHidden(true);
await page.waitForTimeout(500);
const hiddenA = await canvasShot();
await page.waitForTimeout(1000);
const hiddenB = await canvasShot();
check(hiddenA === hiddenB, 'nothing is drawn while the tab is hidden');
await setHidden(false);
const drawnAgain = await waitFor(async () => (await canvasShot()) !== hiddenB, 30, Date.now());
check(drawnAgain >= 0, `drawing goes on when the tab is shown again (${drawnAgain} s)`);

await page.keyboard.press('Escape');
const ended = Date.now();
const endAfter = await waitFor(async () => page.isVisible('#end:has-text("play again")'), 30, ended);
check(endAfter >= 0, `Esc ends the show with the end screen offering to play again (${endAfter} s)`);
await page.click('#end');
const again = Date.now();
const firstAgain = await waitFor(async () => !(await page.isVisible('#end')) && (await litPixels(firstPageLeft)) > 50,
  120, again);
check(firstAgain >= 0, `play again starts from the first credits page (${firstAgain} s after the click)`);
const third = await audio();
await page.waitForTimeout(1000);
const fourth = await audio();
check(third !== null && fourth.state === 'running' && fourth.time > third.time,
  `the music plays again (${JSON.stringify(fourth)})`);

// Sharp scaling in a 1920x1080 browser window: the canvas holds the picture
// enlarged twice (the largest whole factor that fits), and the page fits it
// to 1440x1080 at x 240, black around it.
const wide = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
wide.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
wide.on('pageerror', (e) => errors.push(e.message));
await wide.goto(url);
await wide.waitForSelector('#start:has-text("click to start")', { timeout: 600000 });
await wide.click('#start');
const placed = async () => wide.evaluate(() => {
  const canvas = document.querySelector('canvas');
  const box = canvas.getBoundingClientRect();
  return [canvas.width, canvas.height, box.x, box.y, box.width, box.height].join(' ');
});
const placeAfter = await (async () => {
  const started = Date.now();
  while (Date.now() - started < 120000) {
    if ((await placed()) === '1280 960 240 0 1440 1080') return (Date.now() - started) / 1000;
    await wide.waitForTimeout(250);
  }
  return -1;
})();
check(placeAfter >= 0, `1920x1080: a 1280x960 drawing buffer shown at 1440x1080, x 240 (${await placed()})`);
await wide.close();
check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join(' | ') : ''}`);
await browser.close();
process.exit(failed);
