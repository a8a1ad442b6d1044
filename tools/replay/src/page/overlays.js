// The decision records on the picture: the box a side was found in with its
// diagonals and corner margins, the height-snap band or cone, the nearest
// segment and its foot, and an arrow from each raw point to what a rule made
// of it.
import { drawable, finite, fmt, fmtPoint, isObject, num, pointOf } from './format.js';
import { COLOURS } from './palette.js';

function pointIn(get, part) {
  const x = get[part]('x');
  const y = get[part]('y');
  if (x === undefined || y === undefined) return null;
  return { x: num(x), y: num(y) };
}

function overlayLabel(rule, name, info) { return { name: rule + ': ' + name, info: info }; }

// Where a box-side record's box lies in the picture: in the box's own
// frame (from (0, 0) to width by height, the pointer at x, y), placed by
// the pointer the step's target record holds in the picture's coordinates.
// The frame is taken as a translation of the picture's.
function boxOf(input, output, records) {
  if (!finite(input.width) || !finite(input.height) || !finite(input.x) || !finite(input.y)) return null;
  let target = records.filter(function (r) { return isObject(r) && r.rule === 'target' && isObject(r.in); })[0];
  let at = target ? pointOf(target.in) : null;
  if (!drawable(at)) return null;
  let offset = { x: at.x - num(input.x), y: at.y - num(input.y) };
  return { left: offset.x, bottom: offset.y, right: offset.x + num(input.width), top: offset.y + num(input.height), offset: offset };
}

export function drawWhy(c, records, line, pointer, home) {
  let far = Math.max(home.w, home.h) * 4;
  records.forEach(function (record) {
    if (!isObject(record)) return;
    let rule = String(record.rule);
    let input = isObject(record.in) ? record.in : {};
    let output = isObject(record.out) ? record.out : {};
    let group = c.add(c.layer, 'g', { 'class': 'why', 'data-rule': rule });
    let box = boxOf(input, output, records);
    if (rule === 'boxSide' && box) {
      let l = box.left, b = box.bottom, r = box.right, t = box.top;
      c.polyline(group, [{ x: l, y: b }, { x: r, y: b }, { x: r, y: t }, { x: l, y: t }, { x: l, y: b }],
        { stroke: COLOURS.why, 'stroke-width': c.U(1), 'stroke-dasharray': c.U(3) + ' ' + c.U(2) },
        overlayLabel(rule, 'box', fmtPoint({ x: l, y: b }) + ' to ' + fmtPoint({ x: r, y: t })));
      c.polyline(group, [{ x: l, y: b }, { x: r, y: t }], { 'class': 'diagonal', stroke: COLOURS.why, 'stroke-width': c.U(1) },
        overlayLabel(rule, 'rising diagonal', fmtPoint({ x: l, y: b }) + ' to ' + fmtPoint({ x: r, y: t })));
      c.polyline(group, [{ x: l, y: t }, { x: r, y: b }], { 'class': 'diagonal', stroke: COLOURS.why, 'stroke-width': c.U(1) },
        overlayLabel(rule, 'falling diagonal', fmtPoint({ x: l, y: t }) + ' to ' + fmtPoint({ x: r, y: b })));
      let m = num(input.margin);
      if (isFinite(m) && m > 0) {
        [[l, b, 1, 1], [r, b, -1, 1], [r, t, -1, -1], [l, t, 1, -1]].forEach(function (corner) {
          let x0 = Math.min(corner[0], corner[0] + corner[2] * m);
          let y0 = Math.max(corner[1], corner[1] + corner[3] * m);
          c.add(group, 'rect', { 'class': 'corner', x: String(x0), y: String(-y0), width: String(m), height: String(m),
            fill: COLOURS.why, 'fill-opacity': '0.2' }, overlayLabel(rule, 'corner margin', fmt(m)));
        });
      }
      let anchor = pointOf({ x: output.anchorX, y: output.anchorY });
      if (anchor && box.offset) {
        c.circle(group, { x: anchor.x + box.offset.x, y: anchor.y + box.offset.y }, 3, { 'class': 'anchor', fill: COLOURS.why },
          overlayLabel(rule, 'anchor on the side', fmtPoint({ x: anchor.x + box.offset.x, y: anchor.y + box.offset.y })));
      }
    }
    if (rule === 'heightSnap' && finite(input.originY)) {
      let y = num(input.originY);
      let upper = num(input.upperTolerance);
      let lower = num(input.lowerTolerance);
      let cx = home.x + home.w / 2;
      // By angle the tolerances are angles (radians) about the origin.
      if (input.mode === 'SnapByAngle') {
        let agent = isObject(line.agent) ? line.agent : {};
        let ox = (pointOf(agent._OriginPoint) || { x: cx }).x;
        let up = Math.min(Math.max(upper, 0), 1.55);
        let down = Math.min(Math.max(lower, 0), 1.55);
        [1, -1].forEach(function (s) {
          c.add(group, 'path', { 'class': 'cone', d: 'M' + c.xy({ x: ox, y: y }) + ' L' + c.xy({ x: ox + s * far, y: y + Math.tan(up) * far }) +
            ' L' + c.xy({ x: ox + s * far, y: y - Math.tan(down) * far }) + ' Z', fill: COLOURS.snapBand, 'fill-opacity': '0.22' },
            overlayLabel(rule, 'snap cone', 'from ' + fmtPoint({ x: ox, y: y }) + ', +' + fmt(upper) + ' / -' + fmt(lower) + ' rad'));
        });
      } else if (isFinite(upper) && isFinite(lower)) {
        c.add(group, 'rect', { 'class': 'band', x: String(cx - far), y: String(-(y + upper)), width: String(2 * far),
          height: String(Math.max(0, upper + lower)), fill: COLOURS.snapBand, 'fill-opacity': '0.22' },
          overlayLabel(rule, 'tolerance band', 'height ' + fmt(y) + ', +' + fmt(upper) + ' / -' + fmt(lower)));
      }
      c.polyline(group, [{ x: cx - far, y: y }, { x: cx + far, y: y }],
        { stroke: COLOURS.snapBand, 'stroke-width': c.U(1), 'stroke-dasharray': c.U(4) + ' ' + c.U(3) },
        overlayLabel(rule, "origin's height", fmt(y)));
    }
    if (rule === 'nearestSegment') {
      let p1 = pointOf({ x: output.x1, y: output.y1 });
      let p2 = pointOf({ x: output.x2, y: output.y2 });
      let foot = pointOf({ x: output.footX, y: output.footY });
      if (drawable(p1) && drawable(p2)) {
        c.polyline(group, [p1, p2], { 'class': 'segment', stroke: COLOURS.segment, 'stroke-width': c.U(6), 'stroke-opacity': '0.45',
          'stroke-linecap': 'round' }, overlayLabel(rule, 'segment ' + fmt(output.index), fmtPoint(p1) + ' to ' + fmtPoint(p2)));
      }
      if (drawable(foot)) {
        let from = pointIn({ in: function (k) { return input[k]; } }, 'in') || pointOf(pointer) ||
          (isObject(line.agent) ? pointOf(line.agent._CurrentPoint) : null);
        if (drawable(from)) {
          c.polyline(group, [from, foot], { stroke: COLOURS.segment, 'stroke-width': c.U(1), 'stroke-dasharray': c.U(2) + ' ' + c.U(2) });
        }
        c.circle(group, foot, 4, { 'class': 'foot', fill: COLOURS.segment }, overlayLabel(rule, 'foot point', fmtPoint(foot)));
      }
    }
    // From the raw point to the one the rule made of it.
    let raw = pointOf(input);
    let made = pointOf(output);
    if (rule !== 'boxSide' && drawable(raw) && drawable(made) && (raw.x !== made.x || raw.y !== made.y)) {
      let snap = c.arrow(group, raw, made, COLOURS.snap, 1.5, overlayLabel(rule, 'raw to snapped', fmtPoint(raw) + ' to ' + fmtPoint(made)));
      if (snap) snap.setAttribute('class', 'snap-arrow');
    }
    if (!group.firstChild) c.layer.removeChild(group);
  });
}

