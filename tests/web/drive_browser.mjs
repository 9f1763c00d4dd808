// Plays one way out of the game in the page in headless Chromium, for the ways-out table: the
// keys of a key script whose presses all fall in the title's wait, each given as one key-down
// (Alt+F10 is F10 with Alt held, not Alt and then F10). Prints "STATUS ENDING FRAME PAGES" of the
// program that ran (its exit status, how it ended, the frame it stood at, the pages it showed);
// anything that went wrong on stderr.
//
//   node tests/web/drive_browser.mjs CLOCK KEYS
//
// Exits 77 when the page or the browser test's packages are not there (make web, npm ci in
// tests/web), 1 when the run went wrong.

import {existsSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [clock, keysFile] = process.argv.slice(2);
if (!existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error('playwright-core is not installed in tests/web (npm ci there)');
  process.exit(77);
}
const {SITE, openPage, readCanvas, startBrowser, startGame, waitForState} =
    await import('./browser.mjs');
if (!existsSync(path.join(SITE, 'index.html'))) {
  console.error(`no page at ${SITE} (make web)`);
  process.exit(77);
}

// A key-script name as the browser's key: [key, code, keyCode, Alt held].
function browserKey(name) {
  const named = {
    'enter': ['Enter', 'Enter', 13], 'esc': ['Escape', 'Escape', 27], 'space': [' ', 'Space', 32],
    'tab': ['Tab', 'Tab', 9], 'backspace': ['Backspace', 'Backspace', 8],
    'up': ['ArrowUp', 'ArrowUp', 38], 'down': ['ArrowDown', 'ArrowDown', 40],
    'shift': ['Shift', 'ShiftLeft', 16], 'ctrl': ['Control', 'ControlLeft', 17],
    'alt': ['Alt', 'AltLeft', 18], 'f1': ['F1', 'F1', 112],
  };
  if (name === 'alt+f10') return ['F10', 'F10', 121, true];
  if (named[name]) return [...named[name], false];
  if ([...name].length === 1) {
    const upper = name.toUpperCase();
    const code = /[a-z]/i.test(name) ? `Key${upper}` : /[0-9]/.test(name) ? `Digit${name}` : '';
    return [name, code, upper.charCodeAt(0), false];
  }
  throw new Error(`the page cannot be given '${name}'`);
}

const presses = [];
for (const line of readFileSync(keysFile, 'utf8').split('\n')) {
  const [poll, key] = line.trim().split(/\s+/);
  if (!poll || poll.startsWith('#')) continue;
  if (poll !== '0') throw new Error(`the page plays keys for the title's wait only, not poll ${poll}`);
  presses.push(browserKey(key));
}

const browser = await startBrowser();
let failed = false;
try {
  const {page, problems} = await openPage(browser, `?clock=${clock}`);
  await waitForState(page, 'ready');
  await startGame(page);
  const cdp = await browser.context.newCDPSession(page);
  for (const [key, code, keyCode, alt] of presses) {
    const event = {modifiers: alt ? 1 : 0, key, code, windowsVirtualKeyCode: keyCode};
    const text = key.length === 1 ? {text: key, unmodifiedText: key} : {};
    await cdp.send('Input.dispatchKeyEvent', {type: text.text ? 'keyDown' : 'rawKeyDown', ...event, ...text});
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
  }
  await waitForState(page, 'ended', 10000);
  const end = await page.evaluate(() => window.skyvolta.lastEnd);
  if (!(await readCanvas(page)).every((v) => v === 0)) {
    console.error('the canvas was not cleared');
    failed = true;
  }
  for (const problem of problems) {
    console.error(problem);
    failed = true;
  }
  console.log(`${end.status} ${end.ending} ${end.frame} ${end.presents}`);
} catch (error) {
  console.error(error.message);
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
