// The bars as the host writes them into the page: a level-of-detail pyramid cut into blocks, each
// deflated and written as one line of base64 (page_bars.h has the layout). Decoded here, in the
// page alone, with the browser's own DecompressionStream.

function bytesOfBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The pyramid's bytes from the blocks' text; every block but the last holds `layout.block` bytes.
async function decodeBarBytes(layout, text) {
  const out = new Uint8Array(Math.ceil(layout.bytes / 8) * 8);
  const lines = text.split('\n').filter((line) => line.length > 0);
  const expected = Math.ceil(layout.bytes / layout.block);
  if (lines.length !== expected) throw new Error(`the page holds ${lines.length} blocks of bars, not ${expected}`);
  await Promise.all(lines.map(async (line, k) => {
    const block = await inflate(bytesOfBase64(line));
    const size = Math.min(layout.block, layout.bytes - k * layout.block);
    if (block.length !== size) throw new Error(`block ${k} of the bars holds ${block.length} bytes, not ${size}`);
    out.set(block, k * layout.block);
  }));
  return out;
}

// The bars and merged candles of the pyramid, read in place from its bytes.
function barModel(layout, bytes) {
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
  // The candles of level k that bars [min, max) touch: [first, end).
  function candleRange(k, min, max) {
    const span = levels[k].span;
    return [Math.max(0, Math.floor(min / span)), Math.min(Math.ceil(n / span), Math.ceil(max / span))];
  }
  // The coarsest level with no more than `budget` candles over `span` bars.
  function levelFor(span, budget) {
    let k = 0;
    while (k + 1 < levels.length && span / levels[k].span > budget) k++;
    return k;
  }
  return { n, time, hasVolume: volume !== null, levels, bar, candle, candleRange, levelFor };
}
