// Drawing a step into the scene's picture: the rubber band and its fixed
// segments, both ends with their sides, the pointer, what the auto-routing
// preview received. The picture draws y upwards, so y is negated here.
import { drawable, fmtPoint, isObject, num, pointOf, previewPoints, words } from './format.js';
import { COLOURS } from './palette.js';

const SVG = 'http://www.w3.org/2000/svg';

// A layer to draw into, in the picture's units: `unit` is a screen pixel in
// scene units, so that marks keep their size on screen whatever the zoom.
export function canvas(layer, unit) {
  const U = (times) => String(unit * times);
  const xy = (p) => p.x + ',' + (-p.y);
  function add(parent, name, attributes, label) {
    const node = document.createElementNS(SVG, name);
    Object.keys(attributes).forEach((key) => node.setAttribute(key, attributes[key]));
    if (label) {
      node.setAttribute('data-name', label.name);
      node.setAttribute('data-info', label.info);
    }
    parent.appendChild(node);
    return node;
  }
  function polyline(parent, points, attributes, label) {
    let d = '';
    let pen = false;
    points.forEach((p) => {
      if (!drawable(p)) { pen = false; return; }
      d += (pen ? ' L' : (d === '' ? 'M' : ' M')) + xy(p);
      pen = true;
    });
    if (d === '') return null;
    attributes.d = d;
    attributes.fill = 'none';
    return add(parent, 'path', attributes, label);
  }
  function circle(parent, at, radius, attributes, label) {
    if (!drawable(at)) return null;
    attributes.cx = String(at.x);
    attributes.cy = String(-at.y);
    attributes.r = U(radius);
    return add(parent, 'circle', attributes, label);
  }
  function arrow(parent, tail, head, colour, width, label) {
    if (!drawable(tail) || !drawable(head)) return null;
    const dx = head.x - tail.x;
    const dy = head.y - tail.y;
    const length = Math.hypot(dx, dy);
    if (!(length > 0)) return null;
    const ux = dx / length;
    const uy = dy / length;
    const size = Math.min(unit * 9, length * 0.6);
    const base = { x: head.x - ux * size, y: head.y - uy * size };
    const left = { x: base.x - uy * size * 0.5, y: base.y + ux * size * 0.5 };
    const right = { x: base.x + uy * size * 0.5, y: base.y - ux * size * 0.5 };
    const group = add(parent, 'g', {}, label);
    polyline(group, [tail, base], { stroke: colour, 'stroke-width': U(width) });
    add(group, 'path', { d: 'M' + xy(head) + ' L' + xy(left) + ' L' + xy(right) + ' Z', fill: colour });
    return group;
  }
  return { layer, unit, U, xy, add, polyline, circle, arrow };
}

export function directionVector(name) {
  return { DirectionLeft: { x: -1, y: 0 }, DirectionUp: { x: 0, y: 1 }, DirectionRight: { x: 1, y: 0 },
    DirectionDown: { x: 0, y: -1 } }[name] || null;
}

function originSet(agent) { return agent !== null && num(agent._OriginSet) !== 0; }

// Whether the link is drawn orthogonally: angled and straight links follow
// the band, an orthogonal one the orthogonal-mode path.
function orthogonalPath(line) {
  const agent = isObject(line) && isObject(line.agent) ? line.agent : null;
  if ((agent && num(agent._AngledMode)) || (isObject(line.preview) && line.preview.straightRouteMode)) return [];
  const ortho = isObject(line) && isObject(line.preview) && Array.isArray(line.preview.orthoMode) ? line.preview.orthoMode.map(pointOf) : [];
  return ortho.length > 1 ? ortho : [];
}

// The points the link follows after a line: the orthogonal-mode path while
// it is drawn orthogonally, the rubber band else.
export function followedPath(line) {
  const ortho = orthogonalPath(line);
  return ortho.length > 1 ? ortho : previewPoints(line).map((p) => p.at);
}

// The segments a link has fixed before this line: a new origin set while one
// was set already fixes the path the link followed in the line before. `fixed` is the
// list so far (arrays of points); the result is a new list or `fixed` itself.
export function nextFixed(fixed, line, previous) {
  const op = isObject(line) ? line.op : '';
  const before = isObject(previous) && isObject(previous.agent) ? previous.agent : null;
  if (op === 'construct' || op === 'destroy' || op === 'resetAgent') return [];
  if ((op === 'setOrigin' || op === 'setOriginFromPath') && originSet(before)) {
    const path = followedPath(previous);
    return path.length > 1 ? fixed.concat([path]) : fixed;
  }
  return fixed;
}

// The segments a link has fixed, drawn apart so that a page may keep them
// while the step changes.
export function drawFixed(c, fixed) {
  (fixed || []).forEach((points, i) => {
    c.polyline(c.layer, points, { 'class': 'fixed', stroke: COLOURS.fixed, 'stroke-width': c.U(2.5) },
      { name: 'fixed segment ' + (i + 1), info: points.length + ' points, ends at ' + fmtPoint(points[points.length - 1]) });
  });
}

// One step: `pointer` is where the agent read the pointer (or null);
// `fixed` the segments fixed before it.
export function drawStep(c, line, pointer, fixed) {
  const layer = c.layer;
  const agent = isObject(line.agent) ? line.agent : null;
  const band = previewPoints(line);
  drawFixed(c, fixed);
  // The orthogonal-mode path is the one the link will follow while it is
  // drawn orthogonally, so it is the strong line then and the straight band
  // a faint guide; angled and straight links follow the band.
  const ortho = orthogonalPath(line);
  const follows = ortho.length > 1;
  if (follows) {
    c.polyline(layer, ortho, { 'class': 'ortho', stroke: COLOURS.band, 'stroke-width': c.U(2.5) },
      { name: 'orthogonal-mode path', info: ortho.length + ' points' });
  }
  c.polyline(layer, band.map((p) => p.at), follows
    ? { 'class': 'band', stroke: COLOURS.ortho, 'stroke-width': c.U(1.5), 'stroke-dasharray': c.U(6) + ' ' + c.U(4) }
    : { 'class': 'band', stroke: COLOURS.band, 'stroke-width': c.U(2.5) },
  { name: 'rubber band', info: band.length + ' points' });
  band.forEach((p, i) => {
    c.circle(layer, p.at, 3, { fill: COLOURS.band },
      { name: 'rubber-band point ' + (i + 1), info: fmtPoint(p.at) + ', ' + words(p.direction) });
  });
  (Array.isArray(line.autoRoute) ? line.autoRoute : []).forEach((feed) => {
    if (!isObject(feed)) return;
    const a = pointOf(feed.originPoint);
    const b = pointOf(feed.targetPoint);
    if (a && b) {
      c.polyline(layer, [a, b], { stroke: COLOURS.autoRoute, 'stroke-width': c.U(1.5), 'stroke-dasharray': c.U(2) + ' ' + c.U(3) },
        { name: 'auto-routing preview', info: fmtPoint(a) + ' ' + words(feed.originSide) + ' to ' + fmtPoint(b) + ' ' + words(feed.targetSide) });
    }
  });
  if (originSet(agent) && pointOf(agent._OriginPoint)) {
    const origin = pointOf(agent._OriginPoint);
    const d = directionVector(agent._OriginSide);
    const label = { name: 'origin', info: fmtPoint(origin) + ', side ' + words(agent._OriginSide) };
    if (d) c.arrow(layer, origin, { x: origin.x + d.x * 32 * c.unit, y: origin.y + d.y * 32 * c.unit }, COLOURS.origin, 2.5, label);
    c.circle(layer, origin, 5, { 'class': 'origin', fill: 'none', stroke: COLOURS.origin, 'stroke-width': c.U(2) }, label);
  }
  if (agent && band.length > 1) {
    const end = band[band.length - 1].at;
    const t = directionVector(agent._TargetSide);
    const targetLabel = { name: 'target side', info: fmtPoint(end) + ', ' + words(agent._TargetSide) };
    if (t) {
      const tip = c.arrow(layer, { x: end.x + t.x * 32 * c.unit, y: end.y + t.y * 32 * c.unit }, end, COLOURS.target, 2.5, targetLabel);
      if (tip) tip.setAttribute('class', 'target-side');
    } else {
      c.circle(layer, end, 5, { fill: 'none', stroke: COLOURS.target, 'stroke-width': c.U(2) }, targetLabel);
    }
  }
  // The last rubber-band point means something only once the band has a
  // moving end: before the first move it is the field's initial (0, 0).
  if (originSet(agent) && band.length > 1 && drawable(pointOf(agent._RubberBandEnd))) {
    const e = pointOf(agent._RubberBandEnd);
    const u = c.unit * 4;
    const cross = c.add(layer, 'g', { 'class': 'rubber-band-end' }, { name: 'last rubber-band point', info: fmtPoint(e) });
    c.polyline(cross, [{ x: e.x - u, y: e.y - u }, { x: e.x + u, y: e.y + u }], { stroke: COLOURS.end, 'stroke-width': c.U(1.5) });
    c.polyline(cross, [{ x: e.x - u, y: e.y + u }, { x: e.x + u, y: e.y - u }], { stroke: COLOURS.end, 'stroke-width': c.U(1.5) });
  }
  const at = pointOf(pointer);
  if (at) {
    c.circle(layer, at, 6, { 'class': 'pointer', fill: 'none', stroke: COLOURS.pointer, 'stroke-width': c.U(1.5), 'stroke-dasharray': c.U(2) },
      { name: 'pointer', info: fmtPoint(at) });
  }
}

// Draws into a layer through a scratch group and keeps each mark that came
// out the same, so that a step changes in the page only the marks it
// changed: the rest are neither laid out nor painted again.
export function redraw(layer, unit, draw) {
  const scratch = document.createElementNS(SVG, 'g');
  draw(canvas(scratch, unit));
  const fresh = Array.from(scratch.childNodes);
  const old = Array.from(layer.childNodes);
  fresh.forEach((node, i) => {
    if (i >= old.length) layer.appendChild(node);
    else if (!old[i].isEqualNode(node)) layer.replaceChild(node, old[i]);
  });
  for (let i = fresh.length; i < old.length; ++i) layer.removeChild(old[i]);
}

// The scene's labels lifted above the layers a step is drawn in, so that
// no hint or highlight covers a name.
export function liftLabels(svg) {
  const labels = document.createElementNS(SVG, 'g');
  labels.setAttribute('id', 'label-layer');
  labels.setAttribute('pointer-events', 'none');
  for (const text of Array.from(svg.querySelectorAll('#scene text'))) labels.appendChild(text);
  svg.appendChild(labels);
}

export function drawExpected(c, line) {
  const band = previewPoints(line).map((p) => p.at);
  c.polyline(c.layer, band, { 'class': 'expected', stroke: COLOURS.expected, 'stroke-width': c.U(2), 'stroke-dasharray': c.U(5) + ' ' + c.U(3) },
    { name: 'expected rubber band', info: band.length + ' points' + (band.length ? ', ends at ' + fmtPoint(band[band.length - 1]) : '') });
}
