// The chart page's figures in headless Chromium on a chart of 1,000,000 one-minute bars with
// zones on every day: the page's size, the time from navigation to its first complete draw, and
// the time of one zoom step and one pan step at the widest and the narrowest zoom, each from the
// page's own performance.now() marks.
//   BRK_DEFAULT_LOGIN=... node page_bench.mjs --bin BUILD/bin --scratch DIR
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser, makeSampleChart, openPage, runChartHost } from '../browser.mjs';

const { values: opts } = parseArgs({
  options: { bin: { type: 'string' }, scratch: { type: 'string' }, bars: { type: 'string', default: '1000000' } },
});
const login = process.env.BRK_DEFAULT_LOGIN;
if (!opts.bin || !opts.scratch || !login) {
  console.error('usage: BRK_DEFAULT_LOGIN=... node page_bench.mjs --bin DIR --scratch DIR [--bars N]');
  process.exit(2);
}

const sample = makeSampleChart({ bin: opts.bin, folder: opts.scratch, login,
  sampleArgs: ['--days', '100000', '--max-bars', opts.bars] });
const output = path.join(opts.scratch, 'out');
console.log(runChartHost({ bin: opts.bin, ...sample, output, extra: ['--no-svg'] }));
const pageFile = path.join(output, 'chart-1.html');
const megabytes = fs.statSync(pageFile).size / 1e6;

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (what, value, unit, goal, met) =>
  console.log(`${what.padEnd(50)} ${value.toFixed(unit === 'MB' ? 1 : 2).padStart(9)} ${unit.padEnd(3)}` +
    `  goal ${goal.padEnd(9)} ${met ? 'met' : 'NOT MET'}`);

const { browser, close } = await launchBrowser();
try {
  const loads = [];
  let opened;
  for (let i = 0; i < 3; i++) {
    if (opened) await opened.page.close();
    opened = await openPage(browser, pageFile);
    loads.push(await opened.page.evaluate(() => window.brkChart.firstDrawMs));
  }
  const { page, trouble } = opened;
  const problems = [...trouble.consoleErrors, ...trouble.pageErrors, ...trouble.requests];
  if (problems.length) throw new Error(`the page did not load cleanly: ${problems.join('; ')}`);

  // Each step from the same view, 15 times; the median.
  async function step(view, action) {
    const times = [];
    for (let i = 0; i < 15; i++) {
      times.push(await page.evaluate(async ([min, max, what]) => {
        window.brkChart.setView(min, max);
        await new Promise((r) => requestAnimationFrame(() => r()));
        return window.brkChart.step(what);
      }, [view[0], view[1], action]));
    }
    return median(times);
  }
  const n = await page.evaluate(() => window.brkChart.barCount);
  const days = await page.evaluate(() => window.brkChart.days.length);
  const zoned = await page.evaluate(() => new Set(window.brkChart.zones.map((z) => z.day)).size);
  if (zoned !== days) throw new Error(`zones on ${zoned} of ${days} days: the study did not find its zone file`);
  const middle = Math.floor(n / 2);
  const candles = async (view) => page.evaluate(async ([min, max]) => {
    window.brkChart.setView(min, max);
    await new Promise((r) => requestAnimationFrame(() => r()));
    return window.brkChart.candlesDrawn().length;
  }, view);

  console.log(`page of ${n} bars, ${await page.evaluate(() => window.brkChart.zones.length)} zones; ` +
    `candles drawn: ${await candles([0, n])} at the widest zoom, ${await candles([middle, middle + 8])} at the narrowest`);
  line('page size', megabytes, 'MB', '< 40 MB', megabytes < 40);
  line('navigation to first complete draw (median of 3)', median(loads), 'ms', '< 1500 ms', median(loads) < 1500);
  const steps = [
    ['zoom step at the widest zoom (whole chart, in)', [0, n], 'zoom-in'],
    ['pan step at the widest zoom (90% of the bars)', [0, n * 0.9], 'right'],
    ['zoom step at the narrowest zoom (8 bars, out)', [middle, middle + 8], 'zoom-out'],
    ['pan step at the narrowest zoom (8 bars)', [middle, middle + 8], 'right'],
  ];
  for (const [what, view, action] of steps) {
    const ms = await step(view, action);
    line(what, ms, 'ms', '< 16 ms', ms < 16);
  }
} finally {
  await close();
}
