// The zones of the page's data, found by the bars they span; at a zoom where a zone is no more than
// a few candles wide, the zones of each candle's column gathered by colour into one range from
// the lowest bottom to the highest top (their outline), so that they still read as zones however
// many fall into one column.

function zoneIndex(list, isShown) {
  const zones = list.map((z) => ({
    n: z.n, instance: z.i, day: z.day, from: z.from, to: z.to, p1: z.p1, p2: z.p2,
    top: Math.max(z.p1, z.p2), bottom: Math.min(z.p1, z.p2), fill: z.fill, line: z.line,
    b0: z.b0, b1: z.b1,
  }));
  const byStart = zones.slice().sort((a, b) => a.b0 - b.b0);

  // The shown zones of `sorted` (by first bar, none longer than `longest`) that bars [min, max)
  // touch, in order.
  function* touching(sorted, longest, min, max) {
    let lo = 0, hi = sorted.length;
    const from = min - longest;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (sorted[mid].b0 < from) lo = mid + 1; else hi = mid;
    }
    for (let i = lo; i < sorted.length && sorted[i].b0 < max; i++) {
      const z = sorted[i];
      if (z.b1 > min && z.b1 > z.b0 && isShown(z.instance)) yield z;
    }
  }
  const longestOf = (sorted) => sorted.reduce((m, z) => Math.max(m, z.b1 - z.b0), 0);
  const longest = longestOf(byStart);
  const visible = (min, max) => touching(byStart, longest, min, max);

  // Per candle span: the zones wider than four candles, each drawn alone, and for the rest each
  // column's runs of one colour pair: column, colours, bottom, top and the zones that start in
  // it, sorted by column.
  const columnsBySpan = new Map();
  function columnsFor(span) {
    if (columnsBySpan.has(span)) return columnsBySpan.get(span);
    const wide = [];
    const buckets = new Map();
    for (const z of byStart) {
      if (z.b1 <= z.b0 || !isShown(z.instance)) continue;
      const j0 = Math.floor(z.b0 / span), j1 = Math.ceil(z.b1 / span);
      if (j1 - j0 > 4) { wide.push(z); continue; }
      for (let j = j0; j < j1; j++) {
        if (!buckets.has(j)) buckets.set(j, []);
        buckets.get(j).push({ z, first: j === j0 });
      }
    }
    const column = [], colours = [], bottom = [], top = [], count = [];
    for (const j of [...buckets.keys()].sort((a, b) => a - b)) {
      const inColumn = buckets.get(j).sort(({ z: a }, { z: b }) =>
        a.fill < b.fill ? -1 : a.fill > b.fill ? 1 : a.line < b.line ? -1 : a.line > b.line ? 1 : a.bottom - b.bottom);
      for (const { z, first } of inColumn) {
        const last = column.length - 1;
        if (last >= 0 && column[last] === j && colours[last].fill === z.fill && colours[last].line === z.line) {
          top[last] = Math.max(top[last], z.top);
          if (first) count[last]++;
          continue;
        }
        column.push(j); colours.push({ fill: z.fill, line: z.line }); bottom.push(z.bottom); top.push(z.top);
        count.push(first ? 1 : 0);
      }
    }
    const found = { span, wide, wideLongest: longestOf(wide), column: Int32Array.from(column), colours,
      bottom: Float64Array.from(bottom), top: Float64Array.from(top), count: Int32Array.from(count) };
    columnsBySpan.set(span, found);
    return found;
  }
  // The runs of columns [j0, j1): the indices [first, end) into a columnsFor(span) answer.
  function runRange(found, j0, j1) {
    const lowerBound = (value) => {
      let lo = 0, hi = found.column.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (found.column[mid] < value) lo = mid + 1; else hi = mid;
      }
      return lo;
    };
    return [lowerBound(j0), lowerBound(j1)];
  }
  const wideTouching = (found, min, max) => touching(found.wide, found.wideLongest, min, max);

  // The topmost (last drawn) shown zone over bars [from, to) that holds `price`, or null.
  function zoneAt(from, to, price) {
    let hit = null;
    for (const z of visible(from, to)) {
      if (z.b0 < to && z.b1 > from && price <= z.top && price >= z.bottom) hit = z;
    }
    return hit;
  }
  const forget = () => columnsBySpan.clear();  // after an instance is shown or hidden

  return { zones, visible, columnsFor, runRange, wideTouching, zoneAt, forget };
}
