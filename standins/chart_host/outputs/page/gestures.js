// The chart's gestures and keys: the wheel and a pinch zoom about the pointer, a drag pans, a
// drag with Shift or Ctrl held (or on the time axis) zooms to the bars it spans, and the keys
// zoom, pan by a tenth or a whole view, and go to the whole chart or its latest bars. `chart`
// holds the plot's elements and the view's calls; `pointerAt` hears where the pointer rests
// (null once it has left).

function bindGestures(chart) {
  const { over, timeAxis, chartBox, selection, n, view, setView, zoom, pan, fitDay, dayOfBar, barAt, cssWidth } = chart;
  const localX = (clientX) => clientX - over.getBoundingClientRect().left;
  over.addEventListener('wheel', (event) => {
    event.preventDefault();
    chart.pointerAt({ x: event.clientX, y: event.clientY });
    const unit = event.deltaMode === 1 ? 0.05 : event.deltaMode === 2 ? 1 : 0.002;
    zoom(Math.min(2, Math.max(0.5, Math.exp(event.deltaY * unit))), barAt(localX(event.clientX)));
  }, { passive: false });
  const pointers = new Map();
  let gesture = null;
  function startGesture(ranged) {
    const [a, b] = [...pointers.values()];
    gesture = b
      ? { distance: Math.hypot(a.x - b.x, a.y - b.y), anchor: barAt(localX((a.x + b.x) / 2)),
          min: view.min, max: view.max }
      : ranged ? { range: true, x: a.x } : { x: a.x, min: view.min, max: view.max };
  }
  function showSelection(x0, x1) {
    const box = over.getBoundingClientRect(), chartRect = chartBox.getBoundingClientRect();
    const from = Math.max(box.left, Math.min(x0, x1)), to = Math.min(box.right, Math.max(x0, x1));
    selection.style.left = (from - chartRect.left) + 'px';
    selection.style.top = (box.top - chartRect.top) + 'px';
    selection.style.width = Math.max(0, to - from) + 'px';
    selection.style.height = box.height + 'px';
    selection.hidden = false;
  }
  function zoomToRange(x0, x1) {
    if (Math.abs(x1 - x0) >= 4) setView(barAt(localX(Math.min(x0, x1))), barAt(localX(Math.max(x0, x1))));
  }
  function pointerDown(event, ranged, target) {
    if (event.button !== 0) return;
    target.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    startGesture(ranged && pointers.size === 1);
    over.classList.add('dragging');
  }
  function pointerMove(event) {
    if (!pointers.has(event.pointerId)) {
      chart.pointerAt({ x: event.clientX, y: event.clientY });
      return;
    }
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    const [a, b] = [...pointers.values()];
    if (b && gesture.distance) {
      const factor = gesture.distance / Math.max(1, Math.hypot(a.x - b.x, a.y - b.y));
      setView(gesture.anchor - (gesture.anchor - gesture.min) * factor,
              gesture.anchor + (gesture.max - gesture.anchor) * factor);
    } else if (!b && gesture.range) {
      showSelection(gesture.x, a.x);
    } else if (!b && gesture.min !== undefined) {
      const shift = (a.x - gesture.x) / cssWidth() * (gesture.max - gesture.min);
      setView(gesture.min - shift, gesture.max - shift);
    }
  }
  function pointerEnd(event) {
    const at = pointers.get(event.pointerId);
    if (!at) return;
    pointers.delete(event.pointerId);
    if (gesture?.range && event.type === 'pointerup') zoomToRange(gesture.x, at.x);
    selection.hidden = true;
    if (pointers.size) startGesture(false); else { gesture = null; over.classList.remove('dragging'); }
  }
  over.addEventListener('pointerdown', (event) => pointerDown(event, event.shiftKey || event.ctrlKey, over));
  timeAxis.classList.add('time-axis');
  timeAxis.addEventListener('pointerdown', (event) => pointerDown(event, true, timeAxis));
  for (const target of [over, timeAxis]) {
    target.addEventListener('pointermove', pointerMove);
    target.addEventListener('pointerup', pointerEnd);
    target.addEventListener('pointercancel', pointerEnd);
  }
  over.addEventListener('pointerleave', () => {
    if (!pointers.size) chart.pointerAt(null);
  });
  over.addEventListener('dblclick', (event) => fitDay(dayOfBar(Math.floor(barAt(localX(event.clientX))))));

  document.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type !== 'checkbox') return;
    const span = view.max - view.min;
    const actions = {
      '+': () => zoom(1 / 1.5), '=': () => zoom(1 / 1.5), '-': () => zoom(1.5), '_': () => zoom(1.5),
      ArrowLeft: () => pan(-0.1), ArrowRight: () => pan(0.1),
      PageUp: () => pan(-1), PageDown: () => pan(1),
      Home: () => setView(0, n), End: () => setView(n - span, n),
    };
    if (!actions[event.key]) return;
    event.preventDefault();
    actions[event.key]();
  });
}
