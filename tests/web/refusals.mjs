// Parameters the page refuses, with the capture's bounds: each is said in a
// line on the page itself, which draws nothing and does not hang.
//   node tests/web/refusals.mjs URL
import { check, launchChromium } from './checks.mjs';

const [url] = process.argv.slice(2);
const bound60 = '(0 to 1295999 at 60 fps, the longest capture: 21600 s)';
const cases = [
  ['frame=-1', `?frame=-1 is not a frame number ${bound60}`],
  ['frame=18446744073709551615', `?frame=18446744073709551615 is not a frame number ${bound60}`],
  ['frame=18446744073709551616', `?frame=18446744073709551616 is not a frame number ${bound60}`],
  ['frame=100000000', `?frame=100000000 is not a frame number ${bound60}`],
  ['frame=1296000', `?frame=1296000 is not a frame number ${bound60}`],
  ['fps=30000/1001&frame=647353', '?frame=647353 is not a frame number (0 to 647352 at 30000/1001 fps'],
  ['frame=', '?frame= is not a frame number'],
  ['frame=12x', '?frame=12x is not a frame number'],
  ['fps=0', '?fps=0 is not a frame rate (N or N/D, up to 1000 fps'],
  ['fps=fast&frame=10', '?fps=fast is not a frame rate'],
  ['fps=1001&frame=10', '?fps=1001 is not a frame rate'],
  ['start-tick=-1', '?start-tick=-1 is not a tick count (0 to 4294967295 ms)'],
  ['start-tick=4294967296&frame=10', '?start-tick=4294967296 is not a tick count'],
  ['frame=10&frame=20', '?frame= is given twice'],
  ['fps=60', '?fps= needs ?frame=K'],
];

// A browser each: a page that hangs on one value must not hold up the next.
for (const [query, want] of cases) {
  const browser = await launchChromium();
  const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
  await page.goto(`${url}?${query}`);
  const notice = page.locator('#notice-text');
  const shown = await notice.waitFor({ state: 'visible', timeout: 60000 }).then(() => notice.textContent(), () => '');
  check(shown.startsWith(`refused: ${want}`), `?${query}: the page says "${shown}"`);
  await browser.close();
}
