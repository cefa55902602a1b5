// The chart's days ([serial, first bar] each), the text of dates and times, the nearest trading
// day to a date, and the time axis: day starts labelled with their date, times of day between.

function dayCalendar(days, n, time, day0) {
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
  const serialOf = (text) => {
    const ms = /^\d{4}-\d{2}-\d{2}$/.test(text) ? Date.parse(text + 'T00:00:00Z') : NaN;
    return Number.isNaN(ms) ? null : ms / 86400000 + 25569;
  };
  const weekday = (serial) =>
    new Date((serial - 25569) * 86400000).toLocaleDateString('en-GB', { weekday: 'long', timeZone: 'UTC' });
  function timeText(i) {
    const seconds = time[i] - (days[dayOfBar(i)][0] - day0) * 86400;
    const text = pad(Math.floor(seconds / 3600)) + ':' + pad(Math.floor(seconds / 60) % 60);
    return seconds % 60 ? text + ':' + pad(seconds % 60) : text;
  }
  const barText = (i) => dateText(days[dayOfBar(i)][0]) + ' ' + timeText(i);

  // The day a date asks for: { day, exact } with the nearest trading day when it has no bars (the
  // earlier of two as near), or null for text that is no date.
  function nearestDay(text) {
    const serial = serialOf(text);
    if (serial === null || days.length === 0) return null;
    let lo = 0, hi = days.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (days[mid][0] < serial) lo = mid + 1; else hi = mid;
    }
    if (lo < days.length && days[lo][0] === serial) return { day: lo, exact: true, serial };
    const before = lo - 1, after = lo < days.length ? lo : -1;
    const day = before < 0 ? after : after < 0 ? before
      : serial - days[before][0] <= days[after][0] - serial ? before : after;
    return { day, exact: false, serial };
  }

  // The time axis's marks over bars [min, max) on a plot `pixels` wide, and their labels; times
  // of day only once the bars' times are in.
  function timeMarks(min, max, pixels, withTimes = true) {
    const labels = new Map();
    if (n === 0) return { splits: [], labels };
    const perBar = pixels / (max - min), gap = 90;
    const px = (at) => (at - min) * perBar;
    const firstDay = dayOfBar(Math.max(0, Math.floor(min)));
    const marks = [];
    for (let d = firstDay, last = -Infinity; d < days.length && days[d][1] <= max; d++) {
      const at = days[d][1];
      if (at < min || px(at) - last < gap) continue;
      marks.push(at);
      labels.set(at, dateText(days[d][0]));
      last = px(at);
    }
    const splits = marks.slice();
    const stride = [1, 2, 5, 10, 15, 30, 60, 120, 240, 480].find((s) => s * perBar >= gap);
    if (stride === undefined || !withTimes) return { splits, labels };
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
    return { splits: splits.sort((a, b) => a - b), labels };
  }

  return { days, dayEnd, dayOfBar, dateText, weekday, timeText, barText, nearestDay, timeMarks };
}
