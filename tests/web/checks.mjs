// What the page tests share: Debian's headless chromium, and checks that
// print ok or FAILED and set the exit code.
import { chromium } from 'playwright-core';

export async function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader'],
  });
}

export function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) process.exitCode = 1;
}

// Waits for `promise` at most `seconds`; its value, or `late` if it did not come.
export async function within(promise, seconds, late) {
  let timer;
  const limit = new Promise((resolve) => { timer = setTimeout(() => resolve(late), seconds * 1000); });
  try {
    return await Promise.race([promise, limit]);
  } finally {
    clearTimeout(timer);
  }
}
