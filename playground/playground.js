// The playground page: a scenario's scene and link gestures made on it with
// the pointer or the keyboard, as an editor's link tool takes them. The
// WebAssembly module keeps one live session (the agent in the simulated
// host) and takes each event as it comes, so a move costs the same however
// long the gesture; the page draws each step with the replay page's
// renderer, redrawing only what the step changed. Saving, or copying a link,
// gives the scenario of the session, which the native tool replays to the
// very trace shown here.
import { asFloat, clear, fmt, fmtPoint, isObject, num, previewPoints, restore } from '../tools/replay/src/page/format.js';
import { canvas, drawFixed, drawStep, followedPath, liftLabels, nextFixed, redraw, segmentOf, traceEnd } from '../tools/replay/src/page/draw.js';
import { drawWhy } from '../tools/replay/src/page/overlays.js';
import { COLOURS, fillLegend } from '../tools/replay/src/page/palette.js';
import { fillWhy, stateSummary, targetOf } from '../tools/replay/src/page/state.js';
import { hideTooltip, showTooltip } from '../tools/replay/src/page/tooltip.js';
import { parseView, pictureView } from '../tools/replay/src/page/view.js';

// The host's pick rule, in scene units, so that the same scene point picks
// the same object at any size of the window or zoom: a port or a route
// within this distance of the pointer (the zone drawn around it), else the
// box it is in.
const PICK = 6;
const DRAG_PIXELS = 4;        // a press that moves farther than this is a drag
const DOUBLE_CLICK_MS = 400;  // a second click this soon and this near finishes the link
const DOUBLE_CLICK_PIXELS = 6;
const KEPT_TIMES = 1000;      // the cost panel's window of events
const PANEL_MS = 100;         // the side panel's pace while the pointer moves
// A link is bounded as a scenario file is: its text (ScenarioParser.h's
// kMaxScenarioBytes), and what it may take to carry it.
const LINK_TEXT_BYTES = 16 << 20;
const LINK_NAME = 'link.json';
const LINK_KEY = 'scenario';

const page = {
  module: null,
  name: '',          // the scenario's file name, for errors and the saved file
  base: null,        // the scenario as loaded
  opening: [],       // its steps before its first origin or pointer event
  gesture: [],       // the steps made here
  originMode: 0,     // the view mode of the scenario's own origin steps
  line: null,        // the last step's trace line, its preview restored
  fixed: [],         // the segments this link has fixed
  made: [],          // the links finished here, each a list of segments
  view: null,        // the picture's zoom and pan
  pointer: null,     // the last pointer position, in the agent's coordinates
  cursor: null,      // the keyboard's cursor, on the grid
  eventKind: 'indication',
  shapes: [],        // what the pointer can be over, in the agent's coordinates
  under: null,       // the shape under the pointer
  press: null,       // the pointer pressed: { id, x, y, point, dragged, clicked }
  lastClick: null,   // { time, x, y }, for a double click or tap
  pan: null,         // a pan under way: { id, x, y }
  touches: new Map(),// touch pointers down: id -> { x, y }
  pinch: null,       // two fingers: { x, y, distance }
  spaceHeld: false,  // Space down on the picture: a drag pans, a release clicks
  spaceDragged: false,
  frameBusy: false,  // a step was made in this frame already
  pending: null,     // the move waiting for the frame: { point, since }
  shown: { why: null, summary: [], hint: '', status: '' },
  tooltip: null,     // the mark to name in the next frame: { target, x, y }
  costTimer: 0,
  panelTimer: 0,
  agentTimes: [],    // per pointer event: the module's milliseconds (the agent, the host, the trace line)
  paintTimes: [],    // per pointer event: input to paint, milliseconds
  frameWaits: [],    // per pointer event: from the input to the start of the frame that drew it
  frameTime: 0,      // the start of the frame whose callbacks run
};

const $ = (id) => document.getElementById(id);

function ShowError(text) {
  if ($('error').textContent === text && $('error').hidden === !text) return;
  $('error').textContent = text;
  $('error').hidden = !text;
}

function ShowNotice(text) {
  $('notice').textContent = text;
  $('notice').hidden = !text;
}

// --- the module ---------------------------------------------------------

// A call into the module. Texts go in through the module's heap, not
// ccall's stack, whose few megabytes a long scenario would overrun.
function Call(name, types, args) {
  const m = page.module;
  const held = [];
  const values = args.map((value, i) => {
    if (types[i] !== 'string') return value;
    const size = m.lengthBytesUTF8(value) + 1;
    const at = m._malloc(size);
    if (at === 0) return 0;
    held.push(at);
    m.stringToUTF8(value, at, size);
    return at;
  });
  let answer = 0;
  try {
    answer = values.some((value, i) => types[i] === 'string' && value === 0) ? 0
      : m.ccall(name, 'number', types.map(() => 'number'), values);
  } finally {
    for (const at of held) m._free(at);
  }
  if (answer === 0) return { ok: false, error: `tolvarin-replay: ${page.name || 'playground'}: error: out of memory` };
  const json = m.UTF8ToString(answer);
  m.ccall('tolvarin_free', null, ['number'], [answer]);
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

// The session's state from the lines of a session just opened (or opened
// again to take a point back): the last line and the segments fixed, in
// one pass over the trace, whatever its length.
function TakeLines(traceText) {
  const end = traceEnd(TraceLines(traceText));
  page.line = end.line;
  page.fixed = end.fixed;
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
    if (page.base) Reopen(page.gesture);
    return false;
  }
  ShowError('');
  ShowNotice('');
  page.base = base;
  page.name = name;
  page.opening = opening;
  page.gesture = [];
  page.made = [];
  page.pointer = null;
  page.cursor = null;
  page.under = null;
  page.press = null;
  page.lastClick = null;
  page.agentTimes = [];
  page.paintTimes = [];
  page.frameWaits = [];
  const origin = script.find((step) => isObject(step) && (step.op === 'setOrigin' || step.op === 'setOriginFromPath'));
  page.originMode = origin && Number.isInteger(origin.viewMode) ? origin.viewMode : 0;
  page.eventKind = script.some((step) => isObject(step) && step.op === 'pointer' && step.event === 'intersection')
    ? 'intersection' : 'indication';
  page.shapes = Shapes(base);
  TakeLines(answer.trace);
  const focused = document.activeElement === Svg();
  DrawScene(answer.svg);
  if (focused) Svg().focus({ preventScroll: true });
  $('title').textContent = base.name || name;
  $('description').textContent = base.description || '';
  SyncControls(Agent());
  ShowAll();
  return true;
}

// The session opened again on the opening steps and `gesture`, in one call,
// keeping the picture, its view and the links made. False when refused.
function Reopen(gesture) {
  const text = JSON.stringify(ScenarioOf(page.opening.concat(gesture)));
  const answer = Call('tolvarin_session_open', ['string', 'string'], [text, page.name]);
  if (!answer.ok) {
    ShowError(answer.error);
    return false;
  }
  page.gesture = gesture.slice();
  TakeLines(answer.trace);
  SyncControls(Agent());
  return true;
}

// --- the picture --------------------------------------------------------

function Svg() { return $('picture').querySelector('svg'); }

function Layer(svg, id, before) {
  const layer = document.createElementNS('http://www.w3.org/2000/svg', 'g');
  layer.setAttribute('id', id);
  svg.insertBefore(layer, before);
  return layer;
}

function DrawScene(svgText) {
  const holder = $('scene-holder');
  holder.innerHTML = svgText;
  const svg = Svg();
  svg.removeAttribute('width');
  svg.removeAttribute('height');
  svg.setAttribute('tabindex', '0');
  svg.setAttribute('role', 'application');
  svg.setAttribute('aria-label', 'the scene: arrow keys move the cursor, Enter or Space clicks, Escape cancels');
  // The fixed segments and the links made change seldom: a layer of their own.
  Layer(svg, 'fixed-layer', svg.querySelector('#why-layer'));
  liftLabels(svg);
  // Room around the scene for the gesture, the home of the zoom.
  const home = parseView(svg.getAttribute('viewBox'));
  const margin = Math.max(home.w, home.h) * 0.15;
  page.view = pictureView(svg, { x: home.x - margin, y: home.y - margin, w: home.w + 2 * margin, h: home.h + 2 * margin },
    (zoomed) => { if (zoomed) { DrawFixedLayer(); DrawStepLayers(); } });
  page.view.fit();
  svg.addEventListener('pointerdown', OnDown);
  svg.addEventListener('pointermove', OnMove);
  svg.addEventListener('pointerup', OnUp);
  svg.addEventListener('pointercancel', OnCancel);
  svg.addEventListener('pointerleave', () => hideTooltip($('tooltip')));
  svg.addEventListener('contextmenu', (event) => event.preventDefault());
  svg.addEventListener('wheel', (event) => page.view.wheel(event), { passive: false });
  svg.addEventListener('keydown', OnKey);
  svg.addEventListener('keyup', OnKeyUp);
  svg.addEventListener('focus', () => { if (!page.cursor) page.cursor = GridPoint(page.pointer || Centre()); DrawStepLayers(); });
  svg.addEventListener('blur', () => { page.spaceHeld = false; DrawStepLayers(); });
}

// Scene units per screen pixel, as the picture is drawn now.
function UnitsPerPixel() {
  const svg = Svg();
  const m = svg && svg.getScreenCTM();
  return m && m.a > 0 ? 1 / m.a : 1;
}

// The agent's coordinates of a pointer position (the picture draws y
// upwards), each the float the agent will read, with its shortest text.
// `clamped`: kept within the scene shown, for a pressed pointer that left it.
function ScenePoint(event, clamped) {
  const local = page.view.toPicture(event.clientX, event.clientY);
  let x = local.x;
  let y = local.y;
  if (clamped) {
    const v = page.view.current();
    x = Math.max(v.x, Math.min(v.x + v.w, x));
    y = Math.max(v.y, Math.min(v.y + v.h, y));
  }
  return [Round(x), Round(-y)];
}

function Round(value) { return asFloat(Math.round(value * 100) / 100); }

function Centre() {
  const { x, y, w, h } = page.view.current();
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

// The segments fixed and the links made, drawn when they change or the zoom does.
function DrawFixedLayer() {
  const svg = Svg();
  const layer = svg && svg.querySelector('#fixed-layer');
  if (!layer) return;
  clear(layer);
  const c = canvas(layer, UnitsPerPixel());
  page.made.forEach((link, i) => {
    link.forEach((entry) => {
      const segment = segmentOf(entry);
      c.polyline(layer, segment.points, { 'class': 'made', stroke: COLOURS.fixed, 'stroke-width': c.U(3) },
        { name: 'link ' + (i + 1) + ', made', info: segment.count + ' points, ends at ' + fmtPoint(segment.end) });
    });
  });
  drawFixed(c, page.fixed);
}

// The step, the hints of its decision records, the pointer with its pick
// zone and the keyboard's cursor, at the picture's present scale.
function DrawStepLayers() {
  const svg = Svg();
  if (!svg) return;
  const unit = UnitsPerPixel();
  const steps = svg.querySelector('#step-layer');
  const why = svg.querySelector('#why-layer');
  const line = page.line;
  if (!line) {
    clear(steps);
    clear(why);
    return;
  }
  const pointer = page.pointer ? { x: page.pointer[0], y: page.pointer[1] } : null;
  redraw(why, unit, (c) => drawWhy(c, Array.isArray(line.why) ? line.why : [], line, pointer, page.view.home));
  redraw(steps, unit, (c) => {
    drawStep(c, line, pointer, null);
    if (pointer) {
      c.add(c.layer, 'circle', { 'class': 'pick-zone', cx: String(pointer.x), cy: String(-pointer.y), r: String(PICK),
        fill: COLOURS.pointer, 'fill-opacity': '0.08', stroke: COLOURS.pointer, 'stroke-opacity': '0.5',
        'stroke-width': c.U(1), 'stroke-dasharray': c.U(3) + ' ' + c.U(3) },
      { name: 'pick zone', info: 'a port or a route within ' + PICK + ' units is picked' });
    }
    if (page.cursor && document.activeElement === svg) {
      const at = { x: page.cursor[0], y: page.cursor[1] };
      const d = 7 * unit;
      c.polyline(c.layer, [{ x: at.x - d, y: at.y - d }, { x: at.x + d, y: at.y - d }, { x: at.x + d, y: at.y + d },
        { x: at.x - d, y: at.y + d }, { x: at.x - d, y: at.y - d }],
      { id: 'keyboard-cursor', stroke: COLOURS.pointer, 'stroke-width': c.U(1.5) }, { name: 'keyboard cursor', info: '(' +
        fmt(at.x) + ', ' + fmt(at.y) + ')' });
    }
  });
}

function ShowUnder() {
  const svg = Svg();
  if (!svg) return;
  for (const old of svg.querySelectorAll('.under-pointer')) old.classList.remove('under-pointer');
  if (!page.under) return;
  const name = CSS.escape(page.under.id);
  for (const group of svg.querySelectorAll(`#scene [data-name="${name}"]`)) group.classList.add('under-pointer');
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

// The shape under a scene point, by the pick rule above.
function Hit(point) {
  for (const shape of page.shapes) {
    if (shape.near && Math.hypot(point[0] - shape.near[0], point[1] - shape.near[1]) <= PICK) return shape;
    if (shape.polyline) {
      for (let i = 1; i < shape.polyline.length; ++i) {
        if (SegmentDistance(point, shape.polyline[i - 1], shape.polyline[i]) <= PICK) return shape;
      }
    }
    if (shape.min && point[0] >= shape.min[0] && point[0] <= shape.max[0] && point[1] >= shape.min[1] &&
        point[1] <= shape.max[1]) return shape;
  }
  return null;
}

// --- the gesture --------------------------------------------------------

function Agent() { return page.line && isObject(page.line.agent) ? page.line.agent : null; }
function OriginSet() { const agent = Agent(); return agent !== null && num(agent._OriginSet) !== 0; }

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

// The first click sets the origin, over an object when there is one.
function OriginStep(point, shape) {
  if (shape && Array.isArray(shape.over)) {
    return { op: 'setOriginFromPath', path: shape.over, positionFlag: 0, position: [0, 0], viewMode: page.originMode || 1 };
  }
  return { op: 'setOrigin', x: point[0], y: point[1], viewMode: page.originMode, firstPoint: 0,
    object: shape ? shape.id : null, add: 1 };
}

// A later click fixes the rubber band's moving end, which the pointer step
// at the click has just put there, and goes on from it, as a link command does.
function FixStep() {
  const agent = Agent();
  const end = agent._RubberBandEnd;
  return { op: 'setOrigin', x: asFloat(num(end[0])), y: asFloat(num(end[1])), viewMode: num(agent._ViewMode) || 0,
    firstPoint: 0, object: null, add: 1 };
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

// One step through the live session; false when the module refused it. A
// step taken clears the error a refusal left.
function Add(step) {
  const start = performance.now();
  const answer = Call('tolvarin_session_step', ['string'], [JSON.stringify(step)]);
  const spent = performance.now() - start;
  if (!answer.ok) {
    ShowError(answer.error);
    return false;
  }
  ShowError('');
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

// A move: made at once, so that the frame that follows the input shows it.
// Input comes at most once a frame in Chromium; should more come, the
// frame's last position is made from the frame itself.
function Move(point, since) {
  page.pointer = point;
  if (page.frameBusy) {
    page.pending = { point, since };
    return;
  }
  page.frameBusy = true;
  requestAnimationFrame(FrameStarted);
  MoveNow(point, since, false);
}

function FrameStarted(frameTime) {
  page.frameBusy = false;
  page.frameTime = frameTime;
  if (!page.pending) return;
  const { point, since } = page.pending;
  page.pending = null;
  MoveNow(point, since, true);
}

function FlushPending() {
  if (!page.pending) return;
  const { point, since } = page.pending;
  page.pending = null;
  MoveNow(point, since, false);
}

// The move made now, and the time from its input to the paint that shows it
// (taken once the frame is done: a message posted from it runs after it).
function MoveNow(point, since, inFrame, quiet) {
  page.pointer = point;
  const under = Hit(point);
  const underChanged = under !== page.under;
  page.under = under;
  // A link starts at its first click: before it, a move only shows what is
  // under the pointer, and the agent, which has no origin to draw from, is
  // not asked.
  if (OriginSet()) {
    const step = PointerStep(point, under);
    const last = page.gesture[page.gesture.length - 1];
    if (!last || JSON.stringify(last) !== JSON.stringify(step)) {
      if (!Add(step)) return;
    }
  }
  if (quiet) return;
  if (underChanged) ShowUnder();
  DrawStepLayers();
  PanelSoon();
  if (since !== undefined) {
    AfterPaint((frameTime) => {
      Keep(page.paintTimes, performance.now() - since);
      Keep(page.frameWaits, frameTime - since);
    }, inFrame);
  }
}

// Runs `work` once the frame that shows the page as it is now has been
// painted: a message posted from a frame's callback is handled after it.
const painted = new MessageChannel();
const afterPaint = [];
painted.port1.onmessage = () => { const work = afterPaint.shift(); if (work) work(); };
// `work` is given the time the frame began (its callbacks' time stamp).
function AfterPaint(work, inFrame) {
  const post = (frameTime) => {
    afterPaint.push(() => work(frameTime));
    painted.port2.postMessage(0);
  };
  if (inFrame) post(page.frameTime);
  else requestAnimationFrame(post);
}

// Whether a click on `shape` ends the link there: a port or an object other
// than the one the link starts from. A click on a route fixes a point on it.
function IsTarget(shape) {
  if (!shape || shape.rank === 1) return false;
  const agent = Agent();
  return !(agent && agent._OriginObject === shape.id);
}

// A click: the origin, a fixed point or, on a target or doubled, the end.
function Click(point, doubled) {
  FlushPending();
  page.pointer = point;
  page.under = Hit(point);
  if (!OriginSet()) {
    if (Add(OriginStep(point, page.under))) ShowAll();
    return;
  }
  // The point fixed is the one clicked: the agent reads it first.
  MoveNow(point, undefined, false, true);
  if (doubled || IsTarget(page.under)) Finish();
  else if (Add(FixStep())) ShowAll();
}

// The opening steps again, as a command starts the next link.
function NextLink(routing) {
  for (const step of page.opening) {
    if (!Add(step)) return;
  }
  if (JSON.stringify(RouteModeStep()) !== JSON.stringify(routing)) {
    const route = routing.straight ? 'straight' : routing.angled ? 'angled' : 'orthogonal';
    for (const radio of document.querySelectorAll('input[name=route]')) radio.checked = radio.value === route;
    Add(routing);
  }
}

// Ends the link where the band ends: the command reads the last point and
// destroys the agent, the link stays drawn, and the next one is ready.
function Finish() {
  const path = followedPath(page.line);
  const link = page.fixed.concat(path.length > 1 ? [path] : []);
  if (link.length === 0) {
    ShowAll();
    return;
  }
  const target = targetOf(page.line);
  const end = segmentOf(link[link.length - 1]).end;
  const routing = RouteModeStep();
  if (!Add({ op: 'getLastPointOfRubberBand' }) || !Add({ op: 'destroy' })) return;
  page.made = page.made.concat([link]);
  NextLink(routing);
  ShowNotice(`Link ${page.made.length} made: ${link.length} segment${link.length === 1 ? '' : 's'}, ending at ` +
    fmtPoint(end) + (target ? ' on ' + target : '') + '. The next click starts the next link.');
  ShowAll();
}

// Escape or a right click: the command cancelled, the agent destroyed, a
// new link ready.
function Cancel() {
  if (!OriginSet()) return;
  const routing = RouteModeStep();
  if (!Add({ op: 'destroy' })) return;
  NextLink(routing);
  ShowNotice('Link cancelled. The next click starts a new one.');
  ShowAll();
}

// Backspace or Ctrl+Z: the link's last fixed point taken back (its origin,
// when none is fixed), the session replayed without it.
function Undo() {
  FlushPending();
  let at = -1;
  for (let i = page.gesture.length - 1; i >= 0; --i) {
    const op = page.gesture[i].op;
    if (op === 'construct' || op === 'destroy') break;
    if (op === 'setOrigin' || op === 'setOriginFromPath') {
      at = i;
      break;
    }
  }
  if (at < 0) return;
  const routing = RouteModeStep();
  if (!Reopen(page.gesture.slice(0, at))) return;
  if (JSON.stringify(RouteModeStep()) !== JSON.stringify(routing)) SyncControls(Agent());
  ShowNotice(OriginSet() ? 'The last fixed point is taken back.' : 'The origin is taken back.');
  ShowAll();
}

function Pressed(event) {
  return { id: event.pointerId, x: event.clientX, y: event.clientY, point: ScenePoint(event, false), dragged: false,
    clicked: false };
}

// A press that comes soon after a click and near it is its second click.
function Doubled(event) {
  const last = page.lastClick;
  page.lastClick = { time: event.timeStamp, x: event.clientX, y: event.clientY };
  if (!last || event.timeStamp - last.time > DOUBLE_CLICK_MS ||
      Math.hypot(event.clientX - last.x, event.clientY - last.y) > DOUBLE_CLICK_PIXELS) return false;
  page.lastClick = null;
  return true;
}

function OnDown(event) {
  const svg = Svg();
  // Neither the labels' text nor the page is selected by a drag, and a
  // middle press does not scroll.
  event.preventDefault();
  svg.focus({ preventScroll: true });
  if (event.pointerType === 'touch') {
    page.touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (page.touches.size === 2) {
      // Two fingers zoom and pan: the first one's press was not a click.
      if (page.press && !page.press.clicked) page.press = null;
      page.pinch = Pinch();
      return;
    }
  }
  if (event.button === 2) {
    Cancel();
    return;
  }
  if (event.button === 1 || (event.button === 0 && page.spaceHeld)) {
    page.pan = { id: event.pointerId, x: event.clientX, y: event.clientY };
    if (page.spaceHeld) page.spaceDragged = true;
    svg.setPointerCapture(event.pointerId);
    return;
  }
  if (!event.isPrimary || event.button !== 0) return;
  svg.setPointerCapture(event.pointerId);
  page.press = Pressed(event);
  // A finger's press waits: it may be a tap, a drag, or the first of two
  // fingers. A mouse or pen press clicks at once.
  if (event.pointerType === 'touch') return;
  page.press.clicked = true;
  Click(page.press.point, Doubled(event));
}

function Pinch() {
  const [a, b] = Array.from(page.touches.values());
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)) };
}

function OnMove(event) {
  if (page.touches.has(event.pointerId)) {
    page.touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (page.pinch) {
      const now = Pinch();
      page.view.panPixels(now.x - page.pinch.x, now.y - page.pinch.y);
      page.view.zoomAt(now.x, now.y, page.pinch.distance / now.distance);
      page.pinch = now;
      return;
    }
  }
  if (page.pan) {
    if (page.pan.id === event.pointerId) {
      page.view.panPixels(event.clientX - page.pan.x, event.clientY - page.pan.y);
      page.pan.x = event.clientX;
      page.pan.y = event.clientY;
    }
    return;
  }
  if (!event.isPrimary) return;
  const press = page.press && page.press.id === event.pointerId ? page.press : null;
  if (press && Math.hypot(event.clientX - press.x, event.clientY - press.y) > DRAG_PIXELS) {
    press.dragged = true;
    // A finger that drags has pressed where it started.
    if (!press.clicked) {
      press.clicked = true;
      Click(press.point, false);
    }
  }
  Move(ScenePoint(event, press !== null), event.timeStamp);
  Tooltip(event, press === null);
}

// The name of the mark under the pointer, placed in the frame, after the
// move's drawing: placing it measures the page, which would otherwise be
// laid out once more for each move.
function Tooltip(event, wanted) {
  const target = wanted && event.target && event.target.closest ? event.target.closest('[data-name]') : null;
  if (!target) {
    if (page.tooltip) page.tooltip = null;
    if (!$('tooltip').hidden) hideTooltip($('tooltip'));
    return;
  }
  const waiting = page.tooltip !== null && page.tooltip !== undefined;
  page.tooltip = { target, x: event.clientX, y: event.clientY };
  if (waiting) return;
  requestAnimationFrame(() => {
    const tip = page.tooltip;
    page.tooltip = null;
    if (tip && tip.target.isConnected) showTooltip($('tooltip'), $('picture'), tip.target, tip.x, tip.y);
  });
}

// A press that dragged ends where it is released, as a second click would,
// within the scene shown; a finger that did not drag taps.
function OnUp(event) {
  const svg = Svg();
  if (svg.hasPointerCapture(event.pointerId)) svg.releasePointerCapture(event.pointerId);
  if (page.touches.delete(event.pointerId) && page.pinch) {
    if (page.touches.size < 2) page.pinch = null;
    return;
  }
  if (page.pan && page.pan.id === event.pointerId) {
    page.pan = null;
    return;
  }
  if (!page.press || page.press.id !== event.pointerId) return;
  const press = page.press;
  page.press = null;
  if (press.dragged) Click(ScenePoint(event, true), false);
  else if (!press.clicked) Click(press.point, Doubled(event));
}

function OnCancel(event) {
  page.touches.delete(event.pointerId);
  if (page.touches.size < 2) page.pinch = null;
  if (page.pan && page.pan.id === event.pointerId) page.pan = null;
  if (page.press && page.press.id === event.pointerId) page.press = null;
}

// The keyboard's gesture on the picture: arrows move a cursor one grid
// step, Enter clicks where it is, Space clicks when released without a drag
// (held, it lets the pointer pan).
function OnKey(event) {
  const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
  if (!page.cursor) page.cursor = GridPoint(page.pointer || Centre());
  if (event.key in moves) {
    const pitch = GridPitch();
    page.cursor = [Round(page.cursor[0] + moves[event.key][0] * pitch), Round(page.cursor[1] + moves[event.key][1] * pitch)];
    MoveNow(page.cursor, event.timeStamp);
  } else if (event.key === 'Enter') {
    Click(page.cursor, false);
  } else if (event.key === ' ') {
    if (!event.repeat) {
      page.spaceHeld = true;
      page.spaceDragged = false;
    }
  } else {
    return;
  }
  event.preventDefault();
  event.stopPropagation();
}

function OnKeyUp(event) {
  if (event.key !== ' ' || !page.spaceHeld) return;
  page.spaceHeld = false;
  if (!page.spaceDragged && page.cursor) Click(page.cursor, false);
  event.preventDefault();
}

// --- the side panel -----------------------------------------------------

function Percentile(values, fraction) {
  if (values.length === 0) return 0;
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1))];
}

// Everything: after a load, a click, a routing change.
function ShowAll() {
  ShowUnder();
  DrawFixedLayer();
  DrawStepLayers();
  ShowPanel();
}

function SetText(id, text) {
  const element = $(id);
  if (element.textContent !== text) element.textContent = text;
}

// The side panel follows the moves at most every PANEL_MS, and shows the
// last one once the pointer rests: its text costs a frame more to lay out
// than the picture does to draw, and nobody reads it at sixty lines a second.
function PanelSoon() {
  if (!page.panelTimer) page.panelTimer = setTimeout(ShowPanel, PANEL_MS);
}

// The side panel, touching only what changed: a move changes a few values.
function ShowPanel() {
  clearTimeout(page.panelTimer);
  page.panelTimer = 0;
  const pairs = stateSummary(page.line, page.pointer);
  const summary = $('summary');
  const terms = pairs.map(([term]) => term).join('\n');
  if (terms !== page.shown.summary.join('\n') || summary.children.length !== 2 * pairs.length) {
    summary.replaceChildren();
    for (const [term] of pairs) {
      const dt = document.createElement('dt');
      dt.textContent = term;
      summary.append(dt, document.createElement('dd'));
    }
    page.shown.summary = pairs.map(([term]) => term);
  }
  pairs.forEach(([, value], i) => {
    const dd = summary.children[2 * i + 1];
    if (dd.textContent !== value) dd.textContent = value;
  });
  const why = JSON.stringify(page.line && page.line.why);
  if (why !== page.shown.why) {
    fillWhy($('why'), page.line);
    page.shown.why = why;
  }
  SetText('status', `${page.name}: ${page.opening.length} opening steps, ${page.gesture.length} made here`);
  SetText('hint', OriginSet()
    ? 'Click to fix a point, click a target or double-click to finish; Esc cancels, Backspace takes back.'
    : 'Click or press on the scene to set the origin (over a port, on the port).');
  // The cost panel a few times a second: its percentiles sort a thousand times.
  if (!page.costTimer) page.costTimer = setTimeout(ShowCost, 250);
}

function ShowCost() {
  page.costTimer = 0;
  const paint = page.paintTimes;
  const agent = page.agentTimes;
  SetText('cost-paint', paint.length === 0 ? '-'
    : `${Percentile(paint, 0.5).toFixed(1)} ms (p95 ${Percentile(paint, 0.95).toFixed(1)})`);
  // Browsers coarsen the page's clock (to 0.1 ms in Chromium without
  // cross-origin isolation, which a file:// page cannot have): single events
  // may read 0, the mean over many is still fair.
  const mean = agent.reduce((sum, v) => sum + v, 0) / Math.max(1, agent.length);
  SetText('cost-agent', agent.length === 0 ? '-' : `mean ${mean.toFixed(3)} ms (p95 ${Percentile(agent, 0.95).toFixed(1)})`);
  SetText('cost-events', String(page.gesture.filter((s) => s.op === 'pointer').length));
}

// --- saving and links ---------------------------------------------------

// What the gesture did, in a sentence for the saved file's description.
function GestureDescription() {
  const moves = page.gesture.filter((s) => s.op === 'pointer').length;
  const origins = page.gesture.filter((s) => s.op === 'setOrigin' || s.op === 'setOriginFromPath').length;
  const modes = page.gesture.filter((s) => s.op === 'setStraightRouteMode').length;
  const parts = [`${moves} pointer move${moves === 1 ? '' : 's'}`];
  parts.push(origins === 0 ? 'no origin set' : `${origins} point${origins === 1 ? '' : 's'} set or fixed`);
  if (page.made.length) parts.push(`${page.made.length} link${page.made.length === 1 ? '' : 's'} made`);
  if (modes) parts.push(`${modes} routing change${modes === 1 ? '' : 's'}`);
  const band = previewPoints(page.line);
  const end = OriginSet() && band.length > 1 ? band[band.length - 1].at : null;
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

// Bytes through a compression stream of the browser's own, `limit` bytes
// at most (a longer output stops the reading and gives null).
async function Through(stream, bytes, limit) {
  const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      await reader.cancel();
      return null;
    }
    chunks.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

function Base64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function FromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('it is not base64url');
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The page's address with the scenario of the session in its fragment.
async function LinkUrl() {
  const bytes = new TextEncoder().encode(ScenarioText());
  const packed = await Through(new CompressionStream('deflate-raw'), bytes, Infinity);
  return location.href.replace(/#.*$/, '') + '#' + LINK_KEY + '=' + Base64Url(packed);
}

async function CopyLink() {
  const url = await LinkUrl();
  try {
    history.replaceState(null, '', url);
  } catch {
    // The address stays; the link is still copied or shown.
  }
  let copied = true;
  try {
    await navigator.clipboard.writeText(url);
  } catch {
    copied = false;
  }
  ShowNotice((copied ? 'Link copied' : 'Link in the address bar (the clipboard refused it)') +
    `: ${url.length} characters; opening it replays this gesture.`);
  return url;
}

// A link's scenario text, or the one-line error a malformed file would get.
async function LinkScenario(packed) {
  try {
    if (packed.length > LINK_TEXT_BYTES * 2) throw new Error('it is longer than a scenario may be');
    const bytes = await Through(new DecompressionStream('deflate-raw'), FromBase64Url(packed), LINK_TEXT_BYTES);
    // Past the limit, what the tool says of a file that large.
    if (bytes === null) return { error: `tolvarin-replay: ${LINK_NAME}: error: at the top level: larger than ${LINK_TEXT_BYTES} bytes` };
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes) };
  } catch (error) {
    const why = String(error && error.message ? error.message : error).split('\n')[0];
    return { error: `tolvarin-replay: ${LINK_NAME}: error: the link's scenario cannot be read: ${why}` };
  }
}

// Opens what the address names: a link's scenario or an example.
async function LoadFromAddress() {
  const fragment = new URLSearchParams(location.hash.slice(1));
  const packed = fragment.get(LINK_KEY);
  if (packed !== null) {
    const found = await LinkScenario(packed);
    if (found.text !== undefined && LoadLink(found.text)) return;
    // The demo opens under the link's error line.
    const error = found.error || $('error').textContent;
    if (!page.base) LoadExample(ExampleIndex('demo'));
    ShowError(error);
    return;
  }
  LoadExample(ExampleIndex(fragment.get('example') || 'demo'));
}

// A link's scenario: its opening steps as a file's, then every step it made,
// each one as the page makes them.
function LoadLink(text) {
  const before = page.base !== null;
  if (!Load(text, LINK_NAME)) return false;
  const script = JSON.parse(text).script;
  const made = script.slice(page.opening.length);
  if (!Reopen(made)) return before;
  page.made = MadeLinks(page.opening.concat(made));
  $('opened').textContent = LINK_NAME;
  $('opened').hidden = false;
  $('example').value = '';
  ShowAll();
  return true;
}

// The links a script finished, as the page draws them: what was fixed and
// the band, at each destroy after a last-point query.
function MadeLinks(script) {
  const text = Call('tolvarin_session_trace', [], []);
  if (!text.ok) return [];
  const lines = TraceLines(text.trace);
  return traceEnd(lines, (i) => i < script.length && lines[i].op === 'destroy' &&
    lines[i - 1].op === 'getLastPointOfRubberBand').links;
}

// --- controls -----------------------------------------------------------

function ExampleIndex(name) { return Math.max(0, window.TOLVARIN_EXAMPLES.findIndex((example) => example.name === name)); }

function LoadExample(index) {
  const example = window.TOLVARIN_EXAMPLES[index];
  if (example && Load(example.text, example.name + '.json')) {
    $('opened').hidden = true;
    $('example').value = String(index);
  }
}

// The opening steps again, the picture, its view and the focus kept.
function NewGesture() {
  FlushPending();
  page.made = [];
  page.pointer = null;
  page.under = null;
  page.press = null;
  if (Reopen([])) {
    ShowNotice('');
    ShowAll();
  }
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
  $('copy-link').addEventListener('click', () => { CopyLink(); });
  $('fit').addEventListener('click', () => page.view.fit());
  for (const control of document.querySelectorAll('#controls fieldset input, #controls fieldset select')) {
    control.addEventListener('change', () => { if (Add(RouteModeStep())) ShowAll(); });
  }
  document.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type !== 'checkbox' && event.target.type !== 'radio') return;
    if (event.target instanceof HTMLSelectElement) return;
    const key = event.key;
    if ((key === 'z' || key === 'Z') && (event.ctrlKey || event.metaKey)) Undo();
    else if (event.ctrlKey || event.metaKey || event.altKey) return;
    else if (key === 'Escape') Cancel();
    else if (key === 'Backspace') Undo();
    else if (key === 'h' || key === 'H') $('height-snap').click();
    else if (key === 's' || key === 'S') Save();
    else if (key === 'n' || key === 'N') NewGesture();
    else if (key === 'f' || key === 'F') page.view.fit();
    else if (key === '+' || key === '=') page.view.zoomCentre(1 / 1.25);
    else if (key === '-' || key === '_') page.view.zoomCentre(1.25);
    else return;
    event.preventDefault();
  });
  window.addEventListener('resize', () => { DrawFixedLayer(); DrawStepLayers(); });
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
  made: () => page.made.length,
  linkUrl: LinkUrl,
  view: () => page.view.current(),
  // Moves made at once, as many as given, without waiting for frames.
  moves: (points) => {
    for (const p of points) MoveNow([Round(p[0]), Round(p[1])], undefined, false, true);
    ShowAll();
  },
  times: () => ({ paint: page.paintTimes.slice(), agent: page.agentTimes.slice(), frameWait: page.frameWaits.slice() }),
  clearTimes: () => { page.paintTimes = []; page.agentTimes = []; page.frameWaits = []; },
  // Resolves once the side panel shows the last move.
  panelShown: () => new Promise((resolve) => {
    const wait = () => { if (page.panelTimer) setTimeout(wait, 10); else resolve(); };
    wait();
  }),
  error: () => ($('error').hidden ? '' : $('error').textContent),
  notice: () => ($('notice').hidden ? '' : $('notice').textContent),
};

TolvarinModule().then(async (module) => {
  page.module = module;
  Wire();
  await LoadFromAddress();
  document.body.dataset.ready = 'true';
});
