// The replay page's script. The page carries the scene's picture once, the
// trace (one object per step, as trace.jsonl holds it) and where each step's
// pointer was; this script draws the step shown, explains it from the agent's
// decision records, and lets the picture be zoomed, panned and compared with
// an expected trace. It reads nothing but the page and a file the user picks.
(function () {
  'use strict';

  var SVG = 'http://www.w3.org/2000/svg';
  var FAR = 1e12; // beyond this a point is not drawn, as in scene.svg
  var COLOURS = {
    band: '#1565c0', ortho: '#7fb0e0', origin: '#2e7d32', target: '#ef6c00', end: '#c2185b',
    pointer: '#00897b', autoRoute: '#8e24aa', expected: '#9e9e9e', why: '#795548', snapBand: '#ffb300',
    segment: '#ff5722', snap: '#6a1b9a'
  };
  var LEGEND = [
    ['band', 'rubber band'], ['ortho', 'orthogonal-mode path'], ['origin', 'origin and its side'],
    ['target', 'target side'], ['end', 'last rubber-band point'], ['pointer', 'pointer'],
    ['autoRoute', 'auto-routing preview'], ['why', 'box diagonals and corners'],
    ['snapBand', 'height-snap band or cone'], ['segment', 'nearest segment and its foot'],
    ['snap', 'raw to snapped point'], ['expected', 'expected rubber band']
  ];

  function byId(id) { return document.getElementById(id); }
  function isObject(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }
  function has(object, key) { return isObject(object) && Object.prototype.hasOwnProperty.call(object, key); }
  function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }

  // Numbers as the trace writes them: the non-finite ones are strings.
  function num(v) {
    if (typeof v === 'number') return v;
    if (v === 'NaN') return NaN;
    if (v === 'Infinity') return Infinity;
    if (v === '-Infinity') return -Infinity;
    return NaN;
  }
  function finite(v) { return typeof num(v) === 'number' && isFinite(num(v)); }
  function pointOf(v) {
    if (Array.isArray(v) && v.length >= 2) return { x: num(v[0]), y: num(v[1]) };
    if (isObject(v) && has(v, 'x') && has(v, 'y')) return { x: num(v.x), y: num(v.y) };
    return null;
  }
  function drawable(p) { return p !== null && isFinite(p.x) && isFinite(p.y) && Math.abs(p.x) <= FAR && Math.abs(p.y) <= FAR; }

  function fmt(v) {
    if (typeof v === 'string') return v;
    if (typeof v !== 'number') return JSON.stringify(v);
    if (!isFinite(v)) return String(v);
    return String(Number(v.toPrecision(6)));
  }
  function fmtPoint(p) { return '(' + fmt(p.x) + ', ' + fmt(p.y) + ')'; }
  // A value in words: a pair of numbers as a point, a direction without its prefix.
  function words(v) {
    if (Array.isArray(v) && v.length === 2 && v.every(function (x) { return typeof x === 'number' || !isNaN(num(x)) || x === 'NaN'; })) {
      return fmtPoint(pointOf(v));
    }
    if (typeof v === 'string') return v.indexOf('Direction') === 0 && v.length > 9 ? v.slice(9) : v;
    if (typeof v === 'boolean') return v ? 'yes' : 'no';
    if (typeof v === 'number') return fmt(v);
    return JSON.stringify(v);
  }

  // --- the trace ---

  // A line with the preview points it kept from the previous line restored.
  function restore(line, previous) {
    if (!isObject(line) || !isObject(line.preview)) return line;
    var before = previous && isObject(previous.preview) ? previous.preview : {};
    var out = {};
    var preview = {};
    var restored = false;
    Object.keys(line.preview).forEach(function (key) {
      var value = line.preview[key];
      var m = /^(points|orthoMode)(Kept|Added)$/.exec(key);
      if (!m) { preview[key] = value; return; }
      if (m[2] === 'Added') return;
      var old = Array.isArray(before[m[1]]) ? before[m[1]] : [];
      var added = Array.isArray(line.preview[m[1] + 'Added']) ? line.preview[m[1] + 'Added'] : [];
      preview[m[1]] = old.slice(0, Math.max(0, Math.min(old.length, num(value) || 0))).concat(added);
      restored = true;
    });
    if (!restored) return line;
    Object.keys(line).forEach(function (key) { out[key] = key === 'preview' ? preview : line[key]; });
    return out;
  }
  function restoreAll(lines) {
    var out = [];
    for (var i = 0; i < lines.length; i++) out.push(restore(lines[i], i > 0 ? out[i - 1] : null));
    return out;
  }

  var trace = restoreAll(JSON.parse(byId('trace-data').textContent));
  var pageData = JSON.parse(byId('page-data').textContent);
  var unit = num(pageData.unit) > 0 ? num(pageData.unit) : 1;
  var pointers = Array.isArray(pageData.pointers) ? pageData.pointers : [];
  var expected = null; // { name, lines, difference }
  var current = -1;

  // --- drawing ---

  var svg = byId('scene-picture');
  var stepLayer = byId('step-layer');
  var whyLayer = byId('why-layer');

  function U(times) { return String(unit * times); }
  function xy(p) { return p.x + ',' + (-p.y); }
  function add(parent, name, attributes, label) {
    var node = document.createElementNS(SVG, name);
    Object.keys(attributes).forEach(function (key) { node.setAttribute(key, attributes[key]); });
    if (label) {
      node.setAttribute('data-name', label.name);
      node.setAttribute('data-info', label.info);
    }
    parent.appendChild(node);
    return node;
  }
  function polyline(parent, points, attributes, label) {
    var d = '';
    var pen = false;
    points.forEach(function (p) {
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
    var dx = head.x - tail.x;
    var dy = head.y - tail.y;
    var length = Math.hypot(dx, dy);
    if (!(length > 0)) return null;
    var ux = dx / length;
    var uy = dy / length;
    var size = Math.min(unit * 9, length * 0.6);
    var base = { x: head.x - ux * size, y: head.y - uy * size };
    var left = { x: base.x - uy * size * 0.5, y: base.y + ux * size * 0.5 };
    var right = { x: base.x + uy * size * 0.5, y: base.y - ux * size * 0.5 };
    var group = add(parent, 'g', {}, label);
    polyline(group, [tail, base], { stroke: colour, 'stroke-width': U(width) });
    add(group, 'path', { d: 'M' + xy(head) + ' L' + xy(left) + ' L' + xy(right) + ' Z', fill: colour });
    return group;
  }
  function directionVector(name) {
    return { DirectionLeft: { x: -1, y: 0 }, DirectionUp: { x: 0, y: 1 }, DirectionRight: { x: 1, y: 0 },
      DirectionDown: { x: 0, y: -1 } }[name] || null;
  }

  function previewPoints(line) {
    var list = isObject(line.preview) && Array.isArray(line.preview.points) ? line.preview.points : [];
    return list.map(function (p) { return { at: pointOf(isObject(p) ? p.at : null), direction: isObject(p) ? p.direction : null }; })
      .filter(function (p) { return p.at !== null; });
  }

  function drawStep(line, pointer) {
    var agent = isObject(line.agent) ? line.agent : null;
    var band = previewPoints(line);
    var ortho = isObject(line.preview) && Array.isArray(line.preview.orthoMode) ? line.preview.orthoMode.map(pointOf) : [];
    if (ortho.length > 1) {
      polyline(stepLayer, ortho, { stroke: COLOURS.ortho, 'stroke-width': U(2), 'stroke-dasharray': U(6) + ' ' + U(4) },
        { name: 'orthogonal-mode path', info: ortho.length + ' points' });
    }
    polyline(stepLayer, band.map(function (p) { return p.at; }), { stroke: COLOURS.band, 'stroke-width': U(2.5) },
      { name: 'rubber band', info: band.length + ' points' });
    band.forEach(function (p, i) {
      circle(stepLayer, p.at, 3, { fill: COLOURS.band },
        { name: 'rubber-band point ' + (i + 1), info: fmtPoint(p.at) + ', ' + words(p.direction) });
    });
    (Array.isArray(line.autoRoute) ? line.autoRoute : []).forEach(function (feed) {
      if (!isObject(feed)) return;
      var a = pointOf(feed.originPoint);
      var b = pointOf(feed.targetPoint);
      if (a && b) {
        polyline(stepLayer, [a, b], { stroke: COLOURS.autoRoute, 'stroke-width': U(1.5), 'stroke-dasharray': U(2) + ' ' + U(3) },
          { name: 'auto-routing preview', info: fmtPoint(a) + ' ' + words(feed.originSide) + ' to ' + fmtPoint(b) + ' ' + words(feed.targetSide) });
      }
    });
    if (agent && num(agent._OriginSet) !== 0 && pointOf(agent._OriginPoint)) {
      var origin = pointOf(agent._OriginPoint);
      var d = directionVector(agent._OriginSide);
      var label = { name: 'origin', info: fmtPoint(origin) + ', side ' + words(agent._OriginSide) };
      if (d) arrow(stepLayer, origin, { x: origin.x + d.x * 32 * unit, y: origin.y + d.y * 32 * unit }, COLOURS.origin, 2.5, label);
      circle(stepLayer, origin, 5, { fill: 'none', stroke: COLOURS.origin, 'stroke-width': U(2) }, label);
    }
    if (agent && band.length > 1) {
      var end = band[band.length - 1].at;
      var t = directionVector(agent._TargetSide);
      var targetLabel = { name: 'target side', info: fmtPoint(end) + ', ' + words(agent._TargetSide) };
      if (t) {
        arrow(stepLayer, { x: end.x + t.x * 32 * unit, y: end.y + t.y * 32 * unit }, end, COLOURS.target, 2.5, targetLabel);
      } else {
        circle(stepLayer, end, 5, { fill: 'none', stroke: COLOURS.target, 'stroke-width': U(2) }, targetLabel);
      }
    }
    if (agent && pointOf(agent._RubberBandEnd) && drawable(pointOf(agent._RubberBandEnd))) {
      var e = pointOf(agent._RubberBandEnd);
      var u = unit * 4;
      var cross = add(stepLayer, 'g', { 'class': 'rubber-band-end' }, { name: 'last rubber-band point', info: fmtPoint(e) });
      polyline(cross, [{ x: e.x - u, y: e.y - u }, { x: e.x + u, y: e.y + u }], { stroke: COLOURS.end, 'stroke-width': U(1.5) });
      polyline(cross, [{ x: e.x - u, y: e.y + u }, { x: e.x + u, y: e.y - u }], { stroke: COLOURS.end, 'stroke-width': U(1.5) });
    }
    var at = pointOf(pointer);
    if (at) {
      circle(stepLayer, at, 6, { 'class': 'pointer', fill: 'none', stroke: COLOURS.pointer, 'stroke-width': U(1.5), 'stroke-dasharray': U(2) },
        { name: 'pointer', info: fmtPoint(at) });
    }
  }

  function drawExpected(line) {
    var band = previewPoints(line).map(function (p) { return p.at; });
    polyline(stepLayer, band, { 'class': 'expected', stroke: COLOURS.expected, 'stroke-width': U(2), 'stroke-dasharray': U(5) + ' ' + U(3) },
      { name: 'expected rubber band', info: band.length + ' points' + (band.length ? ', ends at ' + fmtPoint(band[band.length - 1]) : '') });
  }

  // --- why: the agent's decision records, in words and on the picture ---

  // A sentence per rule, from the decision table the build writes beside
  // this script (TolvarinDecisionRules, from agent/LinkAgentDecisions.def,
  // whose opening says how a sentence reads). The keys a sentence names are
  // told by it; the rest of the record is added after it, so a new field is
  // shown, never lost.
  var DECISIONS = typeof TolvarinDecisionRules === 'object' && TolvarinDecisionRules !== null ? TolvarinDecisionRules : {};

  // A sentence as nodes: {text}, {value: ref}, {choice: ref, yes, no},
  // {group: nodes}; a ref is {part: 'in' | 'out' | 'note', name}.
  function parseSentence(source) {
    var i = 0;
    var refs = [];
    function ref(spec) {
      var dot = spec.indexOf('.');
      var r = dot < 0 ? { part: spec, name: '' } : { part: spec.slice(0, dot), name: spec.slice(dot + 1) };
      refs.push(r);
      return r;
    }
    function sequence(stop) {
      var nodes = [];
      var text = '';
      while (i < source.length && source.charAt(i) !== stop) {
        var c = source.charAt(i++);
        if (c !== '[' && c !== '{') { text += c; continue; }
        if (text) nodes.push({ text: text });
        text = '';
        if (c === '[') {
          nodes.push({ group: sequence(']') });
          i++;
          continue;
        }
        var start = i;
        while (i < source.length && source.charAt(i) !== '?' && source.charAt(i) !== '}') i++;
        var r = ref(source.slice(start, i));
        if (source.charAt(i) === '?') {
          i++;
          var yes = sequence('|');
          i++;
          nodes.push({ choice: r, yes: yes, no: sequence('}') });
        } else {
          nodes.push({ value: r });
        }
        i++;
      }
      if (text) nodes.push({ text: text });
      return nodes;
    }
    return { nodes: sequence(''), refs: refs };
  }
  var SENTENCES = {};
  Object.keys(DECISIONS).forEach(function (rule) {
    if (isObject(DECISIONS[rule]) && typeof DECISIONS[rule].sentence === 'string') {
      SENTENCES[rule] = parseSentence(DECISIONS[rule].sentence);
    }
  });

  function lookUp(record, r) {
    if (r.part === 'note') return typeof record.note === 'string' && record.note !== '' ? record.note : undefined;
    var part = isObject(record[r.part]) ? record[r.part] : {};
    return has(part, r.name) ? part[r.name] : undefined;
  }
  function truthy(v) { return v === true || (typeof v === 'number' && v !== 0) || (typeof v === 'string' && v !== ''); }
  // A value as its rule's table says it reads.
  function tell(rule, r, v) {
    var entry = DECISIONS[rule];
    var kind = isObject(entry) && isObject(entry.keys) && isObject(entry.keys[r.part]) ? entry.keys[r.part][r.name] : undefined;
    if (kind === 'Text' && isObject(entry.words) && isObject(entry.words[r.part]) && has(entry.words[r.part][r.name], v)) {
      return entry.words[r.part][r.name][v];
    }
    if (kind === 'Number' || kind === 'Integer') return fmt(v);
    return words(v);
  }
  // The nodes in words, or null when a key they need is missing.
  function render(rule, nodes, record) {
    var text = '';
    for (var n = 0; n < nodes.length; n++) {
      var node = nodes[n];
      if (has(node, 'text')) { text += node.text; continue; }
      if (has(node, 'group')) { var part = render(rule, node.group, record); if (part !== null) text += part; continue; }
      var r = has(node, 'value') ? node.value : node.choice;
      var v = lookUp(record, r);
      if (v === undefined) return null;
      if (has(node, 'value')) { text += tell(rule, r, v); continue; }
      var chosen = render(rule, truthy(v) ? node.yes : node.no, record);
      if (chosen === null) return null;
      text += chosen;
    }
    return text;
  }

  function pointIn(get, part) {
    var x = get[part]('x');
    var y = get[part]('y');
    if (x === undefined || y === undefined) return null;
    return { x: num(x), y: num(y) };
  }

  function pairs(object, skip) {
    return Object.keys(object).filter(function (k) { return !skip[k]; }).map(function (k) { return k + '=' + words(object[k]); });
  }

  // One record in plain words: a known rule by its own sentence, with every
  // field the sentence did not name added generically; anything else as
  // "rule: key=value ...". Never throws.
  function describe(record) {
    if (!isObject(record)) return { text: 'record: ' + JSON.stringify(record), generic: true };
    var rule = typeof record.rule === 'string' ? record.rule : 'record';
    var input = isObject(record.in) ? record.in : {};
    var output = isObject(record.out) ? record.out : {};
    var used = { in: {}, out: {}, note: false };
    var sentence = null;
    if (has(SENTENCES, rule)) {
      try { sentence = render(rule, SENTENCES[rule].nodes, record); } catch (error) { sentence = null; }
      if (sentence !== null) {
        SENTENCES[rule].refs.forEach(function (r) {
          if (r.part === 'note') used.note = true;
          else if (r.part === 'in' || r.part === 'out') used[r.part][r.name] = true;
        });
      }
    }
    var rest = pairs(input, used.in);
    var outcome = pairs(output, used.out);
    var extra = Object.keys(record).filter(function (k) { return ['rule', 'in', 'out', 'note'].indexOf(k) < 0; })
      .map(function (k) { return k + '=' + words(record[k]); });
    var text;
    if (sentence === null) {
      text = rule + ': ' + rest.concat(extra).join(' ') + (outcome.length ? ' -> ' + outcome.join(' ') : '');
    } else {
      var others = rest.concat(outcome, extra);
      text = sentence + (others.length ? ' (' + others.join(', ') + ')' : '');
    }
    if (typeof record.note === 'string' && record.note !== '' && !used.note) text += ' - ' + record.note;
    return { text: text, generic: sentence === null, refused: output.snapped === false || output.snapped === 0 };
  }

  function overlayLabel(rule, name, info) { return { name: rule + ': ' + name, info: info }; }

  // Where a box-side record's box lies in the picture: in the box's own
  // frame (from (0, 0) to width by height, the pointer at x, y), placed by
  // the pointer the step's target record holds in the picture's coordinates.
  // The frame is taken as a translation of the picture's.
  function boxOf(input, output, records) {
    if (!finite(input.width) || !finite(input.height) || !finite(input.x) || !finite(input.y)) return null;
    var target = records.filter(function (r) { return isObject(r) && r.rule === 'target' && isObject(r.in); })[0];
    var at = target ? pointOf(target.in) : null;
    if (!drawable(at)) return null;
    var offset = { x: at.x - num(input.x), y: at.y - num(input.y) };
    return { left: offset.x, bottom: offset.y, right: offset.x + num(input.width), top: offset.y + num(input.height), offset: offset };
  }

  function drawWhy(records, line, pointer) {
    var home = homeView;
    var far = Math.max(home.w, home.h) * 4;
    records.forEach(function (record) {
      if (!isObject(record)) return;
      var rule = String(record.rule);
      var input = isObject(record.in) ? record.in : {};
      var output = isObject(record.out) ? record.out : {};
      var group = add(whyLayer, 'g', { 'class': 'why', 'data-rule': rule });
      var box = boxOf(input, output, records);
      if (rule === 'boxSide' && box) {
        var l = box.left, b = box.bottom, r = box.right, t = box.top;
        polyline(group, [{ x: l, y: b }, { x: r, y: b }, { x: r, y: t }, { x: l, y: t }, { x: l, y: b }],
          { stroke: COLOURS.why, 'stroke-width': U(1), 'stroke-dasharray': U(3) + ' ' + U(2) },
          overlayLabel(rule, 'box', fmtPoint({ x: l, y: b }) + ' to ' + fmtPoint({ x: r, y: t })));
        polyline(group, [{ x: l, y: b }, { x: r, y: t }], { 'class': 'diagonal', stroke: COLOURS.why, 'stroke-width': U(1) },
          overlayLabel(rule, 'rising diagonal', fmtPoint({ x: l, y: b }) + ' to ' + fmtPoint({ x: r, y: t })));
        polyline(group, [{ x: l, y: t }, { x: r, y: b }], { 'class': 'diagonal', stroke: COLOURS.why, 'stroke-width': U(1) },
          overlayLabel(rule, 'falling diagonal', fmtPoint({ x: l, y: t }) + ' to ' + fmtPoint({ x: r, y: b })));
        var m = num(input.margin);
        if (isFinite(m) && m > 0) {
          [[l, b, 1, 1], [r, b, -1, 1], [r, t, -1, -1], [l, t, 1, -1]].forEach(function (c) {
            var x0 = Math.min(c[0], c[0] + c[2] * m);
            var y0 = Math.max(c[1], c[1] + c[3] * m);
            add(group, 'rect', { 'class': 'corner', x: String(x0), y: String(-y0), width: String(m), height: String(m),
              fill: COLOURS.why, 'fill-opacity': '0.2' }, overlayLabel(rule, 'corner margin', fmt(m)));
          });
        }
        var anchor = pointOf({ x: output.anchorX, y: output.anchorY });
        if (anchor && box.offset) {
          circle(group, { x: anchor.x + box.offset.x, y: anchor.y + box.offset.y }, 3, { 'class': 'anchor', fill: COLOURS.why },
            overlayLabel(rule, 'anchor on the side', fmtPoint({ x: anchor.x + box.offset.x, y: anchor.y + box.offset.y })));
        }
      }
      if (rule === 'heightSnap' && finite(input.originY)) {
        var y = num(input.originY);
        var upper = num(input.upperTolerance);
        var lower = num(input.lowerTolerance);
        var cx = home.x + home.w / 2;
        // By angle the tolerances are angles (radians) about the origin.
        if (input.mode === 'SnapByAngle') {
          var agent = isObject(line.agent) ? line.agent : {};
          var ox = (pointOf(agent._OriginPoint) || { x: cx }).x;
          var up = Math.min(Math.max(upper, 0), 1.55);
          var down = Math.min(Math.max(lower, 0), 1.55);
          [1, -1].forEach(function (s) {
            add(group, 'path', { 'class': 'cone', d: 'M' + xy({ x: ox, y: y }) + ' L' + xy({ x: ox + s * far, y: y + Math.tan(up) * far }) +
              ' L' + xy({ x: ox + s * far, y: y - Math.tan(down) * far }) + ' Z', fill: COLOURS.snapBand, 'fill-opacity': '0.22' },
              overlayLabel(rule, 'snap cone', 'from ' + fmtPoint({ x: ox, y: y }) + ', +' + fmt(upper) + ' / -' + fmt(lower) + ' rad'));
          });
        } else if (isFinite(upper) && isFinite(lower)) {
          add(group, 'rect', { 'class': 'band', x: String(cx - far), y: String(-(y + upper)), width: String(2 * far),
            height: String(Math.max(0, upper + lower)), fill: COLOURS.snapBand, 'fill-opacity': '0.22' },
            overlayLabel(rule, 'tolerance band', 'height ' + fmt(y) + ', +' + fmt(upper) + ' / -' + fmt(lower)));
        }
        polyline(group, [{ x: cx - far, y: y }, { x: cx + far, y: y }],
          { stroke: COLOURS.snapBand, 'stroke-width': U(1), 'stroke-dasharray': U(4) + ' ' + U(3) },
          overlayLabel(rule, "origin's height", fmt(y)));
      }
      if (rule === 'nearestSegment') {
        var p1 = pointOf({ x: output.x1, y: output.y1 });
        var p2 = pointOf({ x: output.x2, y: output.y2 });
        var foot = pointOf({ x: output.footX, y: output.footY });
        if (drawable(p1) && drawable(p2)) {
          polyline(group, [p1, p2], { 'class': 'segment', stroke: COLOURS.segment, 'stroke-width': U(6), 'stroke-opacity': '0.45',
            'stroke-linecap': 'round' }, overlayLabel(rule, 'segment ' + fmt(output.index), fmtPoint(p1) + ' to ' + fmtPoint(p2)));
        }
        if (drawable(foot)) {
          var from = pointIn({ in: function (k) { return input[k]; } }, 'in') || pointOf(pointer) ||
            (isObject(line.agent) ? pointOf(line.agent._CurrentPoint) : null);
          if (drawable(from)) {
            polyline(group, [from, foot], { stroke: COLOURS.segment, 'stroke-width': U(1), 'stroke-dasharray': U(2) + ' ' + U(2) });
          }
          circle(group, foot, 4, { 'class': 'foot', fill: COLOURS.segment }, overlayLabel(rule, 'foot point', fmtPoint(foot)));
        }
      }
      // From the raw point to the one the rule made of it.
      var raw = pointOf(input);
      var made = pointOf(output);
      if (rule !== 'boxSide' && drawable(raw) && drawable(made) && (raw.x !== made.x || raw.y !== made.y)) {
        var snap = arrow(group, raw, made, COLOURS.snap, 1.5, overlayLabel(rule, 'raw to snapped', fmtPoint(raw) + ' to ' + fmtPoint(made)));
        if (snap) snap.setAttribute('class', 'snap-arrow');
      }
      if (!group.firstChild) whyLayer.removeChild(group);
    });
  }

  // --- the panels ---

  function text(value) { return typeof value === 'string' ? value : JSON.stringify(value); }

  function summary(line) {
    if (!isObject(line)) return '?';
    var agent = isObject(line.agent) ? line.agent : null;
    var args = isObject(line.args) ? line.args : {};
    if (line.exception) return 'threw: ' + line.exception;
    switch (line.op) {
      case 'construct': return agent ? 'agent made' : 'no agent';
      case 'destroy': return line.implicit ? 'agent destroyed at the end' : 'agent destroyed';
      case 'pointer': {
        var s = String(args.event) + (Array.isArray(args.at) ? ' ' + words(args.at.slice(0, 2)) : '');
        if (args.over !== undefined && args.over !== null) s += ' over ' + words(args.over);
        if (agent) s += ' -> ' + words(agent._CurrentPoint) + ' ' + words(agent._TargetSide);
        return s;
      }
      case 'setOrigin':
      case 'setOriginFromPath':
        return agent ? 'origin ' + words(agent._OriginPoint) + ' ' + words(agent._OriginSide) +
          (agent._OriginObject ? ' on ' + agent._OriginObject : '') : 'origin';
      case 'host': return pairs(args, {}).join(' ') || 'host unchanged';
      case 'setStraightRouteMode':
        return 'straight ' + args.straight + ', angled ' + args.angled + ', height snap ' + args.heightSnap;
      default:
        if (isObject(line.result)) return pairs(line.result, {}).join(' ');
        return line.note ? String(line.note) : '';
    }
  }

  var stepList = byId('step-list');
  var items = [];
  trace.forEach(function (line, i) {
    var li = document.createElement('li');
    li.setAttribute('data-step', String(i));
    li.textContent = (line.step !== undefined ? line.step : i + 1) + ' ' + line.op + ': ' + summary(line);
    li.title = li.textContent;
    if (line.exception) li.className = 'threw';
    li.addEventListener('click', function () { show(i); });
    stepList.appendChild(li);
    items.push(li);
  });

  function section(container, title, value) {
    var h = document.createElement('h2');
    h.textContent = title;
    container.appendChild(h);
    var pre = document.createElement('pre');
    pre.textContent = JSON.stringify(value, null, 1);
    container.appendChild(pre);
  }

  function agentTable(container, line, before, other) {
    var table = document.createElement('table');
    if (other) {
      var head = document.createElement('tr');
      ['field', 'replayed', 'expected'].forEach(function (t) {
        var th = document.createElement('th');
        th.textContent = t;
        head.appendChild(th);
      });
      table.appendChild(head);
    }
    Object.keys(line.agent).forEach(function (name) {
      var tr = document.createElement('tr');
      var value = text(line.agent[name]);
      var old = before && isObject(before.agent) ? before.agent[name] : undefined;
      if (old !== undefined && text(old) !== value) tr.className = 'changed';
      var cells = [name, value];
      if (other) {
        var theirs = isObject(other.agent) && has(other.agent, name) ? text(other.agent[name]) : '(absent)';
        if (theirs !== value) tr.className = 'parted';
        cells.push(theirs);
      }
      cells.forEach(function (t, i) {
        var td = document.createElement('td');
        if (i === 0) td.className = 'name';
        td.textContent = t;
        tr.appendChild(td);
      });
      table.appendChild(tr);
    });
    container.appendChild(table);
  }

  function renderState(index) {
    var line = trace[index];
    var before = index > 0 ? trace[index - 1] : null;
    var other = expected && index < expected.lines.length ? expected.lines[index] : null;
    byId('note').textContent = line.note || '';
    var list = byId('why-list');
    clear(list);
    var records = Array.isArray(line.why) ? line.why : [];
    records.forEach(function (record) {
      var d = describe(record);
      var li = document.createElement('li');
      li.textContent = d.text;
      li.className = d.generic ? 'generic' : (d.refused ? 'refused' : '');
      list.appendChild(li);
    });
    if (records.length === 0) {
      var none = document.createElement('li');
      none.className = 'none';
      none.textContent = 'The agent recorded no decisions for this step.';
      list.appendChild(none);
    }
    var container = byId('state-body');
    clear(container);
    if (line.exception) {
      var p = document.createElement('p');
      p.className = 'error';
      p.textContent = 'exception: ' + line.exception;
      container.appendChild(p);
    }
    if (other) {
      var parts = differences(other, line, '', [], 12);
      if (parts.length > 0) {
        var h = document.createElement('h2');
        h.textContent = 'differs from the expected trace';
        container.appendChild(h);
        var table = document.createElement('table');
        parts.forEach(function (part) {
          var tr = document.createElement('tr');
          tr.className = 'parted';
          [part.field, 'expected ' + part.first, 'replayed ' + part.second].forEach(function (t, i) {
            var td = document.createElement('td');
            if (i === 0) td.className = 'name';
            td.textContent = t;
            tr.appendChild(td);
          });
          table.appendChild(tr);
        });
        container.appendChild(table);
      }
    }
    section(container, 'call: ' + line.op, line.args);
    if (line.result !== undefined) section(container, 'result', line.result);
    var title = document.createElement('h2');
    title.textContent = 'agent fields';
    container.appendChild(title);
    if (!isObject(line.agent)) {
      var noAgent = document.createElement('p');
      noAgent.textContent = 'no agent';
      container.appendChild(noAgent);
    } else {
      agentTable(container, line, before, other);
    }
    if (line.preview) section(container, 'preview', line.preview);
    if (Array.isArray(line.autoRoute) && line.autoRoute.length) section(container, 'auto-routing preview received', line.autoRoute);
    if (records.length) section(container, 'decision records', records);
    if (line.journal) section(container, 'host calls (' + line.journal.length + ')', line.journal);
  }

  // --- stepping ---

  var slider = byId('step-slider');
  var label = byId('step-label');

  function show(index, force) {
    if (trace.length === 0) return;
    index = Math.max(0, Math.min(trace.length - 1, index));
    if (index === current && !force) return;
    if (current >= 0 && items[current]) items[current].classList.remove('current');
    current = index;
    var line = trace[index];
    items[index].classList.add('current');
    items[index].scrollIntoView({ block: 'nearest' });
    slider.value = String(index);
    label.textContent = 'step ' + line.step + ' of ' + trace.length + ': ' + line.op;
    document.body.setAttribute('data-step', String(index));
    clear(stepLayer);
    clear(whyLayer);
    stepLayer.setAttribute('data-step', String(index));
    if (expected && index < expected.lines.length) drawExpected(expected.lines[index]);
    drawStep(line, pointers[index]);
    drawWhy(Array.isArray(line.why) ? line.why : [], line, pointers[index]);
    renderState(index);
    var hash = '#step=' + line.step;
    if (location.hash !== hash) {
      try {
        history.replaceState(null, '', hash);
      } catch (error) {
        location.hash = hash;
      }
    }
  }

  function stepFromHash() {
    var m = /[#&]step=(\d+)/.exec(location.hash);
    if (!m) return null;
    var wanted = Number(m[1]);
    for (var i = 0; i < trace.length; i++) if (trace[i].step === wanted) return i;
    return wanted - 1;
  }

  // --- zoom, pan, readout, hover ---

  function parseView(text) {
    var v = String(text).trim().split(/[\s,]+/).map(Number);
    return { x: v[0], y: v[1], w: v[2], h: v[3] };
  }
  var homeView = parseView(svg.getAttribute('viewBox'));
  var view = { x: homeView.x, y: homeView.y, w: homeView.w, h: homeView.h };

  function setView(v) {
    view = v;
    svg.setAttribute('viewBox', [v.x, v.y, v.w, v.h].join(' '));
  }
  function fit() { setView({ x: homeView.x, y: homeView.y, w: homeView.w, h: homeView.h }); }

  function toPicture(clientX, clientY) {
    var m = svg.getScreenCTM();
    if (!m) return null;
    var p = svg.createSVGPoint();
    p.x = clientX;
    p.y = clientY;
    var q = p.matrixTransform(m.inverse());
    return { x: q.x, y: q.y, scale: m.a };
  }

  svg.addEventListener('wheel', function (event) {
    event.preventDefault();
    var p = toPicture(event.clientX, event.clientY);
    if (!p) return;
    var f = Math.exp(Math.max(-600, Math.min(600, event.deltaY)) * 0.0015);
    var w = Math.max(homeView.w * 1e-4, Math.min(homeView.w * 50, view.w * f));
    f = w / view.w;
    setView({ x: p.x - (p.x - view.x) * f, y: p.y - (p.y - view.y) * f, w: w, h: view.h * f });
  }, { passive: false });

  var drag = null;
  svg.addEventListener('pointerdown', function (event) {
    if (event.button !== 0) return;
    var m = svg.getScreenCTM();
    if (!m) return;
    drag = { x: event.clientX, y: event.clientY, view: view, scale: m.a, id: event.pointerId };
    svg.setPointerCapture(event.pointerId);
    svg.classList.add('dragging');
  });
  function endDrag() {
    if (!drag) return;
    if (svg.hasPointerCapture(drag.id)) svg.releasePointerCapture(drag.id);
    drag = null;
    svg.classList.remove('dragging');
  }
  svg.addEventListener('pointerup', endDrag);
  svg.addEventListener('pointercancel', endDrag);

  var readout = byId('readout');
  var tooltip = byId('tooltip');
  var picture = byId('picture');
  svg.addEventListener('pointermove', function (event) {
    if (drag) {
      setView({ x: drag.view.x - (event.clientX - drag.x) / drag.scale, y: drag.view.y - (event.clientY - drag.y) / drag.scale,
        w: drag.view.w, h: drag.view.h });
    }
    var p = toPicture(event.clientX, event.clientY);
    if (p) {
      var digits = Math.max(0, Math.min(6, Math.ceil(Math.log10(Math.max(p.scale, 1e-9)))));
      readout.textContent = 'x ' + p.x.toFixed(digits) + '  y ' + (-p.y).toFixed(digits);
    }
    var target = !drag && event.target && event.target.closest ? event.target.closest('[data-name]') : null;
    if (!target) {
      tooltip.hidden = true;
      return;
    }
    var box = picture.getBoundingClientRect();
    tooltip.textContent = target.getAttribute('data-name') + ': ' + target.getAttribute('data-info');
    tooltip.style.left = Math.min(event.clientX - box.left + 14, Math.max(0, box.width - 240)) + 'px';
    tooltip.style.top = (event.clientY - box.top + 14) + 'px';
    tooltip.hidden = false;
  });
  svg.addEventListener('pointerleave', function () {
    tooltip.hidden = true;
    readout.textContent = '';
  });

  // --- comparing with an expected trace ---

  function token(key) { return String(key).replace(/~/g, '~0').replace(/\//g, '~1'); }
  function shown(v) {
    var t = JSON.stringify(v);
    return t.length > 120 ? t.slice(0, 117) + '...' : t;
  }

  // Where `a` and `b` part, as `tolvarin-replay diff` finds it: objects in the
  // order of `a`'s keys and then `b`'s, arrays item by item and then by length.
  function differences(a, b, at, found, limit) {
    if (found.length >= limit) return found;
    if (isObject(a) && isObject(b)) {
      Object.keys(a).forEach(function (k) {
        if (!has(b, k)) found.push({ field: at + '/' + token(k), first: shown(a[k]), second: '(absent)' });
        else differences(a[k], b[k], at + '/' + token(k), found, limit);
      });
      Object.keys(b).forEach(function (k) {
        if (!has(a, k) && found.length < limit) found.push({ field: at + '/' + token(k), first: '(absent)', second: shown(b[k]) });
      });
      return found;
    }
    if (Array.isArray(a) && Array.isArray(b)) {
      var n = Math.min(a.length, b.length);
      for (var i = 0; i < n && found.length < limit; i++) differences(a[i], b[i], at + '/' + i, found, limit);
      if (a.length !== b.length && found.length < limit) {
        found.push({ field: at + '/' + n, first: n < a.length ? shown(a[n]) : '(absent)', second: n < b.length ? shown(b[n]) : '(absent)' });
      }
      return found;
    }
    if (JSON.stringify(a) !== JSON.stringify(b)) found.push({ field: at, first: shown(a), second: shown(b) });
    return found;
  }

  function firstDivergence(first, second) {
    var n = Math.min(first.length, second.length);
    for (var i = 0; i < n; i++) {
      var parts = differences(first[i], second[i], '', [], 1);
      if (parts.length) return { index: i, field: parts[0].field, first: parts[0].first, second: parts[0].second };
    }
    if (first.length === second.length) return null;
    return { index: n, field: '', first: n < first.length ? 'the step' : '(absent)', second: n < second.length ? 'the step' : '(absent)' };
  }

  function readTrace(textContent) {
    var lines = [];
    var raw = textContent.split('\n');
    if (raw.length && raw[raw.length - 1] === '') raw.pop();
    raw.forEach(function (t, i) {
      var line;
      try {
        line = JSON.parse(t);
      } catch (error) {
        throw new Error('line ' + (i + 1) + ' is not JSON: ' + error.message);
      }
      if (!isObject(line)) throw new Error('line ' + (i + 1) + ' is not one JSON object');
      lines.push(restore(line, i > 0 ? lines[i - 1] : null));
    });
    return lines;
  }

  function compareWith(name, textContent) {
    var status = byId('compare-status');
    items.forEach(function (li) { li.classList.remove('diverged'); });
    try {
      expected = { name: name, lines: readTrace(textContent) };
    } catch (error) {
      expected = null;
      status.className = 'parted';
      status.textContent = 'cannot compare with ' + name + ': ' + error.message;
      show(current, true);
      return;
    }
    var d = firstDivergence(expected.lines, trace);
    expected.difference = d;
    if (!d) {
      status.className = 'same';
      status.textContent = name + ' is the same as the replayed trace (' + trace.length + ' steps)';
    } else {
      var line = d.index < trace.length ? trace[d.index] : expected.lines[d.index];
      var where = 'step ' + (line && line.step !== undefined ? line.step : d.index + 1) + (line && line.op ? ' (' + line.op + ')' : '');
      status.className = 'parted';
      status.textContent = d.field === ''
        ? 'first divergence at ' + where + ': only ' + (d.first === 'the step' ? name : 'the replayed trace') + ' has it'
        : 'first divergence at ' + where + ', field ' + d.field + ': expected ' + d.first + ', replayed ' + d.second;
      if (d.index < items.length) items[d.index].classList.add('diverged');
    }
    show(d ? Math.min(d.index, trace.length - 1) : current, true);
  }

  byId('expected-file').addEventListener('change', function (event) {
    var file = event.target.files && event.target.files[0];
    if (!file) return;
    var reader = new FileReader();
    reader.onload = function () { compareWith(file.name, String(reader.result)); };
    reader.onerror = function () { compareWith(file.name, ''); };
    reader.readAsText(file);
  });

  // --- the rest of the page ---

  var legend = byId('legend');
  LEGEND.forEach(function (entry) {
    var item = document.createElement('span');
    var swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = COLOURS[entry[0]];
    item.appendChild(swatch);
    item.appendChild(document.createTextNode(entry[1]));
    legend.appendChild(item);
  });

  byId('show-why').addEventListener('change', function (event) {
    whyLayer.setAttribute('display', event.target.checked ? 'inline' : 'none');
  });
  byId('fit').addEventListener('click', fit);
  slider.max = String(Math.max(0, trace.length - 1));
  slider.disabled = trace.length === 0;
  slider.addEventListener('input', function () { show(Number(slider.value)); });
  byId('previous').addEventListener('click', function () { show(current - 1); });
  byId('next').addEventListener('click', function () { show(current + 1); });
  document.addEventListener('keydown', function (event) {
    if (event.target && event.target.type === 'file') return;
    var moves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1 };
    if (event.key in moves) {
      show(current + moves[event.key]);
    } else if (event.key === 'Home') {
      show(0);
    } else if (event.key === 'End') {
      show(trace.length - 1);
    } else if (event.key === 'f') {
      fit();
    } else {
      return;
    }
    event.preventDefault();
  });
  window.addEventListener('hashchange', function () {
    var wanted = stepFromHash();
    if (wanted !== null) show(wanted);
  });
  if (trace.length === 0) label.textContent = 'the script has no steps';
  var first = stepFromHash();
  show(first === null ? 0 : first);
})();
