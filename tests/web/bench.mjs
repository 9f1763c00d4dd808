// The browser front-end's figures for bench/RESULTS.md: the sizes of what a visitor downloads,
// the time from navigation to the title on loopback, and the frame pacing over a played minute
// in headless Chromium, from the times the page records at each shown page.
//
//   make bench-web        (BENCH_LOADS, BENCH_SECONDS override 10 loads and 60 seconds)

import {readFileSync} from 'node:fs';
import path from 'node:path';
import {gzipSync} from 'node:zlib';

import {openPage, SITE, startBrowser, startGame, waitForState} from './browser.mjs';

const LOADS = Number(process.env.BENCH_LOADS || 10);
const SECONDS = Number(process.env.BENCH_SECONDS || 60);
const FRAME = 1000 / 60;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p / 100 * sorted.length) - 1)];
}
const ms = (v) => `${v.toFixed(2)} ms`;

console.log('| file | bytes | gzip -9 |');
console.log('|---|---:|---:|');
for (const file of ['skyvolta.wasm', 'skyvolta.js', 'index.html', 'skyvolta-page.js', 'favicon.png']) {
  const data = readFileSync(path.join(SITE, file));
  console.log(`| ${file} | ${data.length} | ${gzipSync(data, {level: 9}).length} |`);
}

const browser = await startBrowser();
try {
  // Navigation to the title: the page loads and compiles the program, which offers the button;
  // the click starts it and the title is the first page shown.
  const ready = [], title = [];
  for (let i = 0; i < LOADS; ++i) {
    const {page} = await openPage(browser);
    await waitForState(page, 'ready');
    await page.click('#play');
    await page.waitForFunction(() => window.skyvolta.presents > 0);
    const s = await page.evaluate(() => window.skyvolta);
    ready.push(s.readyAt);
    title.push(s.readyAt + (s.firstPresentAt - s.startedAt));
    await page.close();
  }
  console.log(`\nnavigation to "Click to play", median of ${LOADS}: ${ms(median(ready))} ` +
              `(min ${ms(Math.min(...ready))}, max ${ms(Math.max(...ready))})`);
  console.log(`navigation to the title, the click itself left out, median of ${LOADS}: ${ms(median(title))}`);

  // A played minute: at clock 3 the game without keys runs its whole 5000 frames; Shift leaves
  // the title without doing anything else.
  const {page} = await openPage(browser, '?clock=3');
  await waitForState(page, 'ready');
  await startGame(page);
  await page.keyboard.press('Shift');
  // Play has begun once pages follow the title.
  await page.waitForFunction(() => window.skyvolta.presents > 10, null, {timeout: 5000});
  // The page's main thread: how much of the minute it was busy (tasks, scripts), from
  // Chromium's own counters.
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => {
    const {metrics} = await cdp.send('Performance.getMetrics');
    const get = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
    return {task: get('TaskDuration'), script: get('ScriptDuration'), at: get('Timestamp')};
  };
  await page.evaluate(() => { window.skyvolta.recordFrames = true; });
  const busyFrom = await busy();
  await page.waitForTimeout(SECONDS * 1000);
  const busyTo = await busy();
  const times = await page.evaluate(() => window.skyvolta.frameTimes);
  await page.close();
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  const off = gaps.map((g) => Math.abs(g - FRAME));
  const span = (times[times.length - 1] - times[0]) / 1000;
  console.log(`\nframe pacing over ${span.toFixed(1)} s, ${gaps.length} intervals:`);
  console.log(`  frames a second: ${(gaps.length / span).toFixed(2)}`);
  console.log(`  median interval: ${ms(median(gaps))}`);
  console.log(`  99th percentile of |interval - 16.67 ms|: ${ms(percentile(off, 99))}`);
  console.log(`  median of |interval - 16.67 ms|: ${ms(median(off))}; largest: ${ms(Math.max(...off))}`);
  console.log(`  intervals over 20 ms: ${gaps.filter((g) => g > 20).length}`);
  const wall = busyTo.at - busyFrom.at;
  console.log(`  main thread busy: ${(100 * (busyTo.task - busyFrom.task) / wall).toFixed(1)} % ` +
              `(scripts ${(100 * (busyTo.script - busyFrom.script) / wall).toFixed(1)} %)`);
} finally {
  await browser.close();
}
