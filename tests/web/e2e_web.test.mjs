// The browser front-end end to end: the built page (build-web/, `make web`) served on a loopback
// port and played in headless Debian Chromium. The canvas must show the very pages the headless
// machine draws; Enter, "8" and "q" must reach the game; "q" in play, Alt+F10 and a key in the
// loss screen end the program, the canvas clears and "Play again" starts a new game; a hidden
// tab stops the game's clock; a page that cannot load says so in words; and nothing on the page
// logs an error or fails a request.
//
//   node --test tests/web/     (after make web; SKYVOLTA_SITE, SKYVOLTA_REPLAY, SKYVOLTA_CHROMIUM
//                               override where the site, skyvolta-replay and Chromium are)

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {differences, openPage, readCanvas, REPLAY, SITE, startBrowser, startGame, waitForCanvas,
        waitForState} from './browser.mjs';
import {readPng} from './png.mjs';

// The game at clock 9 (the time of day it is seeded from) meets no enemy before frame 764 and,
// with no keys, is lost in frame 1162.
const CLOCK = 9;
// Text cells of the status lines (the bottom one stands on row 23): "Shots N " at the start of
// the bottom line, "N Hits" at its end, and "Score N " at the start of the top line.
const SHOTS_CELLS = {x: 0, y: 176, width: 64, height: 8};
const HITS_CELLS = {x: 232, y: 176, width: 88, height: 8};
const SCORE_CELLS = {x: 0, y: 0, width: 64, height: 8};

let scratch;
let browser;
const reference = {};

// The pages the headless machine shows, from skyvolta-replay.
function replayPages(name, clock, keys) {
  const folder = path.join(scratch, name);
  const script = path.join(scratch, `${name}.keys`);
  writeFileSync(script, keys);
  execFileSync(REPLAY, ['--clock', String(clock), '--keys', script, '--png', folder]);
  const files = readdirSync(folder).filter((f) => f.endsWith('.png')).sort();
  return files.map((f) => path.join(folder, f));
}

before(async () => {
  assert.ok(existsSync(path.join(SITE, 'index.html')), `no site at ${SITE}: run make web`);
  assert.ok(existsSync(REPLAY), `no ${REPLAY}: build the native programs first`);
  scratch = mkdtempSync(path.join(tmpdir(), 'skyvolta-web-test-'));
  const lost = replayPages('lost', CLOCK, '');
  reference.title = readPng(lost[0]).rgba;
  reference.loss = readPng(lost[lost.length - 1]).rgba;
  // Enter at the title fires; five presses of 8 bring the jet level with the second enemy, and
  // the next shot hits it.
  const hit = replayPages('hit', CLOCK, '0 enter\n5 8\n6 8\n7 8\n8 8\n9 8\n12 enter\n');
  reference.shot = readPng(hit[5]).rgba;
  reference.hit = readPng(hit[40]).rgba;
  for (const [name, pixels, box] of [['shot', reference.shot, SHOTS_CELLS],
                                     ['hit', reference.hit, HITS_CELLS],
                                     ['hit', reference.hit, SCORE_CELLS]]) {
    assert.ok(lit(pixels, box) > 20, `the ${name} reference shows text in ${JSON.stringify(box)}`);
  }
  browser = await startBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

// The top row of the jet: the first row with a lit pixel left of where the enemies reach early.
function jetTop(pixels) {
  for (let y = 8; y < 184; ++y) {
    for (let x = 10; x < 20; ++x) {
      const i = (y * 320 + x) * 4;
      if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return y;
    }
  }
  return -1;
}

// How many pixels of the box are not black.
function lit(pixels, box) {
  let n = 0;
  for (let y = box.y; y < box.y + box.height; ++y) {
    for (let x = box.x; x < box.x + box.width; ++x) {
      const i = (y * 320 + x) * 4;
      if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++n;
    }
  }
  return n;
}

function cleared(pixels) {
  return pixels.every((v) => v === 0);
}

async function playGame(page) {
  await startGame(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen',
               'the button gives the canvas the focus');
}

test('the page loads with nothing fetched from elsewhere and offers "Click to play"',
     async () => {
  const {page, problems, requests} = await openPage(browser);
  await waitForState(page, 'ready');
  assert.equal(await page.textContent('#play'), 'Click to play');
  assert.equal(await page.isVisible('#play'), true);
  // The browser asks for the icon once the page has loaded.
  for (let i = 0; i < 100 && !requests.some((r) => r.endsWith('/favicon.png')); ++i) {
    await page.waitForTimeout(50);
  }
  const files = requests.map((r) => new URL(r));
  assert.deepEqual([...new Set(files.map((u) => u.host))], [new URL(browser.url).host]);
  assert.deepEqual(files.map((u) => u.pathname).sort(),
                   ['/', '/favicon.png', '/skyvolta-page.js', '/skyvolta.js', '/skyvolta.wasm']);
  // The canvas: a whole multiple of 320 x 240 device pixels, shown at that size.
  const shape = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return {w: c.width, h: c.height, cssW: r.width, cssH: r.height,
            ratio: window.devicePixelRatio, rendering: getComputedStyle(c).imageRendering};
  });
  assert.equal(shape.w % 320, 0);
  assert.equal(shape.h, shape.w * 3 / 4);
  assert.equal(Math.round(shape.cssW * shape.ratio), shape.w);
  assert.equal(shape.rendering, 'pixelated');
  assert.deepEqual(problems, []);
  await page.close();
});

test('the backing store follows devicePixelRatio; fullscreen and back', async () => {
  const dense = await startBrowser({viewport: {width: 800, height: 600}, deviceScaleFactor: 2});
  try {
    const {page, problems} = await openPage(dense);
    await waitForState(page, 'ready');
    const shape = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return {w: c.width, h: c.height, cssW: c.getBoundingClientRect().width};
    });
    assert.equal(shape.w % 320, 0);
    assert.equal(shape.h, shape.w * 3 / 4);
    assert.equal(shape.cssW * 2, shape.w);
    assert.ok(shape.w > 800, `a 2x screen gets more device pixels than CSS pixels (${shape.w})`);

    // Fullscreen from the button and back with Alt+Enter, the keyboard staying with the game;
    // a hint while the game runs without the keyboard.
    await playGame(page);
    await page.mouse.click(5, 5);
    assert.equal(await page.isVisible('#hint'), true);
    await page.click('#screen');
    assert.equal(await page.isVisible('#hint'), false);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    // The page lays the canvas out again on the resize that follows the change; wait for it.
    const widthBecomes = async (want) => {
      await page.waitForFunction((w) => document.getElementById('screen').width === w, want,
                                 {timeout: 2000}).catch(() => {});
      return page.evaluate(() => document.getElementById('screen').width);
    };
    assert.equal(await widthBecomes(1600), 1600,
                 'fullscreen on 800 x 600 at 2x: five times 320 device pixels');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.equal(await widthBecomes(shape.w), shape.w, 'back to the size it had');
    assert.deepEqual(problems, []);
  } finally {
    await dense.close();
  }
});

test('the title, Enter, 8, a hit and q in play, then Play again and Alt+F10', async () => {
  const {page, problems} = await openPage(browser, `?clock=${CLOCK}`);
  await waitForState(page, 'ready');
  await playGame(page);

  // The title, exactly as the headless machine draws it.
  await waitForCanvas(page, (p) => differences(p, reference.title) === 0, 5000,
                      'the title page', reference.title);

  // Enter leaves the title and fires at once: "Shots 1" in the bottom line.
  await page.keyboard.press('Enter');
  await waitForCanvas(page, (p) => differences(p, reference.shot, SHOTS_CELLS) === 0, 3000,
                      '"Shots 1" after Enter', reference.shot);
  const before = jetTop(await readCanvas(page));
  assert.ok(before > 0, 'the jet is on the canvas');

  // Five presses of 8 move the jet up by five steps of 3 pixels.
  for (let i = 0; i < 5; ++i) await page.keyboard.press('8');
  const moved = await waitForCanvas(page, (p) => jetTop(p) === before - 15, 3000,
                                    'the jet 15 pixels higher');
  assert.equal(jetTop(moved), before - 15);

  // Level with the second enemy now: a shot hits it, with the explosion's pauses, and the score
  // and the hits go up.
  await page.keyboard.press('Enter');
  await waitForCanvas(page, (p) => differences(p, reference.hit, HITS_CELLS) === 0 &&
                                   differences(p, reference.hit, SCORE_CELLS) === 0,
                      3000, '"1 Hits" and "Score 5"', reference.hit);

  // The game's keys are kept from the page; the browser's own keys are not.
  const kept = await page.evaluate(() => {
    const seen = {};
    const log = (e) => { seen[e.key + (e.ctrlKey ? '+ctrl' : '')] = e.defaultPrevented; };
    window.addEventListener('keydown', log);
    const canvas = document.getElementById('screen');
    for (const [key, code, ctrlKey] of [['F5', 'F5', false], ['F11', 'F11', false],
                                        ['F12', 'F12', false], ['r', 'KeyR', true],
                                        ['Tab', 'Tab', false]]) {
      canvas.dispatchEvent(new KeyboardEvent('keydown', {key, code, ctrlKey, bubbles: true,
                                                         cancelable: true}));
    }
    window.__seen = seen;
    return seen;
  });
  assert.deepEqual(kept, {'F5': false, 'F11': false, 'F12': false, 'r+ctrl': false, 'Tab': false});
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  const seen = await page.evaluate(() => window.__seen);
  assert.equal(seen.ArrowDown, true, 'the arrows do not scroll the page');
  assert.equal(seen[' '], true, 'space does not scroll the page');
  await page.focus('#screen');

  // "q" ends the program: the canvas clears and "Play again" shows.
  await page.keyboard.press('q');
  await waitForState(page, 'ended', 3000);
  assert.equal(await page.textContent('#play'), 'Play again');
  assert.equal(await page.isVisible('#play'), true);
  assert.ok(cleared(await readCanvas(page)), 'the canvas is cleared');

  // Play again: a new game from its title, in the same page; Alt+F10 ends it.
  const loads = await page.evaluate(() => performance.getEntriesByType('navigation').length);
  await playGame(page);
  await waitForCanvas(page, (p) => differences(p, reference.title) === 0, 5000,
                      'the title page again', reference.title);
  await page.keyboard.press('Alt+F10');
  await waitForState(page, 'ended', 3000);
  assert.ok(cleared(await readCanvas(page)), 'the canvas is cleared again');
  assert.equal(await page.evaluate(() => performance.getEntriesByType('navigation').length),
               loads, 'the page was not reloaded');
  assert.equal(await page.evaluate(() => window.skyvolta.games), 2);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a hidden tab stops the clock; the loss screen, ended by a key; 60 frames a second',
     async () => {
  const {page, problems} = await openPage(browser, `?clock=${CLOCK}`);
  await waitForState(page, 'ready');
  await page.evaluate(() => { window.skyvolta.recordFrames = true; });
  await playGame(page);
  await waitForCanvas(page, (p) => differences(p, reference.title) === 0, 5000, 'the title', reference.title);
  // Shift alone leaves the title and does nothing else: the game plays on without keys.
  await page.keyboard.press('Shift');
  await waitForCanvas(page, (p) => differences(p, reference.title) !== 0, 3000, 'play');
  await page.waitForTimeout(500);

  const presents = () => page.evaluate(() => window.skyvolta.presents);
  const setHidden = (hidden) => page.evaluate((h) => {
    for (const [name, value] of [['hidden', h], ['visibilityState', h ? 'hidden' : 'visible']]) {
      Object.defineProperty(document, name, {configurable: true, get: () => value});
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await page.waitForTimeout(100);
  const hiddenFrom = await presents();
  await page.waitForTimeout(1500);
  assert.ok(await presents() - hiddenFrom <= 1, 'no frames while the tab is hidden');
  await setHidden(false);
  const shownFrom = await presents();
  await page.waitForTimeout(1000);
  const afterShown = await presents() - shownFrom;
  assert.ok(afterShown >= 40 && afterShown <= 75,
            `about 60 frames in the second after the tab is shown again, not a burst: ${afterShown}`);

  // The game runs on to its loss; a key in the loss screen ends it at once (the screen would
  // stand for 200 frames, over 3 seconds).
  await waitForCanvas(page, (p) => differences(p, reference.loss) === 0, 40000,
                      'the loss screen', reference.loss);
  const shown = Date.now();
  await page.keyboard.press('q');
  await waitForState(page, 'ended', 3000);
  assert.ok(Date.now() - shown < 2500, 'the key ended the loss screen');
  assert.ok(cleared(await readCanvas(page)), 'the canvas is cleared');
  assert.equal(await page.textContent('#play'), 'Play again');

  const times = await page.evaluate(() => window.skyvolta.frameTimes);
  const gaps = times.slice(1).map((t, i) => t - times[i]).filter((g) => g < 100).sort((a, b) => a - b);
  const median = gaps[Math.floor(gaps.length / 2)];
  assert.ok(gaps.length > 1000, `frames recorded: ${gaps.length}`);
  assert.ok(median > 15.5 && median < 18, `median frame interval ${median} ms`);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a page that cannot load says why in words', async () => {
  const broken = mkdtempSync(path.join(tmpdir(), 'skyvolta-broken-site-'));
  try {
    cpSync(SITE, broken, {recursive: true});
    rmSync(path.join(broken, 'skyvolta.wasm'));
    const noWasm = await startBrowser({site: broken});
    try {
      const {page} = await openPage(noWasm);
      await waitForState(page, 'failed');
      assert.match(await page.textContent('#message'), /could not be loaded.*skyvolta\.wasm/);
      assert.equal(await page.isVisible('#message'), true);
      assert.equal(await page.isVisible('#play'), false);

      const noScript = await noWasm.context.newPage();
      rmSync(path.join(broken, 'skyvolta.js'));
      await noScript.goto(noWasm.url);
      await waitForState(noScript, 'failed');
      assert.match(await noScript.textContent('#message'), /could not be loaded.*skyvolta\.js/);

      const noPageScript = await noWasm.context.newPage();
      rmSync(path.join(broken, 'skyvolta-page.js'));
      await noPageScript.goto(noWasm.url);
      await noPageScript.waitForFunction(
          () => /could not be loaded/.test(document.getElementById('message').textContent));
      assert.match(await noPageScript.textContent('#message'), /skyvolta-page\.js is missing/);
    } finally {
      await noWasm.close();
    }
  } finally {
    rmSync(broken, {recursive: true, force: true});
  }

  const asFile = await browser.context.newPage();
  await asFile.goto(pathToFileURL(path.join(SITE, 'index.html')).href);
  await waitForState(asFile, 'failed');
  assert.match(await asFile.textContent('#message'), /must be served/);
  await asFile.close();

  const {page} = await openPage(browser);
  await page.addInitScript(() => { delete window.WebAssembly; });
  await page.reload();
  await waitForState(page, 'failed');
  assert.match(await page.textContent('#message'), /no WebAssembly/);
  await page.close();
});
