// The chart page: reads the page's data and bars (bars_data.js), and draws them with uPlot, which
// keeps the axes and the plot area; the page's own layers (draw.js) go on its canvas from the
// level that puts no more than a few hundred candles on it. Here: the view, its gestures and keys,
// the hover, the readouts and the page around the plot. Every text reaches the document as text
// (textContent), never as markup.
// Marks of the load's stages, for the benchmark.
performance.mark('brk-script-start');
const data = JSON.parse(document.getElementById('brk-data').textContent);
const layout = data.bars;
performance.mark('brk-data-read');
// The bars arrive level after level from the top: the page starts once the level that draws the
// whole chart is in, and draws finer ones as they come. The merged candles are in the head; the
// bars themselves come after this script, so that the document is read up to here without them.
let levelsArrived = () => {};
const restOfBars = new Promise((resolve) => {
  const read = () => resolve(document.getElementById('brk-bars-rest')?.textContent ?? '');
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', read, { once: true });
  else read();
});
const decoding = decodeBarBytes(layout, [document.getElementById('brk-bars').textContent, restOfBars], (prefix) => {
  if (bars.decoded(prefix)) levelsArrived();
});
const bars = barModel(layout, decoding.bytes);
const n = bars.n;
const firstBudget = () => Math.max(400, (document.getElementById('chart').clientWidth || 1000) / 2);
await Promise.race([
  new Promise((resolve) => {
    levelsArrived = () => { if (bars.ready(bars.levelFor(n, firstBudget(), false))) resolve(); };
  }),
  decoding.done,
]);
performance.mark('brk-whole-chart-decoded');
const calendar = dayCalendar(data.days, n, bars.time, layout.day0);
const { days, dayEnd, dayOfBar, dateText } = calendar;
const instances = new Map(data.instances.map((i) => [i.id, Object.assign({ shown: true }, i)]));
const zoneIdx = zoneIndex(data.zones, (id) => instances.get(id)?.shown !== false);

// --- The colour scheme: the system's, followed as it changes --------------------------------
const darkQuery = window.matchMedia('(prefers-color-scheme: dark)');
let theme = darkQuery.matches ? themes.dark : themes.light;

// --- The view: bars [min, max), the price range and the highest volume they need -------------
const minSpan = Math.min(n, 8);
const view = { min: 0, max: n, level: 0, yMin: 0, yMax: 1, volumeMax: 0 };
let plot = null;
let pointer = null;  // the last pointer position over the plot, in client pixels
const plotPixels = () => (plot ? plot.bbox.width / uPlot.pxRatio : 1000);
const levelFor = (span, decodedOnly = true) => bars.levelFor(span, Math.max(400, plotPixels() / 2), decodedOnly);

function measureView() {
  const k = view.level;
  const [j0, j1] = bars.candleRange(k, view.min, view.max);
  let low = Infinity, high = -Infinity, volumeMax = 0;
  for (let j = j0; j < j1; j++) {
    const c = bars.candle(k, j);
    if (c.low < low) low = c.low;
    if (c.high > high) high = c.high;
    if (c.volume > volumeMax) volumeMax = c.volume;
  }
  const take = (bottom, top) => {
    if (bottom < low) low = bottom;
    if (top > high) high = top;
  };
  if (k === 0) {
    for (const z of zoneIdx.visible(view.min, view.max)) take(z.bottom, z.top);
  } else {
    const found = zoneIdx.columnsFor(bars.levels[k].span);
    for (const z of zoneIdx.wideTouching(found, view.min, view.max)) take(z.bottom, z.top);
    const [r0, r1] = zoneIdx.runRange(found, j0, j1);
    for (let r = r0; r < r1; r++) take(found.bottom[r], found.top[r]);
  }
  if (!(high > low)) { low = (isFinite(low) ? low : 0) - 1; high = low + 2; }
  const margin = (high - low) * 0.05;
  view.yMin = low - margin;
  view.yMax = high + margin;
  view.volumeMax = volumeMax;
}
// uPlot's price scale runs below the prices through the volume band, so that its axis matches
// the prices drawn in the top part; the volume scale has the band's top at the highest volume.
const priceScaleMin = () => view.yMin - (view.yMax - view.yMin) * (1 - priceShare) / priceShare;

function setView(min, max) {
  if (n === 0) return;
  const span = Math.min(n, Math.max(minSpan, max - min));
  min = Math.max(0, Math.min(min, n - span));
  view.min = min;
  view.max = min + span;
  view.level = levelFor(span);
  measureView();
  plot.batch(() => {
    plot.setScale('x', { min: view.min, max: view.max });
    plot.setScale('y', { min: priceScaleMin(), max: view.yMax });
    plot.setScale('v', { min: 0, max: Math.max(1, view.volumeMax) / volumeShare });
  });
  afterMove();
}
const cssWidth = () => plot.bbox.width / uPlot.pxRatio;
const cssHeight = () => plot.bbox.height / uPlot.pxRatio;
const barAt = (cssX) => view.min + (cssX / cssWidth()) * (view.max - view.min);
const priceAt = (cssY) => view.yMax - (cssY / (cssHeight() * priceShare)) * (view.yMax - view.yMin);
function zoom(factor, anchor) {
  if (anchor === undefined) anchor = (view.min + view.max) / 2;
  setView(anchor - (anchor - view.min) * factor, anchor + (view.max - anchor) * factor);
}
const pan = (fraction) => setView(view.min + (view.max - view.min) * fraction,
                                  view.max + (view.max - view.min) * fraction);

// --- The page around the plot ---------------------------------------------------------------
const chartBox = document.getElementById('chart');
const tip = document.getElementById('tip');
const status = document.getElementById('status');
const dayInput = document.getElementById('day');
const dayNote = document.getElementById('day-note');
const priceReadout = document.getElementById('price-readout');
const timeReadout = document.getElementById('time-readout');
const selection = document.getElementById('selection');

function fitDay(d) {
  if (d < 0 || d >= days.length) return false;
  setView(days[d][1], dayEnd(d));
  dayInput.value = dateText(days[d][0]);
  return true;
}
// A date typed or picked: its day, or the nearest trading day with a note that says so.
function fitDayText(text) {
  const found = calendar.nearestDay(text);
  if (found === null) {
    dayNote.textContent = text ? `${text} is no date` : '';
    return false;
  }
  const shown = dateText(days[found.day][0]);
  dayNote.textContent = found.exact ? '' : found.serial < days[0][0] || found.serial > days[days.length - 1][0]
    ? `${text} is outside the chart (${dateText(days[0][0])} to ${dateText(days[days.length - 1][0])}): showing ${shown}, the nearest trading day`
    : `No bars on ${text} (${calendar.weekday(found.serial)}): showing ${shown}, the nearest trading day`;
  return fitDay(found.day);
}

// The legend: per instance the zones it drew, or that it drew none and why.
for (const item of document.querySelectorAll('#legend li')) {
  const box = item.querySelector('input[data-instance]');
  const instance = instances.get(Number(box.dataset.instance));
  const label = item.querySelector('label');
  label.title = label.textContent.trim();
  if (!instance || instance.zones_drawn === undefined) continue;
  const count = document.createElement('span');
  count.className = 'zone-count';
  const drawn = instance.zones_drawn;
  count.textContent = drawn > 0 ? `${drawn} zone${drawn === 1 ? '' : 's'} drawn`
    : 'no zones drawn' + (instance.no_zones_reason ? `: ${instance.no_zones_reason}` : '');
  if (drawn === 0) count.classList.add('none');
  item.append(count);
}

// --- Drawing --------------------------------------------------------------------------------
let drawn = { level: 0, first: 0, end: 0, zones: 0, candles: [] };
let stepStarted = null, stepDone = null;
const api = { zones: zoneIdx.zones, days, barCount: n, firstDrawMs: null, allBarsMs: null };
function draw(u) {
  drawn = drawPlot(u.ctx, u.bbox, uPlot.pxRatio, theme, view, bars, calendar, zoneIdx);
  const now = performance.now();
  if (api.firstDrawMs === null) {
    performance.mark('brk-first-draw');
    api.firstDrawMs = now;
  }
  if (stepDone) {
    const done = stepDone;
    stepDone = null;
    done(now - stepStarted);
  }
}

let timeLabels = new Map();
function timeSplits(u, axis, min, max) {
  const marks = calendar.timeMarks(min, max, cssWidth(), bars.ready(0));
  timeLabels = marks.labels;
  return marks.splits;
}
const plotSize = () => ({
  width: Math.max(300, chartBox.clientWidth || document.documentElement.clientWidth - 32),
  height: Math.max(240, Math.min(720, window.innerHeight - chartBox.getBoundingClientRect().top - 60)),
});
const pricesOnly = (u, splits) => splits.map((s) => (s >= view.yMin - 1e-9 ? s : null));
const volumeText = (v) => (v >= 1e6 ? +(v / 1e6).toFixed(1) + 'M' : v >= 1e3 ? +(v / 1e3).toFixed(1) + 'k' : String(v));
plot = new uPlot({
  ...plotSize(),
  scales: {
    x: { time: false, auto: false, range: () => [view.min, view.max] },
    y: { auto: false, range: () => [priceScaleMin(), view.yMax] },
    v: { auto: false, range: () => [0, Math.max(1, view.volumeMax) / volumeShare] },
  },
  series: [{}, { scale: 'y', paths: () => null, points: { show: false } },
    { scale: 'v', paths: () => null, points: { show: false } }],
  axes: [
    { scale: 'x', space: 90, splits: timeSplits, values: (u, splits) => splits.map((s) => timeLabels.get(s) ?? ''),
      grid: { show: false }, stroke: () => theme.axis, ticks: { stroke: () => theme.grid } },
    // Prices only beside the prices, volumes only beside the band.
    { scale: 'y', side: 1, size: 72, grid: { stroke: () => theme.grid, width: 1, filter: pricesOnly },
      stroke: () => theme.axis, ticks: { stroke: () => theme.grid, filter: pricesOnly }, filter: pricesOnly },
    { scale: 'v', side: 3, size: 48, grid: { show: false }, stroke: () => theme.axis, ticks: { stroke: () => theme.grid },
      splits: () => (view.volumeMax > 0 ? [0, view.volumeMax / 2, view.volumeMax] : [0]),
      values: (u, splits) => splits.map((s) => (s === 0 ? '' : volumeText(Math.round(s)))) },
  ],
  // The page's own handlers zoom, pan and fit days; uPlot's drag-to-zoom and double-click reset
  // stay off.
  cursor: { drag: { x: false, y: false, setScale: false }, points: { show: false },
            bind: { dblclick: () => null } },
  legend: { show: false },
  padding: [12, 8, 0, 8],
  hooks: { draw: [draw] },
}, [[0, Math.max(n, 1)], [null, null], [null, null]], chartBox);
const over = plot.over;
if (days.length) {
  dayInput.min = dateText(days[0][0]);
  dayInput.max = dateText(days[days.length - 1][0]);
}
setView(0, n);
// A finer level that has come in is drawn at once where the view wants it.
levelsArrived = () => {
  if (view.level !== levelFor(view.max - view.min)) setView(view.min, view.max);
  else if (pointer !== null) hover();
};
decoding.done.then(() => {
  api.allBarsMs = performance.now();
  performance.mark('brk-all-bars-decoded');
  levelsArrived();
}, (error) => {
  status.textContent = 'The bars could not be read: ' + error.message;
  console.error(error);
});

// --- Hover: the zone and the bar under the pointer, with the price and time on the axes; made
// again after every move of the view, which changes what is under a pointer that stays put --------
const local = (client) => {
  const box = over.getBoundingClientRect();
  return { x: client.x - box.left, y: client.y - box.top };
};
function zoneText(z) {
  return 'Drawing ' + z.n + '\nDay ' + z.day + '\nTop ' + z.top + '\nBottom ' + z.bottom +
    '\nInstance ' + (instances.get(z.instance)?.label ?? '#' + z.instance);
}
const priceText = (p) => p.toFixed(Math.min(8, Math.max(layout.priceDecimals, 2)));
function hover() {
  if (pointer === null) {
    tip.hidden = true;
    priceReadout.hidden = true;
    timeReadout.hidden = true;
    return;
  }
  const at = local(pointer);
  const b = barAt(at.x), i = Math.floor(b);
  const inside = at.x >= 0 && at.x < cssWidth() && at.y >= 0 && at.y < cssHeight();
  if (inside && i >= 0 && i < n && bars.ready(0)) {
    const v = bars.bar(i);
    status.textContent = calendar.barText(i) + '  O ' + v.open + '  H ' + v.high + '  L ' + v.low +
      '  C ' + v.close + (bars.hasVolume ? '  V ' + v.volume : '');
  }
  const overBox = over.getBoundingClientRect(), chartRect = chartBox.getBoundingClientRect();
  const inPrices = inside && at.y < cssHeight() * priceShare;
  priceReadout.hidden = !inPrices;
  if (inPrices) {
    priceReadout.textContent = priceText(priceAt(at.y));
    priceReadout.style.left = (overBox.right - chartRect.left + 1) + 'px';
    priceReadout.style.top = (pointer.y - chartRect.top - priceReadout.offsetHeight / 2) + 'px';
  }
  timeReadout.hidden = !(inside && i >= 0 && i < n);
  if (!timeReadout.hidden) {
    timeReadout.textContent = bars.ready(0) ? calendar.barText(i) : dateText(days[dayOfBar(i)][0]);
    const x = pointer.x - chartRect.left - timeReadout.offsetWidth / 2;
    timeReadout.style.left = Math.max(0, Math.min(x, chartRect.width - timeReadout.offsetWidth)) + 'px';
    timeReadout.style.top = (overBox.bottom - chartRect.top + 1) + 'px';
  }
  // The candle column under the pointer at the level drawn: a zone merged into it is hit too.
  const span = bars.levels[view.level].span, column = Math.floor(b / span) * span;
  const z = inPrices ? zoneIdx.zoneAt(view.level === 0 ? b : column, view.level === 0 ? b + 1e-9 : column + span,
                                      priceAt(at.y)) : null;
  if (!z) { tip.hidden = true; return; }
  tip.textContent = zoneText(z);
  tip.hidden = false;
  const right = pointer.x + 14 + tip.offsetWidth > document.documentElement.clientWidth;
  tip.style.left = (right ? pointer.x - 14 - tip.offsetWidth : pointer.x + 14) + 'px';
  tip.style.top = (pointer.y + 14) + 'px';
}
function afterMove() {
  if (pointer !== null) hover();
}

// --- Zoom and pan ---------------------------------------------------------------------------
bindGestures({
  over, timeAxis: plot.root.querySelector('.u-axis'), chartBox, selection, n, view, setView, zoom, pan, fitDay,
  dayOfBar, barAt, cssWidth,
  pointerAt: (client) => {
    pointer = client;
    hover();
  },
});

// --- Export: the view as a PNG, made in the page -------------------------------------------
function viewPng() {
  const source = plot.ctx.canvas;
  const canvas = document.createElement('canvas');
  canvas.width = source.width;
  canvas.height = source.height;
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = theme.background;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(source, 0, 0);
  return canvas.toDataURL('image/png');
}
function exportPng() {
  const first = dateText(days[dayOfBar(Math.floor(view.min))][0]);
  const last = dateText(days[dayOfBar(Math.max(0, Math.ceil(view.max) - 1))][0]);
  const link = document.createElement('a');
  link.download = `chart-${data.chart}-${first}-to-${last}.png`;
  link.href = viewPng();
  api.lastExport = { name: link.download, url: link.href };
  link.click();
}

document.getElementById('zoom-in').addEventListener('click', () => zoom(1 / 1.5));
document.getElementById('zoom-out').addEventListener('click', () => zoom(1.5));
document.getElementById('whole').addEventListener('click', () => setView(0, n));
document.getElementById('fit-day').addEventListener('click', () => fitDayText(dayInput.value));
document.getElementById('export').addEventListener('click', exportPng);
dayInput.addEventListener('change', () => fitDayText(dayInput.value));
dayInput.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') fitDayText(dayInput.value);
});
for (const box of document.querySelectorAll('#legend input[data-instance]')) {
  box.addEventListener('change', () => {
    instances.get(Number(box.dataset.instance)).shown = box.checked;
    zoneIdx.forget();
    setView(view.min, view.max);
  });
}
window.addEventListener('resize', () => {
  plot.setSize(plotSize());
  setView(view.min, view.max);
});
darkQuery.addEventListener('change', () => {
  theme = darkQuery.matches ? themes.dark : themes.light;
  plot.redraw(false, true);
});

// --- What tests and benchmarks read ---------------------------------------------------------
Object.assign(api, {
  view: () => ({ min: view.min, max: view.max, level: view.level, span: bars.levels[view.level].span,
                 yMin: view.yMin, yMax: view.yMax, volumeMax: view.volumeMax }),
  setView, fitDay, fitDayText, dateText, viewPng,
  scheme: () => (theme === themes.dark ? 'dark' : 'light'),
  candlesDrawn: () => drawn.candles,
  zonesDrawn: () => drawn.zones,
  // The plot's bands in client pixels: the prices' and the volume's.
  bands: () => {
    const box = over.getBoundingClientRect();
    return { prices: [box.top, box.top + box.height * priceShare],
             volume: [box.top + box.height * (1 - volumeShare), box.bottom] };
  },
  clientPoint: (bar, price) => {
    const box = over.getBoundingClientRect();
    return { x: box.left + (bar - view.min) / (view.max - view.min) * box.width,
             y: box.top + (view.yMax - price) / (view.yMax - view.yMin) * box.height * priceShare };
  },
  // Where zone `number` is drawn, in client pixels (its middle), or null when it is not drawn.
  zoneClientPoint: (number) => {
    const z = zoneIdx.zones.find((zone) => zone.n === number);
    if (!z || z.b1 <= view.min || z.b0 >= view.max) return null;
    return api.clientPoint((Math.max(z.b0, view.min) + Math.min(z.b1, view.max)) / 2, (z.top + z.bottom) / 2);
  },
  // One step as a user makes it, resolved with its time in milliseconds up to the drawn frame.
  step: (action) => new Promise((resolve) => {
    stepStarted = performance.now();
    stepDone = resolve;
    const actions = { 'zoom-in': () => zoom(1 / 1.5), 'zoom-out': () => zoom(1.5),
                      left: () => pan(-0.1), right: () => pan(0.1) };
    actions[action]();
    plot.redraw(false, false);  // a step that changes nothing still draws its frame
  }),
});
window.brkChart = api;
