// The page's script modules on their own in Node.js (which has the browser's DecompressionStream,
// Blob and atob): each file is read as the build joins them, and its functions are tried on small
// cases. The drawing and the page around it are tried in the browser (page_browser_test.mjs).
//   node page_modules_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const folder = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
// The named functions of the module files, evaluated together in one strict scope as in the page.
function load(files, names) {
  const text = files.map((f) => fs.readFileSync(path.join(folder, f), 'utf8')).join('\n');
  return new Function(`'use strict';\n${text}\nreturn { ${names.join(', ')} };`)();
}
const { decodeBarBytes, barModel } = load(['bars_data.js'], ['decodeBarBytes', 'barModel']);
const { dayCalendar } = load(['days.js'], ['dayCalendar']);
const { zoneIndex } = load(['zones.js'], ['zoneIndex']);

// A pyramid's bytes and layout as the host writes them: columns at multiples of 8, in the order
// given; `block` bytes to a deflated block.
function pyramid(columns, { block = 64, count, firstClose = 0, priceDecimals = 0, levels = [] }) {
  const layout = { count, block, firstClose, priceDecimals, day0: 45355, levels: levels.map(() => ({})) };
  const parts = [];
  let offset = 0;
  for (const { level, field, type, values } of columns) {
    offset = Math.ceil(offset / 8) * 8;
    const array = new { i16: Int16Array, i32: Int32Array, f64: Float64Array }[type](values);
    parts.push([offset, new Uint8Array(array.buffer)]);
    const where = level === 0 ? layout : layout.levels[level - 1];
    where[field] = { type, offset, count: values.length };
    if (level > 0) where.span = levels[level - 1];
    offset += array.byteLength;
  }
  layout.bytes = offset;
  const bytes = new Uint8Array(offset);
  for (const [at, part] of parts) bytes.set(part, at);
  const lines = [];
  for (let at = 0; at < offset; at += block) {
    lines.push(zlib.deflateSync(bytes.subarray(at, Math.min(offset, at + block)), { level: 1 }).toString('base64'));
  }
  return { layout, bytes, text: lines.map((l) => l + '\n').join('') };
}

// Four bars and one level of two candles; the level's bytes first, as the host writes them.
const four = () => pyramid([
  { level: 1, field: 'open', type: 'i32', values: [1000, 1010] },
  { level: 1, field: 'close', type: 'i16', values: [4, -3] },
  { level: 1, field: 'high', type: 'i16', values: [9, 5] },
  { level: 1, field: 'low', type: 'i16', values: [-2, -6] },
  { level: 1, field: 'volume', type: 'i32', values: [30, 70] },
  { level: 0, field: 'time', type: 'i32', values: [34200, 60, 60, 86340] },
  { level: 0, field: 'close', type: 'i16', values: [0, 2, 7, -9] },
  { level: 0, field: 'open', type: 'i16', values: [-2, 0, 1, 2] },
  { level: 0, field: 'high', type: 'i16', values: [3, 7, 2, 4] },
  { level: 0, field: 'low', type: 'i16', values: [-2, -1, -5, -1] },
  { level: 0, field: 'volume', type: 'i16', values: [10, 20, 30, 40] },
], { block: 24, count: 4, firstClose: 1002, priceDecimals: 1, levels: [2] });

test('the blocks inflate to the bytes, and each longer decoded prefix is told', async () => {
  const { layout, bytes, text } = four();
  const prefixes = [];
  const decoding = decodeBarBytes(layout, [text], (p) => prefixes.push(p));
  const out = await decoding.done;
  assert.deepEqual([...out.subarray(0, layout.bytes)], [...bytes]);
  assert.equal(out, decoding.bytes);
  // Each a whole number of blocks from the start, growing; how many depends on which block
  // finishes first.
  assert.ok(prefixes.every((p, i) => (p % layout.block === 0 || p === layout.bytes) && (i === 0 || p > prefixes[i - 1])),
    `prefixes ${prefixes}`);
  assert.equal(prefixes.at(-1), layout.bytes);
});

test('the blocks of a part not yet in are decoded once it comes, after those before it', async () => {
  const { layout, bytes, text } = four();
  const lines = text.trim().split('\n');
  let arrive;
  const later = new Promise((resolve) => { arrive = resolve; });
  const prefixes = [];
  const decoding = decodeBarBytes(layout, [lines[0] + '\n', later], (p) => prefixes.push(p));
  for (let i = 0; i < 1000 && prefixes.length === 0; i++) await new Promise((r) => setTimeout(r, 1));
  assert.deepEqual(prefixes, [layout.block], 'the first block before the rest is in');
  arrive(lines.slice(1).join('\n') + '\n');
  assert.deepEqual([...(await decoding.done).subarray(0, layout.bytes)], [...bytes]);
  assert.equal(prefixes.at(-1), layout.bytes);
  const counted = [[[lines[0]], lines.slice(1, 3).join('\n')], [lines.slice(0, 2).join('\n'), lines.join('\n')]];
  for (const parts of counted) {
    const total = parts.join('\n').split('\n').filter((l) => l).length;
    await assert.rejects(decodeBarBytes(layout, parts.map(String), () => {}).done,
      new RegExp(`holds ${total} blocks of bars, not ${lines.length}`));
  }
});

test('blocks missing, too long or broken are errors that say which', async () => {
  const { layout, text } = four();
  const lines = text.trim().split('\n');
  const cases = [
    [lines.slice(1).join('\n'), /holds \d+ blocks of bars, not \d+/],
    [lines.map((l, k) => (k === 1 ? zlib.deflateSync(Buffer.alloc(30)).toString('base64') : l)).join('\n'), /longer than the layout|block 1 .*holds 30 bytes/],
    [lines.map((l, k) => (k === 0 ? zlib.deflateSync(Buffer.alloc(3)).toString('base64') : l)).join('\n'), /block 0 of the bars holds 3 bytes, not 24/],
    [lines.map((l, k) => (k === 2 ? 'AAAA' : l)).join('\n'), /./],
  ];
  for (const [broken, message] of cases) {
    await assert.rejects(decodeBarBytes(layout, [broken], () => {}).done, message);
  }
});

test('bars and candles read back with their sums made, each level once its bytes are in', async () => {
  const { layout, text } = four();
  const model = barModel(layout, await decodeBarBytes(layout, [text], () => {}).done);
  assert.equal(model.levelFor(4, 1), -1, 'a level before its bytes are in');
  // The level's bytes come before the bars'.
  const levelEnd = layout.levels[0].volume.offset + 8;
  assert.deepEqual([model.decoded(levelEnd - 1), model.ready(1)], [false, false]);
  assert.deepEqual([model.decoded(levelEnd), model.ready(1), model.ready(0)], [true, true, false]);
  assert.deepEqual([model.levelFor(4, 4), model.levelFor(4, 4, false)], [1, 0], 'the bars before they are in');
  assert.deepEqual([model.decoded(layout.bytes), model.ready(0)], [true, true]);
  assert.deepEqual([...model.time], [34200, 34260, 34320, 120660]);
  assert.deepEqual([0, 1, 2, 3].map(model.bar), [
    { open: 100, high: 100.5, low: 100, close: 100.2, volume: 10 },
    { open: 100.4, high: 101.1, low: 100.3, close: 100.4, volume: 20 },
    { open: 101.2, high: 101.3, low: 100.6, close: 101.1, volume: 30 },
    { open: 100.4, high: 100.6, low: 100.1, close: 100.2, volume: 40 },
  ]);
  assert.deepEqual(model.candle(1, 1), { first: 2, end: 4, open: 101, close: 100.7, high: 101.5, low: 100.4, volume: 70 });
  assert.deepEqual(model.candle(0, 2), Object.assign({ first: 2, end: 3 }, model.bar(2)));
  assert.deepEqual(model.candleRange(1, 1, 3), [0, 2]);
  assert.deepEqual(model.candleRange(0, 1.5, 3), [1, 3]);
  assert.equal(model.levelFor(4, 2), 1);
  assert.equal(model.levelFor(4, 4), 0);
});

test('a date finds its day, or the nearest trading day, and a non-date finds none', () => {
  // Thursday 2024-03-07 to Tuesday 2024-03-12, no weekend bars; bars 0..9.
  const days = [[45358, 0], [45359, 2], [45362, 4], [45363, 7]];
  const calendar = dayCalendar(days, 10, new Float64Array(10), 45358);
  const cases = [
    ['2024-03-08', { day: 1, exact: true }], ['2024-03-09', { day: 1, exact: false }],
    ['2024-03-10', { day: 2, exact: false }], ['2024-03-01', { day: 0, exact: false }],
    ['2025-01-01', { day: 3, exact: false }], ['2024-03-07', { day: 0, exact: true }],
  ];
  for (const [text, expected] of cases) {
    const found = calendar.nearestDay(text);
    assert.deepEqual({ day: found.day, exact: found.exact }, expected, text);
  }
  for (const text of ['', 'tomorrow', '2024-13-45', '2024-3-9']) assert.equal(calendar.nearestDay(text), null, text);
  assert.equal(calendar.weekday(45360), 'Saturday');
  assert.equal(calendar.dayEnd(3), 10);
  assert.equal(calendar.dayOfBar(6), 2);
});

test('the time axis labels day starts with their dates and, zoomed in, times of day between them', () => {
  const time = Float64Array.from({ length: 780 }, (_, i) => (i < 390 ? 34200 + 60 * i : 86400 + 34200 + 60 * (i - 390)));
  const calendar = dayCalendar([[45355, 0], [45356, 390]], 780, time, 45355);
  const whole = calendar.timeMarks(0, 780, 1000);
  assert.deepEqual(whole.splits.filter((s) => Number.isInteger(s)), [0, 390]);
  assert.equal(whole.labels.get(390), '2024-03-05');
  const hour = calendar.timeMarks(390, 450, 1000);
  const times = hour.splits.map((s) => hour.labels.get(s));
  assert.equal(times[0], '2024-03-05');
  assert.ok(times.slice(1).every((t) => /^\d\d:\d\d$/.test(t)), JSON.stringify(times));
  assert.deepEqual(calendar.timeMarks(390, 450, 1000, false).splits, [390]);
});

test('narrow zones gather per candle column and colour into one range; wide ones stay whole', () => {
  const zone = (n, b0, b1, p1, p2, fill = '#ff0000', i = 1) => ({ n, i, day: 'd', from: 0, to: 0, p1, p2, fill, line: '#00ff00', b0, b1 });
  let shown = true;
  const index = zoneIndex([
    zone(1, 0, 3, 10, 11), zone(2, 1, 4, 14, 13), zone(3, 2, 3, 12, 12.5, '#0000ff'),
    zone(4, 0, 40, 5, 6), zone(5, 9, 9, 1, 2), zone(6, 10, 12, 7, 8, '#ff0000', 2),
  ], (id) => id === 1 || shown);
  const found = index.columnsFor(8);
  assert.deepEqual(found.wide.map((z) => z.n), [4]);
  const runs = [...found.column].map((j, r) => [j, found.colours[r].fill, found.bottom[r], found.top[r], found.count[r]]);
  assert.deepEqual(runs, [[0, '#0000ff', 12, 12.5, 1], [0, '#ff0000', 10, 14, 2], [1, '#ff0000', 7, 8, 1]]);
  // A zone across two columns is in both and counted in the first.
  const across = zoneIndex([zone(7, 6, 10, 1, 2), zone(8, 9, 10, 3, 4)], () => true).columnsFor(8);
  assert.deepEqual([...across.column].map((j, r) => [j, across.bottom[r], across.top[r], across.count[r]]),
    [[0, 1, 2, 1], [1, 1, 4, 1]]);
  assert.deepEqual(index.runRange(found, 1, 2), [2, 3]);
  assert.equal(index.zoneAt(2, 3, 12.2).n, 3, 'the topmost zone over the point');
  assert.equal(index.zoneAt(2, 3, 20), null);
  assert.deepEqual([...index.visible(8, 16)].map((z) => z.n), [4, 6], 'an empty zone is never visible');
  shown = false;
  index.forget();
  assert.deepEqual([...index.columnsFor(8).column], [0, 0]);
});

test('a level without columns is merged from the bars, its volume added pairwise', async () => {
  // Five bars, levels of 2 and 4 bars merged in the page; volumes that add inexactly.
  const { layout, text } = pyramid([
    { level: 0, field: 'time', type: 'i32', values: [0, 60, 60, 60, 60] },
    { level: 0, field: 'close', type: 'i16', values: [0, 1, 1, -3, 2] },
    { level: 0, field: 'open', type: 'i16', values: [0, 0, 0, 0, 0] },
    { level: 0, field: 'high', type: 'i16', values: [1, 4, 1, 0, 0] },
    { level: 0, field: 'low', type: 'i16', values: [-1, 0, -2, -1, 0] },
    { level: 0, field: 'volume', type: 'f64', values: [0.1, 0.7, 0.2, 0.3, 1] },
  ], { block: 32, count: 5, firstClose: 10, levels: [2, 4] });
  layout.levels = [{ span: 2 }, { span: 4 }];
  let model = null;
  const decoding = decodeBarBytes(layout, [text], (p) => model.decoded(p));
  model = barModel(layout, decoding.bytes);
  await decoding.done;
  assert.ok(model.ready(1) && model.ready(2));
  assert.deepEqual(model.candle(1, 0), { first: 0, end: 2, open: 10, close: 11, high: 15, low: 9, volume: 0.1 + 0.7 });
  assert.deepEqual(model.candle(2, 0), { first: 0, end: 4, open: 10, close: 9, high: 15, low: 8, volume: (0.1 + 0.7) + (0.2 + 0.3) });
  assert.deepEqual(model.candle(2, 1), { first: 4, end: 5, open: 11, close: 11, high: 11, low: 11, volume: 1 });
  assert.notEqual((0.1 + 0.7) + (0.2 + 0.3), 0.1 + 0.7 + 0.2 + 0.3, 'the volumes add alike in any order');
});
