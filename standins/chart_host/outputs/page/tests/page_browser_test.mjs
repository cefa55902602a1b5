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
const barTimes = [];  // "HH:MM" of each bar
for (const line of fs.readFileSync(sample.bars, 'utf8').split('\n').slice(1)) {
  if (!line) continue;
  const [when, ...values] = line.split(',');
  barTimes.push(when.slice(11, 16));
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
const clean = { consoleErrors: [], pageErrors: [], dialogs: [], requests: [] };
const overBox = async (page) => (await page.$('#chart .u-over')).boundingBox();
const hexColour = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// The plot canvas's pixels over a part of the plot area (fractions of its height from the top),
// summed up in the page: how many are near each of `colours` (RGB), and the pixels themselves
// as a fingerprint to compare two drawings by.
function plotPixels(page, { from = 0, to = 1, colours = [] } = {}) {
  return page.evaluate(([from, to, colours]) => {
    const canvas = document.querySelector('#chart canvas');
    const over = document.querySelector('#chart .u-over').getBoundingClientRect();
    const box = canvas.getBoundingClientRect(), ratio = canvas.width / box.width;
    const x = Math.round((over.left - box.left) * ratio), w = Math.round(over.width * ratio);
    const y = Math.round((over.top - box.top + over.height * from) * ratio);
    const h = Math.round(over.height * (to - from) * ratio);
    const pixels = canvas.getContext('2d').getImageData(x, y, w, h).data;
    const near = colours.map(() => 0);
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i + 3] < 200) continue;
      colours.forEach((c, k) => {
        if (Math.abs(pixels[i] - c[0]) + Math.abs(pixels[i + 1] - c[1]) + Math.abs(pixels[i + 2] - c[2]) < 40) near[k]++;
      });
    }
    return { count: w * h, near, pixels: Array.from(pixels) };
  }, [from, to, colours]);
}
const changedShare = (a, b) => {
  let changed = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    if (Math.abs(a.pixels[i] - b.pixels[i]) + Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) +
        Math.abs(a.pixels[i + 2] - b.pixels[i + 2]) + Math.abs(a.pixels[i + 3] - b.pixels[i + 3]) > 24) changed++;
  }
  return changed / (a.pixels.length / 4);
};
// The instance's box in the legend clicked until it is `shown`.
async function showInstance(page, shown) {
  await page.$eval('#legend input[data-instance]', (box, shown) => {
    if (box.checked !== shown) box.click();
  }, shown);
  await settle(page);
}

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
  await check('the tooltip and the status line follow the view after keys and the wheel move it', async () => {
    await page.evaluate(() => window.brkChart.fitDayText(window.brkChart.dateText(window.brkChart.days[1][0])));
    await showInstance(page, true);
    await settle(page);
    const zone = await page.evaluate(() => {
      const v = window.brkChart.view();
      return window.brkChart.zones.find((z) => z.b0 >= v.min && z.b1 <= v.max);
    });
    const point = await page.evaluate((n) => window.brkChart.zoneClientPoint(n), zone.n);
    await page.mouse.move(point.x, point.y);
    await settle(page);
    const read = () => page.evaluate(() => ({ tip: document.getElementById('tip').hidden ? null : document.getElementById('tip').textContent,
      status: document.getElementById('status').textContent }));
    const before = await read();
    assert.ok(before.tip && before.tip.includes(`Drawing ${zone.n}\n`), JSON.stringify(before));
    const box = await overBox(page);
    // What is under the pointer now: the bar's date-time, and the zone's number (or none).
    const underPointer = () => page.evaluate(([x, y, box]) => {
      const api = window.brkChart, v = api.view();
      const bar = Math.floor(v.min + (x - box.x) / box.width * (v.max - v.min));
      const pricesBottom = api.bands ? api.bands().prices[1] : box.y + box.height;
      const price = v.yMax - (y - box.y) / (pricesBottom - box.y) * (v.yMax - v.yMin);
      const z = api.zones.filter((z) => bar >= z.b0 && bar < z.b1 && price >= z.bottom && price <= z.top).pop();
      return { bar, zone: z ? z.n : null };
    }, [point.x, point.y, box]);
    for (const move of [() => page.keyboard.press('ArrowRight'), () => page.keyboard.press('ArrowRight'),
      () => page.mouse.wheel({ deltaY: 250 })]) {
      await move();
      await settle(page);
      const now = await read();
      const expected = await underPointer();
      const barText = await page.evaluate((bar) => {
        const api = window.brkChart, days = api.days;
        let d = days.length - 1;
        while (days[d][1] > bar) d--;
        return api.dateText(days[d][0]);
      }, expected.bar);
      assert.ok(now.status.startsWith(barText + ' '), `status ${JSON.stringify(now.status)} is not of bar ${expected.bar} (${barText})`);
      if (expected.zone === null) assert.equal(now.tip, null, 'the tooltip still shows a zone that has moved away');
      else assert.ok(now.tip && now.tip.includes(`Drawing ${expected.zone}\n`), `tooltip ${JSON.stringify(now.tip)}, not zone ${expected.zone}`);
    }
    assert.notEqual((await read()).status, before.status, 'the status line still describes the bar from before the moves');
  });
  await page.mouse.move(1, 1);

  await check('a Shift-drag or a drag on the time axis zooms to a range; Page Up, Page Down and End pan', async () => {
    const bars = report.charts[0].bars;
    const view = () => page.evaluate(() => window.brkChart.view());
    await page.evaluate(() => window.brkChart.setView(0, window.brkChart.barCount));
    await settle(page);
    const box = await overBox(page);
    await page.keyboard.down('Shift');
    await page.mouse.move(box.x + box.width * 0.25, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.5, box.y + box.height / 3, { steps: 4 });
    assert.equal(await page.$eval('#selection', (e) => e.hidden), false, 'no selection shows while dragging');
    await page.mouse.up();
    await page.keyboard.up('Shift');
    await settle(page);
    let v = await view();
    assert.ok(Math.abs(v.min - bars * 0.25) < bars / 200 && Math.abs(v.max - bars * 0.5) < bars / 200, `Shift-drag: ${JSON.stringify(v)}`);
    const axis = await (await page.$('#chart .u-axis')).boundingBox();
    await page.mouse.move(box.x + box.width * 0.2, axis.y + axis.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, axis.y + axis.height / 2, { steps: 4 });
    await page.mouse.up();
    await settle(page);
    const span = v.max - v.min;
    const axisView = await view();
    assert.ok(Math.abs(axisView.min - (v.min + span * 0.2)) < span / 200 && Math.abs(axisView.max - (v.min + span * 0.6)) < span / 200,
      `drag on the time axis: ${JSON.stringify(axisView)} from ${JSON.stringify(v)}`);
    v = axisView;
    await page.keyboard.press('PageDown');
    await settle(page);
    const down = await view();
    assert.ok(Math.abs(down.min - v.max) < 1e-6 && Math.abs(down.max - down.min - (v.max - v.min)) < 1e-6, `PageDown: ${JSON.stringify(down)}`);
    await page.keyboard.press('PageUp');
    await settle(page);
    const up = await view();
    assert.ok(Math.abs(up.min - v.min) < 1e-6, `PageUp: ${JSON.stringify(up)}`);
    await page.keyboard.press('End');
    await settle(page);
    const end = await view();
    assert.ok(end.max === bars && Math.abs(end.max - end.min - (v.max - v.min)) < 1e-6, `End: ${JSON.stringify(end)}`);
  });

  await check('the price and the time at the pointer show on their axes', async () => {
    await page.evaluate(() => window.brkChart.fitDay(2));
    await settle(page);
    const box = await overBox(page);
    const at = { x: Math.round(box.x + box.width * 0.4) + 0.5, y: Math.round(box.y + box.height * 0.3) };
    await page.mouse.move(at.x, at.y);
    await settle(page);
    const seen = await page.evaluate(() => ['price-readout', 'time-readout'].map((id) => {
      const e = document.getElementById(id);
      return e && !e.hidden ? { text: e.textContent, box: e.getBoundingClientRect().toJSON() } : null;
    }));
    assert.ok(seen[0] && seen[1], `readouts: ${JSON.stringify(seen)}`);
    const v = await page.evaluate(() => window.brkChart.view());
    const bands = await page.evaluate(() => window.brkChart.bands());
    const price = v.yMax - (at.y - box.y) / (bands.prices[1] - box.y) * (v.yMax - v.yMin);
    assert.ok(Math.abs(Number(seen[0].text) - price) < (v.yMax - v.yMin) / 100, `price ${seen[0].text}, pointer at ${price}`);
    assert.ok(seen[0].box.left >= box.x + box.width - 1, 'the price is not on the price axis');
    assert.ok(Math.abs(seen[0].box.top + seen[0].box.height / 2 - at.y) < 2, 'the price is not level with the pointer');
    const bar = Math.floor(v.min + (at.x - box.x) / box.width * (v.max - v.min));
    assert.equal(seen[1].text, `${[...barsByDay.keys()][2]} ${barTimes[bar]}`);
    assert.ok(seen[1].box.top >= box.y + box.height - 1, 'the time is not on the time axis');
    assert.ok(Math.abs(seen[1].box.left + seen[1].box.width / 2 - at.x) < 2, 'the time is not under the pointer');
  });
  await page.mouse.move(1, 1);

  await check('volume has its own band and scale, clear of the candles', async () => {
    await page.evaluate(() => window.brkChart.setView(0, window.brkChart.barCount));
    await showInstance(page, false);
    const candleColours = [[46, 125, 50], [198, 40, 40]];
    const band = await plotPixels(page, { from: 0.8, to: 1, colours: candleColours });
    const prices = await plotPixels(page, { from: 0, to: 0.78, colours: candleColours });
    await showInstance(page, true);
    assert.ok(prices.near[0] + prices.near[1] > 1000, 'no candles drawn');
    assert.equal(band.near[0] + band.near[1], 0, 'candles reach into the volume band');
    const axes = await page.$$eval('#chart .u-axis', (axes) => axes.map((a) => a.getBoundingClientRect().toJSON()));
    assert.equal(axes.length, 3, 'no axis of its own for the volume');
    const highest = await page.evaluate(() => window.brkChart.view().volumeMax);
    const most = Math.max(...(await page.evaluate(() => window.brkChart.candlesDrawn())).map((c) => c.volume));
    assert.equal(highest, most, 'the volume scale does not reach the highest volume drawn');
  });

  await check('a day without bars typed in the Day box says so and shows the nearest trading day', async () => {
    const dates = [...barsByDay.keys()];
    const cases = [
      { typed: '2024-03-09', shown: dates[4], says: /outside the chart.*2024-03-08/ },
      { typed: '2024-03-03', shown: dates[0], says: /outside the chart.*2024-03-04/ },
      { typed: '2031-01-01', shown: dates[4], says: /outside the chart.*2024-03-08/ },
      { typed: dates[2], shown: dates[2], says: /^$/ },
    ];
    for (const c of cases) {
      await page.$eval('#day', (input, text) => {
        input.value = text;
        input.dispatchEvent(new Event('change'));
      }, c.typed);
      await settle(page);
      const note = await page.$eval('#day-note', (e) => e.textContent).catch(() => null);
      assert.ok(note !== null && c.says.test(note), `${c.typed}: note ${JSON.stringify(note)}`);
      const candles = await page.evaluate(() => window.brkChart.candlesDrawn().length);
      const shownDay = await page.evaluate(() => {
        const api = window.brkChart, v = api.view();
        return api.dateText(api.days.find((d) => d[1] === v.min)[0]);
      });
      assert.equal(shownDay, c.shown, c.typed);
      assert.equal(candles, barsByDay.get(c.shown).length, c.typed);
    }
  });

  await check('the legend says how many zones each instance drew', async () => {
    const legend = await page.$$eval('#legend li', (items) => items.map((li) => li.textContent));
    const drawn = report.requests.filter((r) => r.added && r.chart === 1).length;
    assert.equal(legend.length, 1);
    assert.ok(legend[0].endsWith(`${drawn} zones drawn`), JSON.stringify(legend));
  });

  await check('dark mode follows prefers-color-scheme and keeps the zones\' own colours', async () => {
    await page.evaluate(() => window.brkChart.fitDay(1));
    // The page hears of the change in an event of its own, some time after the emulation.
    const scheme = async (value) => {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value }]);
      await page.waitForFunction((value) => window.brkChart.scheme?.() === value, { timeout: 5000 }, value)
        .catch(() => {});
      await settle(page);
    };
    await scheme('dark');
    const zone = await page.evaluate(() => window.brkChart.zones.find((z) => z.b0 >= window.brkChart.view().min));
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const [r, g, b] = background.match(/\d+/g).map(Number);
    assert.ok(r + g + b < 150, `the page's background is ${background}`);
    const dark = await plotPixels(page, { colours: [[76, 175, 80], [46, 125, 50], hexColour(zone.line)] });
    await page.screenshot({ path: path.join(opts.screenshots, 'page-dark.png') });
    await scheme('light');
    const light = await plotPixels(page, { colours: [[76, 175, 80], [46, 125, 50], hexColour(zone.line)] });
    assert.ok(dark.near[0] > 1000 && dark.near[1] < dark.near[0] / 10, `dark candles: ${dark.near}`);
    assert.ok(light.near[1] > 1000 && light.near[0] < light.near[1] / 10, `light candles: ${light.near}`);
    assert.ok(dark.near[2] > 100 && Math.abs(dark.near[2] - light.near[2]) < light.near[2] * 0.2,
      `zone outlines in ${zone.line}: ${dark.near[2]} dark, ${light.near[2]} light`);
  });

  await check('Save PNG exports the view as a PNG, made in the page', async () => {
    await page.evaluate(() => window.brkChart.fitDay(3));
    await settle(page);
    await page.click('#export');
    const exported = await page.evaluate(() => window.brkChart.lastExport);
    assert.ok(exported, 'nothing exported');
    const png = Buffer.from(exported.url.replace(/^data:image\/png;base64,/, ''), 'base64');
    assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], 'not a PNG');
    const size = await page.$eval('#chart canvas', (c) => [c.width, c.height]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], size);
    assert.equal(exported.name, `chart-1-${[...barsByDay.keys()][3]}-to-${[...barsByDay.keys()][3]}.png`);
    assert.ok(png.length > 20000, `a PNG of ${png.length} bytes holds no chart`);
    assert.deepEqual(trouble, clean);
  });
  await page.close();

  await check('a 300-character user name is cut with an ellipsis, whole in its title, and the page keeps its width', async () => {
    const user = 'U'.repeat(150) + 'V'.repeat(150);
    const loginFile = path.join(opts.scratch, 'long-login.txt');
    fs.writeFileSync(loginFile, `${user}/pw/zones\n`);
    const longOut = path.join(opts.scratch, 'long', 'out');
    runChartHost({ bin: opts.bin, ...sample, output: longOut, extra: ['--instance', '--login-file', loginFile] });
    const opened = await openPage(browser, path.join(longOut, 'chart-1.html'), { viewport: { width: 900, height: 700 } });
    const seen = await opened.page.evaluate(() => {
      const label = document.querySelector('#legend label');
      const style = getComputedStyle(label);
      return { pageWidth: document.documentElement.scrollWidth, viewWidth: document.documentElement.clientWidth,
        title: label.title, text: label.textContent.trim(), cut: label.scrollWidth > label.clientWidth,
        ellipsis: style.textOverflow, legend: document.getElementById('legend').textContent };
    });
    assert.ok(seen.pageWidth <= seen.viewWidth, `the page is ${seen.pageWidth} px wide in ${seen.viewWidth}`);
    assert.ok(seen.cut && seen.ellipsis === 'ellipsis', JSON.stringify(seen));
    assert.ok(seen.title.includes(user) && seen.title === seen.text, 'the title does not hold the whole label');
    // A login that finds no zone file draws nothing, and the legend says so.
    assert.ok(/no zones drawn/.test(seen.legend), seen.legend);
    assert.deepEqual(opened.trouble, clean);
    await opened.page.close();
  });

  // A chart of 400 days: at the whole chart a day is three pixels wide and its zones a pixel or two.
  const wide = makeSampleChart({ bin: opts.bin, folder: path.join(opts.scratch, 'wide'), login,
    sampleArgs: ['--days', '400'] });
  const wideOut = path.join(opts.scratch, 'wide', 'out');
  runChartHost({ bin: opts.bin, ...wide, output: wideOut, extra: ['--no-svg'] });
  await check('zones read as zones at every zoom: drawn over the candles in their own colours, per pixel column when narrow', async () => {
    const opened = await openPage(browser, path.join(wideOut, 'chart-1.html'));
    const p = opened.page;
    const zones = await p.evaluate(() => window.brkChart.zones);
    const days = await p.evaluate(() => window.brkChart.days);
    const n = await p.evaluate(() => window.brkChart.barCount);
    const colours = [hexColour(zones[0].line)];
    const zooms = [['whole-chart', 0, n], ['year', days[100][1], days[100 + 252][1]],
      ['month', days[200][1], days[200 + 21][1]], ['day', days[250][1], days[251][1]]];
    for (const [name, min, max] of zooms) {
      await p.evaluate(([min, max]) => window.brkChart.setView(min, max), [min, max]);
      await settle(p);
      await showInstance(p, true);
      const shown = await plotPixels(p, { colours });
      await p.screenshot({ path: path.join(opts.screenshots, `page-zones-${name}.png`) });
      await showInstance(p, false);
      const hidden = await plotPixels(p, { colours });
      await showInstance(p, true);
      const share = changedShare(shown, hidden);
      console.log(`  ${name}: hiding the zones changes ${(share * 100).toFixed(1)}% of the plot; ` +
        `${shown.near[0]} pixels in their line colour shown, ${hidden.near[0]} hidden`);
      // Before, at the whole chart, hiding the zones changed about 2% of the plot.
      assert.ok(share > 0.03, `${name}: hiding the zones changes ${(share * 100).toFixed(1)}% of the plot`);
      assert.ok(shown.near[0] > 5 * hidden.near[0] + 100,
        `${name}: ${shown.near[0]} pixels in the zones' line colour shown, ${hidden.near[0]} hidden`);
    }
    // At the whole chart each pixel column of zones is hovered as one of them.
    await p.evaluate((n) => window.brkChart.setView(0, n), n);
    await settle(p);
    const z = zones[Math.floor(zones.length / 2)];
    const point = await p.evaluate((n) => window.brkChart.zoneClientPoint(n), z.n);
    await p.mouse.move(point.x, point.y);
    await settle(p);
    const tip = await p.$eval('#tip', (e) => (e.hidden ? null : e.textContent));
    assert.ok(tip && /^Drawing \d+\n/.test(tip), `no zone under a column of zones: ${tip}`);
    // A weekend inside the chart: the nearer trading day (Friday for a Saturday, Monday for a Sunday).
    const dateOf = (d) => new Date((days[d][0] - 25569) * 86400000).toISOString().slice(0, 10);
    const friday = days.findIndex((d, i) => i + 1 < days.length && days[i + 1][0] - d[0] === 3);
    const text = (serial) => new Date((serial - 25569) * 86400000).toISOString().slice(0, 10);
    for (const [typed, shown, weekday] of [[text(days[friday][0] + 1), dateOf(friday), 'Saturday'],
      [text(days[friday][0] + 2), dateOf(friday + 1), 'Sunday']]) {
      await p.$eval('#day', (input, t) => {
        input.value = t;
        input.dispatchEvent(new Event('change'));
      }, typed);
      await settle(p);
      const note = await p.$eval('#day-note', (e) => e.textContent).catch(() => null);
      assert.equal(note, `No bars on ${typed} (${weekday}): showing ${shown}, the nearest trading day`);
      const v = await p.evaluate(() => window.brkChart.view());
      assert.equal(dateOf(days.findIndex((d) => d[1] === v.min)), shown);
    }
    assert.deepEqual(opened.trouble, clean);
    await opened.page.close();
  });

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
        scripts: [...document.scripts].map((s) => s.id || 'code'),
        legend: document.getElementById('legend').textContent,
      }));
      assert.equal(seen.images, 0);
      assert.deepEqual(seen.scripts, ['brk-bars', 'brk-data', 'code', 'code', 'brk-bars-rest'],
        'the page holds other scripts than its own');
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
