// The replay page's script. The page carries the scene's picture once, the
// trace (one object per step, as trace.jsonl holds it) and where each step's
// pointer was; this script draws the step shown, explains it from the agent's
// decision records, and lets the picture be zoomed, panned and compared with
// an expected trace. It reads nothing but the page and a file the user picks.
import { clear, has, isObject, num, traceSteps } from './format.js';
import { canvas, drawExpected, drawStep, fixedSegments, liftLabels } from './draw.js';
import { drawWhy } from './overlays.js';
import { fillLegend } from './palette.js';
import { fillWhy, summary } from './state.js';
import { hideTooltip, showTooltip } from './tooltip.js';
import { parseView, pictureView } from './view.js';

function byId(id) { return document.getElementById(id); }

// The lines as the trace writes them (each step's lists restored when the
// step is shown), and the segments fixed before each step.
let written = JSON.parse(byId('trace-data').textContent);
let fixed = fixedSegments(written);
let steps = traceSteps(written, fixed.visit);
let trace = steps.lines;
let pageData = JSON.parse(byId('page-data').textContent);
let unit = num(pageData.unit) > 0 ? num(pageData.unit) : 1;
let pointers = Array.isArray(pageData.pointers) ? pageData.pointers : [];
let expected = null; // { name, steps, difference }
let current = -1;

let svg = byId('scene-picture');
let stepLayer = byId('step-layer');
let whyLayer = byId('why-layer');

// The step shown, drawn at the zoom of the moment.
function drawLayers() {
  clear(stepLayer);
  clear(whyLayer);
  let line = steps.line(current);
  stepLayer.setAttribute('data-step', String(current));
  let scale = unit * view.scale();
  let c = canvas(stepLayer, scale);
  if (expected && current < expected.steps.length) drawExpected(c, expected.steps.line(current));
  drawStep(c, line, pointers[current], fixed.at(current));
  drawWhy(canvas(whyLayer, scale), Array.isArray(line.why) ? line.why : [], line, pointers[current], view.home);
}

function text(value) { return typeof value === 'string' ? value : JSON.stringify(value); }

let stepList = byId('step-list');
let items = [];
trace.forEach(function (line, i) {
  let li = document.createElement('li');
  li.setAttribute('data-step', String(i));
  li.textContent = (line.step !== undefined ? line.step : i + 1) + ' ' + line.op + ': ' + summary(line);
  li.title = li.textContent;
  if (line.exception) li.className = 'threw';
  li.addEventListener('click', function () { show(i); });
  stepList.appendChild(li);
  items.push(li);
});

function section(container, title, value) {
  let h = document.createElement('h2');
  h.textContent = title;
  container.appendChild(h);
  let pre = document.createElement('pre');
  pre.textContent = JSON.stringify(value, null, 1);
  container.appendChild(pre);
}

function agentTable(container, line, before, other) {
  let table = document.createElement('table');
  if (other) {
    let head = document.createElement('tr');
    ['field', 'replayed', 'expected'].forEach(function (t) {
      let th = document.createElement('th');
      th.textContent = t;
      head.appendChild(th);
    });
    table.appendChild(head);
  }
  Object.keys(line.agent).forEach(function (name) {
    let tr = document.createElement('tr');
    let value = text(line.agent[name]);
    let old = before && isObject(before.agent) ? before.agent[name] : undefined;
    if (old !== undefined && text(old) !== value) tr.className = 'changed';
    let cells = [name, value];
    if (other) {
      let theirs = isObject(other.agent) && has(other.agent, name) ? text(other.agent[name]) : '(absent)';
      if (theirs !== value) tr.className = 'parted';
      cells.push(theirs);
    }
    cells.forEach(function (t, i) {
      let td = document.createElement('td');
      if (i === 0) td.className = 'name';
      td.textContent = t;
      tr.appendChild(td);
    });
    table.appendChild(tr);
  });
  container.appendChild(table);
}

function renderState(index) {
  let line = steps.line(index);
  let before = index > 0 ? trace[index - 1] : null;
  let other = expected && index < expected.steps.length ? expected.steps.line(index) : null;
  byId('note').textContent = line.note || '';
  fillWhy(byId('why-list'), line);
  let records = Array.isArray(line.why) ? line.why : [];
  let container = byId('state-body');
  clear(container);
  if (line.exception) {
    let p = document.createElement('p');
    p.className = 'error';
    p.textContent = 'exception: ' + line.exception;
    container.appendChild(p);
  }
  if (other) {
    let parts = differences(other, line, '', [], 12);
    if (parts.length > 0) {
      let h = document.createElement('h2');
      h.textContent = 'differs from the expected trace';
      container.appendChild(h);
      let table = document.createElement('table');
      parts.forEach(function (part) {
        let tr = document.createElement('tr');
        tr.className = 'parted';
        [part.field, 'expected ' + part.first, 'replayed ' + part.second].forEach(function (t, i) {
          let td = document.createElement('td');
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
  let title = document.createElement('h2');
  title.textContent = 'agent fields';
  container.appendChild(title);
  if (!isObject(line.agent)) {
    let noAgent = document.createElement('p');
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

let slider = byId('step-slider');
let label = byId('step-label');

function show(index, force) {
  if (trace.length === 0) return;
  index = Math.max(0, Math.min(trace.length - 1, index));
  if (index === current && !force) return;
  if (current >= 0 && items[current]) items[current].classList.remove('current');
  current = index;
  let line = trace[index];
  items[index].classList.add('current');
  items[index].scrollIntoView({ block: 'nearest' });
  slider.value = String(index);
  label.textContent = 'step ' + line.step + ' of ' + trace.length + ': ' + line.op;
  document.body.setAttribute('data-step', String(index));
  hideTooltip(tooltip);
  drawLayers();
  renderState(index);
  let hash = '#step=' + line.step;
  if (location.hash !== hash) {
    try {
      history.replaceState(null, '', hash);
    } catch {
      location.hash = hash;
    }
  }
}

function stepFromHash() {
  let m = /[#&]step=(\d+)/.exec(location.hash);
  if (!m) return null;
  let wanted = Number(m[1]);
  for (let i = 0; i < trace.length; i++) if (trace[i].step === wanted) return i;
  return wanted - 1;
}

// --- zoom, pan, readout, hover ---

liftLabels(svg);
let view = pictureView(svg, parseView(svg.getAttribute('viewBox')), function (zoomed) {
  if (zoomed && current >= 0) drawLayers();
});
function fit() { view.fit(); }

svg.addEventListener('wheel', view.wheel, { passive: false });

let drag = null;
svg.addEventListener('pointerdown', function (event) {
  if (event.button !== 0) return;
  let m = svg.getScreenCTM();
  if (!m) return;
  drag = { x: event.clientX, y: event.clientY, id: event.pointerId };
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

let readout = byId('readout');
let tooltip = byId('tooltip');
let picture = byId('picture');
svg.addEventListener('pointermove', function (event) {
  if (drag) {
    view.panPixels(event.clientX - drag.x, event.clientY - drag.y);
    drag.x = event.clientX;
    drag.y = event.clientY;
  }
  let p = view.toPicture(event.clientX, event.clientY);
  if (p) {
    let digits = Math.max(0, Math.min(6, Math.ceil(Math.log10(Math.max(p.scale, 1e-9)))));
    readout.textContent = 'x ' + p.x.toFixed(digits) + '  y ' + (-p.y).toFixed(digits);
  }
  let target = !drag && event.target && event.target.closest ? event.target.closest('[data-name]') : null;
  if (!target) {
    tooltip.hidden = true;
    return;
  }
  showTooltip(tooltip, picture, target, event.clientX, event.clientY);
});
svg.addEventListener('pointerleave', function () {
  tooltip.hidden = true;
  readout.textContent = '';
});

// --- comparing with an expected trace ---

function token(key) { return String(key).replace(/~/g, '~0').replace(/\//g, '~1'); }
function shown(v) {
  let t = JSON.stringify(v);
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
    let n = Math.min(a.length, b.length);
    for (let i = 0; i < n && found.length < limit; i++) differences(a[i], b[i], at + '/' + i, found, limit);
    if (a.length !== b.length && found.length < limit) {
      found.push({ field: at + '/' + n, first: n < a.length ? shown(a[n]) : '(absent)', second: n < b.length ? shown(b[n]) : '(absent)' });
    }
    return found;
  }
  if (JSON.stringify(a) !== JSON.stringify(b)) found.push({ field: at, first: shown(a), second: shown(b) });
  return found;
}

// Step by step as written: while the steps before agree, two lines written
// alike restore alike, so only lines written apart are restored to compare.
function firstDivergence(first, second) {
  let n = Math.min(first.length, second.length);
  for (let i = 0; i < n; i++) {
    if (JSON.stringify(first.lines[i]) === JSON.stringify(second.lines[i])) continue;
    let parts = differences(first.line(i), second.line(i), '', [], 1);
    if (parts.length) return { index: i, field: parts[0].field, first: parts[0].first, second: parts[0].second };
  }
  if (first.length === second.length) return null;
  return { index: n, field: '', first: n < first.length ? 'the step' : '(absent)', second: n < second.length ? 'the step' : '(absent)' };
}

function readTrace(textContent) {
  let lines = [];
  let raw = textContent.split('\n');
  if (raw.length && raw[raw.length - 1] === '') raw.pop();
  raw.forEach(function (t, i) {
    let line;
    try {
      line = JSON.parse(t);
    } catch (error) {
      throw new Error('line ' + (i + 1) + ' is not JSON: ' + error.message);
    }
    if (!isObject(line)) throw new Error('line ' + (i + 1) + ' is not one JSON object');
    lines.push(line);
  });
  return traceSteps(lines);
}

function compareWith(name, textContent) {
  let status = byId('compare-status');
  items.forEach(function (li) { li.classList.remove('diverged'); });
  try {
    expected = { name: name, steps: readTrace(textContent) };
  } catch (error) {
    expected = null;
    status.className = 'parted';
    status.textContent = 'cannot compare with ' + name + ': ' + error.message;
    show(current, true);
    return;
  }
  let d = firstDivergence(expected.steps, steps);
  expected.difference = d;
  if (!d) {
    status.className = 'same';
    status.textContent = name + ' is the same as the replayed trace (' + trace.length + ' steps)';
  } else {
    let line = d.index < trace.length ? trace[d.index] : expected.steps.lines[d.index];
    let where = 'step ' + (line && line.step !== undefined ? line.step : d.index + 1) + (line && line.op ? ' (' + line.op + ')' : '');
    status.className = 'parted';
    status.textContent = d.field === ''
      ? 'first divergence at ' + where + ': only ' + (d.first === 'the step' ? name : 'the replayed trace') + ' has it'
      : 'first divergence at ' + where + ', field ' + d.field + ': expected ' + d.first + ', replayed ' + d.second;
    if (d.index < items.length) items[d.index].classList.add('diverged');
  }
  show(d ? Math.min(d.index, trace.length - 1) : current, true);
}

byId('expected-file').addEventListener('change', function (event) {
  let file = event.target.files && event.target.files[0];
  if (!file) return;
  let reader = new FileReader();
  reader.onload = function () { compareWith(file.name, String(reader.result)); };
  reader.onerror = function () { compareWith(file.name, ''); };
  reader.readAsText(file);
});

// --- the rest of the page ---

fillLegend(byId('legend'));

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
  let moves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1 };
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
  let wanted = stepFromHash();
  if (wanted !== null) show(wanted);
});
if (trace.length === 0) label.textContent = 'the script has no steps';
let first = stepFromHash();
show(first === null ? 0 : first);
