// The chart page in a real browser: the chart host runs the study on the demo's sample data
// natively, and headless Chromium opens the page it wrote from file://.
//   node page_browser_test.mjs --bin BUILD/bin --scratch DIR --screenshots DIR
// The study's default login comes in the environment (BRK_DEFAULT_LOGIN). Each case reports
// PASS or FAIL with the reason; the exit status is 1 when any failed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser, makeSampleChart, openPage, runChartHost } from '../browser.mjs';

const { values: opts } = parseArgs({
  options: { bin: { type: 'string' }, scratch: { type: 'string' }, screenshots: { type: 'string' } },
});
const login = process.env.BRK_DEFAULT_LOGIN;
if (!opts.bin || !opts.scratch || !opts.screenshots || !login) {
  console.error('usage: BRK_DEFAULT_LOGIN=... node page_browser_test.mjs --bin DIR --scratch DIR --screenshots DIR');
  process.exit(2);
}

// The demo's chart: five days of one-minute bars, three zones a day.
const sample = makeSampleChart({ bin: opts.bin, folder: path.join(opts.scratch, 'demo'), login,
  sampleArgs: ['--days', '5'] });
const output = path.join(opts.scratch, 'demo', 'out');
runChartHost({ bin: opts.bin, ...sample, output });
const pageFile = path.join(output, 'chart-1.html');
const report = JSON.parse(fs.readFileSync(path.join(output, 'drawings.json'), 'utf8'));

// The bars file's rows by day ("YYYY-MM-DD"), as numbers.
const barsByDay = new Map();
for (const line of fs.readFileSync(sample.bars, 'utf8').split('\n').slice(1)) {
  if (!line) continue;
  const [when, ...values] = line.split(',');
  const day = when.slice(0, 10);
  if (!barsByDay.has(day)) barsByDay.set(day, []);
  barsByDay.get(day).push(values.map(Number));
}
const dayOfSerial = (serial) =>
  new Date((Math.floor(serial) - 25569) * 86400000).toISOString().slice(0, 10);

fs.mkdirSync(opts.screenshots, { recursive: true });
const { browser, close } = await launchBrowser();
let failed = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`PASS ${name}`);
  } catch (error) {
    failed++;
    console.log(`FAIL ${name}\n  ${String(error.stack || error).split('\n').join('\n  ')}`);
  }
}
const settle = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

try {
  const { page, trouble } = await openPage(browser, pageFile);

  await check('the page loads from file:// with no error and no network request', async () => {
    await settle(page);
    assert.deepEqual(trouble, { consoleErrors: [], pageErrors: [], dialogs: [], requests: [] });
  });

  await check('the page holds one zone per drawing request, with its number, day and prices', async () => {
    const zones = await page.evaluate(() => window.brkChart.zones);
    const added = report.requests.filter((r) => r.added && r.chart === 1);
    assert.ok(added.length > 0, 'the demo drew no zones');
    assert.equal(zones.length, added.length);
    zones.forEach((z, i) => {
      const r = added[i];
      assert.deepEqual(
        { n: z.n, day: z.day, from: z.from, to: z.to, p1: z.p1, p2: z.p2 },
        { n: r.drawing_number, day: dayOfSerial(r.first_date_time), from: r.first_date_time,
          to: r.second_date_time, p1: r.first_price, p2: r.second_price });
      assert.equal(z.fill, '#' + [0, 8, 16].map((s) => ((r.second_color >> s) & 255).toString(16).padStart(2, '0')).join(''));
      assert.equal(z.line, '#' + [0, 8, 16].map((s) => ((r.first_color >> s) & 255).toString(16).padStart(2, '0')).join(''));
    });
  });

  await page.screenshot({ path: path.join(opts.screenshots, 'page-whole-chart.png') });

  await check('a browser without Uint8Array.fromBase64 reads the same bars', async () => {
    const older = await openPage(browser, pageFile, { before: () => { delete Uint8Array.fromBase64; } });
    await settle(older.page);
    assert.equal(await older.page.evaluate(() => typeof Uint8Array.fromBase64), 'undefined');
    assert.deepEqual(older.trouble, { consoleErrors: [], pageErrors: [], dialogs: [], requests: [] });
    const read = (p) => p.evaluate(() => {
      window.brkChart.setView(0, window.brkChart.barCount);
      return window.brkChart.candlesDrawn();
    });
    assert.deepEqual(await read(older.page), await read(page));
    await older.page.close();
  });

  const day = [...barsByDay.keys()][2];
  await check(`picking ${day} shows that day's bars, one candle per bar`, async () => {
    await page.$eval('#day', (input, text) => {
      input.value = text;
      input.dispatchEvent(new Event('change'));
    }, day);
    await settle(page);
    const candles = await page.evaluate(() => window.brkChart.candlesDrawn());
    const bars = barsByDay.get(day);
    assert.equal(candles.length, bars.length);
    candles.forEach((c, i) => {
      assert.equal(c.end - c.first, 1, `candle ${i} merges bars`);
      assert.deepEqual([c.open, c.high, c.low, c.close, c.volume], bars[i], `candle ${i}`);
    });
  });

  await check('hovering a zone shows its drawing number, day and prices', async () => {
    const zone = await page.evaluate((text) => window.brkChart.zones.filter((z) => z.day === text)[1], day);
    const point = await page.evaluate((n) => window.brkChart.zoneClientPoint(n), zone.n);
    await page.mouse.move(point.x, point.y);
    await settle(page);
    const tip = await page.$eval('#tip', (e) => ({ hidden: e.hidden, text: e.textContent }));
    assert.equal(tip.hidden, false);
    for (const part of [`Drawing ${zone.n}\n`, `Day ${day}\n`, `Top ${zone.top}\n`, `Bottom ${zone.bottom}\n`]) {
      assert.ok(tip.text.includes(part), `${JSON.stringify(part)} not in ${JSON.stringify(tip.text)}`);
    }
  });
  await page.mouse.move(1, 1);
  await page.screenshot({ path: path.join(opts.screenshots, 'page-one-day.png') });

  await check('wheel and keys zoom and pan, double-click fits a day, the legend hides zones', async () => {
    const view = () => page.evaluate(() => window.brkChart.view());
    await page.evaluate(() => window.brkChart.setView(0, window.brkChart.barCount));
    const box = await (await page.$('#chart .u-over')).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const whole = await view();
    await page.mouse.wheel({ deltaY: -300 });
    await settle(page);
    const zoomed = await view();
    assert.ok(zoomed.max - zoomed.min < whole.max - whole.min, 'the wheel did not zoom in');
    await page.keyboard.press('ArrowRight');
    await settle(page);
    const panned = await view();
    assert.ok(panned.min > zoomed.min, 'the right arrow did not pan');
    assert.ok(Math.abs((panned.max - panned.min) - (zoomed.max - zoomed.min)) < 1e-6);
    await page.keyboard.press('-');
    await settle(page);
    assert.ok((await view()).max - (await view()).min > panned.max - panned.min, '- did not zoom out');
    await page.mouse.click(box.x + box.width * 0.3, box.y + box.height / 2, { clickCount: 2 });
    await settle(page);
    const fitted = await view();
    const days = await page.evaluate(() => window.brkChart.days);
    assert.ok(days.some(([, first], d) => fitted.min === first &&
      fitted.max === (d + 1 < days.length ? days[d + 1][1] : report.charts[0].bars)),
    `double-click fitted no day: ${JSON.stringify(fitted)}`);
    const shown = await page.$eval('#legend input[data-instance]', (box) => {
      box.click();
      return box.checked;
    });
    assert.equal(shown, false);
    const point = await page.evaluate(() => {
      const z = window.brkChart.zones.find((z) => z.b0 >= window.brkChart.view().min);
      return window.brkChart.zoneClientPoint(z.n);
    });
    await page.mouse.move(point.x, point.y);
    await settle(page);
    assert.equal(await page.$eval('#tip', (e) => e.hidden), true, 'a hidden zone still shows');
  });
  await check('dragging pans by the distance dragged', async () => {
    await page.evaluate(() => window.brkChart.setView(500, 1000));
    await settle(page);
    const box = await (await page.$('#chart .u-over')).boundingBox();
    await page.mouse.move(box.x + box.width * 0.6, box.y + 50);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.4, box.y + 60, { steps: 5 });
    await page.mouse.up();
    await settle(page);
    const view = await page.evaluate(() => window.brkChart.view());
    // A fifth of the plot's width to the left: a fifth of the 500 bars later.
    assert.ok(Math.abs(view.min - 600) < 1 && Math.abs(view.max - 1100) < 1, JSON.stringify(view));
  });

  await check('a two-finger pinch zooms about its middle', async () => {
    await page.evaluate(() => window.brkChart.setView(0, window.brkChart.barCount));
    await settle(page);
    const box = await (await page.$('#chart .u-over')).boundingBox();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    const cdp = await page.createCDPSession();
    const touch = (type, spread) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x: x - spread, y, id: 1 }, { x: x + spread, y, id: 2 }],
    });
    await touch('touchStart', 50);
    for (const spread of [80, 120, 150]) await touch('touchMove', spread);
    await touch('touchEnd', 0);
    await settle(page);
    const bars = report.charts[0].bars;
    const view = await page.evaluate(() => window.brkChart.view());
    // Fingers three times as far apart: a third of the bars, about the same middle.
    assert.ok(Math.abs(view.max - view.min - bars / 3) < 1, JSON.stringify(view));
    assert.ok(Math.abs((view.min + view.max) / 2 - bars / 2) < bars / 100, JSON.stringify(view));
  });
  await page.close();

  // The first slash of a login ends its user, so the name below cannot be a user whole: its
  // "<" is the user and the rest is masked as the password. The second login carries markup
  // without slashes in both parts that show (user and zone file).
  const markup = [
    { name: 'a user name </script><img src=x onerror=alert(1)>', login: '</script><img src=x onerror=alert(1)>/secret/zones',
      shown: '</********/zones' },
    { name: 'markup in the user and the zone file', login: '"><img src=x onerror=alert(1)>/secret/<script>alert(2)<!--',
      shown: '"><img src=x onerror=alert(1)>/********/<script>alert(2)<!--' },
  ];
  for (const [i, { name, login: text, shown }] of markup.entries()) {
    await check(`${name}: shows as text and runs no script`, async () => {
      const loginFile = path.join(opts.scratch, `markup-login-${i}.txt`);
      fs.writeFileSync(loginFile, `${text}\n`);
      const markupOut = path.join(opts.scratch, `markup-${i}`, 'out');
      runChartHost({ bin: opts.bin, ...sample, output: markupOut, extra: ['--instance', '--login-file', loginFile] });
      const html = fs.readFileSync(path.join(markupOut, 'chart-1.html'), 'utf8');
      assert.equal(html.includes('<img'), false, 'markup is in the page unescaped');
      assert.equal(html.includes('secret'), false, 'the password is in the page');
      const opened = await openPage(browser, path.join(markupOut, 'chart-1.html'));
      await settle(opened.page);
      assert.deepEqual(opened.trouble, { consoleErrors: [], pageErrors: [], dialogs: [], requests: [] });
      const seen = await opened.page.evaluate(() => ({
        images: document.images.length,
        scripts: document.scripts.length,
        legend: document.getElementById('legend').textContent,
      }));
      assert.equal(seen.images, 0);
      assert.equal(seen.scripts, 4, 'the page holds other scripts than its own four');
      assert.ok(seen.legend.includes(`User/Password/ZoneFile ${shown},`), seen.legend);
      await opened.page.close();
    });
  }
} finally {
  await close();
}
console.log(failed ? `${failed} case(s) failed` : 'all cases passed');
console.log(`screenshots: ${path.join(opts.screenshots, 'page-whole-chart.png')}, ${path.join(opts.screenshots, 'page-one-day.png')}`);
process.exit(failed ? 1 : 0);
