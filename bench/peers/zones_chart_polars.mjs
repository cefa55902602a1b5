#!/usr/bin/env node
// The chart host's main job as a competent user of polars (the npm package nodejs-polars) would
// write it: the peer of scripts/bench beside zones_chart.py, doing the same job on the same files.
//
//     node zones_chart_polars.mjs BARS ZONES OUTPUT_DIR [--width 1400] [--height 700]
//
// Reads the bars (datetime,open,high,low,close[,volume]) with polars' CSV reader, the date-times
// parsed by format; finds the first bar of every day; matches each zone date of the zone file
// (date,top1,bottom1,...) to its day with a join; gathers the candles into the picture's pixel
// columns with a group-by; and writes an SVG laid out as the host lays out its chart and a JSON
// list of the drawings, both as text. Polars runs its work on every core.
import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join } from "node:path";
import { parseArgs } from "node:util";

const pl = createRequire(import.meta.url)("nodejs-polars");

const LEFT = 10, RIGHT = 80, TOP = 34, BOTTOM = 40, LEGEND_LINE = 16; // the host's margins, in pixels
const SERIAL_OF_UNIX_EPOCH = 25569; // 1970-01-01 as a day serial (days since 1899-12-30)
const MS_PER_DAY = 86_400_000;

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: { width: { type: "string", default: "1400" }, height: { type: "string", default: "700" } },
});
if (positionals.length !== 3) {
  console.error("usage: zones_chart_polars.mjs BARS ZONES OUTPUT_DIR [--width W] [--height H]");
  process.exit(2);
}
const [barsPath, zonesPath, output] = positionals;
const width = Number(options.width), height = Number(options.height);
const start = performance.now();

// The bars, each with its bar number, day serial and day.
const bars = pl
  .readCSV(barsPath, {
    tryParseDates: true,
    dtypes: { open: pl.Float64, high: pl.Float64, low: pl.Float64, close: pl.Float64 },
  })
  .lazy()
  .select(
    pl.col("datetime").cast(pl.Datetime("ms")).cast(pl.Int64).div(MS_PER_DAY).plus(SERIAL_OF_UNIX_EPOCH).alias("time"),
    "open", "high", "low", "close",
  )
  .withRowIndex("bar")
  .withColumns(pl.col("time").floor().cast(pl.Int32).alias("day"))
  .collectSync();
const barCount = bars.height;
if (barCount > 1 && bars.getColumn("time").diff(1, "drop").min() <= 0) {
  console.error(`${barsPath}: the date-times are not rising`);
  process.exit(1);
}

// Zone dates as ISO dates or day serials, each matched to its nearest day.
const zoneText = pl.readCSV(zonesPath, { commentPrefix: "#", inferSchemaLength: 0 });
const zoneFrame = zoneText.rename(Object.fromEntries(zoneText.columns.map((c) => [c, c.trim().toLowerCase()])));
const zoneCount = (zoneFrame.width - 1) >> 1;
const date = pl.col("date").str.strip();
const zoneDays = zoneFrame.lazy()
  .withRowIndex("row")
  .select(
    "row",
    pl.when(date.str.lengths().eq(10))
      .then(date.str.strptime(pl.Date, "%Y-%m-%d").cast(pl.Int32).plus(SERIAL_OF_UNIX_EPOCH).cast(pl.Float64))
      .otherwise(date.cast(pl.Float64)).plus(0.5).floor().cast(pl.Int32).alias("day"),
    ...Array.from({ length: zoneCount }, (_, z) => [
      pl.col(`top${z + 1}`).cast(pl.Float64), pl.col(`bottom${z + 1}`).cast(pl.Float64)]).flat(),
  );

// The first bar of each day and the end of its bars; every zone of every date of a day with bars.
const days = bars.lazy()
  .filter(pl.col("day").neq(pl.col("day").shift(1)).fillNull(true))
  .select(pl.col("bar").alias("first"), pl.col("bar").shift(-1).fillNull(barCount).alias("end"), "day")
  .collectSync();
const rectangles = pl
  .concat(
    Array.from({ length: zoneCount }, (_, z) => zoneDays.select(
      "row", "day", pl.lit(z).alias("zone"),
      pl.maxHorizontal([pl.col(`top${z + 1}`), pl.col(`bottom${z + 1}`)]).alias("top"),
      pl.minHorizontal([pl.col(`top${z + 1}`), pl.col(`bottom${z + 1}`)]).alias("bottom"),
    )),
  )
  .join(days.lazy(), { on: "day", how: "inner" })
  .sort(["first", "row", "zone"])
  .collectSync();

// Candles gathered into the plot's pixel columns, as the host gathers them: column k holds the
// bars from k * bars / columns on.
const plotWidth = Math.max(1, width - LEFT - RIGHT);
const columnCount = Math.min(barCount, plotWidth);
const columns = bars.lazy()
  .groupBy(pl.col("bar").cast(pl.Int64).plus(1).mul(columnCount).minus(1).div(barCount).floor().cast(pl.Int32).alias("column"))
  .agg(pl.col("bar").first().alias("first"), pl.col("bar").last().plus(1).alias("end"),
    pl.col("open").first(), pl.col("high").max(), pl.col("low").min(), pl.col("close").last())
  .sort("column")
  .collectSync();
const dayCount = days.height, zonesDrawn = rectangles.height;
const computed = performance.now();

// The SVG, laid out as the host lays out its chart.
const plotTop = TOP + LEGEND_LINE, plotHeight = Math.max(1, height - plotTop - BOTTOM);
let low = columns.getColumn("low").min(), high = columns.getColumn("high").max();
const margin = high > low ? (high - low) * 0.05 : 1;
low -= margin;
high += margin;
const x = (bar) => LEFT + (bar * plotWidth) / barCount;
const y = (price) => plotTop + ((high - price) * plotHeight) / (high - low);
const dayText = (day) => new Date((day - SERIAL_OF_UNIX_EPOCH) * MS_PER_DAY).toISOString().slice(0, 10);
const svg = [
  `<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" font-family="sans-serif">\n`,
  `<defs><clipPath id="plot"><rect x="${LEFT.toFixed(1)}" y="${plotTop.toFixed(1)}" width="${plotWidth.toFixed(1)}" height="${plotHeight.toFixed(1)}"/></clipPath></defs>\n`,
  `<rect width="100%" height="100%" fill="#ffffff"/>\n`,
  `<text x="${LEFT}" y="20" font-size="14" font-weight="bold">Chart 1: ${basename(barsPath)}, ${barCount} bars, ${dayCount} days, ${zonesDrawn} zones</text>\n`,
  `<text x="${LEFT}" y="${TOP + 4}" font-size="12" fill="#333">Zones of ${basename(zonesPath)}</text>\n`,
  `<rect x="${LEFT.toFixed(1)}" y="${plotTop.toFixed(1)}" width="${plotWidth.toFixed(1)}" height="${plotHeight.toFixed(1)}" fill="none" stroke="#999"/>\n`,
  `<g class="price-axis" font-size="11" fill="#444">\n`,
];
const raw = (high - low) / 8, magnitude = 10 ** Math.floor(Math.log10(raw));
const step = [1, 2, 2.5, 5, 10].map((n) => n * magnitude).find((s) => s >= raw);
const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9)) + (step / magnitude === 2.5 ? 1 : 0);
for (let price = Math.ceil(low / step) * step; price <= high; price += step) {
  const py = y(price).toFixed(1);
  svg.push(`<line x1="${LEFT.toFixed(1)}" y1="${py}" x2="${(LEFT + plotWidth).toFixed(1)}" y2="${py}" stroke="#e4e4e4"/>`
    + `<text x="${(LEFT + plotWidth + 6).toFixed(1)}" y="${(y(price) + 4).toFixed(1)}">${price.toFixed(decimals)}</text>\n`);
}
svg.push(`</g>\n<g class="date-axis" font-size="11" fill="#444">\n`);
let lastLine = -1e9, lastLabel = -1e9;
const firsts = days.getColumn("first").toTypedArray(), dayNumbers = days.getColumn("day").toTypedArray();
for (let d = 0; d < firsts.length; ++d) {
  const px = x(Number(firsts[d]));
  if (px - lastLine >= 3) {
    svg.push(`<line x1="${px.toFixed(1)}" y1="${plotTop.toFixed(1)}" x2="${px.toFixed(1)}" y2="${(plotTop + plotHeight).toFixed(1)}" stroke="#d0d0d0" stroke-dasharray="2,3"/>\n`);
    lastLine = px;
  }
  if (px - lastLabel >= 84) {
    svg.push(`<text x="${(px + 2).toFixed(1)}" y="${(plotTop + plotHeight + 16).toFixed(1)}">${dayText(Number(dayNumbers[d]))}</text>\n`);
    lastLabel = px;
  }
}
svg.push(`</g>\n<g class="zones" clip-path="url(#plot)">\n`);
const r = Object.fromEntries(["first", "end", "day", "top", "bottom"].map((c) => [c, rectangles.getColumn(c).toTypedArray()]));
for (let i = 0; i < zonesDrawn; ++i) {
  const left = x(Number(r.first[i])), top = y(r.top[i]);
  svg.push(`<rect class="zone" data-drawing="${i + 2}" x="${left.toFixed(2)}" y="${top.toFixed(2)}" width="${(x(Number(r.end[i])) - left).toFixed(2)}" height="${Math.max(0, y(r.bottom[i]) - top).toFixed(2)}" fill="#ff0000" fill-opacity="0.3" stroke="#ff0000"/>\n`);
}
svg.push(`</g>\n<g class="candles">\n`);
const c = Object.fromEntries(["first", "end", "open", "high", "low", "close"].map((n) => [n, columns.getColumn(n).toTypedArray()]));
for (let k = 0; k < c.open.length; ++k) {
  const x0 = x(Number(c.first[k])), x1 = x(Number(c.end[k]));
  const body = Math.max(1, (x1 - x0) * 0.7), middle = (x0 + x1) / 2;
  const color = c.close[k] >= c.open[k] ? "#2e7d32" : "#c62828";
  const top = y(Math.max(c.open[k], c.close[k])), bottom = y(Math.min(c.open[k], c.close[k]));
  svg.push(`<line x1="${middle.toFixed(2)}" y1="${y(c.high[k]).toFixed(2)}" x2="${middle.toFixed(2)}" y2="${y(c.low[k]).toFixed(2)}" stroke="${color}"/>`
    + `<rect x="${(middle - body / 2).toFixed(2)}" y="${top.toFixed(2)}" width="${body.toFixed(2)}" height="${Math.max(0.5, bottom - top).toFixed(2)}" fill="${color}"/>\n`);
}
svg.push("</g>\n</svg>\n");
mkdirSync(output, { recursive: true });
writeFileSync(join(output, "chart-1.svg"), svg.join(""));
const drawn = performance.now();

// The report: every drawing, as the host lists its requests.
const report = [`{"bars": ${barCount}, "days": ${dayCount}, "zones_drawn": ${zonesDrawn}, "requests": [`];
for (let i = 0; i < zonesDrawn; ++i) {
  const day = Number(r.day[i]);
  report.push(`${i ? ", " : ""}{"drawing_number": ${i + 2}, "first_date_time": ${day}, "second_date_time": ${day + 1}, "first_price": ${r.top[i]}, "second_price": ${r.bottom[i]}}`);
}
report.push("]}\n");
writeFileSync(join(output, "drawings.json"), report.join(""));
const written = performance.now();
const s = (ms) => (ms / 1000).toFixed(3);
console.log(`polars peer: ${barCount} bars, ${dayCount} days, ${zonesDrawn} zones drawn; time ${s(written - start)} s `
  + `(bars, zones and columns ${s(computed - start)} s, svg ${s(drawn - computed)} s, json ${s(written - drawn)} s)`);
