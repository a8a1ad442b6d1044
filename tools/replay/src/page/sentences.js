// The agent's decision records in words: one sentence per rule, from the
// fields the agent records (docs/decision-records.md). Both pages say every
// reason through describe(); the table of sentences is this module's alone,
// so that a table made elsewhere replaces it without touching the pages.
import { fmt, fmtPoint, has, isObject, num, pointOf, words } from './format.js';

// A sentence per rule, from the fields the agent records (see
// docs/decision-records.md); each takes only what it says, and the rest of
// the record is added after it, so a new field is shown, never lost.
function side(v) { return words(v); }
function pair(get, part, x, y) {
  let a = get[part](x);
  let b = get[part](y);
  return a === undefined || b === undefined ? null : { x: num(a), y: num(b) };
}
export const RULES = {
  acquire: function (get) {
    let found = get.out('found');
    let way = get.out('way');
    let at = pointIn(get, 'out');
    let text = found === false ? 'no position' + (way !== undefined ? ' from the ' + words(way) : '')
      : 'position' + (way !== undefined ? ' from the ' + words(way) : '') + (at ? ' at ' + fmtPoint(at) : '');
    let added = get.out('offsetsAdded');
    if (added !== undefined) text += added ? ', view offsets added' : ', view offsets not added';
    let mode = get.in('viewMode');
    let threeD = get.in('use3DViewpoint');
    if (mode !== undefined) text += ' (view mode ' + fmt(mode) + (threeD ? ', 3D viewpoint' : '') + ')';
    return text;
  },
  gridSnap: function (get) {
    let raw = pointIn(get, 'in');
    let snapped = pointIn(get, 'out');
    let on = get.in('snapToGrid');
    let space = get.in('space');
    let text = (on === false ? 'no grid snap' : 'grid snap') + (space !== undefined ? ' in the ' + words(space) : '');
    if (raw && snapped && (raw.x !== snapped.x || raw.y !== snapped.y)) return text + ': ' + fmtPoint(raw) + ' to ' + fmtPoint(snapped);
    if (raw) return text + ': ' + fmtPoint(raw) + ' stays';
    return text;
  },
  boxSide: function (get) {
    let at = pointIn(get, 'in');
    let text = at ? 'pointer ' + fmtPoint(at) : 'pointer';
    let box = ['left', 'bottom', 'right', 'top'].map(function (k) { return get.in(k); });
    let w = get.in('width');
    let h = get.in('height');
    if (box.every(function (v) { return v !== undefined; })) {
      text += ' in the box ' + fmtPoint({ x: num(box[0]), y: num(box[1]) }) + ' to ' + fmtPoint({ x: num(box[2]), y: num(box[3]) });
    } else if (w !== undefined && h !== undefined) {
      text += ' in the ' + fmt(w) + ' by ' + fmt(h) + ' box';
    }
    let rising = get.in('rising');
    let falling = get.in('falling');
    if (rising !== undefined && falling !== undefined) text += ', diagonals at ' + fmt(rising) + ' and ' + fmt(falling);
    let row = get.out('row');
    if (row !== undefined) text += ': ' + words(row);
    let found = get.out('side');
    if (found !== undefined) text += ': side ' + side(found);
    let anchor = pair(get, 'out', 'anchorX', 'anchorY');
    if (anchor) text += ', anchor ' + fmtPoint(anchor);
    let margin = get.in('margin');
    let short = get.out('shortSide');
    if (short) text += '; the side is no longer than the margin ' + fmt(margin) + ': the anchor sits at its start';
    else if (margin !== undefined) text += '; ' + fmt(margin) + ' kept from the corner';
    let snapped = pair(get, 'out', 'snappedX', 'snappedY');
    if (snapped && (!anchor || snapped.x !== anchor.x || snapped.y !== anchor.y)) text += '; on the grid ' + fmtPoint(snapped);
    return text;
  },
  endDirection: function (get) {
    let found = get.out('side');
    let direction = get.out('direction');
    if (found === undefined || direction === undefined) return null;
    get.note();
    return 'the link crosses side ' + side(found) + ', so its end points ' + side(direction);
  },
  portDirection: function (get) {
    let direction = get.out('direction');
    let orientation = pair(get, 'in', 'orientationX', 'orientationY') || pointOf(get.in('orientation'));
    let source = get.in('source');
    let text = 'direction ' + (direction !== undefined ? side(direction) : 'unknown');
    if (source !== undefined) text += ' from ' + words(source);
    if (orientation) text += ' ' + fmtPoint(orientation);
    return text;
  },
  nearestSegment: function (get) {
    let index = get.out('index');
    let at = pointIn(get, 'in');
    let points = get.in('points');
    let text = index !== undefined ? 'nearest segment ' + fmt(index) : 'no nearest segment';
    if (points !== undefined) text += ' of a route of ' + fmt(points) + ' points';
    let a = pair(get, 'out', 'x1', 'y1');
    let b = pair(get, 'out', 'x2', 'y2');
    if (a && b) text += ', ' + fmtPoint(a) + ' to ' + fmtPoint(b);
    let foot = pair(get, 'out', 'footX', 'footY');
    if (foot) text += ': foot ' + fmtPoint(foot);
    let distance = get.out('distance');
    if (distance !== undefined) text += ', ' + fmt(distance) + ' from ' + (at ? fmtPoint(at) : 'the point');
    let ties = get.out('ties');
    if (ties !== undefined) text += ', ' + fmt(ties) + ' tied';
    return text;
  },
  segmentMarks: function (get) {
    let index = get.in('index');
    let axis = get.out('axis');
    let text = 'segment' + (index !== undefined ? ' ' + fmt(index) : '') + (axis !== undefined ? ' is ' + words(axis) : ' marks');
    let direction = get.out('direction');
    if (direction !== undefined) text += ': direction ' + side(direction);
    return text;
  },
  heightSnap: function (get) {
    let mode = get.in('mode');
    let byAngle = mode === 'SnapByAngle';
    let text = 'height snap' + (mode === 'SnapByAngle' ? ' by angle' : mode === 'SnapByDistance' ? ' by distance' : mode !== undefined ? ' (' + words(mode) + ')' : '');
    let measured = get.out(byAngle ? 'angle' : 'distance');
    let upper = get.in('upperTolerance');
    let lower = get.in('lowerTolerance');
    let tolerance = get.in('tolerance');
    let originY = get.in('originY');
    if (measured !== undefined) text += ': ' + (byAngle ? 'angle ' + fmt(measured) + ' rad' : '|dy| ' + fmt(measured));
    if (upper !== undefined || lower !== undefined) text += ' against +' + fmt(upper) + ' / -' + fmt(lower);
    else if (tolerance !== undefined) text += ' against ' + fmt(tolerance);
    if (originY !== undefined) text += ' around height ' + fmt(originY);
    let dx = get.in('dx');
    let guard = get.in('guard');
    if (dx !== undefined) text += ', dx ' + fmt(dx) + (guard !== undefined ? ' (guard ' + fmt(guard) + ')' : '');
    get.in('originX');
    let snapped = get.out('snapped');
    let y = get.out('y');
    if (snapped === true || snapped === 1) text += ': snapped' + (y !== undefined ? ' to ' + fmt(y) : '');
    else if (snapped === false || snapped === 0) text += ': not snapped';
    return text;
  },
  angled: function (get) {
    let stage = get.in('stage');
    if (stage === 'detection') {
      let setting = get.in('setting');
      let mode = get.out('angledMode');
      let angle = get.out('routeAngle');
      return 'angled mode ' + (mode ? 'on' : 'off') + (setting !== undefined ? ' from the route setting ' + fmt(setting) : '') +
        (angle !== undefined ? ', route angle ' + fmt(angle) : '');
    }
    if (stage === 'projection') {
      let from = pointIn(get, 'in');
      let to = pointIn(get, 'out');
      let previous = pair(get, 'in', 'previousX', 'previousY');
      let routeAngle = get.in('routeAngle');
      let onGrid = get.out('onGrid');
      return 'angled projection' + (routeAngle !== undefined ? ' at ' + fmt(routeAngle) + ' degrees' : '') +
        (previous ? ' from ' + fmtPoint(previous) : '') + (from && to ? ': ' + fmtPoint(from) + ' to ' + fmtPoint(to) : '') +
        (onGrid !== undefined ? (onGrid ? ', on the grid' : ', off the grid') : '');
    }
    return null;
  },
  orthogonalSide: function (get) {
    let rule = get.out('rule');
    let origin = get.out('originSide');
    let target = get.out('targetSide');
    let text = 'orthogonal sides' + (rule !== undefined ? ' by the ' + words(rule) : '');
    if (origin !== undefined) text += ': origin ' + side(origin);
    if (target !== undefined) text += (origin !== undefined ? ', ' : ': ') + 'target ' + side(target);
    let from = pair(get, 'in', 'originX', 'originY');
    let to = pointIn(get, 'in');
    if (from && to) text += ', from ' + fmtPoint(from) + ' to ' + fmtPoint(to);
    if (get.in('originObject')) text += '; origin on an object';
    if (num(get.in('originOnHorizontalSegment'))) text += '; origin on a horizontal segment';
    if (num(get.in('originOnVerticalSegment'))) text += '; origin on a vertical segment';
    return text;
  },
  target: function (get) {
    let kind = get.out('kind');
    let at = pointIn(get, 'in');
    let anchor = pointIn(get, 'out');
    let targetSide = get.out('targetSide');
    let text = 'target' + (kind !== undefined ? ': ' + words(kind) : '');
    if (at && anchor) text += '; ' + fmtPoint(at) + ' to ' + fmtPoint(anchor);
    if (targetSide !== undefined) text += ', side ' + side(targetSide);
    let holds = get.in('holdsViewOffsets');
    if (holds !== undefined) text += holds ? ' (the position holds the view offsets)' : '';
    get.in('viewMode');
    return text;
  },
  autoRouteFeed: function (get) {
    let origin = pair(get, 'out', 'originX', 'originY');
    let target = pair(get, 'out', 'targetX', 'targetY');
    let originSide = get.out('originSide');
    let targetSide = get.out('targetSide');
    let text = 'auto-routing preview fed';
    if (origin) text += ' from ' + fmtPoint(origin) + (originSide !== undefined ? ' ' + side(originSide) : '');
    if (target) text += ' to ' + fmtPoint(target) + (targetSide !== undefined ? ' ' + side(targetSide) : '');
    return text;
  }
};

function pointIn(get, part) {
  let x = get[part]('x');
  let y = get[part]('y');
  if (x === undefined || y === undefined) return null;
  return { x: num(x), y: num(y) };
}

function pairs(object, skip) {
  return Object.keys(object).filter(function (k) { return !skip[k]; }).map(function (k) { return k + '=' + words(object[k]); });
}

// One record in plain words: a known rule by its own sentence, with every
// field the sentence did not use added generically; anything else as
// "rule: key=value ...". Never throws.
export function describe(record) {
  if (!isObject(record)) return { text: 'record: ' + JSON.stringify(record), generic: true };
  let rule = typeof record.rule === 'string' ? record.rule : 'record';
  let input = isObject(record.in) ? record.in : {};
  let output = isObject(record.out) ? record.out : {};
  let used = { in: {}, out: {}, note: false };
  let get = {
    in: function (k) { if (has(input, k)) { used.in[k] = true; return input[k]; } return undefined; },
    out: function (k) { if (has(output, k)) { used.out[k] = true; return output[k]; } return undefined; },
    note: function () { used.note = true; return record.note; }
  };
  let sentence = null;
  if (has(RULES, rule)) {
    try { sentence = RULES[rule](get); } catch { sentence = null; }
    if (sentence === null) used = { in: {}, out: {}, note: false };
  }
  let rest = pairs(input, used.in);
  let outcome = pairs(output, used.out);
  let extra = Object.keys(record).filter(function (k) { return ['rule', 'in', 'out', 'note'].indexOf(k) < 0; })
    .map(function (k) { return k + '=' + words(record[k]); });
  let text;
  if (sentence === null) {
    text = rule + ': ' + rest.concat(extra).join(' ') + (outcome.length ? ' -> ' + outcome.join(' ') : '');
  } else {
    let others = rest.concat(outcome, extra);
    text = sentence + (others.length ? ' (' + others.join(', ') + ')' : '');
  }
  if (typeof record.note === 'string' && record.note !== '' && !used.note) text += ' - ' + record.note;
  return { text: text, generic: sentence === null, refused: output.snapped === false || output.snapped === 0 };
}

