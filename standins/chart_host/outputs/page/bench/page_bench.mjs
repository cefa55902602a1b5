// The chart page's figures in headless Chromium on charts of one-minute bars with zones on every
// day, by default 1,000,000 and 10,000,000 bars: the page's size a bar, the time from navigation
// to its first complete draw (the whole chart) and to the last of its bars decoded, and the time
// of one zoom step and one pan step at the widest and the narrowest zoom, each from the page's own
// performance.now() marks. With --screenshots DIR it leaves the first chart at four zooms there.
//   BRK_DEFAULT_LOGIN=... node page_bench.mjs --bin BUILD/bin --scratch DIR [--bars N,N...] [--screenshots DIR]
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser, makeSampleChart, openPage, runChartHost } from '../browser.mjs';

const { values: opts } = parseArgs({
  options: { bin: { type: 'string' }, scratch: { type: 'string' }, bars: { type: 'string', default: '1000000,10000000' },
             screenshots: { type: 'string' } },
});
const login = process.env.BRK_DEFAULT_LOGIN;
if (!opts.bin || !opts.scratch || !login) {
  console.error('usage: BRK_DEFAULT_LOGIN=... node page_bench.mjs --bin DIR --scratch DIR [--bars N,N...] [--screenshots DIR]');
  process.exit(2);
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (what, value, unit, goal, met) =>
  console.log(`${what.padEnd(58)} ${value.toFixed(unit === 'ms' ? 2 : 1).padStart(9)} ${unit.padEnd(5)}` +
    `  goal ${goal.padEnd(9)} ${met === null ? '' : met ? 'met' : 'NOT MET'}`);

const { browser, close } = await launchBrowser();
try {
  for (const [index, bars] of opts.bars.split(',').map(Number).entries()) {
    const folder = path.join(opts.scratch, String(bars));
    const sample = makeSampleChart({ bin: opts.bin, folder, login, sampleArgs: ['--days', '100000', '--max-bars', String(bars)] });
    const output = path.join(folder, 'out');
    console.log(runChartHost({ bin: opts.bin, ...sample, output, extra: ['--no-svg'] }));
    const pageFile = path.join(output, 'chart-1.html');
    const perBar = fs.statSync(pageFile).size / bars;

    const loads = [], complete = [];
    let opened;
    for (let i = 0; i < 3; i++) {
      if (opened) await opened.page.close();
      opened = await openPage(browser, pageFile);
      const [first, all] = await opened.page.evaluate(() => [window.brkChart.firstDrawMs, window.brkChart.allBarsMs]);
      loads.push(first);
      complete.push(all);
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
    const drawnAt = async (view) => page.evaluate(async ([min, max]) => {
      window.brkChart.setView(min, max);
      await new Promise((r) => requestAnimationFrame(() => r()));
      return [window.brkChart.candlesDrawn().length, window.brkChart.zonesDrawn()];
    }, view);
    const [wideCandles, wideZones] = await drawnAt([0, n]);
    const [narrowCandles] = await drawnAt([middle, middle + 8]);
    console.log(`page of ${n} bars, ${await page.evaluate(() => window.brkChart.zones.length)} zones; ` +
      `at the widest zoom ${wideCandles} candles and all ${wideZones} zones drawn (those narrower than a candle ` +
      `gathered per candle column), ${narrowCandles} candles at the narrowest`);
    line(`page size a bar (${(perBar * bars / 1e6).toFixed(1)} MB)`, perBar, 'B/bar', '<= 20', perBar <= 20);
    line('navigation to first complete draw, whole chart (median of 3)', median(loads), 'ms', '< 1500', median(loads) < 1500);
    line('navigation to every bar decoded (median of 3)', median(complete), 'ms', 'none', null);
    const steps = [
      ['zoom step at the widest zoom (whole chart, in)', [0, n], 'zoom-in'],
      ['pan step at the widest zoom (90% of the bars)', [0, n * 0.9], 'right'],
      ['zoom step at the narrowest zoom (8 bars, out)', [middle, middle + 8], 'zoom-out'],
      ['pan step at the narrowest zoom (8 bars)', [middle, middle + 8], 'right'],
    ];
    for (const [what, view, action] of steps) {
      const ms = await step(view, action);
      line(what, ms, 'ms', '< 4', ms < 4);
    }
    if (opts.screenshots && index === 0) {
      fs.mkdirSync(opts.screenshots, { recursive: true });
      const dayList = await page.evaluate(() => window.brkChart.days);
      const at = Math.floor(dayList.length / 2);
      const zooms = [['whole-chart', 0, n], ['year', dayList[at][1], dayList[at + 252][1]],
        ['month', dayList[at][1], dayList[at + 21][1]], ['day', dayList[at][1], dayList[at + 1][1]]];
      for (const [name, min, max] of zooms) {
        await drawnAt([min, max]);
        const file = path.join(opts.screenshots, `page-${bars}-${name}.png`);
        await page.screenshot({ path: file });
        console.log(`screenshot: ${file}`);
      }
    }
    await page.close();
  }
} finally {
  await close();
}
