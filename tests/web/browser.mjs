// Shared by the browser test and the browser benchmark: Debian's Chromium under playwright-core
// (which never downloads a browser here), the page served on a loopback port, and the page's
// pictures read back from its canvas.

import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {chromium} from 'playwright-core';

import {serve} from '../../frontends/web/serve.mjs';
import {writePng} from './png.mjs';

export const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SITE = path.resolve(process.env.SKYVOLTA_SITE || path.join(SOURCE, 'build-web'));
export const REPLAY =
    path.resolve(process.env.SKYVOLTA_REPLAY || path.join(SOURCE, 'build/skyvolta-replay'));

// The Chromium to drive: $SKYVOLTA_CHROMIUM, else chromium on the PATH, else Debian's place.
export function chromiumPath() {
  if (process.env.SKYVOLTA_CHROMIUM) return process.env.SKYVOLTA_CHROMIUM;
  try {
    const found = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
    if (found) return found;
  } catch {}
  return '/usr/bin/chromium';
}

// The machine's network is closed: nothing in the background may try to reach it.
const CHROMIUM_FLAGS = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  '--disable-default-apps',
  '--disable-features=Translate,OptimizationHints,MediaRouter',
];

// Starts Chromium with a fresh profile and serves the site; `close()` ends both.
export async function startBrowser({site = SITE, viewport = {width: 1280, height: 900},
                                    deviceScaleFactor = 1} = {}) {
  const executablePath = chromiumPath();
  if (!existsSync(executablePath)) {
    throw new Error(`no Chromium at ${executablePath} (tools/ensure-deps test installs it)`);
  }
  const profile = mkdtempSync(path.join(tmpdir(), 'skyvolta-chromium-'));
  const {server, url} = await serve(site, 0);
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath,
      headless: true,
      args: CHROMIUM_FLAGS,
      viewport,
      deviceScaleFactor,
    });
  } catch (error) {
    server.close();
    rmSync(profile, {recursive: true, force: true});
    throw error;
  }
  return {
    context,
    url,
    async close() {
      await context.close().catch(() => {});
      await new Promise((resolve) => server.close(resolve));
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Opens the page and records every request it makes and everything that went wrong on it:
// console errors and warnings, uncaught errors, failed requests and error statuses.
export async function openPage(browser, query = '') {
  const page = await browser.context.newPage();
  const problems = [];
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`console ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  await page.goto(browser.url + query);
  return {page, problems, requests};
}

export function state(page) {
  return page.evaluate(() => window.skyvolta.state);
}

export async function waitForState(page, wanted, timeout = 15000) {
  await page.waitForFunction((s) => window.skyvolta.state === s, wanted, {timeout});
}

// Clicks the button and waits until the new game's title waits for its key: a key pressed while
// the title is still being shown would stay waiting without ending the title (as on the PC).
export async function startGame(page) {
  await page.click('#play');
  await page.waitForFunction(() => window.skyvolta.state === 'running' &&
                                   window.skyvolta.keyWaits === window.skyvolta.games);
}

// The canvas read back as the 320 x 200 page it shows: each page pixel sampled at its centre.
// RGBA bytes.
export async function readCanvas(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const w = canvas.width, h = canvas.height;
    // Read through a copy made for reading, so that the page's own canvas stays as it is.
    const copy = document.createElement('canvas');
    copy.width = w;
    copy.height = h;
    const copyContext = copy.getContext('2d', {willReadFrequently: true});
    copyContext.drawImage(canvas, 0, 0);
    const data = copyContext.getImageData(0, 0, w, h).data;
    const out = new Uint8Array(320 * 200 * 4);
    for (let y = 0; y < 200; ++y) {
      const cy = Math.floor((y + 0.5) * h / 200);
      for (let x = 0; x < 320; ++x) {
        const cx = Math.floor((x + 0.5) * w / 320);
        const from = (cy * w + cx) * 4, to = (y * 320 + x) * 4;
        out[to] = data[from];
        out[to + 1] = data[from + 1];
        out[to + 2] = data[from + 2];
        out[to + 3] = data[from + 3];
      }
    }
    let text = '';
    for (let i = 0; i < out.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return new Uint8Array(Buffer.from(base64, 'base64'));
}

// How many pixels of the box (page pixels, right and bottom not included) differ.
export function differences(a, b, box = {x: 0, y: 0, width: 320, height: 200}) {
  let n = 0;
  for (let y = box.y; y < box.y + box.height; ++y) {
    for (let x = box.x; x < box.x + box.width; ++x) {
      const i = (y * 320 + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) {
        ++n;
      }
    }
  }
  return n;
}

// Polls the canvas until `test(pixels)` holds; returns those pixels. After `timeout` it writes
// the last canvas (and `expected`, when given) as PNG files to look at, and throws.
export async function waitForCanvas(page, test, timeout, what, expected = null) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await readCanvas(page);
    if (test(last)) return last;
    await page.waitForTimeout(50);
  }
  const folder = process.env.SKYVOLTA_TEST_OUT || path.join(tmpdir(), 'skyvolta-web-test-failures');
  mkdirSync(folder, {recursive: true});
  const name = what.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '');
  writePng(path.join(folder, `${name}-actual.png`), last, 320, 200);
  if (expected) writePng(path.join(folder, `${name}-expected.png`), expected, 320, 200);
  throw new Error(`timed out after ${timeout} ms waiting for ${what}; ` +
                  `the canvas is in ${folder}/${name}-actual.png`);
}
