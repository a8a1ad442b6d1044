// The playground page: a scenario's scene and a link gesture made on it
// with the pointer or the keyboard. The WebAssembly module keeps one live
// session (the agent in the simulated host) and takes each event as it
// comes, so a move costs the same however long the gesture; the page draws
// each step with the replay page's renderer. Saving gives the scenario of the
// session, which the native tool replays to the very trace shown here.
import { asFloat, clear, fmt, isObject, num, pointOf, previewPoints, restore, restoreAll } from '../tools/replay/src/page/format.js';
import { canvas, drawStep, nextFixed } from '../tools/replay/src/page/draw.js';
import { drawWhy } from '../tools/replay/src/page/overlays.js';
import { COLOURS, fillLegend } from '../tools/replay/src/page/palette.js';
import { fillWhy, stateSummary } from '../tools/replay/src/page/state.js';
import { hideTooltip, showTooltip } from '../tools/replay/src/page/tooltip.js';

const HIT_PORT = 6;      // how near a port the pointer must come, in scene units
const HIT_ROUTE = 4;     // and a route
const HIT_PIXELS = 6;    // and never less than this on screen
const DRAG_PIXELS = 4;   // a press that moves farther than this is a drag
const KEPT_TIMES = 1000; // the cost panel's window of events

const page = {
  module: null,
  name: '',          // the scenario's file name, for errors and the saved file
  base: null,        // the scenario as loaded
  opening: [],       // its steps before its first origin or pointer event
  gesture: [],       // the steps made here
  originMode: 0,     // the view mode of the scenario's own origin steps
  line: null,        // the last step's trace line, its preview restored
  fixed: [],         // the segments the clicks have fixed
  viewBox: null,     // fixed when a scenario is loaded, so the picture holds still
  pointer: null,     // the last pointer position, in the agent's coordinates
  cursor: null,      // the keyboard's cursor, on the grid
  eventKind: 'indication',
  shapes: [],        // what the pointer can be over, in the agent's coordinates
  under: null,       // the shape under the pointer
  press: null,       // the pointer pressed: { id, x, y, dragged }
  pending: null,     // the move waiting for the next frame: { point, since }
  agentTimes: [],    // per pointer event: the module's milliseconds (the agent, the host, the trace line)
  paintTimes: [],    // per pointer event: input to paint, milliseconds
};

const $ = (id) => document.getElementById(id);

function ShowError(text) {
  $('error').textContent = text;
  $('error').hidden = !text;
}

function ShowNotice(text) {
  $('notice').textContent = text;
  $('notice').hidden = !text;
}

// --- the module ---------------------------------------------------------

function Call(name, types, args) {
  const answer = page.module.ccall(name, 'number', types, args);
  if (answer === 0) return { ok: false, error: page.name + ': error: out of memory' };
  const json = page.module.UTF8ToString(answer);
  page.module.ccall('tolvarin_free', null, ['number'], [answer]);
  return JSON.parse(json);
}

function TraceLines(text) { return text.split('\n').filter((line) => line).map((line) => JSON.parse(line)); }

// --- loading a scenario -------------------------------------------------

// The steps a gesture starts from: the scenario's own up to its first origin
// or pointer event, so that the first click sets the origin.
function OpeningSteps(script) {
  const opening = [];
  for (const step of script) {
    if (['setOrigin', 'setOriginFromPath', 'pointer', 'destroy'].includes(step.op)) break;
    opening.push(step);
  }
  if (!opening.some((step) => step.op === 'construct')) opening.unshift({ op: 'construct' });
  return opening;
}

function ScenarioOf(script, extra) {
  const scenario = Object.assign({}, page.base, extra || {});
  scenario.script = script;
  return scenario;
}

// Loads a scenario's text. A bad one shows the tool's own one-line error
// and leaves the page as it was.
function Load(text, name) {
  let base;
  try {
    base = JSON.parse(text);
  } catch {
    base = null;
  }
  const script = isObject(base) && Array.isArray(base.script) ? base.script : [];
  const opening = isObject(base) ? OpeningSteps(script.filter(isObject)) : [];
  // The whole file as the tool takes it first: its refusal is the tool's.
  const checked = Call('tolvarin_replay', ['string', 'string', 'number'], [text, name, 0]);
  const openText = JSON.stringify(Object.assign({}, base, { script: opening }));
  const answer = checked.ok ? Call('tolvarin_session_open', ['string', 'string'], [openText, name]) : checked;
  if (!answer.ok) {
    ShowError(answer.error);
    // The replay took the simulated host: the session before starts again.
    if (page.base) Reopen();
    return false;
  }
  ShowError('');
  ShowNotice('');
  page.base = base;
  page.name = name;
  page.opening = opening;
  page.gesture = [];
  page.fixed = [];
  page.pointer = null;
  page.cursor = null;
  page.under = null;
  page.press = null;
  page.agentTimes = [];
  page.paintTimes = [];
  const origin = script.find((step) => isObject(step) && (step.op === 'setOrigin' || step.op === 'setOriginFromPath'));
  page.originMode = origin && Number.isInteger(origin.viewMode) ? origin.viewMode : 0;
  page.eventKind = script.some((step) => isObject(step) && step.op === 'pointer' && step.event === 'intersection')
    ? 'intersection' : 'indication';
  page.shapes = Shapes(base);
  const lines = restoreAll(TraceLines(answer.trace));
  page.line = lines.length ? lines[lines.length - 1] : null;
  for (let i = 0; i < lines.length; ++i) page.fixed = nextFixed(page.fixed, lines[i], i > 0 ? lines[i - 1] : null);
  DrawScene(answer.svg);
  $('title').textContent = base.name || name;
  $('description').textContent = base.description || '';
  SyncControls(Agent());
  Show();
  return true;
}

// After a refused scenario, the session goes on with the one before.
function Reopen() {
  const text = JSON.stringify(ScenarioOf(page.opening));
  Call('tolvarin_session_open', ['string', 'string'], [text, page.name]);
  for (const step of page.gesture) Call('tolvarin_session_step', ['string'], [JSON.stringify(step)]);
}

// --- the picture --------------------------------------------------------

function Svg() { return $('picture').querySelector('svg'); }

function DrawScene(svgText) {
  const holder = $('scene-holder');
  holder.innerHTML = svgText;
  const svg = Svg();
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  svg.setAttribute('tabindex', '0');
  svg.setAttribute('role', 'application');
  svg.setAttribute('aria-label', 'the scene: arrow keys move the cursor, Enter or Space clicks');
  // Room around the scene for the gesture, fixed for the scenario.
  const [x, y, w, h] = svg.getAttribute('viewBox').split(/\s+/).map(Number);
  const margin = Math.max(w, h) * 0.15;
  page.viewBox = [x - margin, y - margin, w + 2 * margin, h + 2 * margin];
  svg.setAttribute('viewBox', page.viewBox.join(' '));
  svg.addEventListener('pointerdown', OnDown);
  svg.addEventListener('pointermove', OnMove);
  svg.addEventListener('pointerup', OnUp);
  svg.addEventListener('pointercancel', OnCancel);
  svg.addEventListener('pointerleave', () => hideTooltip($('tooltip')));
  svg.addEventListener('keydown', OnKey);
  svg.addEventListener('focus', () => { if (!page.cursor) page.cursor = GridPoint(page.pointer || Centre()); Draw(); });
  svg.addEventListener('blur', () => Draw());
}

// Scene units per screen pixel, as the picture is drawn now.
function UnitsPerPixel() {
  const svg = Svg();
  const m = svg && svg.getScreenCTM();
  return m && m.a > 0 ? 1 / m.a : 1;
}

// The agent's coordinates of a pointer position (the picture draws y
// upwards), each the float the agent will read, with its shortest text.
function ScenePoint(event) {
  const svg = Svg();
  const point = svg.createSVGPoint();
  point.x = event.clientX;
  point.y = event.clientY;
  const local = point.matrixTransform(svg.getScreenCTM().inverse());
  return [Round(local.x), Round(-local.y)];
}

function Round(value) { return asFloat(Math.round(value * 100) / 100); }

function Centre() {
  const [x, y, w, h] = page.viewBox;
  return [x + w / 2, -(y + h / 2)];
}

function GridPitch() {
  const host = isObject(page.base.host) ? page.base.host : {};
  const settings = isObject(host.settings) ? host.settings : {};
  const pitch = num(host.gridPitch !== undefined ? host.gridPitch : settings.gridPitch);
  return pitch > 0 ? pitch : 10;
}

function GridPoint(p) {
  const pitch = GridPitch();
  return [Round(Math.round(p[0] / pitch) * pitch), Round(Math.round(p[1] / pitch) * pitch)];
}

// The step, the hints of its decision records, the fixed segments, the
// pointer and the keyboard's cursor, drawn at the picture's present scale.
function Draw() {
  const svg = Svg();
  if (!svg) return;
  const unit = UnitsPerPixel();
  const steps = svg.querySelector('#step-layer');
  const why = svg.querySelector('#why-layer');
  clear(steps);
  clear(why);
  for (const old of svg.querySelectorAll('.under-pointer')) old.classList.remove('under-pointer');
  if (page.under) {
    const name = CSS.escape(page.under.id);
    for (const group of svg.querySelectorAll(`#scene [data-name="${name}"]`)) group.classList.add('under-pointer');
  }
  const line = page.line;
  if (!line) return;
  const pointer = page.pointer ? { x: page.pointer[0], y: page.pointer[1] } : null;
  const [x, y, w, h] = page.viewBox;
  drawWhy(canvas(why, unit), Array.isArray(line.why) ? line.why : [], line, pointer, { x, y, w, h });
  const c = canvas(steps, unit);
  drawStep(c, line, pointer, page.fixed);
  if (page.cursor && document.activeElement === svg) {
    const at = { x: page.cursor[0], y: page.cursor[1] };
    const d = 7 * unit;
    c.polyline(steps, [{ x: at.x - d, y: at.y - d }, { x: at.x + d, y: at.y - d }, { x: at.x + d, y: at.y + d },
      { x: at.x - d, y: at.y + d }, { x: at.x - d, y: at.y - d }],
    { id: 'keyboard-cursor', stroke: COLOURS.pointer, 'stroke-width': c.U(1.5) }, { name: 'keyboard cursor', info: '(' +
      fmt(at.x) + ', ' + fmt(at.y) + ')' });
  }
}

// --- what the pointer is over -------------------------------------------

function SheetToView(host) {
  const sheet = (host && host.sheetToView) || {};
  const scale = sheet.scale || [1, 1];
  const offset = sheet.offset || [0, 0];
  return (p) => [p[0] * scale[0] + offset[0], p[1] * scale[1] + offset[1]];
}

// The path the scenario's own pointer steps use for an object, so that the
// page picks as the scenario's host would; a path of that one object else.
function PathsByLeaf(script) {
  const paths = new Map();
  for (const step of script) {
    const over = isObject(step) ? step.over : null;
    if (!Array.isArray(over) || over.length === 0) continue;
    const leaf = over[over.length - 1];
    if (!paths.has(leaf) || paths.get(leaf).length > over.length) paths.set(leaf, over);
  }
  return paths;
}

function Shapes(scenario) {
  const scene = scenario.scene || {};
  const toView = SheetToView(scenario.host);
  const paths = PathsByLeaf(scenario.script || []);
  const over = (id) => (paths.has(id) ? paths.get(id) : id);
  const shapes = [];
  for (const port of scene.ports || []) shapes.push({ id: port.id, over: over(port.id), near: port.position, rank: 0 });
  for (const route of scene.routes || []) {
    shapes.push({ id: route.id, over: over(route.id), polyline: route.points.map(toView), rank: 1 });
  }
  for (const component of scene.components || []) {
    if (component.symbol) {
      shapes.push({ id: component.id, over: over(component.id), min: component.symbol.min, max: component.symbol.max, rank: 2 });
    }
  }
  for (const occurrence of scene.occurrences || []) {
    const box = OccurrenceBox(occurrence);
    if (box) {
      shapes.push({ id: occurrence.id, over: over(occurrence.id), min: box[0], max: box[1],
        rank: occurrence.kind === 'port' ? 0 : 2 });
    }
  }
  return shapes.sort((a, b) => a.rank - b.rank);
}

function OccurrenceBox(occurrence) {
  if (occurrence.extent) return [occurrence.extent.min, occurrence.extent.max];
  if (!occurrence.box || !occurrence.size) return null;
  const placement = occurrence.placement || {};
  const origin = placement.origin || [0, 0];
  const scale = placement.scale || [1, 1];
  const a = origin;
  const b = [origin[0] + scale[0] * occurrence.size[0], origin[1] + scale[1] * occurrence.size[1]];
  return [[Math.min(a[0], b[0]), Math.min(a[1], b[1])], [Math.max(a[0], b[0]), Math.max(a[1], b[1])]];
}

function SegmentDistance(p, a, b) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const length = dx * dx + dy * dy;
  const t = length > 0 ? Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length)) : 0;
  return Math.hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// The shape under a point. However small the picture, a port or a route is
// hit within HIT_PIXELS on screen.
function Hit(point) {
  const least = HIT_PIXELS * UnitsPerPixel();
  const port = Math.max(HIT_PORT, least);
  const route = Math.max(HIT_ROUTE, least);
  for (const shape of page.shapes) {
    if (shape.near && Math.hypot(point[0] - shape.near[0], point[1] - shape.near[1]) <= port) return shape;
    if (shape.polyline) {
      for (let i = 1; i < shape.polyline.length; ++i) {
        if (SegmentDistance(point, shape.polyline[i - 1], shape.polyline[i]) <= route) return shape;
      }
    }
    if (shape.min && point[0] >= shape.min[0] && point[0] <= shape.max[0] && point[1] >= shape.min[1] &&
        point[1] <= shape.max[1]) return shape;
  }
  return null;
}

// --- the gesture --------------------------------------------------------

function Agent() { return page.line && isObject(page.line.agent) ? page.line.agent : null; }

function ViewPosition() {
  const host = page.base.host || {};
  return host.viewPosition || [0, 0];
}

function PointerStep(point, shape) {
  const over = shape ? shape.over : null;
  if (page.eventKind === 'intersection') return { op: 'pointer', event: 'intersection', at: [point[0], point[1], 0], over };
  // An indication is read without the view position, which the agent adds.
  const view = ViewPosition();
  return { op: 'pointer', event: 'indication', at: [Round(point[0] - view[0]), Round(point[1] - view[1])], over };
}

// The first click sets the origin, over an object when there is one; later
// clicks fix the rubber band's moving end and go on from there, as a link
// command does.
function ClickStep(point, shape) {
  const agent = Agent();
  if (agent && num(agent._OriginSet) !== 0 && pointOf(agent._RubberBandEnd)) {
    const end = agent._RubberBandEnd;
    return { op: 'setOrigin', x: asFloat(num(end[0])), y: asFloat(num(end[1])), viewMode: num(agent._ViewMode) || 0,
      firstPoint: 0, object: null, add: 1 };
  }
  if (shape && Array.isArray(shape.over)) {
    return { op: 'setOriginFromPath', path: shape.over, positionFlag: 0, position: [0, 0], viewMode: page.originMode || 1 };
  }
  return { op: 'setOrigin', x: point[0], y: point[1], viewMode: page.originMode, firstPoint: 0,
    object: shape ? shape.id : null, add: 1 };
}

function RouteModeStep() {
  const route = document.querySelector('input[name=route]:checked').value;
  const number = (id) => { const v = Number($(id).value); return Number.isFinite(v) ? v : 0; };
  return {
    op: 'setStraightRouteMode', straight: route === 'straight' ? 1 : 0, angled: route === 'angled' ? 1 : 0,
    angle: route === 'angled' ? Math.trunc(number('angle')) : 0, heightSnap: $('height-snap').checked ? 1 : 0,
    snappingMode: $('snapping-mode').value, upperTolerance: number('upper'), lowerTolerance: number('lower'),
  };
}

// The controls show the routing the agent holds.
function SyncControls(agent) {
  if (!agent) return;
  const route = num(agent._StraightMode) ? 'straight' : num(agent._AngledMode) ? 'angled' : 'orthogonal';
  document.querySelector(`input[name=route][value=${route}]`).checked = true;
  $('angle').value = String(num(agent._RouteAngle) || 0);
  $('angle').disabled = route !== 'angled';
  $('height-snap').checked = Boolean(num(agent._HorizontalSnap));
  if (agent._SnappingMode === 'SnapByAngle' || agent._SnappingMode === 'SnapByDistance') {
    $('snapping-mode').value = agent._SnappingMode;
  }
  $('upper').value = fmt(num(agent._UpperSnapTolerance));
  $('lower').value = fmt(num(agent._LowerSnapTolerance));
}

// One step through the live session; false when the module refused it.
function Add(step) {
  const start = performance.now();
  const answer = Call('tolvarin_session_step', ['string'], [JSON.stringify(step)]);
  const spent = performance.now() - start;
  if (!answer.ok) {
    ShowError(answer.error);
    return false;
  }
  const line = restore(answer.line, page.line);
  page.fixed = nextFixed(page.fixed, line, page.line);
  page.line = line;
  page.gesture.push(step);
  if (step.op === 'pointer') Keep(page.agentTimes, spent);
  if (step.op === 'setStraightRouteMode') SyncControls(Agent());
  return true;
}

function Keep(list, value) {
  list.push(value);
  if (list.length > KEPT_TIMES) list.splice(0, list.length - KEPT_TIMES);
}

// A move: one step per frame at most, the last position of the frame.
function Move(point, since) {
  page.pointer = point;
  if (page.pending) {
    page.pending.point = point;
    return;
  }
  page.pending = { point, since };
  requestAnimationFrame(() => {
    const { point: at, since: from } = page.pending;
    page.pending = null;
    MoveNow(at, from, true);
  });
}

// The move made at once, and the time from its input to the paint that
// shows it (taken when the frame is done: a message posted now runs after it).
function MoveNow(point, since, inFrame, quiet) {
  page.pointer = point;
  page.under = Hit(point);
  // A link starts at its first click: before it, a move only shows what is
  // under the pointer, and the agent, which has no origin to draw from, is
  // not asked.
  const agent = Agent();
  if (!agent || num(agent._OriginSet) === 0) {
    if (!quiet) Show();
    return;
  }
  const step = PointerStep(point, page.under);
  const last = page.gesture[page.gesture.length - 1];
  if (last && JSON.stringify(last) === JSON.stringify(step)) return;
  if (!Add(step)) return;
  if (quiet) return;
  Show();
  if (since !== undefined) AfterPaint(() => Keep(page.paintTimes, performance.now() - since), inFrame);
}

// Runs `work` once the frame that shows the page as it is now has been
// painted: a message posted from a frame's callback is handled after it.
const painted = new MessageChannel();
const afterPaint = [];
painted.port1.onmessage = () => { const work = afterPaint.shift(); if (work) work(); };
function AfterPaint(work, inFrame) {
  const post = () => {
    afterPaint.push(work);
    painted.port2.postMessage(0);
  };
  if (inFrame) post();
  else requestAnimationFrame(post);
}

function Click(point) {
  // A move still waiting for its frame comes first.
  if (page.pending) {
    const { point: at, since } = page.pending;
    page.pending = null;
    MoveNow(at, since);
  }
  page.pointer = point;
  page.under = Hit(point);
  if (Add(ClickStep(point, page.under))) Show();
}

function OnDown(event) {
  if (!event.isPrimary || event.button !== 0) return;
  // Neither the labels' text nor the page is selected by a drag.
  event.preventDefault();
  Svg().focus({ preventScroll: true });
  Svg().setPointerCapture(event.pointerId);
  page.press = { id: event.pointerId, x: event.clientX, y: event.clientY, dragged: false };
  Click(ScenePoint(event));
}

function OnMove(event) {
  if (!event.isPrimary) return;
  if (page.press && page.press.id === event.pointerId &&
      Math.hypot(event.clientX - page.press.x, event.clientY - page.press.y) > DRAG_PIXELS) page.press.dragged = true;
  Move(ScenePoint(event), event.timeStamp);
  const target = event.target && event.target.closest ? event.target.closest('[data-name]') : null;
  if (target && !page.press) showTooltip($('tooltip'), $('picture'), target, event.clientX, event.clientY);
  else hideTooltip($('tooltip'));
}

// A press that dragged ends where it is released, as a second click would.
function OnUp(event) {
  if (!page.press || page.press.id !== event.pointerId) return;
  const dragged = page.press.dragged;
  page.press = null;
  if (Svg().hasPointerCapture(event.pointerId)) Svg().releasePointerCapture(event.pointerId);
  if (dragged) Click(ScenePoint(event));
}

function OnCancel(event) {
  if (page.press && page.press.id === event.pointerId) page.press = null;
}

// The keyboard's gesture: arrows move a cursor one grid step, Enter or
// Space clicks where it is.
function OnKey(event) {
  const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
  if (!page.cursor) page.cursor = GridPoint(page.pointer || Centre());
  if (event.key in moves) {
    const pitch = GridPitch();
    page.cursor = [Round(page.cursor[0] + moves[event.key][0] * pitch), Round(page.cursor[1] + moves[event.key][1] * pitch)];
    MoveNow(page.cursor, event.timeStamp);
    Draw();
  } else if (event.key === 'Enter' || event.key === ' ') {
    Click(page.cursor);
  } else {
    return;
  }
  event.preventDefault();
  event.stopPropagation();
}

// --- the side panel -----------------------------------------------------

function Percentile(values, fraction) {
  if (values.length === 0) return 0;
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1))];
}

function Show() {
  Draw();
  const summary = $('summary');
  summary.replaceChildren();
  for (const [term, value] of stateSummary(page.line, page.pointer)) {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = value;
    summary.append(dt, dd);
  }
  fillWhy($('why'), page.line);
  const paint = page.paintTimes;
  const agent = page.agentTimes;
  $('cost-paint').textContent = paint.length === 0 ? '-'
    : `${Percentile(paint, 0.5).toFixed(1)} ms (p95 ${Percentile(paint, 0.95).toFixed(1)})`;
  // Browsers coarsen the page's clock (to 0.1 ms in Chromium without
  // cross-origin isolation, which a file:// page cannot have): single events
  // may read 0, the mean over many is still fair.
  const mean = agent.reduce((sum, v) => sum + v, 0) / Math.max(1, agent.length);
  $('cost-agent').textContent = agent.length === 0 ? '-'
    : `mean ${mean.toFixed(3)} ms (p95 ${Percentile(agent, 0.95).toFixed(1)})`;
  $('cost-events').textContent = String(page.gesture.filter((s) => s.op === 'pointer').length);
  $('status').textContent = `${page.name}: ${page.opening.length} opening steps, ${page.gesture.length} made here`;
  const origin = Agent() && num(Agent()._OriginSet) !== 0;
  $('hint').textContent = origin
    ? 'Click, or release a drag, to fix a point; New gesture starts again.'
    : 'Click or press on the scene to set the origin (over a port, on the port).';
}

// --- saving -------------------------------------------------------------

// What the gesture did, in a sentence for the saved file's description.
function GestureDescription() {
  const moves = page.gesture.filter((s) => s.op === 'pointer').length;
  const origins = page.gesture.filter((s) => s.op === 'setOrigin' || s.op === 'setOriginFromPath').length;
  const modes = page.gesture.filter((s) => s.op === 'setStraightRouteMode').length;
  const parts = [`${moves} pointer move${moves === 1 ? '' : 's'}`];
  parts.push(origins === 0 ? 'no origin set' : `the origin set and ${origins - 1} point${origins === 2 ? '' : 's'} fixed`);
  if (modes) parts.push(`${modes} routing change${modes === 1 ? '' : 's'}`);
  const band = previewPoints(page.line);
  const end = band.length ? band[band.length - 1].at : null;
  return `A gesture made in the playground on ${page.name}: ${parts.join(', ')}` +
    (end ? `; the rubber band ends at (${fmt(end.x)}, ${fmt(end.y)}).` : '.');
}

// The scenario of the session, one step a line.
function ScenarioText() {
  const scenario = ScenarioOf([]);
  scenario.$schema = window.TOLVARIN_SCHEMA;
  scenario.description = GestureDescription();
  const steps = page.opening.concat(page.gesture).map((step) => '    ' + JSON.stringify(step));
  const head = JSON.stringify(Object.assign({ $schema: undefined }, scenario, { script: undefined }), null, 2);
  return head.replace(/\n\}$/, ',\n  "script": [\n' + steps.join(',\n') + '\n  ]\n}\n');
}

function SavedName() { return page.name.replace(/\.json$/, '') + '-gesture.json'; }

function Save() {
  const text = ScenarioText();
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  link.download = SavedName();
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
  const steps = page.opening.length + page.gesture.length;
  ShowNotice(`Saved ${link.download}: ${steps} steps; tolvarin-replay ${link.download} replays it to this trace.`);
  return text;
}

// --- controls -----------------------------------------------------------

function LoadExample(index) {
  const example = window.TOLVARIN_EXAMPLES[index];
  if (example && Load(example.text, example.name + '.json')) {
    $('opened').hidden = true;
    $('example').value = String(index);
  }
}

function NewGesture() {
  const example = { text: JSON.stringify(page.base), name: page.name };
  const index = $('example').value;
  if (Load(example.text, example.name) && $('opened').hidden) $('example').value = index;
}

function Wire() {
  const select = $('example');
  window.TOLVARIN_EXAMPLES.forEach((example, index) => {
    const option = document.createElement('option');
    option.value = String(index);
    option.textContent = example.name;
    select.appendChild(option);
  });
  select.addEventListener('change', () => { if (select.value !== '') LoadExample(Number(select.value)); });
  $('open').addEventListener('change', () => {
    const picker = $('open');
    const file = picker.files[0];
    if (!file) return;
    file.text().then((text) => {
      if (Load(text, file.name)) {
        $('opened').textContent = file.name;
        $('opened').hidden = false;
        select.value = '';
      }
      // The picker shows no name of its own: what is open is the menu's.
      picker.value = '';
    });
  });
  $('new-gesture').addEventListener('click', NewGesture);
  $('save').addEventListener('click', Save);
  for (const control of document.querySelectorAll('#controls fieldset input, #controls fieldset select')) {
    control.addEventListener('change', () => { if (Add(RouteModeStep())) Show(); });
  }
  document.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type !== 'checkbox' && event.target.type !== 'radio') return;
    if (event.target instanceof HTMLSelectElement) return;
    if (event.key === 'h' || event.key === 'H') $('height-snap').click();
    else if (event.key === 's' || event.key === 'S') Save();
    else if (event.key === 'n' || event.key === 'N') NewGesture();
  });
  window.addEventListener('resize', () => Draw());
  fillLegend($('legend'));
}

// For tests and for the console.
window.tolvarinPlayground = {
  load: Load,
  scenarioText: ScenarioText,
  // The trace the native tool gives for the saved scenario (a replay of
  // every step in the module).
  traceText: () => { const answer = Call('tolvarin_session_trace', [], []); return answer.ok ? answer.trace : ''; },
  line: () => page.line,
  steps: () => page.opening.length + page.gesture.length,
  // Moves made at once, as many as given, without waiting for frames.
  moves: (points) => {
    for (const p of points) MoveNow([Round(p[0]), Round(p[1])], undefined, false, true);
    Show();
  },
  times: () => ({ paint: page.paintTimes.slice(), agent: page.agentTimes.slice() }),
  clearTimes: () => { page.paintTimes = []; page.agentTimes = []; },
  error: () => ($('error').hidden ? '' : $('error').textContent),
  notice: () => ($('notice').hidden ? '' : $('notice').textContent),
};

TolvarinModule().then((module) => {
  page.module = module;
  Wire();
  const wanted = new URLSearchParams(location.hash.slice(1)).get('example') || 'demo';
  const index = Math.max(0, window.TOLVARIN_EXAMPLES.findIndex((example) => example.name === wanted));
  LoadExample(index);
  document.body.dataset.ready = 'true';
});
