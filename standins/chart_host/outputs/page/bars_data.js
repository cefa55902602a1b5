// The bars as the host writes them into the page: a level-of-detail pyramid, top level first and
// the bars last, cut into blocks that are each deflated and written as one line of base64
// (page_bars.h has the layout). Decoded here, in the page alone, with the browser's own
// DecompressionStream, block after block, so that the whole chart is drawn from the first blocks
// while the finer levels are still on their way.

function bytesOfBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

// The bytes of one deflated block into `out` at `at`; resolves with how many there were.
async function inflateInto(bytes, out, at) {
  const stream = new DecompressionStream('deflate');
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => {});
  writer.close().catch(() => {});
  const reader = stream.readable.getReader();
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return size;
    if (at + size + value.length > out.length) throw new Error('a block of the bars is longer than the layout says');
    out.set(value, at + size);
    size += value.length;
  }
}

// The pyramid's bytes from the blocks' text, and a promise of each block in turn: `onPrefix` hears
// how many bytes from the start are decoded, as that grows. `parts` holds the blocks' text in the
// page's order, each part a text or a promise of one (a part the document has not reached yet), so
// that the first blocks are decoded while the rest is on its way. A few blocks are in flight at once.
function decodeBarBytes(layout, parts, onPrefix) {
  const out = new Uint8Array(Math.ceil(layout.bytes / 8) * 8);
  const expected = Math.ceil(layout.bytes / layout.block);
  const finished = new Uint8Array(expected);
  let prefix = 0;
  async function decodeLines(lines, first) {
    let next = 0;
    async function worker() {
      while (next < lines.length) {
        const i = next++, k = first + i;
        const size = await inflateInto(bytesOfBase64(lines[i]), out, k * layout.block);
        const wanted = Math.min(layout.block, layout.bytes - k * layout.block);
        if (size !== wanted) throw new Error(`block ${k} of the bars holds ${size} bytes, not ${wanted}`);
        finished[k] = 1;
        const before = prefix;
        while (prefix < expected && finished[prefix]) prefix++;
        if (prefix !== before) onPrefix(Math.min(layout.bytes, prefix * layout.block));
      }
    }
    await Promise.all(Array.from({ length: Math.min(4, lines.length) }, worker));
  }
  const linesOf = (text) => text.split('\n').filter((line) => line.length > 0);
  const done = (async () => {
    let count = 0;
    for (let p = 0; p < parts.length; p++) {
      const lines = linesOf(await parts[p]);
      if (count + lines.length > expected) {
        for (const rest of parts.slice(p + 1)) count += linesOf(await rest).length;
        count += lines.length;
        break;
      }
      await decodeLines(lines, count);
      count += lines.length;
    }
    if (count !== expected) throw new Error(`the page holds ${count} blocks of bars, not ${expected}`);
    if (expected === 0) queueMicrotask(() => onPrefix(0));  // once the caller has its model
    return out;
  })();
  return { bytes: out, done };
}

// The bars and merged candles of the pyramid, read in place from its bytes as they arrive: a
// level can be drawn once `decoded(prefix)` has been told of all of its bytes.
function barModel(layout, bytes) {
  const n = layout.count;
  const tickSize = Math.pow(10, layout.priceDecimals);
  const arrays = { i16: Int16Array, i32: Int32Array, f64: Float64Array };
  const column = (c) => new arrays[c.type](bytes.buffer, bytes.byteOffset + c.offset, c.count);
  const columnEnd = (c) => c.offset + c.count * arrays[c.type].BYTES_PER_ELEMENT;
  const columnsOf = (l) => ['open', 'close', 'high', 'low', 'volume', 'time'].filter((f) => l[f]).map((f) => l[f]);
  const barsEnd = Math.max(0, ...columnsOf(layout).map(columnEnd));
  // A level without columns is merged from the bars as it is drawn: it comes with them.
  const levels = [{ span: 1, end: barsEnd, ready: false }].concat(layout.levels.map((l) => (l.high ? {
    span: l.span, open: column(l.open), close: column(l.close), high: column(l.high), low: column(l.low),
    volume: l.volume ? column(l.volume) : null, end: Math.max(...columnsOf(l).map(columnEnd)), ready: false,
  } : { span: l.span, merged: true, end: barsEnd, ready: false })));
  // The bars' times and closes are kept as steps from the bar before: their sums are made once.
  const time = new Float64Array(n);
  const closeTicks = new Int32Array(n);
  const openDelta = column(layout.open);
  const highDelta = column(layout.high);
  const lowDelta = column(layout.low);
  const volume = layout.volume ? column(layout.volume) : null;
  function decoded(prefix) {
    let changed = false;
    for (const level of levels.slice(1)) {
      if (!level.ready && !level.merged && level.end <= prefix) level.ready = changed = true;
    }
    if (!levels[0].ready && levels[0].end <= prefix) {
      const timeSteps = column(layout.time), closeSteps = column(layout.close);
      let t = 0, c = layout.firstClose;
      for (let i = 0; i < n; i++) {
        t += timeSteps[i];
        c += closeSteps[i];
        time[i] = t;
        closeTicks[i] = c;
      }
      for (const level of levels) if (level.merged || level === levels[0]) level.ready = true;
      changed = true;
    }
    return changed;
  }
  const openTick = (i) => closeTicks[i] + openDelta[i];
  const bar = (i) => ({
    open: openTick(i) / tickSize, high: (closeTicks[i] + highDelta[i]) / tickSize,
    low: (closeTicks[i] + lowDelta[i]) / tickSize, close: closeTicks[i] / tickSize,
    volume: volume ? volume[i] : 0,
  });
  // The volume of bars [first, end) as the levels add it: pairs of the level below, a last one
  // alone carried up (first is a multiple of span).
  function pairwiseVolume(first, end, span) {
    if (span === 1) return volume[first];
    const half = span / 2;
    const left = pairwiseVolume(first, Math.min(first + half, end), half);
    return first + half < end ? left + pairwiseVolume(first + half, end, half) : left + 0;
  }
  function mergedCandle(first, end, span) {
    let high = -Infinity, low = Infinity;
    for (let i = first; i < end; i++) {
      const c = closeTicks[i];
      if (c + highDelta[i] > high) high = c + highDelta[i];
      if (c + lowDelta[i] < low) low = c + lowDelta[i];
    }
    return {
      first, end, open: openTick(first) / tickSize, close: closeTicks[end - 1] / tickSize,
      high: high / tickSize, low: low / tickSize, volume: volume ? pairwiseVolume(first, end, span) : 0,
    };
  }
  // Candle j of level k: bars [j * span, min((j + 1) * span, n)).
  function candle(k, j) {
    const level = levels[k];
    const first = j * level.span, end = Math.min(first + level.span, n);
    if (k === 0) return Object.assign({ first, end }, bar(j));
    if (level.merged) return mergedCandle(first, end, level.span);
    const base = level.open[j];
    return {
      first, end, open: base / tickSize, close: (base + level.close[j]) / tickSize,
      high: (base + level.high[j]) / tickSize, low: (base + level.low[j]) / tickSize,
      volume: level.volume ? level.volume[j] : 0,
    };
  }
  // The candles of level k that bars [min, max) touch: [first, end).
  function candleRange(k, min, max) {
    const span = levels[k].span;
    return [Math.max(0, Math.floor(min / span)), Math.min(Math.ceil(n / span), Math.ceil(max / span))];
  }
  // The finest level with no more than `budget` candles over `span` bars, or, while that one is
  // still being decoded, the finest decoded level above it (-1 when none is).
  function levelFor(span, budget, decodedOnly = true) {
    let k = 0;
    while (k + 1 < levels.length && span / levels[k].span > budget) k++;
    if (!decodedOnly) return k;
    while (k < levels.length && !levels[k].ready) k++;
    return k < levels.length ? k : -1;
  }
  const ready = (k) => levels[k].ready;
  return { n, time, hasVolume: volume !== null, levels, bar, candle, candleRange, levelFor, decoded, ready };
}
