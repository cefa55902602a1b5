// The plot's layers on uPlot's canvas: day boundaries, the volume band below the prices, the
// candles, and the zones above the candles (translucent in their own fill colour, outlined in
// their own line colour, so that they read as zones at any zoom and in either colour scheme).

const themes = {
  light: { background: '#ffffff', text: '#222222', axis: '#444444', grid: '#eeeeee', dayLine: '#c8c8c8',
    rising: '#2e7d32', falling: '#c62828', volume: 'rgba(90, 110, 160, 0.45)', band: '#d0d0d0' },
  dark: { background: '#15181d', text: '#dddddd', axis: '#b8b8b8', grid: '#2a2e35', dayLine: '#3c424c',
    rising: '#4caf50', falling: '#ef5350', volume: 'rgba(130, 150, 200, 0.45)', band: '#3a3f48' },
};

// The share of the plot's height the prices take; the volume band is the bottom part of the rest.
const priceShare = 0.78, volumeShare = 0.2;

// Draws the view (bars [min, max), prices [yMin, yMax], candles of `level`) into `box`.
function drawPlot(ctx, box, ratio, theme, view, bars, calendar, zoneIdx) {
  const { left, top, width, height } = box;
  const span = view.max - view.min;
  const priceHeight = height * priceShare;
  const x = (b) => left + (b - view.min) * width / span;
  const y = (p) => top + (view.yMax - p) * priceHeight / (view.yMax - view.yMin);
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, top, width, height);
  ctx.clip();

  // Day boundaries, while days are at least eight pixels apart on average.
  const { days, dayOfBar } = calendar;
  const n = bars.n;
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
  ctx.strokeStyle = theme.dayLine;
  ctx.lineWidth = ratio;
  ctx.stroke();
  ctx.setLineDash([]);

  const k = view.level;
  const [j0, j1] = bars.candleRange(k, view.min, view.max);
  const candles = [];
  for (let j = j0; j < j1; j++) candles.push(bars.candle(k, j));

  // Volume in its band along the bottom, on its own scale (view.volumeMax at the band's top).
  const bandTop = top + height * (1 - volumeShare);
  ctx.beginPath();
  ctx.moveTo(left, Math.round(bandTop - height * (1 - priceShare - volumeShare) / 2) + 0.5);
  ctx.lineTo(left + width, Math.round(bandTop - height * (1 - priceShare - volumeShare) / 2) + 0.5);
  ctx.strokeStyle = theme.band;
  ctx.stroke();
  if (view.volumeMax > 0) {
    ctx.beginPath();
    for (const c of candles) {
      const x0 = x(c.first), w = Math.max(ratio, (x(c.end) - x0) * 0.8);
      const h = c.volume / view.volumeMax * height * volumeShare;
      ctx.rect(x0, top + height - h, w, h);
    }
    ctx.fillStyle = theme.volume;
    ctx.fill();
  }

  // Candles: a wick from high to low, a body from open to close.
  for (const [rising, colour] of [[true, theme.rising], [false, theme.falling]]) {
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
    ctx.lineWidth = ratio;
    ctx.fillStyle = colour;
    ctx.stroke(wicks);
    ctx.fill(bodies);
  }

  // Zones above the candles, grouped by colours: each alone while it is wider than four candles,
  // otherwise as its candle column's union of zones.
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, top, width, priceHeight);
  ctx.clip();
  const groups = new Map();
  const groupOf = (fill, line) => {
    const key = fill + line;
    if (!groups.has(key)) groups.set(key, { fill, line, path: new Path2D(), columns: new Path2D(), edges: new Path2D() });
    return groups.get(key);
  };
  const group = (fill, line) => groupOf(fill, line).path;
  // A zone at least `least` pixels tall, about its middle, its edges on the middles of pixels so
  // that its outline is sharp and of its own colour.
  const snap = (v) => Math.round(v - 0.5) + 0.5;
  const rect = (path, b0, b1, high, low, least = ratio) => {
    const x0 = snap(x(b0));
    let y0 = y(high), h = y(low) - y0;
    if (h < least) { y0 -= (least - h) / 2; h = least; }
    y0 = snap(y0);
    path.rect(x0, y0, Math.max(ratio, Math.round(x(b1) - x0)), Math.max(ratio, Math.round(h)));
  };
  let drawnZones = 0;
  if (k === 0) {
    for (const z of zoneIdx.visible(view.min, view.max)) {
      rect(group(z.fill, z.line), z.b0, z.b1, z.top, z.bottom);
      drawnZones++;
    }
  } else {
    const span = bars.levels[k].span;
    const found = zoneIdx.columnsFor(span);
    for (const z of zoneIdx.wideTouching(found, view.min, view.max)) {
      rect(group(z.fill, z.line), z.b0, z.b1, z.top, z.bottom);
      drawnZones++;
    }
    // A column's zones: filled, with their top and bottom edges, which run on from column to
    // column as a band where the zones go on.
    const [r0, r1] = zoneIdx.runRange(found, j0, j1);
    for (let r = r0; r < r1; r++) {
      const j = found.column[r], c = found.colours[r], g = groupOf(c.fill, c.line);
      const x0 = Math.round(x(j * span)), x1 = Math.round(x(Math.min(n, (j + 1) * span)));
      let y0 = y(found.top[r]), h = y(found.bottom[r]) - y0;
      if (h < 3 * ratio) { y0 -= (3 * ratio - h) / 2; h = 3 * ratio; }
      y0 = snap(y0);
      h = Math.round(h);
      g.columns.rect(x0, y0, Math.max(ratio, x1 - x0), h);
      g.edges.moveTo(x0, y0);
      g.edges.lineTo(Math.max(x0 + ratio, x1), y0);
      g.edges.moveTo(x0, y0 + h);
      g.edges.lineTo(Math.max(x0 + ratio, x1), y0 + h);
      drawnZones += found.count[r];
    }
  }
  // Each outline on a halo of the background, which sets it off from candles of the same colour.
  for (const g of groups.values()) {
    ctx.globalAlpha = 0.35;
    ctx.fillStyle = g.fill;
    ctx.fill(g.path);
    ctx.globalAlpha = 0.8;
    ctx.lineWidth = 3 * ratio;
    ctx.strokeStyle = theme.background;
    ctx.stroke(g.path);
    ctx.globalAlpha = 1;
    ctx.lineWidth = ratio;
    ctx.strokeStyle = g.line;
    ctx.stroke(g.path);
    ctx.globalAlpha = 0.45;
    ctx.fillStyle = g.fill;
    ctx.fill(g.columns);
    ctx.globalAlpha = 1;
    ctx.stroke(g.edges);
  }
  ctx.restore();
  ctx.restore();
  return { level: k, first: j0, end: j1, zones: drawnZones, candles };
}
