// A far frame of the capture timeline: the page replays the frames before it
// in slices, answers the browser all along and shows how far it has come,
// then draws that frame.
//   node tests/web/long_replay.mjs URL [FRAME]
import { check, launchChromium, within } from './checks.mjs';

const [url, frame = '100000'] = process.argv.slice(2);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
const errors = [];
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
page.on('pageerror', (e) => errors.push(e.message));
// The longest tasks the page runs, as the browser measures them.
await page.addInitScript(() => {
  globalThis.longestTask = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) globalThis.longestTask = Math.max(globalThis.longestTask, entry.duration);
  }).observe({ type: 'longtask', buffered: true });
});

const started = Date.now();
await page.goto(`${url}?fps=60&frame=${frame}`);
// A page that replays in one go answers nothing until it is done: each round
// trip must come back within a generous limit.
const answerSeconds = 5;
let slowest = 0;
let unanswered = 0;
const percents = new Set();
let done = false;
while (!done && Date.now() - started < 1800000) {
  const asked = Date.now();
  const state = await within(page.evaluate(() => ({
    title: document.title,
    progress: document.getElementById('progress')?.hidden === false ? document.getElementById('progress').textContent : '',
  })), answerSeconds, null);
  if (state === null) {
    unanswered += 1;
    break;
  }
  slowest = Math.max(slowest, (Date.now() - asked) / 1000);
  const progress = state.progress.match(new RegExp(`^replaying to frame ${frame}: (\\d+)%$`));
  if (progress) percents.add(Number(progress[1]));
  done = state.title === `frame ${frame}`;
  if (!done) await page.waitForTimeout(200);
}
const took = (Date.now() - started) / 1000;
const answered = unanswered ? 'a round trip unanswered' : `slowest round trip ${slowest} s`;
check(unanswered === 0, `the page answers while it replays (${answered}, limit ${answerSeconds} s)`);
check(percents.size >= 2,
  `the page shows the replay's progress (${percents.size ? `${Math.min(...percents)}% to ${Math.max(...percents)}%` : 'none'})`);
check(done, `frame ${frame} is drawn (${took} s after the page was asked for it)`);
if (done) {
  const after = await page.evaluate(() => ({
    progressGone: document.getElementById('progress') === null,
    longestTask: globalThis.longestTask,
  }));
  check(after.progressGone, 'the progress line is gone once the frame is drawn');
  console.log(`longest task of the page: ${after.longestTask} ms`);
}
check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join(' | ') : ''}`);
await browser.close();
