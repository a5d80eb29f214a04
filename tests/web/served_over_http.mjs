// The page opened as a file cannot fetch its WebAssembly: it says so on the
// page, with the command that serves its folder.
//   node tests/web/served_over_http.mjs FOLDER   (FOLDER/index.html, an absolute path)
import { check, launchChromium } from './checks.mjs';

const [folder] = process.argv.slice(2);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
await page.goto(`file://${folder}/index.html`);
const notice = page.locator('#notice-text');
const shown = await notice.waitFor({ state: 'visible', timeout: 60000 }).then(() => notice.innerText(), () => '');
check(shown.includes('This page must be served over http'), `opened as a file, the page says "${shown}"`);
// The folder may come quoted for the shell.
check(/python3 -m http\.server -d \S/.test(shown) && shown.includes(folder), 'and gives the command that serves its folder');
await browser.close();
