// Drawing a step into the scene's picture: the rubber band and its fixed
// segments, both ends with their sides, the pointer, what the auto-routing
// preview received. The picture draws y upwards, so y is negated here.
import { drawable, fmtPoint, isObject, num, pointOf, previewPoints, traceSteps, words } from './format.js';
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

// The segments fixed before each step of a trace, made as traceSteps loads
// it (pass `visit` to it), without a copy of each path fixed: a path fixed
// after one already fixed in the same link mostly repeats it, so each keeps
// only what the one before did not draw, one segment into the stretch they
// share on each side so that its corners are drawn as in the whole path.
// Drawn together they cover what the whole paths would (same colour, same
// width), at a cost linear in the trace.
export function fixedSegments(lines) {
  const entries = [];
  const from = new Int32Array(lines.length);
  const to = new Int32Array(lines.length);
  let first = 0;
  let pending = null;
  // The stretch of a list that the last path fixed holds, value for value.
  let shared = null; // { list, at, length }
  // An item of a points list that is no point would be left out of the
  // path and move the others' places: then every path is taken whole.
  let cleanPoints = true;
  const noPoint = (p) => pointOf(isObject(p) ? p.at : null) === null;

  function source(line, lists) {
    const agent = isObject(line) && isObject(line.agent) ? line.agent : null;
    const straight = (agent && num(agent._AngledMode)) || (isObject(line.preview) && line.preview.straightRouteMode);
    if (!straight && lists.orthoMode.run && lists.orthoMode.run.length > 1) return 'orthoMode';
    return 'points';
  }
  function pointAt(list, run, k) {
    return list === 'orthoMode' ? pointOf(run.at(k)) : pointOf(isObject(run.at(k)) ? run.at(k).at : null);
  }
  function stretch(list, run, begin, end, out) {
    for (let k = begin; k < end; k++) out.push(pointAt(list, run, k));
  }
  function pathOf(line, lists) {
    const list = source(line, lists);
    const run = lists[list].run;
    if (!run) return null;
    if (list === 'points' && !cleanPoints) {
      const points = [];
      for (let k = 0; k < run.length; k++) if (!noPoint(run.at(k))) points.push(pointAt(list, run, k));
      return points.length > 1 ? { points, count: points.length, end: points[points.length - 1], list } : null;
    }
    const n = run.length;
    if (n <= 1) return null;
    const points = [];
    if (shared && shared.list === list && first < entries.length) {
      const a = shared.at;
      const b = shared.at + shared.length;
      if (a >= 1) stretch(list, run, 0, a + 2, points);
      if (b < n) {
        if (points.length) points.push({ x: NaN, y: NaN });
        stretch(list, run, b - 2, n, points);
      }
      if (!points.length) points.push(pointAt(list, run, n - 1));
    } else {
      stretch(list, run, 0, n, points);
    }
    return { points, count: n, end: pointAt(list, run, n - 1), list };
  }

  function visit(i, lists) {
    const line = lines[i];
    const p = isObject(line) && isObject(line.preview) ? line.preview : null;
    if (cleanPoints && p) {
      const written = lists.points.changes ? lists.points.changes.head.concat(lists.points.changes.added)
        : (Array.isArray(p.points) ? p.points : []);
      if (written.some(noPoint)) cleanPoints = false;
    }
    if (shared) {
      const c = lists[shared.list].changes;
      const lo = c ? Math.max(shared.at, c.start) : 0;
      const hi = c ? Math.min(shared.at + shared.length, c.end) : 0;
      shared = hi - lo >= 2 ? { list: shared.list, at: lo - c.start + c.head.length, length: hi - lo } : null;
    }
    const op = isObject(line) ? line.op : '';
    if (op === 'construct' || op === 'destroy' || op === 'resetAgent') {
      first = entries.length;
      shared = null;
    } else if (pending) {
      entries.push(pending);
    }
    pending = null;
    from[i] = first;
    to[i] = entries.length;
    // The path this line leaves is fixed by the next line's new origin.
    const next = i + 1 < lines.length && isObject(lines[i + 1]) ? lines[i + 1].op : '';
    if ((next === 'setOrigin' || next === 'setOriginFromPath') && originSet(isObject(line) && isObject(line.agent) ? line.agent : null)) {
      pending = pathOf(line, lists);
      if (pending) shared = { list: pending.list, at: 0, length: lists[pending.list].run.length };
    }
  }

  return { visit, at: (i) => entries.slice(from[i], to[i]) };
}

// What a trace leaves, read in one pass (traceSteps and fixedSegments), not
// by restoring every line: its last line restored and the segments fixed
// before it, as drawFixed takes them; and at each step i that `ends(i)`
// picks, the link as step i - 1 left it (the segments fixed before it and
// the path it followed), when it holds any. The cost is linear in the trace.
export function traceEnd(lines, ends) {
  const fixed = fixedSegments(lines);
  const steps = traceSteps(lines, fixed.visit);
  const n = lines.length;
  const links = [];
  for (let i = 1; ends && i < n; i++) {
    if (!ends(i)) continue;
    const path = followedPath(steps.line(i - 1));
    const link = fixed.at(i - 1).concat(path.length > 1 ? [path] : []);
    if (link.length) links.push(link);
  }
  return { line: n ? steps.line(n - 1) : null, fixed: n ? fixed.at(n - 1) : [], links };
}

// A segment of drawFixed's list: a path, or what it adds to the ones before
// (fixedSegments): its points drawn, how many the path has, where it ends.
export function segmentOf(entry) {
  return Array.isArray(entry) ? { points: entry, count: entry.length, end: entry[entry.length - 1] } : entry;
}

// The segments a link has fixed, drawn apart so that a page may keep them
// while the step changes: each a path (an array of points) or, from
// fixedSegments, what it adds to the ones before.
export function drawFixed(c, fixed) {
  (fixed || []).forEach((entry, i) => {
    const segment = segmentOf(entry);
    c.polyline(c.layer, segment.points, { 'class': 'fixed', stroke: COLOURS.fixed, 'stroke-width': c.U(2.5) },
      { name: 'fixed segment ' + (i + 1), info: segment.count + ' points, ends at ' + fmtPoint(segment.end) });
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
