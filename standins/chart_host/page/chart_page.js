// The chart page: decodes the bars' level-of-detail pyramid and the zone drawings embedded in the
// page and draws them with uPlot, which keeps the axes and the plot area; candles, volume, day
// boundaries and zones are drawn on its canvas from the level that puts no more than a few hundred
// candles on it. Every text reaches the document as text (textContent), never as markup.
'use strict';
(function () {
  const data = JSON.parse(document.getElementById('brk-data').textContent);
  const bytes = decodeBase64(document.getElementById('brk-bars').textContent.trim());
  const layout = data.bars;
  const n = layout.count;
  const tickSize = Math.pow(10, layout.priceDecimals);
  const arrays = { i16: Int16Array, i32: Int32Array, f64: Float64Array };
  const column = (c) => new arrays[c.type](bytes.buffer, bytes.byteOffset + c.offset, c.count);

  const time = column(layout.time);
  const closeTicks = column(layout.close);
  const openDelta = column(layout.open);
  const highDelta = column(layout.high);
  const lowDelta = column(layout.low);
  const volume = layout.volume ? column(layout.volume) : null;
  const levels = [{ span: 1 }].concat(layout.levels.map((l) => ({
    span: l.span, high: column(l.high), low: column(l.low), volume: l.volume ? column(l.volume) : null,
  })));
  const days = data.days;  // [serial, first bar]
  const instances = new Map(data.instances.map((i) => [i.id, { label: i.label, shown: true }]));

  const openTick = (i) => closeTicks[i] + openDelta[i];
  const bar = (i) => ({
    open: openTick(i) / tickSize, high: (closeTicks[i] + highDelta[i]) / tickSize,
    low: (closeTicks[i] + lowDelta[i]) / tickSize, close: closeTicks[i] / tickSize,
    volume: volume ? volume[i] : 0,
  });
  // Candle j of level k: bars [j * span, min((j + 1) * span, n)).
  function candle(k, j) {
    const level = levels[k];
    const first = j * level.span, end = Math.min(first + level.span, n);
    if (k === 0) return Object.assign({ first, end }, bar(j));
    const base = openTick(first);
    return {
      first, end, open: base / tickSize, close: closeTicks[end - 1] / tickSize,
      high: (base + level.high[j]) / tickSize, low: (base + level.low[j]) / tickSize,
      volume: level.volume ? level.volume[j] : 0,
    };
  }

  const zones = data.zones.map((z) => ({
    n: z.n, instance: z.i, day: z.day, from: z.from, to: z.to, p1: z.p1, p2: z.p2,
    top: Math.max(z.p1, z.p2), bottom: Math.min(z.p1, z.p2), fill: z.fill, line: z.line,
    b0: z.b0, b1: z.b1,
  }));
  const byStart = zones.slice().sort((a, b) => a.b0 - b.b0);
  const longestZone = zones.reduce((m, z) => Math.max(m, z.b1 - z.b0), 0);

  // --- Days and date-times ------------------------------------------------------------------
  const dayEnd = (d) => (d + 1 < days.length ? days[d + 1][1] : n);
  function dayOfBar(i) {  // the last day whose first bar is at or before bar i
    let lo = 0, hi = days.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (days[mid][1] <= i) lo = mid; else hi = mid - 1;
    }
    return lo;
  }
  const pad = (v) => String(v).padStart(2, '0');
  const dateText = (serial) => new Date((serial - 25569) * 86400000).toISOString().slice(0, 10);
  function timeText(i) {
    const seconds = time[i] - (days[dayOfBar(i)][0] - layout.day0) * 86400;
    const text = pad(Math.floor(seconds / 3600)) + ':' + pad(Math.floor(seconds / 60) % 60);
    return seconds % 60 ? text + ':' + pad(seconds % 60) : text;
  }
  const barText = (i) => dateText(days[dayOfBar(i)][0]) + ' ' + timeText(i);

  // --- The view: bars [min, max) and the price range they need -------------------------------
  const minSpan = Math.min(n, 8);
  const view = { min: 0, max: n, level: 0, yMin: 0, yMax: 1 };
  let plot = null;
  const plotPixels = () => (plot ? plot.bbox.width / uPlot.pxRatio : 1000);
  function levelFor(span) {
    const budget = Math.max(400, plotPixels() / 2);
    let k = 0;
    while (k + 1 < levels.length && span / levels[k].span > budget) k++;
    return k;
  }
  function visibleCandles(k) {
    const span = levels[k].span;
    const count = Math.ceil(n / span);
    return [Math.max(0, Math.floor(view.min / span)), Math.min(count, Math.ceil(view.max / span))];
  }
  function* visibleZones() {
    let lo = 0, hi = byStart.length;
    const from = view.min - longestZone;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (byStart[mid].b0 < from) lo = mid + 1; else hi = mid;
    }
    for (let i = lo; i < byStart.length && byStart[i].b0 < view.max; i++) {
      const z = byStart[i];
      if (z.b1 > view.min && z.b1 > z.b0 && instances.get(z.instance)?.shown !== false) yield z;
    }
  }
  function priceRange() {
    const k = view.level;
    const [j0, j1] = visibleCandles(k);
    let low = Infinity, high = -Infinity;
    for (let j = j0; j < j1; j++) {
      const c = candle(k, j);
      if (c.low < low) low = c.low;
      if (c.high > high) high = c.high;
    }
    for (const z of visibleZones()) {
      if (z.bottom < low) low = z.bottom;
      if (z.top > high) high = z.top;
    }
    if (!(high > low)) { low = (isFinite(low) ? low : 0) - 1; high = low + 2; }
    const margin = (high - low) * 0.05;
    return [low - margin, high + margin];
  }

  let stepStarted = null, stepDone = null;
  function setView(min, max) {
    if (n === 0) return;
    let span = Math.min(n, Math.max(minSpan, max - min));
    min = Math.max(0, Math.min(min, n - span));
    view.min = min;
    view.max = min + span;
    view.level = levelFor(span);
    [view.yMin, view.yMax] = priceRange();
    plot.batch(() => {
      plot.setScale('x', { min: view.min, max: view.max });
      plot.setScale('y', { min: view.yMin, max: view.yMax });
    });
  }
  const barAt = (cssX) => view.min + (cssX / (plot.bbox.width / uPlot.pxRatio)) * (view.max - view.min);
  const priceAt = (cssY) => view.yMax - (cssY / (plot.bbox.height / uPlot.pxRatio)) * (view.yMax - view.yMin);
  function zoom(factor, anchor) {
    if (anchor === undefined) anchor = (view.min + view.max) / 2;
    setView(anchor - (anchor - view.min) * factor, anchor + (view.max - anchor) * factor);
  }
  const pan = (fraction) => setView(view.min + (view.max - view.min) * fraction,
                                    view.max + (view.max - view.min) * fraction);
  function fitDay(d) {
    if (d < 0 || d >= days.length) return false;
    setView(days[d][1], dayEnd(d));
    dayInput.value = dateText(days[d][0]);
    return true;
  }
  function fitDayText(text) {
    const d = days.findIndex((day) => dateText(day[0]) === text);
    return fitDay(d);
  }

  // --- Drawing --------------------------------------------------------------------------------
  let drawnCandles = [0, 0, 0];  // level, first candle, end
  let firstDrawn = false;
  function draw(u) {
    const ctx = u.ctx, ratio = uPlot.pxRatio;
    const { left, top, width, height } = u.bbox;
    const span = view.max - view.min;
    const x = (b) => left + (b - view.min) * width / span;
    const y = (p) => top + (view.yMax - p) * height / (view.yMax - view.yMin);
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, width, height);
    ctx.clip();

    // Day boundaries, while days are at least eight pixels apart on average.
    ctx.beginPath();
    let lastLine = -Infinity;
    const dense = width / ratio < 8 * (dayOfBar(Math.min(n - 1, Math.floor(view.max))) - dayOfBar(Math.floor(view.min)));
    for (let d = dayOfBar(Math.floor(view.min)); !dense && d < days.length && days[d][1] < view.max; d++) {
      const px = Math.round(x(days[d][1])) + 0.5;
      if (days[d][1] < view.min || px - lastLine < 3 * ratio) continue;
      ctx.moveTo(px, top);
      ctx.lineTo(px, top + height);
      lastLine = px;
    }
    ctx.setLineDash([2 * ratio, 3 * ratio]);
    ctx.strokeStyle = '#c8c8c8';
    ctx.lineWidth = ratio;
    ctx.stroke();
    ctx.setLineDash([]);

    const k = view.level;
    const [j0, j1] = visibleCandles(k);
    const candles = [];
    let highestVolume = 0;
    for (let j = j0; j < j1; j++) {
      const c = candle(k, j);
      candles.push(c);
      if (c.volume > highestVolume) highestVolume = c.volume;
    }
    // Volume along the bottom fifth.
    if (highestVolume > 0) {
      ctx.beginPath();
      for (const c of candles) {
        const x0 = x(c.first), w = Math.max(ratio, (x(c.end) - x0) * 0.8);
        const h = c.volume / highestVolume * height * 0.2;
        ctx.rect(x0, top + height - h, w, h);
      }
      ctx.fillStyle = 'rgba(90, 110, 160, 0.28)';
      ctx.fill();
    }

    // Zones beneath the candles, filled in their fill colour with transparency and outlined.
    const groups = new Map();
    for (const z of visibleZones()) {
      const key = z.fill + z.line;
      if (!groups.has(key)) groups.set(key, { fill: z.fill, line: z.line, zones: [] });
      groups.get(key).zones.push(z);
    }
    ctx.lineWidth = ratio;
    for (const g of groups.values()) {
      ctx.beginPath();
      for (const z of g.zones) {
        const x0 = x(z.b0), y0 = y(z.top);
        ctx.rect(x0, y0, Math.max(ratio, x(z.b1) - x0), Math.max(ratio, y(z.bottom) - y0));
      }
      ctx.globalAlpha = 0.3;
      ctx.fillStyle = g.fill;
      ctx.fill();
      ctx.globalAlpha = 1;
      ctx.strokeStyle = g.line;
      ctx.stroke();
    }

    // Candles: a wick from high to low, a body from open to close; rising green, falling red.
    for (const [rising, colour] of [[true, '#2e7d32'], [false, '#c62828']]) {
      const wicks = new Path2D(), bodies = new Path2D();
      for (const c of candles) {
        if ((c.close >= c.open) !== rising) continue;
        const x0 = x(c.first), x1 = x(c.end);
        const middle = Math.round((x0 + x1) / 2) + 0.5;
        const body = Math.max(ratio, (x1 - x0) * 0.7);
        wicks.moveTo(middle, y(c.high));
        wicks.lineTo(middle, y(c.low));
        const yTop = y(Math.max(c.open, c.close));
        bodies.rect(middle - body / 2, yTop, body, Math.max(ratio, y(Math.min(c.open, c.close)) - yTop));
      }
      ctx.strokeStyle = colour;
      ctx.fillStyle = colour;
      ctx.stroke(wicks);
      ctx.fill(bodies);
    }
    ctx.restore();
    drawnCandles = [k, j0, j1];

    const now = performance.now();
    if (!firstDrawn) {
      firstDrawn = true;
      performance.mark('brk-first-draw');
      api.firstDrawMs = now;
    }
    if (stepDone) {
      const done = stepDone;
      stepDone = null;
      done(now - stepStarted);
    }
  }

  // --- The time axis: day starts labelled with their date, times of day between them ---------
  const labels = new Map();
  function timeSplits(u, axis, min, max) {
    labels.clear();
    if (n === 0) return [];
    const perBar = (u.bbox.width / uPlot.pxRatio) / (max - min), gap = 90;
    const px = (at) => (at - min) * perBar;
    const firstDay = dayOfBar(Math.max(0, Math.floor(min)));
    // Day starts first, as many as fit.
    const marks = [];
    for (let d = firstDay, last = -Infinity; d < days.length && days[d][1] <= max; d++) {
      const at = days[d][1];
      if (at < min || px(at) - last < gap) continue;
      marks.push(at);
      labels.set(at, dateText(days[d][0]));
      last = px(at);
    }
    // Then times of day at a whole number of bars from each day's start, clear of every label.
    const splits = marks.slice();
    const stride = [1, 2, 5, 10, 15, 30, 60, 120, 240, 480].find((s) => s * perBar >= gap);
    if (stride === undefined) return splits;
    let next = 0, lastTime = -Infinity;
    for (let d = firstDay; d < days.length && days[d][1] < max; d++) {
      const first = days[d][1], end = dayEnd(d);
      const start = first + stride * Math.max(1, Math.ceil((min - first) / stride));
      for (let b = start; b < end && b < max; b += stride) {
        const at = b + 0.5, x = px(at);
        while (next < marks.length && marks[next] <= at) next++;
        const before = next > 0 ? px(marks[next - 1]) : -Infinity;
        const after = next < marks.length ? px(marks[next]) : Infinity;
        if (x - before < gap || after - x < gap || x - lastTime < gap || at > max) continue;
        // Without a day start to its left, the first time says its day too.
        labels.set(at, (next === 0 && lastTime === -Infinity ? dateText(days[d][0]) + ' ' : '') + timeText(b));
        splits.push(at);
        lastTime = x;
      }
    }
    return splits.sort((a, b) => a - b);
  }

  // --- The page around the plot ---------------------------------------------------------------
  const chartBox = document.getElementById('chart');
  const tip = document.getElementById('tip');
  const status = document.getElementById('status');
  const dayInput = document.getElementById('day');
  const plotSize = () => ({
    width: Math.max(300, chartBox.clientWidth || document.documentElement.clientWidth - 32),
    height: Math.max(240, Math.min(720, window.innerHeight - chartBox.getBoundingClientRect().top - 50)),
  });
  const api = { zones, days, barCount: n, firstDrawMs: null };

  plot = new uPlot({
    ...plotSize(),
    scales: {
      x: { time: false, auto: false, range: () => [view.min, view.max] },
      y: { auto: false, range: () => [view.yMin, view.yMax] },
    },
    series: [{}, { scale: 'y', paths: () => null, points: { show: false } }],
    axes: [
      { scale: 'x', space: 90, splits: timeSplits, values: (u, splits) => splits.map((s) => labels.get(s) ?? ''),
        grid: { show: false } },
      { scale: 'y', side: 1, size: 72, grid: { stroke: '#eeeeee', width: 1 } },
    ],
    // The page's own handlers zoom, pan and fit days; uPlot's drag-to-zoom and double-click reset
    // stay off.
    cursor: { drag: { x: false, y: false, setScale: false }, points: { show: false },
              bind: { dblclick: () => null } },
    legend: { show: false },
    padding: [12, 8, 0, 40],
    hooks: { draw: [draw] },
  }, [[0, Math.max(n, 1)], [null, null]], chartBox);
  if (days.length) {
    dayInput.min = dateText(days[0][0]);
    dayInput.max = dateText(days[days.length - 1][0]);
  }
  setView(0, n);

  // --- Hover: the zone under the pointer, and the bar's values in the status line ------------
  function zoneAt(b, price) {
    let hit = null;
    for (const z of visibleZones()) {
      if (b >= z.b0 && b < z.b1 && price <= z.top && price >= z.bottom) hit = z;  // topmost wins
    }
    return hit;
  }
  function zoneText(z) {
    return 'Drawing ' + z.n + '\nDay ' + z.day + '\nTop ' + z.top + '\nBottom ' + z.bottom +
      '\nInstance ' + (instances.get(z.instance)?.label ?? '#' + z.instance);
  }
  // Pointer positions in the plot area, whichever of its children the event came from.
  const local = (event) => {
    const box = plot.over.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };
  function hover(event) {
    const at = local(event);
    const b = barAt(at.x), i = Math.floor(b);
    if (i >= 0 && i < n) {
      const v = bar(i);
      status.textContent = barText(i) + '  O ' + v.open + '  H ' + v.high + '  L ' + v.low +
        '  C ' + v.close + (volume ? '  V ' + v.volume : '');
    }
    const z = zoneAt(b, priceAt(at.y));
    if (!z) { tip.hidden = true; return; }
    tip.textContent = zoneText(z);
    tip.hidden = false;
    const right = event.clientX + 14 + tip.offsetWidth > document.documentElement.clientWidth;
    tip.style.left = (right ? event.clientX - 14 - tip.offsetWidth : event.clientX + 14) + 'px';
    tip.style.top = (event.clientY + 14) + 'px';
  }

  // --- Zoom and pan: wheel, pinch, drag, keys, buttons ----------------------------------------
  const over = plot.over;
  over.addEventListener('wheel', (event) => {
    event.preventDefault();
    const unit = event.deltaMode === 1 ? 0.05 : event.deltaMode === 2 ? 1 : 0.002;
    zoom(Math.min(2, Math.max(0.5, Math.exp(event.deltaY * unit))), barAt(local(event).x));
  }, { passive: false });
  const pointers = new Map();
  let gesture = null;
  function startGesture() {
    const [a, b] = [...pointers.values()];
    const box = over.getBoundingClientRect();
    gesture = b
      ? { distance: Math.hypot(a.x - b.x, a.y - b.y), anchor: barAt((a.x + b.x) / 2 - box.left),
          min: view.min, max: view.max }
      : { x: a.x, min: view.min, max: view.max };
  }
  over.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    over.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    startGesture();
    over.classList.add('dragging');
  });
  over.addEventListener('pointermove', (event) => {
    if (!pointers.has(event.pointerId)) { hover(event); return; }
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    const [a, b] = [...pointers.values()];
    if (b && gesture.distance) {
      const factor = gesture.distance / Math.max(1, Math.hypot(a.x - b.x, a.y - b.y));
      setView(gesture.anchor - (gesture.anchor - gesture.min) * factor,
              gesture.anchor + (gesture.max - gesture.anchor) * factor);
    } else if (!b && gesture.x !== undefined) {
      const shift = (a.x - gesture.x) / (plot.bbox.width / uPlot.pxRatio) * (gesture.max - gesture.min);
      setView(gesture.min - shift, gesture.max - shift);
    }
  });
  const endPointer = (event) => {
    if (!pointers.delete(event.pointerId)) return;
    if (pointers.size) startGesture(); else { gesture = null; over.classList.remove('dragging'); }
  };
  over.addEventListener('pointerup', endPointer);
  over.addEventListener('pointercancel', endPointer);
  over.addEventListener('pointerleave', () => { tip.hidden = true; });
  over.addEventListener('dblclick', (event) => fitDay(dayOfBar(Math.floor(barAt(local(event).x)))));

  document.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type !== 'checkbox') return;
    const actions = {
      '+': () => zoom(1 / 1.5), '=': () => zoom(1 / 1.5), '-': () => zoom(1.5), '_': () => zoom(1.5),
      ArrowLeft: () => pan(-0.1), ArrowRight: () => pan(0.1), Home: () => setView(0, n),
    };
    if (!actions[event.key]) return;
    event.preventDefault();
    actions[event.key]();
  });
  document.getElementById('zoom-in').addEventListener('click', () => zoom(1 / 1.5));
  document.getElementById('zoom-out').addEventListener('click', () => zoom(1.5));
  document.getElementById('whole').addEventListener('click', () => setView(0, n));
  document.getElementById('fit-day').addEventListener('click', () => fitDayText(dayInput.value));
  dayInput.addEventListener('change', () => fitDayText(dayInput.value));
  dayInput.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') fitDayText(dayInput.value);
  });
  for (const box of document.querySelectorAll('#legend input[data-instance]')) {
    box.addEventListener('change', () => {
      instances.get(Number(box.dataset.instance)).shown = box.checked;
      setView(view.min, view.max);
    });
  }
  window.addEventListener('resize', () => {
    plot.setSize(plotSize());
    setView(view.min, view.max);
  });

  // --- What tests and benchmarks read ---------------------------------------------------------
  Object.assign(api, {
    view: () => ({ min: view.min, max: view.max, level: view.level, span: levels[view.level].span }),
    setView, fitDay, fitDayText, dateText,
    candlesDrawn: () => {
      const [k, j0, j1] = drawnCandles;
      const out = [];
      for (let j = j0; j < j1; j++) out.push(candle(k, j));
      return out;
    },
    // Where zone `number` is drawn, in client pixels (its middle), or null when it is not drawn.
    zoneClientPoint: (number) => {
      const z = zones.find((zone) => zone.n === number);
      if (!z || z.b1 <= view.min || z.b0 >= view.max) return null;
      const box = over.getBoundingClientRect();
      const b = (Math.max(z.b0, view.min) + Math.min(z.b1, view.max)) / 2;
      const price = (z.top + z.bottom) / 2;
      return {
        x: box.left + (b - view.min) / (view.max - view.min) * box.width,
        y: box.top + (view.yMax - price) / (view.yMax - view.yMin) * box.height,
      };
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

  function decodeBase64(text) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const out = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
    return out;
  }
})();
