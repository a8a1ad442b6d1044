// The part of a scene a picture shows, as both pages zoom, pan and fit it:
// the svg's viewBox is the view, a zoom keeps the scene point under the
// pointer where it is, and `changed(zoomed)` tells the page to draw again
// (marks keep their size on screen, so a zoom redraws them).
export function parseView(viewBox) {
  const v = String(viewBox).trim().split(/[\s,]+/).map(Number);
  return { x: v[0], y: v[1], w: v[2], h: v[3] };
}

export function pictureView(svg, home, changed) {
  let view = { x: home.x, y: home.y, w: home.w, h: home.h };
  function set(v) {
    const zoomed = v.w !== view.w;
    view = v;
    svg.setAttribute('viewBox', [v.x, v.y, v.w, v.h].join(' '));
    if (changed) changed(zoomed);
  }
  // A client point in the picture's coordinates (y downwards), with the
  // screen pixels per unit.
  function toPicture(clientX, clientY) {
    const m = svg.getScreenCTM();
    if (!m) return null;
    const p = svg.createSVGPoint();
    p.x = clientX;
    p.y = clientY;
    const q = p.matrixTransform(m.inverse());
    return { x: q.x, y: q.y, scale: m.a };
  }
  // Zooms by `factor` (below 1 zooms in) about a client point, within a
  // ten-thousandth and fifty times the home view.
  function zoomAt(clientX, clientY, factor) {
    const p = toPicture(clientX, clientY);
    if (!p || !(factor > 0)) return;
    const w = Math.max(home.w * 1e-4, Math.min(home.w * 50, view.w * factor));
    const f = w / view.w;
    set({ x: p.x - (p.x - view.x) * f, y: p.y - (p.y - view.y) * f, w, h: view.h * f });
  }
  function zoomCentre(factor) {
    const box = svg.getBoundingClientRect();
    zoomAt(box.left + box.width / 2, box.top + box.height / 2, factor);
  }
  // Moves the scene by screen pixels, as a hand drags it.
  function panPixels(dx, dy) {
    const m = svg.getScreenCTM();
    if (!m || !(m.a > 0)) return;
    set({ x: view.x - dx / m.a, y: view.y - dy / m.a, w: view.w, h: view.h });
  }
  function wheel(event) {
    event.preventDefault();
    zoomAt(event.clientX, event.clientY, Math.exp(Math.max(-600, Math.min(600, event.deltaY)) * 0.0015));
  }
  return {
    home,
    current: () => view,
    scale: () => view.w / home.w,
    fit: () => set({ x: home.x, y: home.y, w: home.w, h: home.h }),
    set, toPicture, zoomAt, zoomCentre, panPixels, wheel,
  };
}
